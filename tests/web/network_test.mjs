// The browser build's site over the network, as web/serve.mjs serves it: what a first visit
// transfers before the home screen takes a tap, what a reload transfers, that no file crosses the
// network twice (the service worker fills its cache from the page's own downloads), and that a
// reload and an offline start take a tap as fast. Also the server's own answers: compression,
// validators and 304s, cache rules, and that nothing of the build is in the site.
// Run: node tests/web/network_test.mjs [BUILD_DIR] [--fast3g] [--runs N]
// (--fast3g throttles the first visit to Chromium's Fast 3G preset and prints its time to a tap.)
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '..', '..');
const args = process.argv.slice(2);
const fast3g = args.includes('--fast3g');
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Number(args[runsAt + 1]) : 1;
const buildDir = path.resolve(args.find((a, i) => !a.startsWith('--') && args[i - 1] !== '--runs') || path.join(source, 'build-web'));
const site = path.join(buildDir, 'site');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const puppeteerEntry = path.join(source, 'web', 'node_modules', 'puppeteer-core', 'lib', 'esm', 'puppeteer', 'puppeteer-core.js');
for (const [file, what] of [[path.join(site, 'index.html'), 'the browser build\'s site (web/build.sh)'],
                            [puppeteerEntry, 'puppeteer-core (npm ci --prefix web)'], [chromium, 'chromium']]) {
  if (!fs.existsSync(file)) {
    console.log(`skipped: no ${what} at ${file}`);
    process.exit(77);
  }
}
const { default: puppeteer, PredefinedNetworkConditions } = await import(puppeteerEntry);
const { serve } = await import(path.join(source, 'web', 'serve.mjs'));

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}
const kB = n => `${(n / 1024).toFixed(1)} KB`;
const MB = n => `${(n / 1048576).toFixed(2)} MB`;

// The site alone: the page, its worker, manifest, icon and the hashed program files, with their
// compressed forms; nothing of the build.
const files = fs.readdirSync(site);
check(!files.some(f => /CMakeCache|\.ninja|CMakeFiles|\.o$|^deps$/.test(f)), `nothing of the build in the site (${files.length} files)`);
const hashed = files.filter(f => /^(suitstorm|suitstorm-match|home_bg|logo|icon_\d+)\.[0-9a-f]{12}\.(js|wasm|data|png)$/.test(f));
check(hashed.length === 9 && !files.includes('suitstorm.js') && !files.includes('suitstorm.data') && !files.some(f => f.endsWith('.svg')),
      `the program's files and the page's pictures carry a content hash in their names (${hashed.join(', ')})`);
const plainBytes = hashed.reduce((n, f) => n + fs.statSync(path.join(site, f)).size, 0);

const server = await serve(site, 0);
const port = server.address().port;
const origin = `http://127.0.0.1:${port}`;
// Every answer the server gives (path and status), and every byte it put on the wire, heads and
// bodies, summed over its connections.
let served = [];
server.on('request', (req, res) => res.on('finish', () => served.push({ path: new URL(req.url, origin).pathname, status: res.statusCode })));
const sockets = new Set();
server.on('connection', s => sockets.add(s));
const wire = () => [...sockets].reduce((n, s) => n + s.bytesWritten, 0);

function get(name, headers = {}) {
  return new Promise((resolve, reject) => http.get(`${origin}/${name}`, { headers }, res => {
    const chunks = [];
    res.on('data', c => chunks.push(c));
    res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
  }).on('error', reject));
}

// 1. The server's answers, without a browser.
{
  const wasm = hashed.find(f => f.endsWith('.wasm'));
  const plain = fs.readFileSync(path.join(site, wasm));
  const zlib = await import('node:zlib');
  const table = [
    ['br, gzip', 'br', b => zlib.brotliDecompressSync(b)],
    ['gzip', 'gzip', b => zlib.gunzipSync(b)],
    ['gzip;q=0, br;q=0', undefined, b => b],
    [undefined, undefined, b => b],
  ];
  for (const [accept, want, decode] of table) {
    const r = await get(wasm, accept ? { 'Accept-Encoding': accept } : {});
    check(r.status === 200 && r.headers['content-encoding'] === want && decode(r.body).equals(plain) &&
          /immutable/.test(r.headers['cache-control']) && r.headers.vary === 'Accept-Encoding',
          `Accept-Encoding ${accept ?? '(none)'}: ${want ?? 'identity'}, ${kB(r.body.length)} of ${kB(plain.length)}, cached for good`);
  }
  const page = await get('', { 'Accept-Encoding': 'br' });
  check(page.status === 200 && page.headers['cache-control'] === 'no-cache' && page.headers.etag && page.headers['last-modified'],
        `the page is revalidated (${page.headers['cache-control']}, ETag ${page.headers.etag})`);
  const again = [
    ['If-None-Match', page.headers.etag, 304], ['If-None-Match', '"other"', 200],
    ['If-Modified-Since', page.headers['last-modified'], 304], ['If-Modified-Since', 'Thu, 01 Jan 1970 00:00:00 GMT', 200],
  ];
  for (const [header, value, want] of again) {
    const r = await get('', { 'Accept-Encoding': 'br', [header]: value });
    check(r.status === want && (want === 200 || r.body.length === 0), `${header}: ${value} -> ${r.status}`);
  }
  const gz = await get('', { 'Accept-Encoding': 'gzip', 'If-None-Match': page.headers.etag });
  check(gz.status === 200, 'a brotli body\'s tag does not validate a gzip one');
  for (const bad of ['../CMakeCache.txt', '..%2fbuild.ninja', 'CMakeCache.txt', 'suitstorm.js'])
    check((await get(bad)).status >= 400, `${bad} is not served`);
}

// 2. A browser: a first visit, a reload and an offline start, each until the home screen takes a tap.
// A home screen just built takes taps for a moment before its set-up (at its first frame) hides
// the buttons for their entrance: the tap counts from the first sighting of a readiness that then
// holds for 300 ms.
async function untilTap(page) {
  await page.evaluate(() => { window.suitstormTapMs = 0; window.suitstormReadySince = 0; });
  await page.waitForFunction(() => {
    if (window.suitstormError) return true;
    let ready = false;
    try {
      const s = Module.calledRun && Module.ccall('suitstorm_home_place', 'string', ['string'], ['play']);
      ready = !!(s && s !== 'null' && JSON.parse(s).ready);
    } catch { ready = false; }
    const now = performance.now();
    if (!ready) { window.suitstormReadySince = 0; return false; }
    if (!window.suitstormReadySince) window.suitstormReadySince = now;
    if (now - window.suitstormReadySince < 300) return false;
    window.suitstormTapMs = window.suitstormReadySince;
    return true;
  }, { timeout: 120000, polling: 50 });
  const error = await page.evaluate(() => window.suitstormError || null);
  if (error) throw new Error(error);
  return page.evaluate(() => window.suitstormTapMs);
}
const figures = [];
for (let run = 0; run < runs; ++run) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'suitstorm-network-'));
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    if (fast3g) await page.emulateNetworkConditions(PredefinedNetworkConditions['Fast 3G']);
    served = [];
    let mark = wire();
    await page.goto(`${origin}/`);
    const firstTap = await untilTap(page);
    // The worker settles (registered after the first frame, filling its cache), then the rest of
    // the visit's requests are counted too.
    await page.waitForFunction(async () => navigator.serviceWorker.controller ||
                                 (await navigator.serviceWorker.getRegistration())?.active, { timeout: 30000, polling: 200 });
    await new Promise(r => setTimeout(r, 1000));
    const visit = served.slice(), visitBytes = wire() - mark;
    // What the home screen needs comes first: the match's package is asked for only once the home
    // screen takes taps (the launch screen alone stands for over a second after the first frame).
    // The bytes before a tap are those of the requests made before that moment, by the page's
    // own clock: the match's package starts at it, and a test's poll would see the tap late.
    const order = await page.evaluate(() => {
      const asked = window.suitstormLaterData.askedMs;
      const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
      return { frame: window.suitstormFirstFrameMs, asked,
               before: all.filter(e => e.startTime < asked).reduce((n, e) => n + e.transferSize, 0),
               match: all.filter(e => /suitstorm-match\./.test(e.name)).map(e => e.startTime) };
    });
    const first = order.before;
    if (fast3g) await page.emulateNetworkConditions(null);

    served = [];
    mark = wire();
    await page.reload();
    const reloadTap = await untilTap(page);
    await new Promise(r => setTimeout(r, 500));
    const reload = served.slice(), reloadBytes = wire() - mark;

    await page.setOfflineMode(true);
    await page.reload();
    const offlineTap = await untilTap(page);
    await page.setOfflineMode(false);

    const twice = Object.entries([...visit, ...reload].filter(r => r.status === 200)
      .reduce((m, r) => ({ ...m, [r.path]: (m[r.path] || 0) + 1 }), {})).filter(([, n]) => n > 1);
    const f = { first, visit: visitBytes, reload: reloadBytes, firstTap, reloadTap, offlineTap };
    figures.push(f);
    console.log(`     run ${run + 1}: first visit ${MB(f.first)} before a tap at ${(firstTap / 1000).toFixed(1)} s` +
                `${fast3g ? ' (Fast 3G)' : ''}, ${MB(f.visit)} in all (program files ${MB(plainBytes)} uncompressed); ` +
                `reload ${kB(f.reload)}, a tap at ${Math.round(reloadTap)} ms; offline start a tap at ${Math.round(offlineTap)} ms`);
    console.log(`     reload asked: ${reload.map(r => `${r.path} ${r.status}`).join(', ')}`);
    check(twice.length === 0, `nothing crossed the network twice${twice.length ? ': ' + JSON.stringify(twice) : ''}`);
    check(order.match.length === 1 && order.match[0] >= order.asked && order.asked >= order.frame + 1000,
          `the match's package is fetched once the home screen takes taps (asked at ${Math.round(order.asked)} ms, ` +
          `first frame at ${Math.round(order.frame)} ms, the test saw a tap taken at ${Math.round(firstTap)} ms)`);
    check(f.visit < plainBytes * 0.8, `the first visit comes compressed (${MB(f.visit)} of ${MB(plainBytes)})`);
    check(f.first <= 3e6, `a first visit transfers at most 3 MB before the home screen takes a tap (${(f.first / 1e6).toFixed(2)} MB)`);
    check(f.reload <= 100 * 1024 && reload.every(r => !/suitstorm\.[0-9a-f]+\./.test(r.path)),
          `a reload transfers at most 100 KB and none of the hashed files (${kB(f.reload)})`);
    // The reload reads the hashed files from the worker as the offline start does: comparable
    // times, with room for a noisy shared machine.
    check(reloadTap < offlineTap * 2 + 1500, `a reload takes a tap about as fast as an offline start (${Math.round(reloadTap)} / ${Math.round(offlineTap)} ms)`);
  } catch (e) {
    check(false, `run ${run + 1}: ${e.message}`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}
server.close();
if (figures.length > 1) {
  const median = key => figures.map(f => f[key]).sort((a, b) => a - b)[Math.floor(figures.length / 2)];
  console.log(`     median of ${figures.length}: first visit ${MB(median('first'))}, tap at ${(median('firstTap') / 1000).toFixed(1)} s; ` +
              `reload ${kB(median('reload'))}, tap at ${Math.round(median('reloadTap'))} ms; offline tap at ${Math.round(median('offlineTap'))} ms`);
}
process.exit(failures ? 1 : 0);
