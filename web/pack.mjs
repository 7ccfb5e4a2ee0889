// Packs files of data/ into one file for the browser build: node web/pack.mjs OUT DATA_DIR ENTRY...
// Each ENTRY is a file or a folder under DATA_DIR (a folder brings every file under it, sorted, so
// the same files give the same bytes). The package is a little-endian 32-bit length, that many
// bytes of JSON listing [path, size] in order, then the files' bytes one after the other; web/pre.js
// unpacks it into /data. Written through a temporary file: a failed run leaves no half package.
import fs from 'node:fs';
import path from 'node:path';

const [out, dataDir, ...entries] = process.argv.slice(2);
if (!out || !dataDir || entries.length === 0) {
  console.error('usage: node web/pack.mjs OUT DATA_DIR ENTRY...');
  process.exit(2);
}
function filesOf(rel) {
  const full = path.join(dataDir, rel);
  if (!fs.existsSync(full)) throw new Error(`web/pack.mjs: ${full} does not exist`);
  if (!fs.statSync(full).isDirectory()) return [rel];
  return fs.readdirSync(full).sort().flatMap(name => filesOf(path.posix.join(rel, name)));
}
const files = [...new Set(entries.flatMap(filesOf))];
const bodies = files.map(f => fs.readFileSync(path.join(dataDir, f)));
const head = Buffer.from(JSON.stringify(files.map((f, i) => [f, bodies[i].length])));
const size = Buffer.alloc(4);
size.writeUInt32LE(head.length);
const temp = `${out}.${process.pid}.tmp`;
fs.writeFileSync(temp, Buffer.concat([size, head, ...bodies]));
fs.renameSync(temp, out);
console.error(`web/pack.mjs: ${files.length} files, ${(fs.statSync(out).size / 1048576).toFixed(2)} MB in ${out}`);
