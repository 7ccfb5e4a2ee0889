// Serves the browser build on 127.0.0.1 and prints its address: node web/serve.mjs [DIR] [PORT]
// (DIR defaults to build-web/, PORT to 8080; 0 picks a free one). Only files inside DIR are
// served, and only for GET and HEAD.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
};

export function serve(root, port = 0, host = '127.0.0.1') {
  root = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') { res.writeHead(405).end(); return; }
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch { res.writeHead(400).end(); return; }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    // Nothing outside the folder, however the address is spelled.
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    let real;
    try { real = fs.realpathSync(file); } catch { res.writeHead(404).end('not found'); return; }
    if (!real.startsWith(root + path.sep) || !fs.statSync(real).isFile()) { res.writeHead(404).end('not found'); return; }
    const size = fs.statSync(real).size;
    res.writeHead(200, { 'Content-Type': types[path.extname(real)] || 'application/octet-stream',
                         'Content-Length': size, 'Cache-Control': 'no-cache' });
    if (req.method === 'HEAD') { res.end(); return; }
    fs.createReadStream(real).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && fs.realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || path.join(here, '..', 'build-web');
  const port = Number(process.argv[3] || 8080);
  const server = await serve(root, port);
  console.log(`Suitstorm is served at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
