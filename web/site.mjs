// Lays out the site a static host serves, alone in its own folder: node web/site.mjs BUILD_DIR
// writes BUILD_DIR/site/ with the page, its worker and manifest, and the program's files
// (suitstorm.js, .wasm, .data, the match's package) and the page's pictures (the loading
// screen's backdrop and logo, the icons) under names that carry a hash of their content, so a
// host may keep them for good and a new build is a new name. Beside each compressible file go its brotli
// (.br) and gzip (.gz) forms, made once here rather than on every request. Nothing of the build
// (CMakeCache.txt, build.ninja, objects) is copied.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const build = path.resolve(process.argv[2] || path.join(here, '..', 'build-web'));
const site = path.join(build, 'site');
const compressible = /\.(html|js|mjs|wasm|data|svg|json|webmanifest)$/;

function hashOf(bytes) { return crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12); }

// Writes only what changed, so a rebuild leaves the unchanged files (and their dates) alone.
function put(name, bytes) {
  const file = path.join(site, name);
  if (fs.existsSync(file) && fs.readFileSync(file).equals(bytes)) return;
  fs.writeFileSync(file, bytes);
  for (const ext of ['.br', '.gz']) fs.rmSync(file + ext, { force: true });
}

function compress(name) {
  const file = path.join(site, name);
  const bytes = fs.readFileSync(file);
  if (!fs.existsSync(file + '.br'))
    fs.writeFileSync(file + '.br', zlib.brotliCompressSync(bytes, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }));
  if (!fs.existsSync(file + '.gz')) fs.writeFileSync(file + '.gz', zlib.gzipSync(bytes, { level: 9 }));
}

fs.mkdirSync(site, { recursive: true });
const names = {};
const program = ['suitstorm.wasm', 'suitstorm.data', 'suitstorm-match.data', 'suitstorm.js'];
const pictures = ['home_bg.png', 'logo.png', 'icon_180.png', 'icon_192.png', 'icon_512.png'];
for (const plain of [...program, ...pictures]) {
  const bytes = fs.readFileSync(path.join(build, plain));
  const ext = path.extname(plain);
  names[plain] = `${path.basename(plain, ext)}.${hashOf(bytes)}${ext}`;
  put(names[plain], bytes);
}

// The page and the manifest name the hashed files where they name a file in quotes; the
// program's loader and web/pre.js ask for theirs by the plain names through Module.locateFile,
// which the map maps.
function named(text) {
  for (const [plain, hashed] of Object.entries(names)) text = text.split(`"${plain}"`).join(`"${hashed}"`);
  return text;
}
const page = named(fs.readFileSync(path.join(here, 'index.html'), 'utf8'))
  .replace('/*SUITSTORM_FILES*/{}', JSON.stringify(names));
if (page.includes('SUITSTORM_FILES') || !page.includes(`src="${names['suitstorm.js']}"`))
  throw new Error('web/site.mjs: web/index.html lacks its file map or its script tag');
put('index.html', Buffer.from(page));
put('manifest.webmanifest', Buffer.from(named(fs.readFileSync(path.join(here, 'manifest.webmanifest'), 'utf8'))));
// The worker keeps the hashed files of this build; its own bytes change with them, so the browser
// installs it anew for each build and drops the old one's cache.
const hashed = Object.values(names);
const worker = fs.readFileSync(path.join(here, 'sw.js'), 'utf8')
  .replace('/*SUITSTORM_HASHED*/[]', JSON.stringify(hashed))
  .replace("'suitstorm-dev'", `'suitstorm-${hashOf(Buffer.from(hashed.join()))}'`);
put('sw.js', Buffer.from(worker));

// The files of earlier builds go.
const keep = new Set([...hashed, 'index.html', 'sw.js', 'manifest.webmanifest']);
for (const f of fs.readdirSync(site)) {
  const base = f.replace(/\.(br|gz)$/, '');
  if (!keep.has(base)) fs.rmSync(path.join(site, f), { force: true, recursive: true });
}
for (const f of keep) if (compressible.test(f)) compress(f);

const size = f => fs.statSync(path.join(site, f)).size;
const total = ext => [...keep].reduce((n, f) => n + (fs.existsSync(path.join(site, f + ext)) ? size(f + ext) : size(f)), 0);
console.error(`web/site.mjs: site in ${site}: ${(total('') / 1048576).toFixed(2)} MB as files, ` +
              `${(total('.br') / 1048576).toFixed(2)} MB as brotli, ${(total('.gz') / 1048576).toFixed(2)} MB as gzip`);
