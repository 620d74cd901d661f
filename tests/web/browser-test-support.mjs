// Finding and starting Debian's Chromium headless with software WebGL, for the browser test
// and the measurements.
import {execFileSync, spawn} from 'node:child_process';
import puppeteer from 'puppeteer-core';

export function findChromium() {
  if (process.env.STAMPEDE_CHROMIUM) return process.env.STAMPEDE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* not this one */ }
  }
  throw new Error('no chromium on PATH; set STAMPEDE_CHROMIUM');
}

export async function launchBrowser(userDataDir, driver = puppeteer) {
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required',
  ];
  // Chromium refuses to start as root with its sandbox on; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return driver.launch({executablePath: findChromium(), headless: true, userDataDir, args});
}


// scripts/serve-web.py on 127.0.0.1, as a person would serve the build: its answers (status,
// path, bytes sent, content coding) are collected, so a test can add up what a visit moved.
// stop() ends it; started again on the same port, the page's origin stays the same.
export async function startServeWeb(dir, port = 0) {
  const script = new URL('../../scripts/serve-web.py', import.meta.url).pathname;
  const child = spawn('python3', [script, '--port', String(port), '--dir', dir, '--log'],
                      {stdio: ['ignore', 'pipe', 'inherit']});
  const answers = [];
  let pending = '';
  const url = await new Promise((resolve, reject) => {
    child.on('exit', (code) => reject(new Error(`serve-web.py ended (${code}) before serving`)));
    child.stdout.on('data', (chunk) => {
      pending += chunk;
      const lines = pending.split('\n');
      pending = lines.pop();
      for (const line of lines) {
        const started = line.match(/^serve-web: (http:\/\/127\.0\.0\.1:\d+)\//);
        if (started) resolve(started[1]);
        const a = line.match(/^serve-web: (\d{3}) (\S+) (\S+) (\d+) (\S+)$/);
        if (a) answers.push({status: Number(a[1]), method: a[2], path: a[3], bytes: Number(a[4]), coding: a[5]});
      }
    });
  });
  return {
    url, answers, port: Number(new URL(url).port),
    stop: () => new Promise((resolve) => {
      if (child.exitCode !== null) return resolve();
      child.once('exit', () => resolve());
      child.kill();
    }),
  };
}
