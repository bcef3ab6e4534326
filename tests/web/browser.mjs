// Serving the page with tools/web.sh and driving the distribution's headless Chromium
// through the DevTools protocol on a pipe, for the browser journey and measurements.
import { spawn } from 'node:child_process';
import { cpSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';

const children = [];
export const problems = [];  // the page's, reported with any failure
export function cleanUp() {
  for (const child of children) {
    child.removeAllListeners('exit');
    if (child.exitCode === null) child.kill('SIGTERM');
  }
}
export function fail(what) {
  console.error(`web: ${what}`);
  if (problems.length) console.error(`web: the page's problems:\n  ${problems.join('\n  ')}`);
  cleanUp();
  process.exit(1);
}
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(what, seconds, test) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const result = await test();
    if (result) return result;
    if (Date.now() > deadline) fail(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// The page served: build-web/page at the site's top, or, with VEXMARCH_SITE, a static
// site unpacked from a release with the page in its folder VEXMARCH_PAGE_PATH
// (games/vexmarch/, say), as a player would host it.
let site = process.env.VEXMARCH_SITE;
const pagePath = site ? process.env.VEXMARCH_PAGE_PATH || '' : '';
export let pageFolder = site ? join(site, pagePath) : join(root, 'build-web', 'page');
// A journey that changes the page's files plays a copy of the site in OUT_DIR, served
// as a static site: what was built stays as it was built, however the journey ends.
export function playACopy(outDir) {
  const copy = join(outDir, 'site');
  rmSync(copy, { recursive: true, force: true });
  cpSync(site || pageFolder, site ? copy : join(copy, pagePath), { recursive: true });
  site = copy;
  pageFolder = join(copy, pagePath);
}

// The page's server: the address comes on the line tools/web.sh prints once it listens.
let server = null;
export function startServer() {
  const where = site ? ['--site', site] : [];
  server = spawn('bash', [join(root, 'tools', 'web.sh'), '--port', '0', ...where], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  children.push(server);
  return new Promise((resolve) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const found = /Serving the game at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(seen);
      if (found) resolve(found[1] + pagePath);
    });
    server.on('exit', (code) => fail(`tools/web.sh ended with ${code} before serving`));
  });
}
// Ends the server, as a lost network would: only what the browser kept is left.
export function stopServer() {
  server.removeAllListeners('exit');
  const ended = new Promise((resolve) => server.once('exit', resolve));
  server.kill('SIGTERM');
  return ended;
}

// The DevTools protocol over the browser's pipe: JSON messages ended by a zero byte.
export function startBrowser(outDir) {
  // A fresh profile of its own each run, left in OUT_DIR (the browser writes on as it ends).
  const profile = join(outDir, 'chromium-profile');
  rmSync(profile, { recursive: true, force: true });
  const browser = spawn(browserPath, [
    '--headless=new', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
    '--no-first-run', '--no-default-browser-check', '--disable-gpu', '--no-sandbox',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=user-gesture-required', '--window-size=1400,1200', 'about:blank',
  ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  children.push(browser);
  let log = '';
  browser.stderr.on('data', (chunk) => { log += chunk; });
  browser.on('exit', (code) => fail(`chromium ended with ${code}: ${log.slice(-2000)}`));

  let nextId = 1;
  const pending = new Map();
  const listeners = [];
  let buffer = Buffer.alloc(0);
  browser.stdio[4].on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    for (let end = buffer.indexOf(0); end >= 0; end = buffer.indexOf(0)) {
      const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
      buffer = buffer.subarray(end + 1);
      if (message.id && pending.has(message.id)) {
        const { resolve, reject, method } = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) reject(new Error(`${method}: ${message.error.message}`));
        else resolve(message.result);
      } else if (message.method) {
        for (const listen of listeners) listen(message);
      }
    }
  });
  const send = (method, params = {}, sessionId = undefined) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject, method });
      browser.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    });
  return { send, on: (listen) => listeners.push(listen) };
}


// Runs in the page before its own script: notes when the canvas first shows the title
// (the moon's and the book's places drawn), by the page's clock from navigation on.
export function watchFirstTitleFrame() {
  const drawn = (context, x, y, w, h) => {
    const pixels = context.getImageData(x, y, w, h).data;
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i] || pixels[i + 1] || pixels[i + 2]) return true;
    }
    return false;
  };
  const look = () => {
    const canvas = document.getElementById('canvas');
    if (canvas && canvas.width === 640) {
      const context = canvas.getContext('2d');
      if (drawn(context, 0, 0, 251, 246) && drawn(context, 560, 400, 80, 80)) {
        window.firstTitleFrameMs = performance.now();
        return;
      }
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}
