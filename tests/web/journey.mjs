// usage: node tests/web/journey.mjs OUT_DIR
// Serves the page with tools/web.sh on a free port and plays it in the distribution's
// headless Chromium, driven through the DevTools protocol on a pipe: the title, a game
// with a GunTower bought and placed, a pause, the player's guide, leaving and coming
// back. Fails on any console error or any request to another host. Prints the time
// from navigation to the first title frame and the bytes the page downloaded.
// Pictures of each step go to OUT_DIR.
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import {
  cleanUp, fail, problems, sleep, startBrowser, startServer, waitFor, watchFirstTitleFrame,
} from './browser.mjs';

const outDir = process.argv[2] || join(tmpdir(), 'vexmarch-web');
mkdirSync(outDir, { recursive: true });

async function main() {
  const address = await startServer();
  const host = new URL(address).host;
  const cdp = startBrowser(outDir);

  const targets = new Map();
  let downloaded = 0;
  cdp.on((message) => {
    const p = message.params || {};
    switch (message.method) {
      case 'Runtime.exceptionThrown':
        problems.push(`exception: ${p.exceptionDetails.exception?.description ?? p.exceptionDetails.text}`);
        break;
      case 'Runtime.consoleAPICalled':
        if (p.type === 'error' || p.type === 'assert')
          problems.push(`console ${p.type}: ${p.args.map((a) => a.value ?? a.description).join(' ')}`);
        break;
      case 'Log.entryAdded':
        if (p.entry.level === 'error') problems.push(`log error: ${p.entry.text} ${p.entry.url ?? ''}`);
        break;
      case 'Network.requestWillBeSent': {
        const url = new URL(p.request.url);
        if (url.protocol !== 'data:' && url.protocol !== 'blob:' && url.host !== host)
          problems.push(`request to another host: ${p.request.url}`);
        break;
      }
      case 'Network.loadingFinished':
        downloaded += p.encodedDataLength;
        break;
      case 'Target.targetCreated':
      case 'Target.targetInfoChanged':
        targets.set(p.targetInfo.targetId, p.targetInfo);
        break;
      default:
        break;
    }
  });

  await cdp.send('Target.setDiscoverTargets', { discover: true });
  const { targetId } = await cdp.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await cdp.send('Target.attachToTarget', { targetId, flatten: true });
  const page = (method, params) => cdp.send(method, params, sessionId);
  for (const domain of ['Page', 'Runtime', 'Log', 'Network']) await page(`${domain}.enable`);
  await page('Network.setCacheDisabled', { cacheDisabled: true });
  await page('Page.addScriptToEvaluateOnNewDocument', { source: `(${watchFirstTitleFrame})()` });

  const evaluate = async (expression) => {
    const { result, exceptionDetails } = await page('Runtime.evaluate', {
      expression, returnByValue: true, awaitPromise: true,
    });
    if (exceptionDetails) fail(`page script failed: ${exceptionDetails.text} in ${expression}`);
    return result.value;
  };
  // Counts of field pixels in a rectangle: all of them, and those not black.
  const region = (x, y, w, h) => evaluate(`(() => {
    const d = document.getElementById('canvas').getContext('2d').getImageData(${x}, ${y}, ${w}, ${h}).data;
    let lit = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] || d[i + 1] || d[i + 2]) ++lit;
    return { lit, all: d.length / 4 };
  })()`);
  const isDrawn = async (x, y, w, h) => (await region(x, y, w, h)).lit > 0;
  const isBlack = async (x, y, w, h) => (await region(x, y, w, h)).lit === 0;
  // The money bar's cells are 3 pixels apart from the bottom; lit ones are full blue.
  const money = () => evaluate(`(() => {
    const d = document.getElementById('canvas').getContext('2d').getImageData(5, 0, 1, 480).data;
    let cells = 0;
    for (let i = 0; i < 160; ++i) if (d[(479 - 3 * i) * 4 + 2] > 200) ++cells; else break;
    return cells;
  })()`);
  let shot = 0;
  const picture = async (name) => {
    const { data } = await page('Page.captureScreenshot', { format: 'png' });
    writeFileSync(join(outDir, `${String(++shot).padStart(2, '0')}-${name}.png`), Buffer.from(data, 'base64'));
  };

  // Field coordinates to the page's, wherever and however large the canvas stands.
  const canvasBox = () => evaluate(`(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, scale: r.width / 640 };
  })()`);
  let box = null;
  const at = (x, y) => ({ x: box.x + (x + 0.5) * box.scale, y: box.y + (y + 0.5) * box.scale });
  // The game reads the buttons at frame boundaries, so a click holds for a few frames.
  const click = async (x, y, button = 'left') => {
    await page('Input.dispatchMouseEvent', { type: 'mouseMoved', ...at(x, y) });
    await sleep(100);
    await page('Input.dispatchMouseEvent', { type: 'mousePressed', ...at(x, y), button, clickCount: 1 });
    await sleep(150);
    await page('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at(x, y), button, clickCount: 1 });
    await sleep(150);
  };
  const moveTo = async (x, y) => {
    await page('Input.dispatchMouseEvent', { type: 'mouseMoved', ...at(x, y) });
    await sleep(150);
  };
  const press = async (key, code, keyCode) => {
    const event = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
    await page('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...event });
    await sleep(150);
    await page('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
    await sleep(150);
  };

  await page('Page.navigate', { url: address });
  const firstFrame = await waitFor('the first title frame', 20, () => evaluate('window.firstTitleFrameMs'));
  const pageBytes = downloaded;  // the game starts only once all of its data is in
  await picture('title');
  box = await canvasBox();
  if (box.scale < 1 || box.scale !== Math.floor(box.scale))
    fail(`the canvas is scaled by ${box.scale}, not a whole multiple`);
  if (!(await isDrawn(0, 0, 251, 246)) || !(await isDrawn(560, 400, 80, 80)))
    fail("the title's moon or book is black");

  // A game: the invaders come down into the field, then a GunTower goes on cell 9.
  await click(320, 150);
  await waitFor('the invaders after the opening descent', 10, async () =>
    (await isBlack(560, 400, 60, 40)) && (await region(0, 0, 600, 400)).lit > 2000);
  await sleep(1500);
  await picture('invaders');
  const cell = { x: 16 + 32 * 9, y: 412 };
  await moveTo(500, 300);
  if (!(await isBlack(cell.x, cell.y, 32, 32))) fail('the cell for the GunTower is not free');
  const moneyBefore = await money();
  await click(31, 464);
  await click(cell.x + 16, 428);
  await click(500, 300, 'right');
  await moveTo(500, 300);
  await picture('guntower');
  if (await isBlack(cell.x, cell.y, 32, 32)) fail('the placed GunTower does not show');
  const moneyAfter = await money();
  if (!(moneyAfter < moneyBefore)) fail(`the money bar went from ${moneyBefore} to ${moneyAfter} cells`);

  // Escape pauses: only the tally of waves shows; a second press resumes.
  await press('Escape', 'Escape', 27);
  await waitFor('the pause screen', 5, async () =>
    (await isBlack(0, 40, 640, 440)) && (await isDrawn(0, 0, 32, 32)));
  await picture('paused');
  await press('Escape', 'Escape', 27);
  await waitFor('the game to resume', 5, () => isDrawn(cell.x, cell.y, 32, 32));

  // Q ends the game; a click on the game-over screen leads back to the title, whose book
  // opens the guide in a new tab.
  await press('q', 'KeyQ', 81);
  await waitFor('the game-over screen', 5, () => isBlack(0, 40, 640, 440));
  await click(320, 150);
  await waitFor('the title again', 5, () => isDrawn(560, 400, 80, 80));
  await click(600, 440);
  const guide = await waitFor('the guide in a new tab', 5, () =>
    [...targets.values()].find((t) => t.type === 'page' && t.url.endsWith('/docs/instructions.html')));
  if (new URL(guide.url).host !== host) fail(`the guide opened from ${guide.url}`);
  await cdp.send('Target.closeTarget', { targetId: guide.targetId });
  await page('Page.bringToFront');
  await waitFor('the game tab to be shown again', 5, () => evaluate(`document.visibilityState === 'visible'`));

  // The door ends the game: the page says so and offers another.
  await click(50, 400);
  await waitFor('the page to say the game has ended', 5, () => evaluate(
    `!document.getElementById('notice').hidden && !document.getElementById('again').hidden &&
     document.getElementById('canvas').hidden`));
  await picture('left');
  await evaluate(`document.getElementById('again').click()`);
  await waitFor('the title after playing again', 20, () => evaluate('window.firstTitleFrameMs'));

  if (problems.length) fail(`the page had problems:\n  ${problems.join('\n  ')}`);
  console.log(`web journey: passed; first title frame ${firstFrame.toFixed(0)} ms after navigation, ` +
              `${(pageBytes / 1048576).toFixed(2)} MiB downloaded by then`);
  cleanUp();
  process.exit(0);
}

main().catch((error) => fail(error.stack || String(error)));
