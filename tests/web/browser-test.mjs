// The web build (build/web) in headless Chromium with software WebGL, on a phone-sized
// touch screen, served by scripts/serve-web.py as a person would serve it: the menu's first
// frame, a touch-and-drag run, the automatic player's level, the store across a page reload,
// the phone turned on its side, and the installable app: compressed downloads, the manifest,
// a level played with the server gone, and a new build taking over the offline copy. Runs
// with fixed-step frames, so what happens depends on frame counts, never on how fast this
// machine draws; waits only have generous limits.
//
//   node --test tests/web/browser-test.mjs        (after bash scripts/web.sh)
// STAMPEDE_CHROMIUM names the browser when it is not `chromium` on PATH;
// STAMPEDE_WEB_SHOTS=DIR keeps the screenshots.
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import http from 'node:http';
import zlib from 'node:zlib';
import {execFileSync} from 'node:child_process';
import {fileURLToPath} from 'node:url';
import {serveFolder} from './serve.mjs';
import {launchBrowser, startServeWeb} from './browser-test-support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = path.join(root, 'build/web');
const rawDir = path.join(root, 'build/web-out');  // the compiler's output, for a second build
const phone = {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const shotsDir = process.env.STAMPEDE_WEB_SHOTS || '';

const state = (page) => page.evaluate(() => JSON.parse(UTF8ToString(Module._stampede_state())));
const storeDump = (page) => page.evaluate(() => JSON.parse(UTF8ToString(Module._stampede_store_dump())));

async function openGame(page, query) {
  await page.goto(`${server.url}/?${query}`, {waitUntil: 'load'});
  await gameShown(page);
}

async function gameShown(page) {
  await page.waitForFunction(() => window.stampede && (window.stampede.firstFrameMs || window.stampede.error),
                             {timeout: 120000});
  const failure = await page.evaluate(() => window.stampede.error);
  assert.equal(failure, null, `the page failed: ${failure}`);
}

async function waitFrames(page, frames) {
  const start = (await state(page)).frame;
  await page.waitForFunction((f) => JSON.parse(UTF8ToString(Module._stampede_state())).frame >= f,
                             {timeout: 120000, polling: 50}, start + frames);
}

// The screenshot's pixels, read back through a 2D canvas in the page.
async function screenshotPixels(page, name) {
  const png = await page.screenshot({type: 'png'});
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, `${name}.png`), png);
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    return {width: c.width, height: c.height, data: Array.from(ctx.getImageData(0, 0, c.width, c.height).data)};
  }, Buffer.from(png).toString('base64'));
}

// Share of pixels in the rows [top, bottom) (fractions of the height) that match.
function share(img, top, bottom, match) {
  let hits = 0, all = 0;
  for (let y = Math.floor(top * img.height); y < Math.floor(bottom * img.height); y += 2) {
    for (let x = 0; x < img.width; x += 2) {
      const i = (y * img.width + x) * 4;
      if (match(img.data[i], img.data[i + 1], img.data[i + 2])) hits++;
      all++;
    }
  }
  return hits / all;
}

// The result of level 1 is either panel, whichever the automatic player comes to.
const levelOver = () => page.waitForFunction(() => {
  const s = JSON.parse(UTF8ToString(Module._stampede_state()));
  return s.state === 'lost' || s.resultPanel;
}, {timeout: 540000, polling: 250});

// Waits for the last copy of the store to IndexedDB to finish, as a closed tab would have it.
const persisted = () => page.waitForFunction(() => Module.stampedePersist && Module.stampedePersist.done > 0 &&
                                                   !Module.stampedePersist.busy, {timeout: 60000, polling: 50});

// One GET straight to the server (no browser, the path sent as written): status, headers and
// the body as sent.
function rawGet(pathName, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding === null ? {} : {'Accept-Encoding': acceptEncoding};
    http.get({host: '127.0.0.1', port: server.port, path: pathName, headers}, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(parts)}));
    }).on('error', reject);
  });
}

const decode = {br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (b) => b};

let server, browser, page;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'stampede-web-'));
// The folder the server serves is a link, so a second build can replace the first at the
// same address, as a deployment does.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'stampede-web-served-'));
const served = path.join(work, 'served');
const buildId = fs.existsSync(path.join(webDir, 'build-id')) ? fs.readFileSync(path.join(webDir, 'build-id'), 'utf8').trim() : '';

describe('the game in a phone browser', {skip: !(buildId && fs.existsSync(path.join(rawDir, 'stampede.wasm'))) &&
                                          'no web build (run bash scripts/web.sh)'}, () => {
  before(async () => {
    if (shotsDir) fs.mkdirSync(shotsDir, {recursive: true});
    fs.symlinkSync(webDir, served);
    server = await startServeWeb(served);
    browser = await launchBrowser(profile);
    page = await browser.newPage();
    page.on('pageerror', (e) => console.error(`page error: ${e.message}`));
    await page.setViewport(phone);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    fs.rmSync(profile, {recursive: true, force: true});
    fs.rmSync(work, {recursive: true, force: true});
  });

  it('opens on the menu, the portrait canvas filling the screen at the device pixel ratio', async () => {
    await openGame(page, 'fixed-step');
    await waitFrames(page, 20);
    const s = await state(page);
    assert.equal(s.state, 'menu');
    assert.equal(s.level, 1);
    assert.deepEqual([s.width, s.height], [phone.width * 2, phone.height * 2], 'drawable = CSS size x DPR');
    const rect = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    assert.deepEqual(rect, [0, 0, phone.width, phone.height], 'a phone screen is filled edge to edge');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display), 'none');

    const img = await screenshotPixels(page, 'menu');
    // Sky at the top, the light track and its runners in the middle, the white title and
    // "HOLD TO RUN" texts: a black or single-colour canvas fails every one of these.
    assert.ok(share(img, 0.0, 0.3, (r, g, b) => b > 200 && b > r + 40) > 0.6, 'blue sky across the top');
    assert.ok(share(img, 0.05, 0.1, (r, g, b) => r > 235 && g > 235 && b > 235) > 0.003, 'the level title');
    assert.ok(share(img, 0.35, 0.5, (r, g, b) => r > 120 && g < 90 && b < 90) > 0.005, 'red obstacles on the track');
    assert.ok(share(img, 0.45, 0.6, (r, g, b) => g > 120 && g > r + 50 && g > b + 50) > 0.001, 'the green hero');
    assert.ok(share(img, 0.8, 0.88, (r, g, b) => r > 235 && g > 235 && b > 235) > 0.01, 'the hold-to-run prompt');
  });

  it('runs the crowd while a finger holds and drags, steering both ways', async () => {
    const x = phone.width / 2, y = phone.height * 0.6;
    await page.touchscreen.touchStart(x, y);
    const heroXAfter = async (dx) => {
      await page.touchscreen.touchMove(x + dx, y);
      await waitFrames(page, 20);
      return (await state(page)).heroX;
    };
    const centre = await heroXAfter(0);
    const left = await heroXAfter(-100);
    const backAtCentre = await heroXAfter(0);
    const right = await heroXAfter(100);
    const holding = await state(page);
    await page.touchscreen.touchEnd();
    assert.equal(holding.state, 'running');
    assert.ok(holding.distance > 1, `ran ${holding.distance} units while held`);
    // The finger's sideways travel moves the main character sideways, one way then the other.
    assert.notEqual(Math.sign(left - centre), 0, `left drag: ${centre} -> ${left}`);
    assert.equal(Math.sign(right - backAtCentre), -Math.sign(left - centre),
                 `right drag: ${backAtCentre} -> ${right} after left ${centre} -> ${left}`);
    await screenshotPixels(page, 'run');
  });

  // A gathering asks for a light haptic pulse; in the browser it is the page's navigator.vibrate,
  // here a stand-in that writes down each length it is asked for.
  it('vibrates through the browser when the crowd gathers someone', {timeout: 300000}, async () => {
    const vibrating = await browser.newPage();
    try {
      await vibrating.setViewport(phone);
      await vibrating.evaluateOnNewDocument(() => {
        window.vibrations = [];
        navigator.vibrate = (ms) => {
          window.vibrations.push(ms);
          return true;
        };
      });
      await openGame(vibrating, 'fixed-step&bot');
      await vibrating.waitForFunction(() => JSON.parse(UTF8ToString(Module._stampede_state())).mostMembers > 1,
                                      {timeout: 240000, polling: 100});
      await waitFrames(vibrating, 2);
      const pulses = await vibrating.evaluate(() => window.vibrations);
      assert.ok(pulses.includes(50), `light pulses of 50 ms, got ${JSON.stringify(pulses)}`);
    } finally {
      await vibrating.close();
    }
  });

  // A fresh install (its own storage) takes its country, which picks the region of the ad rules,
  // and its language from the browser's language.
  it('takes the device\'s country from the browser\'s language', async () => {
    // Another install on another phone, served by a server of its own: its downloads are not
    // counted as this install's (the compressed-bodies case adds up what one install moved).
    const other = await startServeWeb(served);
    const context = await browser.createBrowserContext();
    try {
      const german = await context.newPage();
      await german.setViewport(phone);
      await german.evaluateOnNewDocument(() => {
        Object.defineProperty(navigator, 'language', {get: () => 'de-DE'});
        Object.defineProperty(navigator, 'languages', {get: () => ['de-DE', 'de']});
      });
      await german.goto(`${other.url}/?fixed-step`, {waitUntil: 'load'});
      await gameShown(german);
      await waitFrames(german, 5);
      const stored = await storeDump(german);
      assert.equal(stored.mem_countryCode, 'de');
      assert.equal(stored.mem_languageCode, 'de');
    } finally {
      await context.close();
      await other.stop();
    }
  });

  // The desktop's bold face, and a level played with the console free of WebGL complaints
  // (a refused frame wait was one per frame) and of info lines posing as warnings.
  it('draws with the bold face and plays with no WebGL error in the console', {timeout: 300000}, async () => {
    const messages = [];
    const listen = (m) => messages.push({type: m.type(), text: m.text()});
    page.on('console', listen);
    try {
      await openGame(page, 'fixed-step&bot');
      await page.waitForFunction(() => JSON.parse(UTF8ToString(Module._stampede_state())).state === 'running',
                                 {timeout: 120000, polling: 100});
      await waitFrames(page, 600);
      await screenshotPixels(page, 'bot-run');  // the run under the top banner (README picture)
    } finally {
      page.off('console', listen);
    }
    assert.ok(messages.some((m) => /render: font \S*DejaVuSans-Bold\.ttf/.test(m.text)),
              `the bold face is loaded: ${messages.filter((m) => /font/.test(m.text)).map((m) => m.text)}`);
    const webgl = messages.filter((m) => m.type !== 'log' && /WebGL|GL_INVALID|clientWaitSync/i.test(m.text));
    assert.deepEqual(webgl.map((m) => m.text), [], 'no WebGL error or warning');
    const infoAsWarning = messages.filter((m) => m.type === 'warning' && /^\s*\[I\]/.test(m.text));
    assert.deepEqual(infoAsWarning.map((m) => m.text), [], 'info lines are not warnings');
  });

  // The window's automatic player (the desktop's --bot) steers with the headless player's
  // planner: level 1 ends on the lose panel after a fall, or on the result panel of a won
  // battle. Either way the level comes to its end and a panel waits for the player.
  it('lets the automatic player play level 1 to its end', {timeout: 600000}, async () => {
    await openGame(page, 'fixed-step&bot');
    await levelOver();
    const s = await state(page);
    console.log(`level 1 by the automatic player: ${JSON.stringify(s)}`);
    assert.ok(s.mostMembers > 1, 'the crowd gathered someone on the way');
    await waitFrames(page, 400);  // the panel opens a second after the end, then fades and scales in
    const img = await screenshotPixels(page, 'end');
    if (s.state === 'lost') {
      // The lose panel: its light card across the middle of the screen and its orange button.
      assert.ok(share(img, 0.4, 0.6, (r, g, b) => r > 240 && g > 220 && b > 190 && r > b + 10) > 0.3,
                'the result panel\'s card');
      assert.ok(share(img, 0.6, 0.68, (r, g, b) => r > 230 && g > 90 && g < 200 && b < 90) > 0.03,
                'the result panel\'s button');
    } else {
      // The won battle's result panel: its light card under the title and the purple ad button.
      assert.ok(share(img, 0.2, 0.3, (r, g, b) => r > 235 && g > 215 && b > 185 && r > b + 10) > 0.25,
                'the result panel\'s card');
      assert.ok(share(img, 0.55, 0.65, (r, g, b) => b > 170 && r > 80 && r < 200 && g < 150) > 0.05,
                'the result panel\'s ad button');
    }
  });

  it('keeps the stored progress across a page reload', async () => {
    await persisted();
    const progress = await state(page);
    const before = await storeDump(page);
    assert.ok(Object.keys(before).length > 0, 'the game stored something');
    // One more acknowledged write right before the reload: it must not need anything else
    // to happen first to be kept.
    assert.equal(await page.evaluate(() => Module.ccall('stampede_store_set_int', 'number',
                                                        ['string', 'number'], ['WebReloadMark', 4242])), 1);
    await page.waitForFunction(() => !Module.stampedePersist.busy, {timeout: 60000, polling: 20});
    await openGame(page, 'fixed-step');
    const afterReload = await storeDump(page);
    const reloaded = await state(page);
    assert.equal(afterReload.WebReloadMark, 4242);
    assert.deepEqual([reloaded.level, reloaded.gold], [progress.level, progress.gold]);
    // Laying a level counts on some keys again; every key is still there.
    assert.deepEqual(Object.keys(before).filter((k) => !(k in afterReload)), []);
  });

  it('pauses while the tab is hidden and resumes when it is shown', async () => {
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', {value: h, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    assert.equal((await state(page)).paused, true);
    await setHidden(false);
    assert.equal((await state(page)).paused, false);
    await waitFrames(page, 2);  // frames go on again
  });

  // What the server sent for the first visit and everything since: the page, script, module
  // and data once each, compressed; the offline copy's worker read them from the browser's
  // cache instead of downloading them again.
  it('sends compressed bodies with cache headers, so a first visit moves about 3 MB, not 8', async () => {
    const names = ['js', 'wasm', 'data'].map((e) => `/stampede.${buildId}.${e}`);
    let raw = 0;
    for (const name of names) {
      const sent = server.answers.filter((a) => a.path === name && a.status === 200);
      assert.equal(sent.length, 1, `${name} downloaded once: ${JSON.stringify(sent)}`);
      assert.equal(sent[0].coding, 'br', name);
      raw += fs.statSync(path.join(webDir, name)).size;
    }
    const moved = server.answers.reduce((n, a) => n + a.bytes, 0);
    console.log(`transferred ${(moved / 1e6).toFixed(2)} MB for ${(raw / 1e6).toFixed(2)} MB of build files`);
    assert.ok(raw > 7e6 && moved < 3.2e6, `moved ${moved} bytes for ${raw}`);

    // Each coding the browser may accept, straight from the server: the body decodes to the file.
    const cases = [
      // [path, Accept-Encoding, coding sent, type, cache]
      [names[1], 'gzip, deflate, br', 'br', 'application/wasm', /immutable/],
      [names[1], 'gzip', 'gzip', 'application/wasm', /max-age=31536000/],
      [names[2], 'br;q=0, gzip', 'gzip', 'application/octet-stream', /immutable/],
      [names[0], null, undefined, 'text/javascript', /immutable/],
      ['/', 'br', 'br', 'text/html', /^no-cache$/],
      ['/sw.js', 'gzip', 'gzip', 'text/javascript', /^no-cache$/],
      ['/manifest.webmanifest', 'br', 'br', 'application/manifest+json', /^no-cache$/],
      ['/icons/icon-192.png', 'br, gzip', undefined, 'image/png', /^no-cache$/],
    ];
    for (const [name, accept, coding, type, cache] of cases) {
      const what = `${name} for ${JSON.stringify(accept)}`;
      const r = await rawGet(name, accept);
      assert.equal(r.status, 200, what);
      assert.equal(r.headers['content-encoding'], coding, what);
      assert.ok(r.headers['content-type'].startsWith(type), `${what}: ${r.headers['content-type']}`);
      assert.match(r.headers['cache-control'], cache, what);
      assert.equal(Number(r.headers['content-length']), r.body.length, what);
      const file = fs.readFileSync(path.join(webDir, name === '/' ? 'index.html' : name));
      assert.ok(decode[coding](r.body).equals(file), `${what}: the body decodes to the file`);
      if (coding) assert.ok(r.body.length < file.length * 0.6, `${what}: ${r.body.length} of ${file.length}`);
    }
    assert.equal((await rawGet(`/stampede.${buildId}.wasm.br`, 'br')).status, 404, 'no coded file by its own name');
    assert.equal((await rawGet('/../../etc/passwd', null)).status, 404, 'nothing outside the build');
  });

  it('asks, in the game\'s language, to turn a phone held on its side, and plays on upright again', async () => {
    const table = JSON.parse(fs.readFileSync(path.join(root, 'assets/Language/Languages.json'), 'utf8'));
    const turn = () => page.evaluate(() => {
      const t = document.getElementById('turn');
      const top = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
      return {shown: getComputedStyle(t).display !== 'none', covers: t.contains(top),
              text: document.getElementById('turn-text').textContent, language: UTF8ToString(Module._stampede_language())};
    });
    // Same touch flags (changing them would reload the page): the running game is resized.
    await page.setViewport({...phone, width: phone.height, height: phone.width});
    await waitFrames(page, 3);
    const sideways = await turn();
    assert.equal(sideways.shown, true, 'the turn message shows');
    assert.equal(sideways.covers, true, 'the message lies over the game, not a strip beside it');
    const language = table.languages.find((l) => l.code === sideways.language);
    assert.ok(language, `the game's language ${sideways.language}`);
    assert.equal(sideways.text, language.texts._turnPhone);
    await screenshotPixels(page, 'turn');
    assert.equal((await state(page)).paused, false, 'turning the phone is not leaving the app');

    await page.setViewport(phone);
    await waitFrames(page, 3);
    assert.equal((await turn()).shown, false, 'upright, the message goes');
    const s = await state(page);
    assert.deepEqual([s.width, s.height], [phone.width * 2, phone.height * 2]);
    // Every language of the table has its text in the page, for a player who never chose one.
    const html = await (await fetch(`${server.url}/`)).text();
    for (const l of table.languages) assert.ok(html.includes(JSON.stringify(l.texts._turnPhone)), l.code);
  });

  it('letter-boxes the portrait canvas in a desktop\'s wide window, with no turn message', async () => {
    // A context of its own: another tab of the same store would write over this one's.
    const context = await browser.createBrowserContext();
    try {
      const desk = await context.newPage();
      await desk.setViewport({width: 1280, height: 720, deviceScaleFactor: 1});
      await openGame(desk, 'fixed-step');
      await waitFrames(desk, 3);
      const rect = await desk.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return [r.left, r.top, r.width, r.height];
      });
      assert.deepEqual(rect, [Math.round((1280 - 405) / 2), 0, 405, 720]);
      const s = await state(desk);
      assert.deepEqual([s.width, s.height], [405, 720]);
      assert.equal(await desk.evaluate(() => getComputedStyle(document.getElementById('turn')).display), 'none');
    } finally {
      await context.close();
    }
  });

  // The browser build's own pieces behind the services' seams (the desktop has libcurl,
  // OpenSSL and libuuid there): the same answers as the desktop's tests expect.
  it('hashes, encodes, identifies and fetches with the browser\'s pieces, and the ad networks answer without threads', async () => {
    const check = (what, arg) => page.evaluate((w, a) => Module.ccall('stampede_check', 'string',
                                                                       ['string', 'string'], [w, a]), what, arg);
    const cases = [
      ['sha256', '', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'],
      ['sha256', 'abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
      ['sha256', 'abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq',
       '248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1'],
      ['escape', 'v&n=1;s;\n', 'v%26n%3D1%3Bs%3B%0A'],
      ['escape', 'a-b._~Z9', 'a-b._~Z9'],
      ['unescape', 'v%26n%3D1%3Bs%3B%0A', 'v&n=1;s;\n'],
      ['unescape', '100%', '100%'],
      ['query', 'http://127.0.0.1:8080/api/login',
       'http://127.0.0.1:8080/api/login?gameid=1013&country=v%26n%3d1%3bs%3b%0a&x=a%20b%2f%c3%a9'],
      ['query', 'not a url', ''],
      ['scheme', 'HTTPS://cdn.example.com/i.png', 'https'],
      ['scheme', 'market://details?id=a.b', 'market'],
      ['scheme', 'no scheme here', ''],
      ['safe', 'https://play.example.com/store/apps/details?id=a.b', 'yes'],
      ['safe', 'market://details?id=com.example.game', 'yes'],
      ['safe', 'http://cdn.example.com/i.png', 'no'],
      ['safe', 'javascript:alert(1)', 'no'],
      ['safe', 'https://x.example.com/a b', 'no'],
      ['safe', 'market://', 'no'],
    ];
    for (const [what, arg, want] of cases) assert.equal(await check(what, arg), want, `${what}(${JSON.stringify(arg)})`);

    // Advertising ids: version-4 UUIDs from the browser's random source, a new one each time.
    const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
    const ids = [await check('adsid', ''), await check('adsid', '')];
    for (const id of ids) assert.match(id, uuid);
    assert.notEqual(ids[0], ids[1]);

    // HTTP through fetch, answered on the main loop with the desktop client's rules.
    const get = async (url, maxBytes, attempts) => {
      await page.evaluate((u, m, a) => Module.ccall('stampede_http_get', null, ['string', 'number', 'number'],
                                                    [u, m, a]), url, maxBytes, attempts);
      await page.waitForFunction(() => UTF8ToString(Module._stampede_http_answer()) !== '',
                                 {timeout: 60000, polling: 20});
      return JSON.parse(await page.evaluate(() => UTF8ToString(Module._stampede_http_answer())));
    };
    const page1 = await get(`${server.url}/index.html`, 0, 1);
    assert.deepEqual([page1.ok, page1.status, page1.error, page1.attempts], [true, 200, '', 1]);
    assert.ok(page1.bytes > 1000, `the page's ${page1.bytes} bytes`);
    const missing = await get(`${server.url}/no-such-file`, 0, 3);  // a 404 is not retried
    assert.deepEqual([missing.ok, missing.status, missing.error, missing.attempts], [false, 404, 'HTTP 404', 1]);
    const tooLong = await get(`${server.url}/index.html`, 100, 1);
    assert.deepEqual([tooLong.ok, tooLong.status, tooLong.error, tooLong.bytes],
                     [false, 0, 'response larger than 100 bytes', 0]);
    const closedServer = await serveFolder(webDir);
    const closedUrl = `${closedServer.url}/index.html`;
    await closedServer.close();
    const refused = await get(closedUrl, 0, 2);  // no answer: retried after its back-off
    assert.deepEqual([refused.ok, refused.status, refused.attempts], [false, 0, 2]);

    // The simulated ad networks have no thread here: their answers come from the frames.
    await page.waitForFunction(() => Number(Module.ccall('stampede_check', 'string', ['string', 'string'],
                                                         ['adevents', ''])) > 0, {timeout: 60000, polling: 50});
  });

  it('validates as an installable app: the manifest, its icons at their sizes, the browser\'s check', async () => {
    const manifest = await (await fetch(`${server.url}/manifest.webmanifest`)).json();
    assert.equal(manifest.name, 'Stampede');
    assert.ok(manifest.short_name && manifest.short_name.length <= 12, 'a short name a launcher shows whole');
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'portrait');
    for (const key of ['theme_color', 'background_color']) assert.match(manifest[key], /^#[0-9A-Fa-f]{6}$/, key);
    const sizes = manifest.icons.map((i) => i.sizes);
    for (const wanted of ['192x192', '512x512']) assert.ok(sizes.includes(wanted), `an icon of ${wanted}`);
    assert.ok(manifest.icons.some((i) => i.purpose === 'maskable'), 'an icon a launcher may mask');
    for (const icon of manifest.icons) {
      const png = Buffer.from(await (await fetch(new URL(icon.src, `${server.url}/`))).arrayBuffer());
      assert.equal(png.subarray(1, 4).toString(), 'PNG', icon.src);
      // The PNG's header chunk holds its width and height.
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
    }
    const cdp = await page.createCDPSession();
    try {
      const {errors, url} = await cdp.send('Page.getAppManifest');
      assert.equal(url, `${server.url}/manifest.webmanifest`, 'the page links the manifest');
      assert.deepEqual(errors, []);
      const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
    } finally {
      await cdp.detach();
    }
  });

  // The network gone: the server stopped, the page offline. The offline copy starts the game,
  // the automatic player plays the next level to its end, and what the store kept stays across a reload.
  it('starts and plays a level to its end offline, and keeps the progress made there', {timeout: 600000}, async () => {
    await page.waitForFunction(() => window.stampede.offlineReady, {timeout: 60000, polling: 100});
    await server.stop();
    await page.setOfflineMode(true);
    try {
      await openGame(page, 'fixed-step&bot');
      assert.equal(await page.evaluate(() => navigator.onLine), false);
      await levelOver();
      const s = await state(page);
      console.log(`a level offline: ${JSON.stringify(s)}`);
      await waitFrames(page, 400);
      await screenshotPixels(page, 'offline-end');
      await persisted();
      assert.equal(await page.evaluate(() => Module.ccall('stampede_store_set_int', 'number',
                                                          ['string', 'number'], ['WebOfflineMark', 77])), 1);
      await page.waitForFunction(() => !Module.stampedePersist.busy, {timeout: 60000, polling: 20});
      const progress = await state(page);
      const before = await storeDump(page);
      await openGame(page, 'fixed-step');
      const afterReload = await storeDump(page);
      const reloaded = await state(page);
      assert.equal(afterReload.WebOfflineMark, 77);
      assert.deepEqual([reloaded.level, reloaded.gold], [progress.level, progress.gold]);
      assert.deepEqual(Object.keys(before).filter((k) => !(k in afterReload)), []);
      assert.equal(reloaded.state, 'menu');
    } finally {
      await page.setOfflineMode(false);
      server = await startServeWeb(served, server.port);
    }
  });

  it('lets a new build\'s first visit replace the offline copy, and plays the new build offline', {timeout: 300000}, async () => {
    const next = path.join(work, 'next');
    execFileSync('python3', [path.join(root, 'scripts/web-assemble.py'), rawDir, next, '--build-id', 'nextbuild', '--quick']);
    fs.rmSync(served);
    fs.symlinkSync(next, served);
    await openGame(page, 'fixed-step');
    assert.equal(await page.evaluate(() => window.stampede.build), 'nextbuild', 'the new build plays on its first visit');
    await waitFrames(page, 10);
    assert.equal((await state(page)).state, 'menu');
    await page.waitForFunction(() => window.stampede.offlineReady, {timeout: 60000, polling: 100});
    assert.deepEqual(await page.evaluate(() => caches.keys()), ['stampede-nextbuild'], 'the old copy is gone');
    const files = await page.evaluate(async () => (await (await caches.open('stampede-nextbuild')).keys())
      .map((r) => new URL(r.url).pathname));
    assert.ok(files.every((f) => !f.includes(`.${buildId}.`)), `no file of the old build: ${files}`);
    for (const e of ['js', 'wasm', 'data']) assert.ok(files.includes(`/stampede.nextbuild.${e}`), e);

    await server.stop();
    await page.setOfflineMode(true);
    try {
      await openGame(page, 'fixed-step');
      assert.equal(await page.evaluate(() => window.stampede.build), 'nextbuild');
      await waitFrames(page, 10);
    } finally {
      await page.setOfflineMode(false);
      fs.rmSync(served);
      fs.symlinkSync(webDir, served);
      server = await startServeWeb(served, server.port);
    }
  });

  // A worker of one build meeting a server that already has the next one (a deployment between
  // the page's load and the worker's install): it must not cache the new page under its build.
  it('never caches two builds\' files together: a worker whose build the server no longer has does not install', async () => {
    const mixed = path.join(work, 'mixed');
    execFileSync('python3', [path.join(root, 'scripts/web-assemble.py'), rawDir, mixed, '--build-id', 'laterbuild', '--quick']);
    // The server has the later build's page and keeps the earlier build's files (as deployments
    // of named files do), and a browser still gets the earlier build's worker.
    for (const f of fs.readdirSync(mixed).filter((n) => n.startsWith('sw.js'))) fs.rmSync(path.join(mixed, f));
    for (const f of fs.readdirSync(webDir).filter((n) => n.startsWith('sw.js') || n.startsWith(`stampede.${buildId}.`)))
      fs.copyFileSync(path.join(webDir, f), path.join(mixed, f));
    fs.rmSync(served);
    fs.symlinkSync(mixed, served);
    const context = await browser.createBrowserContext();
    try {
      const p = await context.newPage();
      await p.setViewport(phone);
      await openGame(p, 'fixed-step');
      assert.equal(await p.evaluate(() => window.stampede.build), 'laterbuild');
      await p.waitForFunction(() => window.stampede.offlineFailed || window.stampede.offlineReady,
                              {timeout: 60000, polling: 100});
      assert.equal(await p.evaluate(() => window.stampede.offlineFailed), true, 'the worker gave up');
      const registration = await p.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return r && r.active ? r.active.scriptURL : null;
      });
      assert.equal(registration, null, 'no worker took over');
      assert.deepEqual(await p.evaluate(() => caches.keys()), [], 'nothing cached, under either build\'s name');
      assert.equal(await p.evaluate(() => window.stampede.offlineReady), false);
    } finally {
      await context.close();
      fs.rmSync(served);
      fs.symlinkSync(webDir, served);
    }
  });
});
