// Serves the browser build's site on 127.0.0.1 and prints its address: node web/serve.mjs [DIR] [PORT]
// (DIR defaults to build-web/site/, what web/site.mjs lays out; PORT to 8080, 0 picks a free one).
// Only files inside DIR are served, and only for GET and HEAD. Answers are compressed (brotli or
// gzip, as the browser accepts: the .br / .gz file beside one when there is, else made once and
// kept in memory), carry validators (ETag, Last-Modified) that earn a 304, and a file whose name
// carries a content hash is cached for good; anything else (the page, its worker) is revalidated.
import crypto from 'node:crypto';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
};
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.svg', '.json', '.webmanifest']);
// suitstorm.0123456789ab.wasm: web/site.mjs's names, a hash of at least 8 hex digits.
export const hashedName = /\.[0-9a-f]{8,}\.[a-z]+$/;

// Which encoding the request takes, best first; q=0 refuses one.
function encodingFor(accept) {
  const took = new Map();
  for (const part of String(accept || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map(p => /^\s*q=([\d.]+)/.exec(p)).find(Boolean);
    took.set(name, q ? Number(q[1]) : 1);
  }
  const ok = name => (took.has(name) ? took.get(name) : took.get('*') || 0) > 0;
  return ok('br') ? 'br' : ok('gzip') ? 'gzip' : null;
}

export function serve(root, port = 0, host = '127.0.0.1') {
  root = fs.realpathSync(root);
  const made = new Map();  // file + encoding -> { key, bytes }: compressed once per version of a file
  function body(real, stat, encoding) {
    if (!encoding || !compressible.has(path.extname(real))) return null;
    const sibling = real + (encoding === 'br' ? '.br' : '.gz');
    try {
      const s = fs.statSync(sibling);
      if (s.isFile() && s.mtimeMs >= stat.mtimeMs) return { file: sibling, size: s.size };
    } catch { /* made below */ }
    const key = `${stat.size}-${stat.mtimeMs}`;
    let hit = made.get(real + encoding);
    if (!hit || hit.key !== key) {
      const bytes = fs.readFileSync(real);
      hit = { key, bytes: encoding === 'br' ? zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9 } })
                                            : zlib.gzipSync(bytes, { level: 9 }) };
      made.set(real + encoding, hit);
    }
    return { bytes: hit.bytes, size: hit.bytes.length };
  }
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') { res.writeHead(405).end(); return; }
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch { res.writeHead(400).end(); return; }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    // Nothing outside the folder, however the address is spelled.
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    let real, stat;
    try { real = fs.realpathSync(file); stat = fs.statSync(real); } catch { res.writeHead(404).end('not found'); return; }
    if (!real.startsWith(root + path.sep) || !stat.isFile()) { res.writeHead(404).end('not found'); return; }

    const encoding = encodingFor(req.headers['accept-encoding']);
    const coded = body(real, stat, encoding);
    // One tag per version of the file and per encoding: a gzip body is not a brotli one.
    const tag = '"' + crypto.createHash('sha1').update(`${real}:${stat.size}:${stat.mtimeMs}`).digest('hex').slice(0, 16) +
                (coded ? '-' + encoding : '') + '"';
    const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
    const headers = {
      'Content-Type': types[path.extname(real)] || 'application/octet-stream',
      'Cache-Control': hashedName.test(path.basename(real)) ? 'public, max-age=31536000, immutable' : 'no-cache',
      ETag: tag, 'Last-Modified': modified.toUTCString(), Vary: 'Accept-Encoding',
    };
    const match = req.headers['if-none-match'];
    const since = Date.parse(req.headers['if-modified-since'] || '');
    const fresh = match !== undefined
      ? match.split(',').map(t => t.trim().replace(/^W\//, '')).some(t => t === tag || t === '*')
      : !Number.isNaN(since) && modified.getTime() <= since;
    if (fresh) { res.writeHead(304, headers).end(); return; }
    if (coded) headers['Content-Encoding'] = encoding;
    headers['Content-Length'] = coded ? coded.size : stat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') { res.end(); return; }
    if (coded && coded.bytes) res.end(coded.bytes);
    else fs.createReadStream(coded ? coded.file : real).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && fs.realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || path.join(here, '..', 'build-web', 'site');
  const port = Number(process.argv[3] || 8080);
  const server = await serve(root, port);
  console.log(`Suitstorm is served at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
