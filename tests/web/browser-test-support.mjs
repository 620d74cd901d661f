// Finding and starting Debian's Chromium headless with software WebGL, for the browser test
// and the measurements.
import {execFileSync} from 'node:child_process';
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

