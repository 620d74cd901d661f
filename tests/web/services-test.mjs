// The tab's services reach a loopback backend given in the page's address (?backend=...): the
// start-up login and the level log of the level the automatic player plays arrive there.
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {serveFolder} from './serve.mjs';
import {launchBrowser} from './browser-test-support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(here, '../../build/web');
const phone = {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true};

// A backend on its own port (another origin than the page's): records each event's kind and
// answers as the game's backend does, allowing the page's origin to read the answer. While
// `down` is set it is unreachable: every connection is cut before an answer (counted in `refused`).
function startBackend() {
  const events = [];
  const backend = {down: false, refused: 0, events};
  const server = http.createServer((req, res) => {
    if (backend.down) {
      backend.refused += 1;
      req.socket.destroy();
      return;
    }
    const cors = {'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': '*'};
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors).end();
      return;
    }
    let body = '';
    req.on('data', (c) => { body += c; });
    req.on('end', () => {
      const url = new URL(req.url, 'http://x');
      events.push({kind: url.pathname.replace(/^\/api\//, ''), query: Object.fromEntries(url.searchParams), body});
      res.writeHead(200, {...cors, 'Content-Type': 'application/json'}).end('{"status":1}');
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(Object.assign(backend, {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((r) => server.close(r)),
  }))));
}

async function until(what, check, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

let server, backend, browser, page;
const consoleLines = [];
const state = () => page.evaluate(() => JSON.parse(UTF8ToString(Module._stampede_state())));

// The backend events the page keeps for later (the keep file, "log.dat" in the page's data
// folder): event lines "logId;s;tryCount;s;url;s;json" less those a later "sent" mark finished.
// From the page's memory, or from its IndexedDB copy (what a closed tab comes back to).
function keptEvents(text) {
  const kept = new Map();
  for (const line of text.split('\n').filter((l) => l.length)) {
    const f = line.split(';s;');
    if (f[0] === 'sent') kept.delete(f[1]);
    else if (f[0] !== 'tried' && f.length >= 4) kept.set(f[0], {url: f[2], json: f.slice(3).join(';s;')});
  }
  return [...kept.values()].map((e) => {
    const u = new URL(e.url);
    return {kind: u.pathname.replace(/^\/api\//, ''), createTime: u.searchParams.get('createTime'), body: e.json};
  });
}
const keptInMemory = async () => keptEvents(await page.evaluate(() => {
  try {
    return FS.readFile('/data/log.dat', {encoding: 'utf8'});
  } catch (e) {
    return '';  // no file: nothing kept
  }
}));
const keptInIndexedDb = async () => keptEvents(await page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('/data');
  open.onerror = () => reject(new Error('cannot open the data folder\'s database'));
  open.onsuccess = () => {
    const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/log.dat');
    get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : '');
    get.onerror = () => reject(new Error('cannot read the keep file\'s copy'));
  };
})));
const sameEvent = (a, b) => a.kind === b.kind && a.createTime === b.createTime && a.body === b.body;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'stampede-web-services-'));

// The assembled build names its files by the build's id (build/web/build-id).
describe('the tab\'s services', {skip: !fs.existsSync(path.join(webDir, 'build-id')) &&
                                   'no web build (run bash scripts/web.sh)'}, () => {
  before(async () => {
    server = await serveFolder(webDir);
    backend = await startBackend();
    browser = await launchBrowser(profile);
    page = await browser.newPage();
    page.on('pageerror', (e) => console.error(`page error: ${e.message}`));
    page.on('console', (m) => consoleLines.push(m.text()));
    await page.setViewport(phone);
  });

  after(async () => {
    await browser?.close();
    await backend?.close();
    await server?.close();
    fs.rmSync(profile, {recursive: true, force: true});
  });

  it('send the login and the level log to the backend named by ?backend=', {timeout: 600000}, async () => {
    const query = `fixed-step&bot&backend=${encodeURIComponent(backend.url)}`;
    await page.goto(`${server.url}/?${query}`, {waitUntil: 'load'});
    await page.waitForFunction(() => window.stampede && (window.stampede.firstFrameMs || window.stampede.error),
                               {timeout: 120000});
    assert.equal(await page.evaluate(() => window.stampede.error), null);
    const kinds = () => backend.events.map((e) => e.kind);
    await until('the login', () => kinds().includes('login'), 120000);
    const login = backend.events.find((e) => e.kind === 'login');
    assert.match(login.query.createTime ?? '', /^\d{13}$/, 'a login dated in milliseconds');
    // The automatic player plays level 1 to its battle's end (or its crowd's fall).
    await until('the level log', () => kinds().includes('logLevel'), 540000);
    console.log(`the backend heard: ${kinds().join(' ')}`);
  });

  // The backend out of reach: the start-up login and the level the automatic player plays are
  // kept, on the page and in its IndexedDB copy; the browser back online sends each of them once.
  it('keep the events made while the backend is out of reach, and send each once when back online', {timeout: 600000}, async () => {
    const query = `fixed-step&backend=${encodeURIComponent(backend.url)}`;
    const heardBefore = backend.events.length;
    await page.goto(`${server.url}/?${query}`, {waitUntil: 'load'});
    await page.waitForFunction(() => window.stampede && (window.stampede.firstFrameMs || window.stampede.error),
                               {timeout: 120000});
    await until('the login', () => backend.events.slice(heardBefore).some((e) => e.kind === 'login'), 120000);
    assert.deepEqual(await keptInMemory(), [], 'nothing kept while the backend answers');

    backend.down = true;
    const heardOnline = backend.events.length;
    let kept;
    try {
      // The automatic player plays the next level to its end.
      await page.goto(`${server.url}/?${query}&bot`, {waitUntil: 'load'});
      await page.waitForFunction(() => window.stampede && (window.stampede.firstFrameMs || window.stampede.error),
                                 {timeout: 120000});
      assert.equal(await page.evaluate(() => window.stampede.error), null);
      const keptUntil = async (kind) => {
        const end = Date.now() + 540000;
        while (!(await keptInMemory()).some((e) => e.kind === kind)) {
          if (Date.now() > end) assert.fail(`timed out waiting for the ${kind} to be kept (${JSON.stringify(await state())})`);
          await new Promise((r) => setTimeout(r, 250));
        }
      };
      // A tab closed once an event is kept comes back to it: the browser's storage has it.
      const inBrowserStorage = async () => {
        await page.waitForFunction(() => Module.stampedePersist && !Module.stampedePersist.busy,
                                   {timeout: 60000, polling: 50});
        const stored = await keptInIndexedDb();
        for (const e of await keptInMemory()) assert.ok(stored.some((s) => sameEvent(s, e)), `${e.kind} in IndexedDB`);
      };
      await keptUntil('login');
      await inBrowserStorage();
      await keptUntil('logLevel');
      await inBrowserStorage();
      kept = await keptInMemory();
      console.log(`kept while out of reach: ${kept.map((e) => e.kind).join(' ')}`);
      assert.ok(backend.refused > 0, 'the page tried the backend');
      assert.equal(backend.events.length, heardOnline, 'the backend heard nothing while out of reach');
    } finally {
      backend.down = false;
    }

    await page.evaluate(() => window.dispatchEvent(new Event('online')));
    // The game posts an event's JSON form-encoded.
    const heard = () => backend.events.slice(heardOnline).map((b) => ({...b, createTime: b.query.createTime,
                                                                       body: decodeURIComponent(b.body)}));
    const arrived = (e) => heard().filter((b) => sameEvent(b, e)).length;
    try {
      await until('the kept events at the backend', () => kept.every((e) => arrived(e) > 0), 120000);
    } finally {
      console.log(`the backend heard back online: ${heard().map((b) => `${b.kind} ${b.createTime}`).join(', ')}`);
    }
    const drainEnd = Date.now() + 60000;
    while ((await keptInMemory()).some((e) => kept.some((k) => sameEvent(k, e)))) {
      if (Date.now() > drainEnd) assert.fail('the sent events stay kept');
      await new Promise((r) => setTimeout(r, 100));
    }
    // A second "online" finds nothing left to send again.
    await page.evaluate(() => window.dispatchEvent(new Event('online')));
    const frame = (await state()).frame;
    await page.waitForFunction((f) => JSON.parse(UTF8ToString(Module._stampede_state())).frame >= f,
                               {timeout: 120000, polling: 50}, frame + 120);
    assert.deepEqual(kept.map(arrived), kept.map(() => 1), 'each kept event reached the backend once');
  });

  // In real time the tab keeps to the stored target frame rate ("cf_PFS_And_High", 40 unless
  // the remote configuration says otherwise), and hiding and showing the tab reach the
  // services as the plug-in's resign and become-active messages.
  it('keep to the target frame rate and hear the tab hidden and shown through the plug-in\'s messages', {timeout: 300000}, async () => {
    await page.goto(`${server.url}/`, {waitUntil: 'load'});
    await page.waitForFunction(() => window.stampede && (window.stampede.firstFrameMs || window.stampede.error),
                               {timeout: 120000});
    await page.waitForFunction(() => JSON.parse(UTF8ToString(Module._stampede_state())).frame >= 10,
                               {timeout: 120000, polling: 50});
    assert.equal((await state()).targetFps, 40);
    consoleLines.length = 0;
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', {value: h, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await setHidden(false);
    const frame = (await state()).frame;
    await page.waitForFunction((f) => JSON.parse(UTF8ToString(Module._stampede_state())).frame >= f,
                               {timeout: 120000, polling: 50}, frame + 5);
    const heard = (text) => consoleLines.some((l) => l.includes(text));
    assert.ok(heard('mysdk: gameIsResignActive'), 'the hidden tab resigned active through the bridge');
    assert.ok(heard('mysdk: gameIsBecomeActive'), 'the shown tab became active through the bridge');
  });
});
