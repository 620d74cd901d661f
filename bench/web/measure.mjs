// Measures the web build (build/web) in headless Chromium with software WebGL on a phone-sized
// screen: what a visit transfers, the cold and warm start to the first frame and what the
// start waits for, and the game's own time per frame (simulation + drawing, without the wait
// for the next animation frame) on the menu, running with the main character, and running
// with 200 members.
//   node bench/web/measure.mjs [--before DIR] [--runs N]
// --before DIR measures an earlier build (index.html, stampede.js/.wasm/.data as the compiler
// wrote them) side by side, served as it was then: python's plain file server, uncompressed.
// "Cold" is a fresh browser profile (nothing cached, no offline copy); "warm" is a reload in the
// same browser after the first visit (for this build: with the offline copy in place).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {spawn} from 'node:child_process';
import {fileURLToPath} from 'node:url';
import {createRequire} from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = path.join(root, 'build/web');
const require = createRequire(path.join(root, 'tests/web/package.json'));
const puppeteer = require('puppeteer-core');
const {launchBrowser, startServeWeb} = await import(path.join(root, 'tests/web/browser-test-support.mjs'));

const argv = process.argv.slice(2);
const option = (name, fallback) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : fallback);
const beforeDir = option('--before', '');
const runs = Number(option('--runs', '3'));
const phone = {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
// A phone on a good mobile network, for the cold start over something slower than loopback.
const mobile = {offline: false, latency: 40, downloadThroughput: (20e6 / 8), uploadThroughput: (5e6 / 8)};

// The earlier build's server: `python3 -m http.server`, as scripts/serve-web.sh was.
async function startPlainServer(dir) {
  const child = spawn('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
                      {stdio: ['ignore', 'pipe', 'ignore']});
  const url = await new Promise((resolve) => child.stdout.on('data', (d) => {
    const m = String(d).match(/port (\d+)/);
    if (m) resolve(`http://127.0.0.1:${m[1]}`);
  }));
  return {url, stop: () => new Promise((r) => { child.once('exit', r); child.kill(); })};
}

// One visit: the bytes the page's requests moved (CDP's encoded lengths: headers and bodies as
// sent, compressed where they were), the first frame and the start's phases.
async function visit(page, url, network) {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  if (network) await cdp.send('Network.emulateNetworkConditions', network);
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.stampede && (window.stampede.firstFrameMs || window.stampede.error),
                             {timeout: 120000});
  const s = await page.evaluate(() => window.stampede);
  if (s.error) throw new Error(s.error);
  await cdp.detach();
  return {bytes, firstFrameMs: s.firstFrameMs, loadMs: s.loadMs, phases: s.phases || {}};
}

// One fresh browser profile: a cold visit, then `runs` warm reloads; or, with a network given,
// the cold visit over it alone.
async function profileRun(url, cold, warm, network) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'stampede-measure-'));
  const browser = await launchBrowser(profile, puppeteer);
  try {
    const page = await browser.newPage();
    await page.setViewport(phone);
    cold.push(await visit(page, url, network));
    if (network) return;
    // Let the offline copy settle (this build) before the reloads.
    await page.waitForFunction(() => !('offlineReady' in window.stampede) || window.stampede.offlineReady,
                               {timeout: 120000});
    for (let j = 0; j < runs; ++j) warm.push(await visit(page, url));
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

const ms = (list, key) => list.map((v) => (key in v ? v[key] : v.phases[key]) ?? NaN).map((m) => m.toFixed(0)).join(', ');
const mb = (list) => list.map((v) => (v.bytes / 1e6).toFixed(2)).join(', ');

function report(b) {
  console.log(`\n${b.label}`);
  console.log(`  cold  first frame ${ms(b.cold, 'firstFrameMs')} ms; moved ${mb(b.cold)} MB`);
  console.log(`  warm  first frame ${ms(b.warm, 'firstFrameMs')} ms; moved ${mb(b.warm)} MB`);
  console.log(`  cold over ${mobile.downloadThroughput * 8 / 1e6} Mbit/s, ${mobile.latency} ms: first frame ` +
              `${ms(b.slow, 'firstFrameMs')} ms, moved ${mb(b.slow)} MB`);
  if (b.cold[0].phases.firstFrameMs) {
    for (const [name, list] of [['cold', b.cold], ['warm', b.warm], ['mobile', b.slow]]) {
      console.log(`  ${name.padEnd(7)}phases: script ran ${ms(list, 'scriptRunMs')}; module compiled ${ms(list, 'wasmCompiledMs')}; ` +
                  `data in and runtime ready ${ms(list, 'runtimeReadyMs')}; main() done ${ms(list, 'mainDoneMs')}; ` +
                  `first frame ${ms(list, 'firstFrameMs')} ms`);
    }
  } else {
    console.log(`  runtime ready: cold ${ms(b.cold, 'loadMs')} ms; warm ${ms(b.warm, 'loadMs')} ms`);
  }
}

// The builds take turns, so a change in the machine's load touches both alike.
async function startMeasures(builds) {
  for (const b of builds) Object.assign(b, {server: await b.serve(b.dir), cold: [], warm: [], slow: []});
  for (let i = 0; i < runs; ++i)
    for (const b of builds) await profileRun(`${b.server.url}/`, b.cold, b.warm);
  for (const b of builds) await profileRun(`${b.server.url}/`, b.slow, null, mobile);
  for (const b of builds) {
    await b.server.stop();
    report(b);
  }
}

let raw = 0;
for (const f of fs.readdirSync(webDir).filter((n) => /^stampede\..*\.(js|wasm|data)$/.test(n))) {
  const size = (n) => (fs.existsSync(path.join(webDir, n)) ? fs.statSync(path.join(webDir, n)).size : 0);
  raw += size(f);
  console.log(`${f.padEnd(30)} ${(size(f) / 1e6).toFixed(2)} MB raw, ${(size(`${f}.gz`) / 1e6).toFixed(2)} MB gzip, ` +
              `${(size(`${f}.br`) / 1e6).toFixed(2)} MB brotli`);
}
console.log(`build files                    ${(raw / 1e6).toFixed(2)} MB raw`);

const builds = [{label: 'this build: build/web through scripts/serve-web.py', dir: webDir, serve: (d) => startServeWeb(d)}];
if (beforeDir) builds.unshift({label: `before: ${beforeDir}, python's plain server`, dir: path.resolve(beforeDir), serve: startPlainServer});
const load = () => os.loadavg().map((l) => l.toFixed(1)).join(' ');
console.log(`load average ${load()} before the start measurements`);
await startMeasures(builds);
console.log(`load average ${load()} after them`);

// The game's own time per frame, on this build.
const server = await startServeWeb(webDir);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'stampede-measure-'));
const browser = await launchBrowser(profile, puppeteer);
const page = await browser.newPage();
await page.setViewport(phone);
await visit(page, `${server.url}/`);

const workMs = async (frames) => {
  await page.evaluate(() => Module._stampede_frame_work_ms());
  const start = await page.evaluate(() => JSON.parse(UTF8ToString(Module._stampede_state())).frame);
  await page.waitForFunction((f) => JSON.parse(UTF8ToString(Module._stampede_state())).frame >= f,
                             {timeout: 300000, polling: 100}, start + frames);
  const work = await page.evaluate(() => Module._stampede_frame_work_ms());
  const wall = await page.evaluate(() => JSON.parse(UTF8ToString(Module._stampede_state())).frameMs);
  return `${work.toFixed(2)} ms in the game's code, ${wall.toFixed(1)} ms between frames`;
};
console.log(`\nmenu, 1 member            ${await workMs(120)}`);
await page.touchscreen.touchStart(195, 500);
console.log(`running, 1 member         ${await workMs(60)}`);
await page.touchscreen.touchEnd();
// A fresh load: 199 gathered on the menu, so none is lost to an obstacle before measuring.
await visit(page, `${server.url}/`);
await page.evaluate(() => Module._stampede_gather(199));
const members = () => page.evaluate(() => JSON.parse(UTF8ToString(Module._stampede_state())).members);
console.log(`menu, ${await members()} members          ${await workMs(120)}`);
await page.touchscreen.touchStart(195, 500);
const running = await workMs(30);
console.log(`running, ${await members()} members       ${running} (first 30 frames of the run)`);
await page.touchscreen.touchEnd();
await browser.close();
await server.stop();
fs.rmSync(profile, {recursive: true, force: true});
