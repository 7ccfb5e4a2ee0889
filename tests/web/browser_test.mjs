// The browser build in headless Chromium on a phone's viewport (390 x 844 CSS pixels, device pixel
// ratio 3, touch): the page loads, the home screen is drawn, the name field is typed through the
// page's own input element, a tap on play starts a match, a touch drag moves the player's hero,
// sound runs after the first touch, stored medals and name outlive a reload, and a second tab on
// the same data does not save over the first. In desktop windows (1920 x 1080, 1280 x 800), where
// the game stands in a centred column, a mouse click on play starts a match; bad options in the
// page's address are told and left out.
// Run: node tests/web/browser_test.mjs [BUILD_DIR] [--shots DIR]
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '..', '..');
const args = process.argv.slice(2);
const shotsAt = args.indexOf('--shots');
const shots = shotsAt >= 0 ? args.splice(shotsAt, 2)[1] : null;
const buildDir = path.resolve(args[0] || path.join(source, 'build-web'));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const puppeteerEntry = path.join(source, 'web', 'node_modules', 'puppeteer-core', 'lib', 'esm', 'puppeteer', 'puppeteer-core.js');
// What is missing is a skip (77), not a failure: tools/setup.sh --web or --test installs it all.
for (const [file, what] of [[path.join(buildDir, 'site', 'index.html'), 'the browser build (web/build.sh)'],
                            [puppeteerEntry, 'puppeteer-core (npm ci --prefix web)'], [chromium, 'chromium']]) {
  if (!fs.existsSync(file)) {
    console.log(`skipped: no ${what} at ${file}`);
    process.exit(77);
  }
}
const { default: puppeteer } = await import(puppeteerEntry);
const { serve } = await import(path.join(source, 'web', 'serve.mjs'));

const W = 390, H = 844, RATIO = 3;
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}
const sleep = ms => new Promise(r => setTimeout(r, ms));

// Colours by kind, loose enough for the software renderer's filtering.
const kinds = {
  blue: ([r, g, b]) => b > r + 50 && b > g + 10,
  green: ([r, g, b]) => g > r + 40 && g > b + 10,
  yellow: ([r, g, b]) => r > 170 && g > 120 && b < 110,
  dark: ([r, g, b]) => r < 90 && g < 90 && b < 110,
};

// The mean colour of a 7 x 7 device-pixel patch around a CSS point, from a real screenshot.
async function colours(page, points) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (png, points, ratio) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + png;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return points.map(([x, y]) => {
      const d = g.getImageData(Math.round(x * ratio) - 3, Math.round(y * ratio) - 3, 7, 7).data;
      const sum = [0, 0, 0];
      for (let i = 0; i < d.length; i += 4) { sum[0] += d[i]; sum[1] += d[i + 1]; sum[2] += d[i + 2]; }
      return sum.map(v => Math.round(v / 49));
    });
  }, png, points, RATIO);
}

async function until(page, fn, arg, timeout, what) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 100 }, arg);
    return true;
  } catch {
    check(false, `${what} within ${timeout / 1000} s`);
    return false;
  }
}

const hook = {
  scene: () => Module.ccall('suitstorm_scene_name', 'string', [], []),
  name: () => JSON.parse(Module.ccall('suitstorm_name_field', 'string', [], [])),
  hero: () => JSON.parse(Module.ccall('suitstorm_hero_position', 'string', [], [])),
  medals: () => Module.ccall('suitstorm_medals', 'number', [], []),
  frames: () => Module.ccall('suitstorm_frames', 'number', [], []),
};

// The middle of the home screen's "play" button or "name" field in CSS pixels of the page, read
// from the game's own layout and the canvas's place in the page.
async function homePlace(page, what) {
  // Twice, a while apart: a screen just built takes taps until its set-up (before its first frame)
  // hides the buttons for their entrance.
  let ready = false;
  for (let i = 0; i < 2 && (i === 0 || ready); ++i) {
    if (i) await sleep(400);
    ready = await until(page, what => {
      const s = window.Module && Module.calledRun && Module.ccall('suitstorm_home_place', 'string', ['string'], [what]);
      return s && s !== 'null' && JSON.parse(s).ready;
    }, what, 30000, `the home screen's ${what} taking taps`);
  }
  if (!ready) return null;
  return page.evaluate(what => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    const b = JSON.parse(Module.ccall('suitstorm_home_place', 'string', ['string'], [what]));
    return { x: r.left + (b.x + b.w / 2) * r.width / c.width, y: r.top + (c.height - (b.y + b.h / 2)) * r.height / c.height,
             w: b.w * r.width / c.width, canvasLeft: r.left, canvasWidth: r.width };
  }, what);
}

// The page and program as built (in the build folder, under their plain names), with one file
// missing (404), cut off after a tenth, or held back until the test lets it go.
const downloadFailed = 'The game could not be downloaded. Check the connection and try again.';
function testServer(mode, file) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };
  const served = ['index.html', 'suitstorm.js', 'suitstorm.wasm', 'suitstorm.data', 'suitstorm-match.data',
                  'home_bg.png', 'logo.png', 'icon_180.png', 'icon_192.png'];
  let release;
  const held = new Promise(r => { release = r; });
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname.slice(1) || 'index.html';
    if (!served.includes(name)) { res.writeHead(404).end(); return; }
    const data = fs.readFileSync(path.join(buildDir, name));
    const type = { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' };
    if (name !== file) { res.writeHead(200, type).end(data); return; }
    if (mode === 'missing') { res.writeHead(404).end(); return; }
    if (mode === 'held') { held.then(() => res.writeHead(200, type).end(data)); return; }
    res.writeHead(200, { ...type, 'Content-Length': data.length });
    res.write(data.subarray(0, data.length / 10));
    setTimeout(() => res.socket.destroy(), 200);
  });
  server.release = release;
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const server = await serve(path.join(buildDir, 'site'), 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'suitstorm-browser-'));
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: profile,
  // A phone's rule for sound: nothing plays before the page is touched.
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
         '--autoplay-policy=user-gesture-required'],
});
const log = [];
try {
  const page = await browser.newPage();
  page.on('console', m => log.push(m.text()));
  page.on('pageerror', e => log.push('page error: ' + e.message));
  await page.setViewport({ width: W, height: H, deviceScaleFactor: RATIO, isMobile: true, hasTouch: true });

  // 1. The page loads and shows its first frame.
  const started = Date.now();
  await page.goto(url);
  const loaded = await until(page, () => window.suitstormFirstFrameMs || window.suitstormError, null, 60000, 'the first frame');
  const error = await page.evaluate(() => window.suitstormError || null);
  check(loaded && !error, `the page loads${error ? ': ' + error : ''}`);
  if (!loaded || error) throw new Error('no game on the page');
  const firstFrame = await page.evaluate(() => window.suitstormFirstFrameMs);
  console.log(`     first frame ${Math.round(firstFrame)} ms after navigation (${Date.now() - started} ms by the test's clock)`);
  // What a screen reader and a phone's home screen are given: the canvas's name, the loading
  // words as a live region, and icons as PNG pictures of the sizes they claim.
  const named = await page.evaluate(async () => {
    const c = document.getElementById('canvas'), s = document.getElementById('status');
    const size = async href => {
      const b = new Uint8Array(await (await fetch(href)).arrayBuffer());
      const png = [0x89, 0x50, 0x4e, 0x47].every((v, i) => b[i] === v);
      const v = new DataView(b.buffer);
      return png ? `${v.getUint32(16)}x${v.getUint32(20)}` : 'not a PNG';
    };
    const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    const base = new URL(document.querySelector('link[rel=manifest]').href);
    return {
      label: c.getAttribute('aria-label'), role: c.getAttribute('role'), live: s.getAttribute('aria-live'),
      touch: await size(document.querySelector('link[rel=apple-touch-icon]').href),
      manifest: await Promise.all(manifest.icons.map(async i => `${i.type} ${i.sizes} ${await size(new URL(i.src, base))}`)),
    };
  });
  check(/Suitstorm/.test(named.label || '') && named.role === 'application' && named.live === 'polite',
        `the canvas is named ("${named.label}") and the loading words are a live region (aria-live ${named.live})`);
  check(named.touch === '180x180' && named.manifest.join() === 'image/png 192x192 192x192,image/png 512x512 512x512',
        `the phone's home-screen icon and the manifest's icons are PNG pictures (${named.touch}; ${named.manifest.join('; ')})`);
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  check(canvas[0] === W * RATIO && canvas[1] === H * RATIO, `the canvas is drawn at device pixels (${canvas.join('x')})`);

  // 2. The home screen, once its play button has faded in.
  const places = {
    background: [[40, 300], 'blue'], coin: [[39, 65], 'yellow'], title: [[123, 242], 'yellow'],
    play: [[105, 660], 'green'], table: [[195, 800], 'green'],
  };
  let home = null;
  for (let i = 0; i < 100; ++i) {
    const got = await colours(page, Object.values(places).map(p => p[0]));
    home = Object.keys(places).map((k, j) => [k, got[j], kinds[places[k][1]](got[j])]);
    if (home.every(h => h[2])) break;
    await sleep(300);
  }
  check(await page.evaluate(hook.scene) === 'HomeScene', 'the home screen is the scene shown');
  for (const [name, rgb, ok] of home) check(ok, `home screen: ${name} is ${places[name][1]} (rgb ${rgb.join(',')})`);
  if (shots) await page.screenshot({ path: path.join(shots, 'home.png') });

  // The name field: a tap gives it focus, and an invisible input element of the page laid over it
  // takes the text, so a phone's keyboard, autocorrect and paste work; the field shows what it holds.
  const field = await homePlace(page, 'name');
  if (field) await page.touchscreen.tap(field.x, field.y);
  const proxyFocused = await until(page, () => document.activeElement && document.activeElement.id === 'suitstormText',
                                   null, 5000, 'the page\'s text field focused');
  const proxy = await page.evaluate(() => {
    const e = document.getElementById('suitstormText'), r = e && e.getBoundingClientRect();
    return e && { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, opacity: getComputedStyle(e).opacity };
  });
  check(field && proxyFocused && proxy && Math.abs(proxy.x - field.x) < 3 && Math.abs(proxy.y - field.y) < 3 &&
        Math.abs(proxy.w - field.w) < 3 && proxy.opacity === '0',
        `a tap on the name field focuses an invisible input element laid over it (${JSON.stringify(proxy)})`);
  const nameIs = (text, what) => until(page, text => {
    const n = JSON.parse(Module.ccall('suitstorm_name_field', 'string', [], []));
    return n && n.focused && n.text === text && document.getElementById('suitstormText').value === text;
  }, text, 5000, what);
  await page.keyboard.type('Zoe');
  check(await nameIs('Zoe', 'typed keys in the name field'), 'keys typed on the keyboard reach the name field');
  // A phone's autocorrect replaces the word, and a paste runs past the field's 16 characters.
  await page.evaluate(() => {
    const e = document.getElementById('suitstormText');
    e.value = 'Zoë';
    e.dispatchEvent(new InputEvent('input', { inputType: 'insertReplacementText' }));
  });
  check(await nameIs('Zoë', 'the corrected word in the name field'), 'a word replaced by autocorrect is what the field holds');
  await page.evaluate(() => document.execCommand('insertText', false, ' Card-Queen of Spades'));
  check(await nameIs('Zoë Card-Queen o', 'the pasted text, cut at the limit'),
        'pasted text reaches the field, cut at its limit in the field and the page\'s input alike');
  if (shots) await page.screenshot({ path: path.join(shots, 'name.png') });
  await page.keyboard.press('Enter');
  const let_ = await until(page, () => !JSON.parse(Module.ccall('suitstorm_name_field', 'string', [], [])).focused &&
                                       getComputedStyle(document.getElementById('suitstormText')).display === 'none' &&
                                       document.activeElement.id !== 'suitstormText', null, 5000, 'the name field letting go');
  check(let_ && (await page.evaluate(hook.name)).text === 'Zoë Card-Queen o', 'Return ends the editing and keeps the name');

  // 3. Sound waits for the first touch; the tap on play starts a match.
  // Headless chromium lets pages play at once; a phone's browser starts the context suspended
  // until a touch. Put it there, as a phone would, before the first touch.
  await until(page, () => Module.audioState() !== 'none', null, 10000, 'the audio context');
  const before = await page.evaluate(async () => { await AL.currentCtx.audioCtx.suspend(); return Module.audioState(); });
  check(before === 'suspended', `before any touch the audio context is ${before}, as on a phone`);
  await page.touchscreen.tap(...places.play[0]);
  await until(page, () => Module.audioState() === 'running', null, 10000, 'sound running after the first touch');
  check(await page.evaluate(() => Module.audioState()) === 'running', 'the audio context runs after the first touch');
  const inMatch = await until(page, () => Module.ccall('suitstorm_scene_name', 'string', [], []) === 'GameScene', null, 30000, 'the match scene');
  check(inMatch, 'a tap on play starts a match');

  // 4. A drag moves the player's hero: up the screen is up the table.
  await until(page, () => Module.ccall('suitstorm_hero_position', 'string', [], []) !== 'null', null, 30000, 'the player\'s hero');
  await sleep(4000);  // the match's opening: intro and countdown
  const p0 = await page.evaluate(hook.hero);
  await page.touchscreen.touchStart(195, 600);
  for (let i = 1; i <= 10; ++i) {
    await page.touchscreen.touchMove(195, 600 - 15 * i);
    await sleep(50);
  }
  await sleep(1500);
  const p1 = await page.evaluate(hook.hero);
  await page.touchscreen.touchEnd();
  if (shots) await page.screenshot({ path: path.join(shots, 'match.png') });
  const moved = p0 && p1 ? Math.hypot(p1.x - p0.x, p1.y - p0.y) : 0;
  console.log(`     hero before ${JSON.stringify(p0)}, after ${JSON.stringify(p1)}`);
  check(moved > 0.5 && p1.y > p0.y, `a touch drag up moves the hero up (by ${moved.toFixed(2)})`);

  // Another tab in front: the page is hidden, its sound suspended and its clock still; back in
  // front, both go on.
  const other = await browser.newPage();
  await other.bringToFront();
  const paused = await until(page, () => document.visibilityState === 'hidden' && Module.audioState() === 'suspended',
                             null, 10000, 'sound suspended while hidden');
  const f0 = await page.evaluate(hook.frames);
  await sleep(1500);
  const f1 = await page.evaluate(hook.frames);
  check(paused && f0 === f1, `a hidden page is silent and still (frame ${f0}, then ${f1})`);
  await page.bringToFront();
  await other.close();
  check(await until(page, () => Module.audioState() === 'running', null, 10000, 'sound back when shown'),
        'sound plays again once the page is shown');

  // The phone turned on its side: the canvas follows its (portrait) box at device pixels.
  await page.setViewport({ width: H, height: W, deviceScaleFactor: RATIO, isMobile: true, hasTouch: true });
  const turned = await until(page, () => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return c.height === Math.round(r.height * devicePixelRatio) && c.width === Math.round(r.width * devicePixelRatio) &&
           r.height < 400;
  }, null, 10000, 'the canvas following a rotation');
  check(turned, 'a rotation resizes the canvas to its new box');
  await page.setViewport({ width: W, height: H, deviceScaleFactor: RATIO, isMobile: true, hasTouch: true });

  // 5. Medals won in a match are stored and still there after a reload: a bot plays a match
  // through the screens (tapping continue, which stores the reward), then the page reloads.
  await page.goto(url + '?args=--autoplay+--matches+1+--seed+1+--ai-count+1');
  const phase = Date.now();
  const won = await until(page, () => window.Module && Module.calledRun && Module.ccall('suitstorm_medals', 'number', [], []) > 0, null, 240000, 'medals from a bot\'s match');
  const medals = await page.evaluate(hook.medals);
  console.log(`     a bot's match through the screens took ${Math.round((Date.now() - phase) / 1000)} s`);
  await until(page, () => window.suitstormStored > 0, null, 10000, 'the store written back');
  await page.reload();
  await until(page, () => window.suitstormFirstFrameMs || window.suitstormError, null, 60000, 'the first frame after the reload');
  const after = await page.evaluate(hook.medals);
  check(won && after === medals, `stored medals survive a reload (${medals} before, ${after} after)`);
  const storedName = await until(page, () => { const n = JSON.parse(Module.ccall('suitstorm_name_field', 'string', [], []));
                                               return n && n.text === 'Zoë Card-Queen o'; }, null, 10000, 'the stored name');
  check(storedName, 'the name typed in the page\'s input element is stored and shown after a reload');

  // A second tab on the same player's data does not own it: it plays, says so, and never writes
  // the data back over the first tab's.
  const second = await browser.newPage();
  await second.setViewport({ width: W, height: H, deviceScaleFactor: RATIO, isMobile: true, hasTouch: true });
  await second.goto(url + '?args=--autoplay+--seed+2');
  await until(second, () => window.suitstormFirstFrameMs || window.suitstormError, null, 60000, 'the second tab\'s first frame');
  await sleep(3000);
  const tabs = {
    first: await page.evaluate(() => !!Module.suitstormDataBusy),
    second: await second.evaluate(() => !!Module.suitstormDataBusy),
    written: await second.evaluate(() => window.suitstormStored || 0),
  };
  check(!tabs.first && tabs.second && tabs.written === 0,
        `a second tab finds the data owned and writes nothing (first busy ${tabs.first}, second busy ${tabs.second}, writes ${tabs.written})`);
  await second.close();

  // Once loaded, the game opens without a connection too (its service worker kept the files).
  await until(page, async () => navigator.serviceWorker.controller && (await caches.keys()).length > 0 &&
                                (await Promise.all((await caches.keys()).map(async k => (await (await caches.open(k)).keys())
                                  .some(r => /suitstorm\.[0-9a-f]+\.data$/.test(r.url))))).includes(true), null, 30000, 'the offline copy');
  await page.setOfflineMode(true);
  await page.reload();
  const offline = await until(page, () => window.suitstormFirstFrameMs || window.suitstormError, null, 60000, 'the first frame offline');
  check(offline && !(await page.evaluate(() => window.suitstormError)) && (await page.evaluate(hook.medals)) === medals,
        'without a connection the page opens again, medals and all');
  await page.setOfflineMode(false);

  // 6. A download that fails or is cut off is an error on the page in the player's words, never a
  // blank canvas, and it is announced: the status line is a live region, an alert once it fails.
  for (const [mode, file] of [['missing', 'suitstorm.data'], ['cut', 'suitstorm.data'], ['missing', 'logo.png']]) {
    const bad = await testServer(mode, file);
    const p = await browser.newPage();
    await p.setViewport({ width: W, height: H, deviceScaleFactor: RATIO, isMobile: true, hasTouch: true });
    await p.goto(`http://127.0.0.1:${bad.address().port}/`);
    await until(p, () => window.suitstormError, null, 30000, `the error of a ${mode} ${file}`);
    const shown = await p.evaluate(() => {
      const s = document.getElementById('status');
      return { text: s.textContent, live: s.getAttribute('aria-live'), role: s.getAttribute('role'),
               cover: !document.getElementById('cover').classList.contains('gone'),
               retry: getComputedStyle(document.getElementById('retry')).display !== 'none' };
    });
    check(shown.cover && shown.retry && shown.text === downloadFailed && shown.live === 'assertive' && shown.role === 'alert',
          `a ${mode} ${file} is told on the page and announced ("${shown.text}", ${shown.role}, aria-live ${shown.live})`);
    await p.close();
    bad.close();
  }

  // The match's files arrive while the home screen shows. A tap on play before they are in shows
  // the loading cover until they are, then the match starts; a failed download is told.
  {
    const slow = await testServer('held', 'suitstorm-match.data');
    const p = await browser.newPage();
    await p.setViewport({ width: W, height: H, deviceScaleFactor: RATIO, isMobile: true, hasTouch: true });
    await p.goto(`http://127.0.0.1:${slow.address().port}/`);
    const play = await homePlace(p, 'play');
    if (play) await p.touchscreen.tap(play.x, play.y);
    await sleep(3000);
    const [middle] = await colours(p, [[60, 150]]);
    const waiting = await p.evaluate(() => ({ scene: Module.ccall('suitstorm_scene_name', 'string', [], []),
                                              state: window.suitstormLaterData.state, error: window.suitstormError || null }));
    check(play && waiting.scene === 'HomeScene' && waiting.state === 'arriving' && !waiting.error && kinds.green(middle),
          `a tap on play before the match's files are in shows the loading cover (${JSON.stringify(waiting)}, rgb ${middle})`);
    slow.release();
    check(await until(p, () => Module.ccall('suitstorm_scene_name', 'string', [], []) === 'GameScene', null, 30000, 'the match once its files are in'),
          'once the match\'s files are in, the match starts');
    await p.close();
    slow.close();

    const none = await testServer('missing', 'suitstorm-match.data');
    const q = await browser.newPage();
    await q.setViewport({ width: W, height: H, deviceScaleFactor: RATIO, isMobile: true, hasTouch: true });
    await q.goto(`http://127.0.0.1:${none.address().port}/`);
    const play2 = await homePlace(q, 'play');
    const onHome = await q.evaluate(() => window.suitstormError || null);
    if (play2) await q.touchscreen.tap(play2.x, play2.y);
    await until(q, () => window.suitstormError, null, 30000, 'the error of the match\'s missing files');
    const told = await q.evaluate(() => document.getElementById('status').textContent);
    check(play2 && !onHome && told === downloadFailed,
          `the match's files missing: the home screen plays on until play is tapped, then the page says "${told}"`);
    await q.close();
    none.close();
  }

  // 7. Desktop windows: the game stands in a centred column, and a mouse click on play starts a
  // match. Every position is read against the canvas in device pixels, so a press on play and a
  // release far off it (in page coordinates, on the document) is no click.
  for (const [w, h, ratio] of [[1920, 1080, 1], [1280, 800, 2]]) {
    const p = await browser.newPage();
    p.on('console', m => log.push(m.text()));
    await p.setViewport({ width: w, height: h, deviceScaleFactor: ratio });
    await p.goto(url);
    await until(p, () => window.suitstormFirstFrameMs || window.suitstormError, null, 60000, `the first frame at ${w} x ${h}`);
    const play = await homePlace(p, 'play');
    check(play && play.canvasLeft > 100, `at ${w} x ${h} the game stands in a centred column (from ${play && Math.round(play.canvasLeft)} px)`);
    if (!play) { await p.close(); continue; }
    await p.mouse.move(play.x, play.y);
    await p.mouse.down();
    await p.mouse.move(play.canvasLeft / 2, play.y, { steps: 4 });
    await p.mouse.up();
    await sleep(1500);
    check(await p.evaluate(hook.scene) === 'HomeScene', `at ${w} x ${h} a press on play released off the canvas starts nothing`);
    await p.mouse.click(play.x, play.y);
    const started = await until(p, () => Module.ccall('suitstorm_scene_name', 'string', [], []) === 'GameScene', null, 30000,
                                `the match after a click at ${w} x ${h}`);
    check(started, `at ${w} x ${h} (device pixel ratio ${ratio}) a mouse click on play starts a match`);
    if (started && w === 1920) {
      // A mouse drag steers as a finger does, its moves read against the canvas too; it may
      // leave the column and still steer.
      await until(p, () => Module.ccall('suitstorm_hero_position', 'string', [], []) !== 'null', null, 30000, 'the hero at 1920 x 1080');
      await sleep(4000);
      const q0 = await p.evaluate(hook.hero);
      await p.mouse.move(play.x, h * 0.7);
      await p.mouse.down();
      for (let i = 1; i <= 10; ++i) {
        await p.mouse.move(play.x + 40 * i, h * 0.7);
        await sleep(50);
      }
      await sleep(1500);
      const q1 = await p.evaluate(hook.hero);
      await p.mouse.up();
      check(q0 && q1 && q1.x - q0.x > 0.5, `a mouse drag to the right, out of the column, moves the hero right (${JSON.stringify(q0)} to ${JSON.stringify(q1)})`);
    }
    if (shots) {
      await sleep(3000);
      await p.screenshot({ path: path.join(shots, `desktop-${w}x${h}.png`) });
    }
    await p.close();
  }

  // 8. Options in the page's address that the game refuses are told on the page, and the game
  // starts without them instead of hanging on its loading bar.
  {
    const p = await browser.newPage();
    p.on('console', m => log.push(m.text()));
    await p.setViewport({ width: W, height: H, deviceScaleFactor: RATIO, isMobile: true, hasTouch: true });
    await p.goto(url + '?args=--seed+abc+--difficulty+bogus+--matches+-1+--ai-count+99+--data-dir+elsewhere+--no-zone');
    const up = await until(p, () => window.suitstormFirstFrameMs || window.suitstormError, null, 60000, 'the first frame with bad options');
    const told = await p.evaluate(() => ({
      error: window.suitstormError || null,
      shown: document.getElementById('notice').classList.contains('shown'),
      text: document.getElementById('notice').textContent,
    }));
    check(up && !told.error, `with bad options in the address the game still starts${told.error ? ': ' + told.error : ''}`);
    const named = ['--seed needs a whole number, not "abc"', '--difficulty', '--matches', '--ai-count needs a number from 0 to 3, not "99"', '--data-dir'];
    check(told.shown && named.every(n => told.text.includes(n)), `the page says what was left out ("${told.text.replace(/\s+/g, ' ').trim()}")`);
    const home = await until(p, () => Module.ccall('suitstorm_scene_name', 'string', [], []) === 'HomeScene', null, 30000, 'the home screen with bad options');
    check(home, 'and goes on to the home screen');
    if (shots) await p.screenshot({ path: path.join(shots, 'bad-options.png') });
    await p.close();
  }
} catch (e) {
  check(false, 'the browser test ran through: ' + e.message);
} finally {
  if (failures) console.log('--- the page\'s console:\n' + log.slice(-60).join('\n'));
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(failures ? `${failures} check(s) failed` : 'all browser checks passed');
process.exit(failures ? 1 : 0);
