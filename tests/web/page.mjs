// The web build in a real headless browser (Debian's Chromium through puppeteer-core): the page loads
// with no console error or warning, a finger's drag places shop slot A's piece (the purse and the map
// change), a setting changed in the page survives a reload, the game pauses when the page is hidden,
// a whole game plays to its end by finger (the bot choosing, touch events doing),
// and pictures of the page are written (web-shop.png before the drag, web-placed.png after it,
// web-end.png at the end panel, web-wide.png in a wide page).
//   node tests/web/page.mjs WEB_DIR PICTURE_DIR
// Prints "N passed, N failed"; exits 1 if any check failed.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

// puppeteer-core is installed by scripts/web.sh outside the source tree; SKERRY_NODE_MODULES names where.
const require = createRequire(
  process.env.SKERRY_NODE_MODULES ? path.join(path.resolve(process.env.SKERRY_NODE_MODULES), 'x.js') : import.meta.url);
const puppeteer = require('puppeteer-core');

const [webDir, pictures] = process.argv.slice(2);
if (!webDir || !pictures) {
  console.error('usage: node tests/web/page.mjs WEB_DIR PICTURE_DIR');
  process.exit(2);
}

// The view the game draws, letterboxed into the canvas.
const VIEW = { w: 540, h: 960 };
const results = [];
function check(name, ok, detail) {
  results.push({ name, ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}

// A static server for the build's four files, on a port of the loopback the system picks.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
const server = http.createServer((req, res) => {
  const name = path.basename(new URL(req.url, 'http://127.0.0.1').pathname) || 'index.html';
  const file = path.join(webDir, name);
  if (!fs.existsSync(file)) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const address = `http://127.0.0.1:${server.address().port}/`;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (set CHROMIUM to its path)');
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'skerry-web-'));
const args = [
  '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-quic', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
  '--window-size=450,800',
];
// Chromium refuses to start as root with its sandbox on.
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: findChromium(), headless: true, args, userDataDir: profile,
  defaultViewport: { width: 450, height: 800, deviceScaleFactor: 2, hasTouch: true, isMobile: true },
});

const messages = [];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function bounded(what, ms, test) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${ms / 1000} s`);
    await sleep(100);
  }
}
const state = (page) => page.evaluate(() => (window.Module && Module.calledRun ? JSON.parse(Module.ccall('skerry_state', 'string', [], [])) : null));

async function openPage(page) {
  await page.goto(address, { waitUntil: 'load' });
  // The shop opens once the ship has docked.
  return bounded('the game reaching its shop', 60000, async () => {
    const s = await state(page);
    return s && s.scene === '1_Game' && s.shop && s.shop.open && s.gameState === 'Explore' && s;
  });
}

// View pixels to the page's: the canvas is the whole page, the view letterboxed in its middle.
async function toPage(page, p) {
  const box = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  const scale = Math.min(box.w / VIEW.w, box.h / VIEW.h);
  return { x: box.x + (box.w - VIEW.w * scale) / 2 + p[0] * scale, y: box.y + (box.h - VIEW.h * scale) / 2 + p[1] * scale };
}

// A finger's drag through the page's touch events: down, a second's moves, up.
async function fingerDrag(page, from, to, steps = 30) {
  const client = await page.target().createCDPSession();
  const touch = (type, p) => client.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: p.x, y: p.y, id: 1 }],
  });
  await touch('touchStart', from);
  for (let i = 1; i <= steps; ++i) {
    await sleep(33);
    await touch('touchMove', { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps });
  }
  await sleep(100);
  await touch('touchEnd', to);
  await client.detach();
}

async function fingerTap(page, at) {
  const client = await page.target().createCDPSession();
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y, id: 2 }] });
  await sleep(80);
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await client.detach();
}

async function buttonPoint(page, caption) {
  const p = await page.evaluate((c) => JSON.parse(Module.ccall('skerry_button_point', 'string', ['string'], [c])), caption);
  if (p.error) throw new Error(`${caption}: ${p.error}`);
  return toPage(page, p.at);
}

let failed = false;
try {
  const page = await browser.newPage();
  page.on('console', (m) => {
    // The browser's own performance notes on its software GL (reading a WebGL canvas back to show a
    // headless page) are not the page's.
    if (/^\[\.WebGL-[0-9a-fx]+\]GL Driver Message \([^)]*, Performance,/.test(m.text())) return;
    if (m.type() === 'error' || m.type() === 'warn' || m.type() === 'warning') messages.push(`${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => messages.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => messages.push(`request failed: ${r.url()}`));

  const start = await openPage(page);
  check('the page loads and the game reaches its shop', true);
  const canvasSize = () => page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height, cssW: innerWidth, cssH: innerHeight, dpr: devicePixelRatio }));
  const fills = (c) => c.w === Math.floor(c.cssW * c.dpr) && c.h === Math.floor(c.cssH * c.dpr);
  const canvas = await canvasSize();
  check('the canvas fills the page at the device pixel ratio', fills(canvas), JSON.stringify(canvas));
  // A wider page at another pixel ratio: the canvas follows (the view letterboxes inside it).
  await page.setViewport({ width: 700, height: 600, deviceScaleFactor: 1.5, hasTouch: true, isMobile: true });
  const resized = await bounded('the canvas following a resize', 5000, async () => {
    const c = await canvasSize();
    return c.cssW === 700 && fills(c) && c;
  });
  check('... and follows the page\'s size and pixel ratio', fills(resized), JSON.stringify(resized));
  await sleep(300);
  await page.screenshot({ path: path.join(pictures, 'web-wide.png') });
  await page.setViewport({ width: 450, height: 800, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  await bounded('the canvas following back', 5000, async () => fills(await canvasSize()) && (await canvasSize()).cssW === 450);

  fs.mkdirSync(pictures, { recursive: true });
  await page.screenshot({ path: path.join(pictures, 'web-shop.png') });

  // The first piece: the spawn piece of slot A onto the tile where the first game's land begins.
  const points = await page.evaluate(() => JSON.parse(Module.ccall('skerry_place_points', 'string', ['string', 'number', 'number'], ['A', 4, 0])));
  if (points.error) throw new Error(points.error);
  await fingerDrag(page, await toPage(page, points.from), await toPage(page, points.to));
  const after = await bounded('the piece landing', 10000, async () => {
    const s = await state(page);
    return s && s.coins !== start.coins && s;
  });
  const land = (s) => s.tiles.filter((t) => t.type !== 'empty').length;
  check('a finger\'s drag places slot A\'s piece: the purse pays for it', after.coins === start.coins - start.shop.slots[0].price, `${start.coins} -> ${after.coins}`);
  check('... and the map has more land', land(after) > land(start), `${land(start)} -> ${land(after)} tiles of land`);

  await sleep(1500);
  await page.screenshot({ path: path.join(pictures, 'web-placed.png') });
  const sizes = ['web-shop.png', 'web-placed.png'].map((f) => fs.statSync(path.join(pictures, f)).size);
  check('pictures of the page are written', sizes.every((n) => n > 10000), `${pictures}: ${sizes.join(', ')} bytes`);

  // Hidden, the game stands still; shown again, it shows its pause menu.
  const visibility = (hidden) => page.evaluate((h) => {
    if (h) {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    } else {
      delete document.visibilityState;
      delete document.hidden;
    }
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await visibility(true);
  await sleep(300);
  const hiddenAt = (await state(page)).t;
  await sleep(1000);
  const stillAt = (await state(page)).t;
  await visibility(false);
  const paused = await bounded('the pause menu after the page was hidden', 5000, async () => {
    const s = await state(page);
    return s && s.paused && s;
  });
  check('the game stands still while the page is hidden', stillAt === hiddenAt, `t ${hiddenAt} -> ${stillAt}`);
  check('... and shows its pause menu when shown again', paused.paused === true && paused.menu !== null, JSON.stringify(paused.menu));

  // The music switch (the ♪ button) is stored; a reload reads it back.
  const musicBefore = (await state(page)).music;
  await bounded('the pause menu closing', 5000, async () => {
    const s = await state(page);
    if (!s.paused) return true;
    await fingerTap(page, await buttonPoint(page, 'Resume'));
    await sleep(500);
    return false;
  });
  // The page says when the browser has the file; ten seconds are plenty.
  const stored = page.evaluate(() => new Promise((resolve) => {
    Module.onSettingsStored = resolve;
    setTimeout(resolve, 10000);
  }));
  await fingerTap(page, await buttonPoint(page, 'Music'));
  await stored;
  const toggled = (await state(page)).music;
  await openPage(page);
  const reloaded = await state(page);
  check('a setting changed in the page survives a reload', toggled !== musicBefore && reloaded.music === toggled, `music ${musicBefore} -> ${toggled}, after reload ${reloaded.music}`);

  // A whole game by finger: the bot says what it would do, the test's finger does it, until the game's
  // end panel opens.
  let placed = 0;
  const end = await bounded('the end of a whole game played by finger', 240000, async () => {
    const s = await state(page);
    if (s && s.panel && s.panel.open) return s;
    const next = await page.evaluate(() => JSON.parse(Module.ccall('skerry_bot_next', 'string', [], [])));
    if (next && next.kind === 'place') {
      const p = next.payload;
      const points = await page.evaluate((slot, x, y) => JSON.parse(Module.ccall('skerry_place_points', 'string', ['string', 'number', 'number'], [slot, x, y])), p.slot, p.tile[0], p.tile[1]);
      if (!points.error) {
        await fingerDrag(page, await toPage(page, points.from), await toPage(page, points.to));
        ++placed;
      }
    } else if (next && next.kind === 'press') {
      await fingerTap(page, await buttonPoint(page, next.payload));
    }
    return false;
  });
  await sleep(1000);
  await page.screenshot({ path: path.join(pictures, 'web-end.png') });
  check('a whole game plays by finger to its end panel', placed > 0 && end.gameState === 'GameOver', `${placed} pieces placed, ${end.panel.win ? 'won' : 'lost'}: ${end.panel.line}`);

  check('no console error or warning', messages.length === 0, messages.join(' | '));
} catch (e) {
  check('the page plays', false, e.stack || String(e));
  failed = true;
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
const bad = results.filter((r) => !r.ok).length;
console.log(`${results.length - bad} passed, ${bad} failed`);
process.exit(bad || failed ? 1 : 0);
