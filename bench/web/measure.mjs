// Measures the web build (build/web) in headless Chromium with software WebGL on a phone-sized
// screen: download size (raw and gzip-compressed), time to the first frame, and the game's
// own time per frame (simulation + drawing, without the wait for the next animation frame)
// on the menu, running with the main character, and running with 200 members.
//   node bench/web/measure.mjs      (after bash scripts/web.sh; prints a table)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';
import {createRequire} from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = path.join(root, 'build/web');
const require = createRequire(path.join(root, 'tests/web/package.json'));
const puppeteer = require('puppeteer-core');
const {launchBrowser} = await import(path.join(root, 'tests/web/browser-test-support.mjs'));
const {serveFolder} = await import(path.join(root, 'tests/web/serve.mjs'));

let raw = 0, gz = 0;
for (const f of fs.readdirSync(webDir)) {
  const data = fs.readFileSync(path.join(webDir, f));
  raw += data.length;
  gz += zlib.gzipSync(data, {level: 9}).length;
  console.log(`${f.padEnd(16)} ${(data.length / 1e6).toFixed(2)} MB raw, ${(zlib.gzipSync(data, {level: 9}).length / 1e6).toFixed(2)} MB gzip`);
}
console.log(`download          ${(raw / 1e6).toFixed(2)} MB raw, ${(gz / 1e6).toFixed(2)} MB gzip`);

const server = await serveFolder(webDir);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'stampede-measure-'));
const browser = await launchBrowser(profile, puppeteer);
const page = await browser.newPage();
await page.setViewport({width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
const firsts = [];
for (let i = 0; i < 3; ++i) {
  await page.goto(`${server.url}/`, {waitUntil: 'load'});
  await page.waitForFunction(() => window.stampede && window.stampede.firstFrameMs, {timeout: 120000});
  firsts.push(await page.evaluate(() => window.stampede.firstFrameMs));
}
console.log(`first frame       ${firsts.map((m) => m.toFixed(0)).join(', ')} ms after the page's script started (3 loads)`);

const workMs = async (frames) => {
  await page.evaluate(() => Module._stampede_frame_work_ms());
  const start = await page.evaluate(() => JSON.parse(UTF8ToString(Module._stampede_state())).frame);
  await page.waitForFunction((f) => JSON.parse(UTF8ToString(Module._stampede_state())).frame >= f,
                             {timeout: 300000, polling: 100}, start + frames);
  const work = await page.evaluate(() => Module._stampede_frame_work_ms());
  const wall = await page.evaluate(() => JSON.parse(UTF8ToString(Module._stampede_state())).frameMs);
  return `${work.toFixed(2)} ms in the game's code, ${wall.toFixed(1)} ms between frames`;
};
console.log(`menu, 1 member            ${await workMs(120)}`);
await page.touchscreen.touchStart(195, 500);
console.log(`running, 1 member         ${await workMs(60)}`);
await page.touchscreen.touchEnd();
// A fresh load: 199 gathered on the menu, so none is lost to an obstacle before measuring.
await page.goto(`${server.url}/`, {waitUntil: 'load'});
await page.waitForFunction(() => window.stampede && window.stampede.firstFrameMs, {timeout: 120000});
await page.evaluate(() => Module._stampede_gather(199));
const members = () => page.evaluate(() => JSON.parse(UTF8ToString(Module._stampede_state())).members);
console.log(`menu, ${await members()} members          ${await workMs(120)}`);
await page.touchscreen.touchStart(195, 500);
const running = await workMs(30);
console.log(`running, ${await members()} members       ${running} (first 30 frames of the run)`);
await page.touchscreen.touchEnd();
await browser.close();
await server.close();
fs.rmSync(profile, {recursive: true, force: true});
