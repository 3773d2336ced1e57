// The browser build in headless chromium, served from 127.0.0.1: the title's pixels equal the Linux
// build's headless shot of the same pass, keys drive the menu into play (a press of 0 ms too), a
// pad plugged in at the menu starts play and leaves it, a click lands on the editor cell the Linux
// build's click lands on, sound plays after the first key, settings.ini is kept when the page is
// hidden (no quit needed) and at the quit, which the page shows, settings.ini and an edited level
// survive a reload and a new browser process on the same profile, and no page error happens. The
// first frame does not wait for the music, which comes after it: the menu is silent until its track
// is in and plays it then. The button enters full screen, on the screen's device pixels, and
// Alt+Enter leaves it. Prints the speed and size figures of the page.
// Usage: node browser-test.mjs WEB_DIR LINUX_VANTOR SOURCE_DIR   (exit 77: no chromium)
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const [webDir, linuxVantor, sourceDir] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(chromium)) {
  console.log(`no chromium at ${chromium}: skipped`);
  process.exit(77);
}
let puppeteer;
try {
  ({default: puppeteer} = await import('puppeteer-core'));
} catch (e) {
  console.log('puppeteer-core is not installed (npm ci in tests/web): skipped');
  process.exit(77);
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const temp = fs.mkdtempSync(path.join(os.tmpdir(), 'vantor-web-'));

// ---- the Linux build's side: the title shot and the edited level ----
const kPass = 100;             // the pass whose picture is compared
// In the editor: a right click picks the tile under the mouse (ground) as the brush, a left click
// paints it into the sky; in page pixels.
const kPick = {x: 40, y: 85};
const kClick = {x: 72, y: 40};
function runLinux(folder, script) {
  fs.writeFileSync(path.join(folder, 's.txt'), script);
  execFileSync(path.join(folder, 'Release', 'vantor'), ['--headless', '--script', 's.txt'], {cwd: folder, stdio: 'inherit'});
}
// Program folders of their own, so the Linux editor saves there and not into the sources.
function linuxFolder(name) {
  const root = path.join(temp, name);
  fs.mkdirSync(path.join(root, 'Release'), {recursive: true});
  for (const item of ['images', 'sounds', 'data'])
    fs.cpSync(path.join(sourceDir, item), path.join(root, item), {recursive: true});
  fs.copyFileSync(path.join(path.dirname(linuxVantor), '..', 'tunara.so'), path.join(root, 'tunara.so'));
  fs.copyFileSync(linuxVantor, path.join(root, 'Release', 'vantor'));
  fs.chmodSync(path.join(root, 'Release', 'vantor'), 0o755);
  return root;
}
const linuxRoot = linuxFolder('linux');
const linuxEditRoot = linuxFolder('linux-edit');
const editScript = `wait ${kPass}\ntap E\nwait 20\nmouse ${kPick.x} ${kPick.y}\nclick right\nwait 5\n` +
  `mouse ${kClick.x} ${kClick.y}\nclick left\nwait 5\ntap F2\nwait 5\n`;
runLinux(linuxEditRoot, editScript);
const linuxLevel = fs.readFileSync(path.join(linuxEditRoot, 'data', 'level1.dat'));
runLinux(linuxRoot, `wait ${kPass}\nshot title.png\n`);
const originalLevel = fs.readFileSync(path.join(sourceDir, 'data', 'level1.dat'));

// ---- the page's server ----
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.ogg': 'audio/ogg'};
// While heldMusic is a list, the music's answers wait in it (releaseMusic sends them).
let heldMusic = null;
const releaseMusic = () => { const held = heldMusic || []; heldMusic = null; held.forEach((send) => send()); };
const server = http.createServer((request, response) => {
  const name = new URL(request.url, 'http://localhost').pathname.replace(/^\/$/, '/index.html');
  const file = path.join(webDir, path.normalize(name));
  if (heldMusic && name.endsWith('.ogg')) {
    heldMusic.push(() => send(file, response));
    return;
  }
  send(file, response);
});
function send(file, response) {
  fs.readFile(file, (error, bytes) => {
    if (error || !file.startsWith(webDir)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                             'Cache-Control': 'max-age=300'});
    response.end(bytes);
  });
}
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const base = `http://127.0.0.1:${server.address().port}/`;

const profile = path.join(temp, 'profile');
const pageErrors = [];
async function openBrowser() {
  const browser = await puppeteer.launch({
    executablePath: chromium, userDataDir: profile, headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--autoplay-policy=user-gesture-required']});
  const page = (await browser.pages())[0] || await browser.newPage();
  await page.setViewport({width: 1000, height: 700});
  page.on('pageerror', (e) => pageErrors.push(e.message));
  page.on('console', (m) => { if (/error|abort/i.test(m.text())) console.log('page:', m.text()); });
  return {browser, page};
}
// The loudest sample at the output over `ms` milliseconds (-1: no audio yet).
const outputPeak = (page, ms) => page.evaluate(async (ms) => {
  const a = Module.audioAnalyser;
  if (!a) return -1;
  const samples = new Float32Array(a.fftSize);
  let peak = 0;
  for (let t = 0; t < ms; t += 50) {
    a.getFloatTimeDomainData(samples);
    for (const v of samples) peak = Math.max(peak, Math.abs(v));
    await new Promise((done) => setTimeout(done, 50));
  }
  return peak;
}, ms);
const firstFrame = (page) => page.waitForFunction(() => window.Module && Module.firstFrameMs, {timeout: 60000})
  .then(() => page.evaluate(() => Module.firstFrameMs));
const trace = (page) => page.evaluate(() => {
  try { return Module.FS.readFile('/tmp/trace.txt', {encoding: 'utf8'}); } catch (e) { return ''; }
});
// Waits for a trace line ending in `text` after the first `from` characters of the trace.
async function waitTrace(page, text, what, from = 0) {
  for (let i = 0; i < 100; ++i) {
    if ((await trace(page)).slice(from).split('\n').some((line) => line.endsWith(text))) return true;
    await sleep(100);
  }
  check(false, `${what}: no "${text}" in the trace`);
  return false;
}
const countTrace = async (page, text) => (await trace(page)).split('\n').filter((l) => l.endsWith(text)).length;
// The canvas, sampled at the centre of each page pixel.
const pagePixels = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  const s = c.width / 160;
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const out = [];
  for (let y = 0; y < 100; ++y)
    for (let x = 0; x < 160; ++x) {
      const i = ((y * s + (s >> 1)) * c.width + x * s + (s >> 1)) * 4;
      out.push(d[i], d[i + 1], d[i + 2]);
    }
  return out;
});
const pngPixels = (page, file) => page.evaluate(async (url) => {
  const img = new Image();
  img.src = url;
  await img.decode();
  const c = document.createElement('canvas');
  c.width = img.width;
  c.height = img.height;
  const ctx = c.getContext('2d');
  ctx.drawImage(img, 0, 0);
  const d = ctx.getImageData(0, 0, c.width, c.height).data;
  const out = [];
  for (let i = 0; i < d.length; i += 4) out.push(d[i], d[i + 1], d[i + 2]);
  return out;
}, 'data:image/png;base64,' + fs.readFileSync(file).toString('base64'));
async function canvasShot(page, file) {
  const canvas = await page.$('#canvas');
  await canvas.screenshot({path: file});
  console.log(`     screenshot ${path.resolve(file)}`);
}
const readSaved = (page, name) => page.evaluate((n) => {
  try { return Array.from(Module.FS.readFile('/home/web_user/' + n)); } catch (e) { return null; }
}, name);
const kLevel = '.local/share/vantor/data/level1.dat';
const kSettings = '.config/vantor/settings.ini';

let {browser, page} = await openBrowser();

// ---- the first frame on a new page, without the music: the menu's track plays once it is in ----
heldMusic = [];
await page.goto(base);
const newPageMs = await firstFrame(page);
// Shift wakes the sound and does nothing in the menu.
await page.keyboard.press('ShiftLeft', {delay: 30});
const beforeMusic = await outputPeak(page, 800);
const musicWaited = await page.evaluate(() => !!Module.lateContent['/vantor/sounds/menu.ogg']);
releaseMusic();
await page.waitForFunction(() => Object.keys(Module.lateContent).length === 0, {timeout: 30000});
const afterMusic = await outputPeak(page, 1000);
check(musicWaited && beforeMusic >= 0 && beforeMusic < 0.01 && afterMusic > 0.01,
      `the first frame comes before the music; the menu's track plays once it is in (peak ${beforeMusic.toFixed(3)} before, ${afterMusic.toFixed(3)} after)`);

// ---- the first frame on reload: the page settled (its music in), three reloads, the median ----
await sleep(1000);
const reloads = [];
for (let i = 0; i < 3; ++i) {
  await page.reload();
  reloads.push(await firstFrame(page));
  await page.waitForFunction(() => Object.keys(Module.lateContent).length === 0, {timeout: 30000});
  await sleep(500);
}
const reloadMs = reloads.slice().sort((a, b) => a - b)[1];

// ---- full screen: the button enters it, Alt+Enter leaves; one canvas pixel per device pixel ----
const canvasBox = () => page.evaluate(() => {
  const c = document.getElementById('canvas');
  const r = c.getBoundingClientRect();
  return {full: !!document.fullscreenElement, w: c.width, h: c.height, cssW: r.width, cssH: r.height,
          screenW: Math.round(screen.width * devicePixelRatio), screenH: Math.round(screen.height * devicePixelRatio),
          ratio: devicePixelRatio};
});
await page.click('#fullscreen');
await page.waitForFunction(() => document.fullscreenElement && document.getElementById('canvas').width !== 480,
                           {timeout: 5000}).catch(() => {});
const full = await canvasBox();
await page.keyboard.down('AltLeft');
await page.keyboard.press('Enter');
await page.keyboard.up('AltLeft');
await page.waitForFunction(() => !document.fullscreenElement && document.getElementById('canvas').width === 480,
                           {timeout: 5000}).catch(() => {});
const windowed = await canvasBox();
check(full.full && full.w === full.screenW && full.h === full.screenH &&
      Math.abs(full.cssW * full.ratio - full.w) < 0.5 && Math.abs(full.cssH * full.ratio - full.h) < 0.5 &&
      !windowed.full && windowed.w === 480 && windowed.cssW === 480,
      `the button enters full screen (canvas ${full.w}x${full.h} shown at ${full.cssW}x${full.cssH}, screen ${full.screenW}x${full.screenH}), Alt+Enter leaves it (${windowed.w} wide)`);

// ---- the title against the Linux shot of the same pass ----
// A pad the test holds in its hand: the browser's pad list answers window.testPad.
await page.evaluateOnNewDocument(() => {
  window.testPad = null;
  Object.defineProperty(navigator, 'getGamepads', {value: () => [window.testPad], configurable: true});
});
const scripted = `${base}?arg=--dt&arg=0.01&arg=--trace&arg=/tmp/trace.txt`;
await page.goto(`${scripted}&hold=${kPass}`);
await page.waitForFunction(() => window.Module && Module.releaseHold, {timeout: 60000});
const browserTitle = await pagePixels(page);
const linuxTitle = await pngPixels(page, path.join(linuxRoot, 'title.png'));
const differing = browserTitle.filter((v, i) => v !== linuxTitle[i]).length;
check(browserTitle.length === 48000 && differing === 0,
      `title canvas at pass ${kPass} equals the Linux headless shot (${differing} values differ)`);
await canvasShot(page, 'browser-menu.png');
await page.evaluate(() => Module.releaseHold());

// ---- keys drive the menu into play; sound after the first key ----
await page.keyboard.press('ArrowDown', {delay: 50});
await page.keyboard.press('ArrowUp', {delay: 50});
await page.keyboard.press('Enter', {delay: 50});
if (await waitTrace(page, 'state=GSGame', 'Down, Up, Enter in the menu')) check(true, 'keys drive the menu into play');
await sleep(1500);
await canvasShot(page, 'browser-play.png');
const loudest = await outputPeak(page, 1500);
check(loudest > 0.01, `sound is audible after the first key (peak ${loudest.toFixed(3)} at the output)`);
const work = await page.evaluate(() => Module.workTimes.slice(-120));
work.sort((a, b) => a - b);
const workMedian = work[work.length >> 1];

// ---- a press of 0 ms (down and up in the same task) is still seen ----
let from = (await trace(page)).length;
await page.keyboard.press('Escape', {delay: 50});
await waitTrace(page, 'state=GSMenu', 'Escape in play', from);
const games = await countTrace(page, 'state=GSGame');
await page.evaluate(() => {
  window.dispatchEvent(new KeyboardEvent('keydown', {code: 'KeyP', key: 'p', bubbles: true}));
  window.dispatchEvent(new KeyboardEvent('keyup', {code: 'KeyP', key: 'p', bubbles: true}));
});
await sleep(500);
check(await countTrace(page, 'state=GSGame') === games + 1, 'a key pressed for 0 ms (P in the menu) starts play');
from = (await trace(page)).length;
await page.keyboard.press('Escape', {delay: 50});
await waitTrace(page, 'state=GSMenu', 'Escape in play', from);

// ---- a pad plugged in at the menu: South starts play, Back leaves it (standard mapping) ----
const padButton = (button, pressed) => page.evaluate((b, on) => {
  if (!window.testPad) {
    window.testPad = {id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                      axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
  }
  window.testPad.buttons[b] = {pressed: on, value: on ? 1 : 0};
  window.testPad.timestamp = performance.now();
}, button, pressed);
const padTap = async (button) => { await padButton(button, true); await sleep(150); await padButton(button, false); };
await padButton(0, false);
await sleep(200);
from = (await trace(page)).length;
await padTap(0);
const padStarted = await waitTrace(page, 'state=GSGame', 'the pad\'s South in the menu', from);
from = (await trace(page)).length;
await sleep(300);
await padTap(8);
const padLeft = await waitTrace(page, 'state=GSMenu', 'the pad\'s Back in play', from);
await page.evaluate(() => { window.testPad = null; });
if (padStarted && padLeft) check(true, 'a pad plugged in at the menu: South starts play, Back leaves it');

// ---- the editor: a click lands on the cell the Linux build's click lands on ----
from = (await trace(page)).length;
await page.keyboard.press('KeyE', {delay: 30});
await waitTrace(page, 'state=GSEdit', 'E in the menu', from);
await sleep(300);
const box = await (await page.$('#canvas')).boundingBox();
const scale = box.width / 160;
const at = (p) => [box.x + (p.x + 0.5) * scale, box.y + (p.y + 0.5) * scale];
// Unhurried presses: the editor reads the buttons at its ticks.
await page.mouse.click(...at(kPick), {button: 'right', delay: 600});
await sleep(300);
  await page.mouse.click(...at(kClick), {delay: 250});
await sleep(200);
await page.keyboard.press('F2', {delay: 100});
let webLevel = null;
for (let i = 0; i < 50 && (webLevel === null || Buffer.from(webLevel).equals(originalLevel)); ++i) {
  await sleep(100);
  webLevel = await readSaved(page, kLevel);
}
if (webLevel) fs.writeFileSync('browser-level1.dat', Buffer.from(webLevel));
check(webLevel !== null && !Buffer.from(webLevel).equals(originalLevel) && Buffer.from(webLevel).equals(linuxLevel),
      `a click in the editor changes the same cell as on Linux, F2 saves it (${webLevel ? webLevel.length : 0} bytes)`);

// ---- F5 in the editor: test play and back; the browser's reload is held back ----
// (The test's key presses do not reach the browser's own shortcuts: the page's handling of the
// key, heard after the program's, says whether the browser would have reloaded.)
await page.evaluate(() => {
  window.addEventListener('keydown', (e) => { if (e.code === 'F5') window.f5Prevented = e.defaultPrevented; });
});
from = (await trace(page)).length;
await page.keyboard.press('F5', {delay: 50});
const testPlay = await waitTrace(page, 'state=GSGame', 'F5 in the editor', from);
from = (await trace(page)).length;
await sleep(300);
await page.keyboard.press('Escape', {delay: 50});
const backInEditor = await waitTrace(page, 'state=GSEdit', 'Escape in test play', from);
check(testPlay && backInEditor && await page.evaluate(() => window.f5Prevented === true),
      'F5 in the editor plays the level and Escape returns; the browser does not reload the page');

{
  // ---- settings: the window scale 4 is kept when the page is hidden, 2 at exit ----
  from = (await trace(page)).length;
  await page.keyboard.press('Escape', {delay: 30});
  await waitTrace(page, 'state=GSMenu', 'Escape in the editor', from);
  await page.keyboard.press('Digit4', {delay: 30});
  await sleep(300);
  check(await page.evaluate(() => document.getElementById('canvas').width) === 640, 'menu key 4 makes the canvas 640 wide');
  const hasScale = (bytes, n) => bytes !== null && new RegExp(`Settings\\.WindowScale=${n}`).test(Buffer.from(bytes).toString());
  // Another tab in front hides the page: the settings go to the browser's store without a quit.
  const other = await browser.newPage();
  await other.bringToFront();
  check(await page.evaluate(() => document.visibilityState) === 'hidden', 'another tab in front hides the page');
  const stored = () => page.evaluate((n) => new Promise((done) => {
    const open = indexedDB.open('/home/web_user');
    open.onerror = () => done(null);
    open.onsuccess = () => {
      try {
        const get = open.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/home/web_user/' + n);
        get.onsuccess = () => { open.result.close(); done(get.result && get.result.contents ? Array.from(get.result.contents) : null); };
        get.onerror = () => { open.result.close(); done(null); };
      } catch (e) { open.result.close(); done(null); }
    };
  }), kSettings);
  let settings = null;
  for (let i = 0; i < 100 && !hasScale(settings, 4); ++i) {
    await sleep(100);
    settings = await stored();
  }
  check(hasScale(settings, 4), 'settings.ini is written and stored in the browser when the page is hidden');
  await other.close();
  await page.bringToFront();

  async function survived(when, width) {
    await firstFrame(page);
    const shown = await page.evaluate(() => document.getElementById('canvas').width);
    const level = await readSaved(page, kLevel);
    check(shown === width, `${when}: the window scale of settings.ini applies (canvas ${shown} wide)`);
    check(level !== null && Buffer.from(level).equals(Buffer.from(webLevel)), `${when}: the edited level is there`);
  }
  // A damaged entry in the store (no file, no folder) is left out; the other files still come.
  await page.evaluate(() => new Promise((done) => {
    const open = indexedDB.open('/home/web_user');
    open.onsuccess = () => {
      const t = open.result.transaction(['FILE_DATA'], 'readwrite');
      t.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 0}, '/home/web_user/.config/vantor/damaged');
      t.oncomplete = t.onerror = () => { open.result.close(); done(); };
    };
    open.onerror = () => done();
  }));
  await page.goto(base);
  await survived('after hiding the page, a damaged stored entry and a reload, without a quit', 640);

  // A change and at once a plain reload of a page never hidden since it was loaded: the browser
  // may end the page before IndexedDB has the settings (here IndexedDB is never written, to be
  // sure); localStorage keeps them meanwhile.
  await page.evaluate(() => { Module.FS.syncfs = () => {}; });
  await page.keyboard.press('Digit3', {delay: 30});
  await sleep(300);
  check(await page.evaluate(() => document.getElementById('canvas').width) === 480, 'menu key 3 makes the canvas 480 wide');
  await page.reload();
  await survived('after a change and at once a reload', 480);

  // The quit: settings.ini written at exit, the page shows the end and asks for no further frame.
  await page.keyboard.press('Digit2', {delay: 30});
  await sleep(300);
  await page.keyboard.press('Escape', {delay: 30});
  settings = null;
  for (let i = 0; i < 100 && !hasScale(settings, 2); ++i) {
    await sleep(100);
    settings = await readSaved(page, kSettings);
  }
  check(hasScale(settings, 2), 'settings.ini is written at exit');
  const ended = await page.waitForFunction(() => Module.ended, {timeout: 10000}).then(() => true, () => false);
  const endShown = await page.evaluate(() => getComputedStyle(document.getElementById('ended')).display !== 'none');
  const passes = await page.evaluate(() => Module.passes);
  await sleep(500);
  check(ended && endShown && await page.evaluate(() => Module.passes) === passes,
        'the quit shows the end line and no loop pass follows');
  await page.evaluate(() => Module.syncFiles());
  // A link that asks for a trace over the saved settings: the option is left out.
  await page.goto(`${base}?arg=--trace&arg=/home/web_user/${kSettings}&arg=--trace&arg=/tmp/../home/web_user/${kLevel}`);
  await survived('after a reload', 320);
  await sleep(300);
  check(hasScale(await readSaved(page, kSettings), 2) && Buffer.from(await readSaved(page, kLevel)).equals(Buffer.from(webLevel)),
        'address options cannot write a trace over the saved files (only into /tmp/)');
  await browser.close();
  ({browser, page} = await openBrowser());
  await page.goto(base);
  await survived('in a new browser process on the same profile', 320);
  await browser.close();
  server.close();
}

check(pageErrors.length === 0, `no page error${pageErrors.length ? ': ' + pageErrors.join('; ') : ''}`);

// ---- figures ----
const gz = (name) => zlib.gzipSync(fs.readFileSync(path.join(webDir, name)), {level: 9}).length;
const program = gz('vantor.wasm') + gz('vantor.js');
const data = fs.statSync(path.join(webDir, 'vantor.data')).size;
const music = fs.readdirSync(path.join(webDir, 'sounds')).reduce((sum, f) => sum + fs.statSync(path.join(webDir, 'sounds', f)).size, 0);
console.log('figures (goal in brackets):');
console.log(`  first frame, new page   ${newPageMs.toFixed(0)} ms  (<= 1000)`);
console.log(`  first frame, reload     ${reloadMs.toFixed(0)} ms median of ${reloads.map((ms) => ms.toFixed(0)).join(', ')}  (<= 300)`);
console.log(`  game work per frame     ${workMedian.toFixed(2)} ms median of ${work.length} frames in play  (<= 1)`);
console.log(`  program, gzipped        ${(program / 1024).toFixed(0)} KB: wasm ${(gz('vantor.wasm') / 1024).toFixed(0)} KB + js ${(gz('vantor.js') / 1024).toFixed(0)} KB  (<= 1024)`);
console.log(`  content as packed       ${(data / 1048576).toFixed(2)} MB before the first frame, ${(music / 1048576).toFixed(2)} MB of music after it`);
check(program <= 1024 * 1024, 'the program downloads in at most 1 MB gzipped');

fs.rmSync(temp, {recursive: true, force: true});
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
