// usage: node tests/web/journey.mjs OUT_DIR
// Serves the page with tools/web.sh on a free port and plays it in the distribution's
// headless Chromium, driven through the DevTools protocol on a pipe: the title, a game
// with a GunTower bought and placed, a pause, the player's guide, leaving and coming
// back, and that the browser can install the page. Then a phone held sideways, by
// touch: a game, a GunTower placed, placing cancelled, the touch buttons, a finished
// game among the best waves after a reload, the layout sideways and upright, a browser
// that keeps nothing, a new build replacing the kept one, and a reload with no network
// and no server. Fails on any console error or any request to another host. Prints the
// time from navigation to the first title frame and the bytes the page downloaded.
// Pictures of each step go to OUT_DIR. VEXMARCH_SITE and VEXMARCH_PAGE_PATH play a
// release's page in a folder of a static site instead (browser.mjs).
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import {
  cleanUp, fail, pageFolder, playACopy, problems, sleep, startBrowser, startServer, stopServer, waitFor,
  watchFirstTitleFrame,
} from './browser.mjs';

const outDir = process.argv[2] || join(tmpdir(), 'vexmarch-web');
mkdirSync(outDir, { recursive: true });
// The journey plays a copy of the page: it puts a new build's service worker in place.
playACopy(outDir);

let shot = 0;
// The games in the record that the browser's storage holds (-1 when it cannot be read):
// the page copies the player's folder there a moment after a game ends, and a reload
// before that would find the game missing.
function storedGames(evaluate) {
  return evaluate(`new Promise((resolve) => {
    const opened = indexedDB.open('/player');
    opened.onerror = () => resolve(-1);
    opened.onsuccess = () => {
      const db = opened.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(0); return; }
      const entries = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA');
      const paths = entries.getAllKeys();
      const values = entries.getAll();
      values.onerror = () => { db.close(); resolve(-1); };
      values.onsuccess = () => {
        db.close();
        const at = paths.result.findIndex((path) => String(path).endsWith('/best-waves.txt'));
        const contents = at < 0 ? null : values.result[at].contents;
        if (!contents) { resolve(0); return; }
        const lines = new TextDecoder().decode(contents).split('\\n').filter((line) => line);
        resolve(Math.max(0, lines.length - 1));  // below the header, a game a line
      };
    };
  })`);
}
// A tab of its own, in a browser context of its own when one is given, with what the
// journeys do in it: field pixels, pictures, and clicks and keys at field coordinates.
async function openTab(cdp, browserContextId = undefined) {
  const { targetId } = await cdp.send('Target.createTarget', { url: 'about:blank', browserContextId });
  const { sessionId } = await cdp.send('Target.attachToTarget', { targetId, flatten: true });
  const page = (method, params) => cdp.send(method, params, sessionId);
  for (const domain of ['Page', 'Runtime', 'Log', 'Network']) await page(`${domain}.enable`);
  await page('Network.setCacheDisabled', { cacheDisabled: true });
  await page('Page.addScriptToEvaluateOnNewDocument', { source: `(${watchFirstTitleFrame})()` });
  const tab = { page, targetId, box: null };

  // A question asked while the page reloads has no answer yet: the waits ask again.
  const evaluate = async (expression) => {
    let answer;
    try {
      answer = await page('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    } catch (error) {
      if (/navigated or closed|Cannot find context/.test(error.message)) return undefined;
      throw error;
    }
    const { result, exceptionDetails } = answer;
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
  const picture = async (name) => {
    const { data } = await page('Page.captureScreenshot', { format: 'png' });
    writeFileSync(join(outDir, `${String(++shot).padStart(2, '0')}-${name}.png`), Buffer.from(data, 'base64'));
  };

  // Field coordinates to the page's, wherever and however large the canvas stands.
  const canvasBox = () => evaluate(`(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, scale: r.width / 640 };
  })()`);
  const at = (x, y) => ({ x: tab.box.x + (x + 0.5) * tab.box.scale, y: tab.box.y + (y + 0.5) * tab.box.scale });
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
  return Object.assign(tab, {
    evaluate, region, isDrawn, isBlack, money, picture, canvasBox, at, click, moveTo, press,
  });
}

// The layout's problems: a field under 55 % of the width, or beyond the screen, and any
// two of the field, the shown buttons, the help and the best waves that overlap.
function layoutProblems() {
  const problems = [];
  const box = (element) => element.getBoundingClientRect();
  const canvas = box(document.getElementById('canvas'));
  if (canvas.width < 0.55 * innerWidth && innerWidth > innerHeight)
    problems.push(`the field takes ${canvas.width} of ${innerWidth} pixels`);
  if (canvas.left < 0 || canvas.top < 0 || canvas.right > innerWidth || canvas.bottom > innerHeight)
    problems.push('the field reaches beyond the screen');
  const parts = [...document.querySelectorAll('#canvas, #buttons button, #help, #best')]
    .filter((element) => element.getClientRects().length > 0);
  for (let i = 0; i < parts.length; ++i) {
    for (let j = i + 1; j < parts.length; ++j) {
      const a = box(parts[i]);
      const b = box(parts[j]);
      if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
        problems.push(`${parts[i].id} overlaps ${parts[j].id}`);
    }
  }
  return problems;
}

// A phone held sideways, in a browser context of its own (its own storage and service
// worker): touches play the game, the touch buttons stand for the keys, a finished game
// is listed after a reload, and once loaded the page starts with no network.
async function phoneJourney(cdp, address) {
  const { browserContextId } = await cdp.send('Target.createBrowserContext');
  const tab = await openTab(cdp, browserContextId);
  const { page, evaluate, region, isDrawn, isBlack, money, picture, canvasBox, at } = tab;
  const hold = (width, height, type) => page('Emulation.setDeviceMetricsOverride', {
    width, height, deviceScaleFactor: 3, mobile: true,
    screenOrientation: { type, angle: type.startsWith('landscape') ? 90 : 0 },
  });
  await hold(844, 390, 'landscapePrimary');
  await page('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

  const touch = (type, points) => page('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p, id) => ({ ...p, id, radiusX: 2, radiusY: 2, force: 1 })),
  });
  const tap = async (point) => {
    await touch('touchStart', [point]);
    await sleep(80);
    await touch('touchEnd', []);
    await sleep(250);
  };
  const tapField = (x, y) => tap(at(x, y));
  const longPress = async (x, y) => {
    await touch('touchStart', [at(x, y)]);
    await sleep(800);
    await touch('touchEnd', []);
    await sleep(250);
  };
  const twoFingerTap = async (x, y) => {
    await touch('touchStart', [at(x, y), at(x + 40, y)]);
    await sleep(80);
    await touch('touchEnd', []);
    await sleep(250);
  };
  // The touch button that holds the word in its text or label.
  const button = (word) => evaluate(`(() => {
    for (const b of document.querySelectorAll('button')) {
      if (!b.textContent.includes('${word}') && !(b.getAttribute('aria-label') || '').includes('${word}')) continue;
      if (b.getClientRects().length > 0) b.scrollIntoView({ block: 'nearest' });
      const r = b.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }
    return null;
  })()`);
  const tapButton = async (word) => {
    const point = await button(word);
    if (!point) fail(`the phone's page has no ${word} button`);
    await tap(point);
  };
  // The touch buttons as the player meets them: words, pressed or not, greyed or not.
  const controls = () => evaluate(`[...document.querySelectorAll('#buttons .touch')]
    .filter((b) => b.getClientRects().length > 0)
    .map((b) => b.textContent.trim() + (b.getAttribute('aria-pressed') === 'true' ? '+' : '') +
                (b.disabled ? '/off' : '')).join(' ')`);
  const controlsAre = (what, expected) => waitFor(`the touch buttons ${what} to be "${expected}"`, 5,
    async () => (await controls()) === expected);
  // A thumb that lands on the field and slides a thumb's width (48 CSS pixels) toward a
  // point 32 field pixels (one button) away, lifting there: with the loupe up, the tap
  // goes to that point.
  const slideTap = async (from, to) => {
    const a = at(from.x, from.y);
    const toward = at(to.x, to.y);
    const length = Math.hypot(toward.x - a.x, toward.y - a.y);
    const end = { x: a.x + ((toward.x - a.x) * 48) / length, y: a.y + ((toward.y - a.y) * 48) / length };
    await touch('touchStart', [a]);
    await sleep(150);
    for (let i = 1; i <= 6; ++i) {
      await touch('touchMove', [{ x: a.x + ((end.x - a.x) * i) / 6, y: a.y + ((end.y - a.y) * i) / 6 }]);
      await sleep(40);
    }
    const shown = await evaluate(`(() => {
      const r = document.getElementById('loupe').getBoundingClientRect();
      return r.width >= 96 && r.bottom <= innerHeight + 1 && r.right <= innerWidth + 1 && r.top >= 0;
    })()`);
    await touch('touchEnd', []);
    await sleep(250);
    return shown;
  };
  const checkLayout = async (how) => {
    const found = await evaluate(`(${layoutProblems})()`);
    if (found.length) fail(`held ${how}: ${found.join('; ')}`);
  };
  // The old page's first frame must not pass for the new one's.
  const reload = async (what) => {
    await evaluate('delete window.firstTitleFrameMs');
    await page('Page.reload');
    await waitFor(what, 20, () => evaluate('window.firstTitleFrameMs'));
  };
  const startsGame = async () => {
    await tapField(320, 150);
    await waitFor('the invaders after the opening descent', 10, async () =>
      (await isBlack(560, 400, 60, 40)) && (await region(0, 0, 600, 400)).lit > 2000);
  };

  await page('Page.navigate', { url: address });
  await waitFor('the first title frame on the phone', 20, () => evaluate('window.firstTitleFrameMs'));
  tab.box = await canvasBox();
  await picture('phone-sideways');
  await checkLayout('sideways');
  for (const word of ['Speed', 'Pause', 'Sound', 'End']) if (!(await button(word))) fail(`no ${word} button on the phone`);
  // Outside play the game's buttons do nothing, and look it.
  await controlsAre('on the title', 'Speed/off Pause/off Sound on+/off End/off');

  // A tap starts a game; a tap on the GunTower's button and one on a free cell place it.
  await startsGame();
  await controlsAre('in play', 'Speed Pause Sound on+ End');
  await tapButton('Sound');
  await controlsAre('with the sound off', 'Speed Pause Sound off End');
  await tapButton('Sound');
  await controlsAre('with the sound on again', 'Speed Pause Sound on+ End');
  await sleep(1500);
  const cell = { x: 16 + 32 * 9, y: 412 };
  if (!(await isBlack(cell.x, cell.y, 32, 32))) fail('the cell for the GunTower is not free on the phone');
  const moneyBefore = await money();
  await tapField(31, 464);
  await tapField(cell.x + 16, 428);
  await waitFor('the GunTower placed by touch', 5, () => isDrawn(cell.x, cell.y, 32, 32));
  const moneyAfter = await money();
  if (!(moneyAfter < moneyBefore)) fail(`by touch the money bar went from ${moneyBefore} to ${moneyAfter} cells`);
  await longPress(500, 300);  // the new GunTower is selected: let it go
  await picture('phone-guntower');
  // A touch that comes while the browser scrolls cannot be cancelled; the page must not
  // try (the browser says so in the console, for real touches only: here the attempts
  // are counted). A cancelled touch makes no click.
  const attempts = await evaluate(`(() => {
    const stage = document.getElementById('stage');
    const r = stage.getBoundingClientRect();
    const t = new Touch({ identifier: 99, target: stage, clientX: r.left + r.width - 4, clientY: r.top + 4 });
    const preventDefault = Event.prototype.preventDefault;
    let attempts = 0;
    Event.prototype.preventDefault = function () {
      if (!this.cancelable) ++attempts;
      return preventDefault.call(this);
    };
    for (const type of ['touchstart', 'touchmove', 'touchcancel']) {
      stage.dispatchEvent(new TouchEvent(type, { cancelable: false, bubbles: true, view: window,
        touches: type === 'touchcancel' ? [] : [t], changedTouches: [t] }));
    }
    Event.prototype.preventDefault = preventDefault;
    return attempts;
  })()`);
  if (attempts) fail(`the page tried to cancel ${attempts} touches that could not be cancelled`);

  // A long press, and a tap with two fingers, cancel placing: a tap on a free cell then
  // places nothing.
  for (const [how, cancel] of [['a long press', longPress], ['a two-finger tap', twoFingerTap]]) {
    const free = { x: 16 + 32 * 12, y: 412 };
    await tapField(31, 464);
    await cancel(500, 300);
    const before = await money();
    await tapField(free.x + 16, 428);
    await sleep(300);
    if (!(await isBlack(free.x, free.y, 32, 32)) || (await money()) < before)
      fail(`${how} did not cancel placing the GunTower`);
  }

  // Sideways and upright, a thumb that lands on the GunTower button's right edge and slides
  // a thumb's width to the right buys a Mine (4, where the GunTower costs 3) from the next
  // button, and a tap places it. The buttons measure 32 field pixels: fewer CSS pixels
  // than a thumb.
  const aims = [['sideways', 844, 390, 'landscapePrimary', 6], ['upright', 390, 844, 'portraitPrimary', 4]];
  for (const [how, width, height, type, cellIndex] of aims) {
    await hold(width, height, type);
    await sleep(300);
    tab.box = await canvasBox();
    const target = 32 * tab.box.scale;
    const before = await money();
    if (!(await slideTap({ x: 47, y: 464 }, { x: 79, y: 464 }))) fail(`held ${how}, no loupe beside the thumb`);
    const placed = { x: 16 + 32 * cellIndex, y: 412 };
    await tapField(placed.x + 16, 428);
    await waitFor(`the Mine placed by a sliding thumb held ${how}`, 5, () => isDrawn(placed.x, placed.y, 32, 32));
    const spent = before - (await money());
    if (spent !== 4) fail(`held ${how}, the sliding thumb spent ${spent}, not a Mine's 4`);
    await longPress(500, 300);
    console.log(`web journey: held ${how}, a field button measures ${target.toFixed(1)} CSS pixels; ` +
                `aimed with the loupe, 48`);
  }
  await hold(844, 390, 'landscapePrimary');
  await sleep(300);
  tab.box = await canvasBox();

  // Pause shows the tally of waves and the plate of words; a second tap resumes.
  await tapButton('Pause');
  await waitFor('the pause screen on the phone', 5, async () =>
    (await isBlack(0, 40, 640, 100)) && (await isBlack(0, 340, 640, 140)) &&
    (await isDrawn(0, 0, 32, 32)));
  await controlsAre('while paused', 'Speed/off Paused+ Sound on+/off End');
  await picture('phone-paused');
  await tapButton('Pause');
  await waitFor('the game to resume on the phone', 5, () => isDrawn(cell.x, cell.y, 32, 32));

  // End finishes the game: after a reload it is the best of the page's best waves, in the
  // words of vexmarch --scores.
  await tapButton('End');
  await waitFor('the game-over screen on the phone', 5, async () =>
    (await isBlack(0, 40, 640, 100)) && (await isBlack(0, 340, 640, 140)));
  await waitFor('the game in the browser\'s storage', 10, async () => (await storedGames(evaluate)) >= 1);
  await reload('the title after the reload');
  const today = await evaluate(`(() => {
    const d = new Date();
    return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
  })()`);
  const listed = await waitFor('the best waves on the page', 5, () =>
    evaluate(`document.getElementById('best-list').textContent`));
  if (!new RegExp(`^Best waves\\n 1\\. ${today}  wave [1-9][0-9]*$`).test(listed))
    fail(`the page lists the best waves as ${JSON.stringify(listed)}`);
  const storageLine = await evaluate(`document.getElementById('storage').hidden ? '' : document.getElementById('storage').textContent`);
  if (storageLine) fail(`the page says: ${storageLine}`);

  // Held upright, with the help open: nothing overlaps.
  await hold(390, 844, 'portraitPrimary');
  await sleep(300);
  await tapButton('Help');
  await sleep(300);
  await picture('phone-upright');
  await checkLayout('upright');
  await tapButton('Help');
  await hold(844, 390, 'landscapePrimary');
  await sleep(300);
  await tapButton('Help');
  await sleep(300);
  await picture('phone-sideways-help');
  await checkLayout('sideways with the help open');

  for (const fault of storageFaults) await storageFaultJourney(cdp, address, fault);
  for (const poisoned of poisonedRecords) await poisonedRecordJourney(cdp, address, poisoned);
  await twoTabsJourney(cdp, address);
  await page('Page.bringToFront');

  // Once loaded, the page keeps every file of its build in a cache of that build's own.
  const kept = () => evaluate(`navigator.serviceWorker.ready
    .then((r) => r.active.state === 'activated' && !!navigator.serviceWorker.controller)
    .then((ready) => ready && caches.keys())`);
  const builds = await waitFor('the page kept for playing offline', 20, kept);
  if (builds.length !== 1 || !/^vexmarch-[0-9a-f]{16}$/.test(builds[0]))
    fail(`the page is kept in the caches ${JSON.stringify(builds)}`);
  // A new build (here the copy's service worker with another cache name) waits while the page
  // runs the old build whole from the old build's cache, and the page offers it in a
  // line; taken, the page starts again from the new build alone.
  const worker = join(pageFolder, 'service_worker.js');
  const thisBuild = readFileSync(worker, 'utf8');
  const newBuild = 'vexmarch-0123456789abcdef';
  const offered = () => evaluate(`!document.getElementById('update').hidden`);
  writeFileSync(worker, thisBuild.replace(builds[0], newBuild));
  await reload('the title with a new build on the server');
  await waitFor('the offer of the new build', 20, offered);
  const waiting = await evaluate(`navigator.serviceWorker.getRegistration().then((r) =>
    !!r.waiting && r.active === navigator.serviceWorker.controller)
    .then((old) => old && caches.keys())`);
  if (!waiting || waiting.length !== 2 || !waiting.includes(builds[0]))
    fail(`while the new build waits the page runs beside the caches ${JSON.stringify(waiting)}`);
  await picture('phone-new-build-offered');
  await evaluate('delete window.firstTitleFrameMs');
  await tapButton('Play it');
  await waitFor('the title from the new build', 20, () => evaluate('window.firstTitleFrameMs'));
  await waitFor('the old build\'s cache to go', 20, async () =>
    JSON.stringify(await kept()) === JSON.stringify([newBuild]));
  if (await offered()) fail('the new build still offers itself');

  // And it starts with no network at all.
  await page('Network.emulateNetworkConditions', {
    offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
  });
  await stopServer();
  await reload('the title with no network');
  tab.box = await canvasBox();
  await startsGame();
  await picture('phone-offline');

  // The door: the page says the game has ended, hides the buttons that have nothing left
  // to do, and offers another game with a button of a thumb's size.
  await tapButton('End');
  await waitFor('the game-over screen offline', 5, async () =>
    (await isBlack(0, 40, 640, 100)) && (await isBlack(0, 340, 640, 140)));
  await tapField(320, 150);
  await waitFor('the title again offline', 5, () => isDrawn(560, 400, 80, 80));
  await tapField(50, 400);
  await waitFor('the page to say the game has ended on the phone', 5, () => evaluate(
    `!document.getElementById('notice').hidden && document.getElementById('canvas').hidden`));
  await controlsAre('after the door', '');
  const again = await evaluate(`(() => {
    const b = document.getElementById('again');
    const r = b.getBoundingClientRect();
    return { width: r.width, height: r.height, focused: document.activeElement === b };
  })()`);
  if (again.width < 44 || again.height < 44 || !again.focused)
    fail(`"Play again" is ${again.width} by ${again.height} CSS pixels${again.focused ? '' : ', without the focus'}`);
  await picture('phone-left');
}

// The player's guide on a phone held upright: laid out for its width, no sideways
// scrolling, text of a readable size.
async function guideOnPhone(cdp, address) {
  const { browserContextId } = await cdp.send('Target.createBrowserContext');
  const tab = await openTab(cdp, browserContextId);
  await tab.page('Emulation.setDeviceMetricsOverride', {
    width: 390, height: 844, deviceScaleFactor: 3, mobile: true,
    screenOrientation: { type: 'portraitPrimary', angle: 0 },
  });
  await tab.page('Page.navigate', { url: new URL('docs/instructions.html', address).href });
  await waitFor('the guide on the phone', 10, () => tab.evaluate(`document.readyState === 'complete'`));
  const laid = await tab.evaluate(`({ width: innerWidth, scrolled: document.documentElement.scrollWidth,
    text: parseFloat(getComputedStyle(document.querySelector('p')).fontSize) })`);
  if (laid.width !== 390 || laid.scrolled > laid.width || laid.text < 14)
    fail(`the guide at 390 pixels lays out ${laid.width} wide, scrolls to ${laid.scrolled}, text ${laid.text} px`);
  await tab.picture('phone-guide');
  await cdp.send('Target.closeTarget', { targetId: tab.targetId });
}

// A browser that keeps nothing for the page, as a private window may, or that fails to
// store the record once the game is over: the page says so in one line, the game
// plays, and the finished game is still listed while the page is open.
// The line comes at once: well before the page would give up waiting for the storage.
const storageFaults = [
  { what: 'without storage', sayAtOnce: true, says: /keeps no storage/,
    script: `Object.defineProperty(window, 'indexedDB', {
               get() { throw new DOMException('refused', 'SecurityError'); } });` },
  { what: 'when storing fails', sayAtOnce: false, says: /refused the space/,
    script: `IDBObjectStore.prototype.put = () => {
               throw new DOMException('full', 'QuotaExceededError');
             };` },
  { what: 'when the browser refuses the space', sayAtOnce: false, says: /refused the space/,
    quota: 1 },
];
async function storageFaultJourney(cdp, address, { what, sayAtOnce, says, script, quota }) {
  const { browserContextId } = await cdp.send('Target.createBrowserContext');
  const tab = await openTab(cdp, browserContextId);
  const { page, evaluate, region, isBlack, canvasBox, click, press } = tab;
  if (script) await page('Page.addScriptToEvaluateOnNewDocument', { source: script });
  if (quota !== undefined)
    await page('Storage.overrideQuotaForOrigin', { origin: new URL(address).origin, quotaSize: quota });
  await page('Page.navigate', { url: address });
  await waitFor(`the first title frame ${what}`, 20, () => evaluate('window.firstTitleFrameMs'));
  tab.box = await canvasBox();
  const said = () => evaluate(
    `document.getElementById('storage').hidden ? '' : document.getElementById('storage').textContent`);
  if (Boolean(await said()) !== sayAtOnce) fail(`${what} the page says ${JSON.stringify(await said())} at first`);
  await click(320, 150);
  await waitFor(`the invaders ${what}`, 10, async () =>
    (await isBlack(560, 400, 60, 40)) && (await region(0, 0, 600, 400)).lit > 2000);
  await press('q', 'KeyQ', 81);
  await waitFor(`the game-over screen ${what}`, 5, async () =>
    (await isBlack(0, 40, 640, 100)) && (await isBlack(0, 340, 640, 140)));
  await waitFor(`the finished game listed ${what}`, 5, () =>
    evaluate(`/^Best waves\\n 1\\. /.test(document.getElementById('best-list').textContent)`));
  const line = await waitFor(`the page to say the record is not stored ${what}`, 3, async () =>
    says.test(await said()) && (await said()));
  if (line.includes('\n')) fail(`${what} the page says ${JSON.stringify(line)}`);
  await cdp.send('Target.closeTarget', { targetId: tab.targetId });
}

// What the browser's storage held for the page before it loaded, set there through
// IndexedDB as another program (or an older page) might have: the page says so in one
// line, a finished game is kept, and after a reload it is listed with nothing to say.
const recordFolder = '/player/vexmarch';
const poisonedRecords = [
  { what: 'a garbled record', says: /garbled at line 1/, afterGame: /kept aside as best-waves\.txt\.garbled/,
    entry: `{ timestamp: new Date(), mode: 0o100644, contents: new TextEncoder().encode('not a record\\n') }` },
  { what: 'a record without contents', says: /no contents.*dropped/, afterGame: /^$/,
    entry: `{ timestamp: new Date(), mode: 0o100644, contents: null }` },
  { what: 'a record of an unknown type', says: /neither file nor folder.*dropped/, afterGame: /^$/,
    entry: `{ timestamp: new Date(), mode: 0o140644, contents: new Uint8Array(4) }` },
];
async function poisonedRecordJourney(cdp, address, { what, says, afterGame, entry }) {
  const { browserContextId } = await cdp.send('Target.createBrowserContext');
  const tab = await openTab(cdp, browserContextId);
  const { page, evaluate, region, isBlack, canvasBox, click, press } = tab;
  // Another file of the page's origin, so that its storage is the page's.
  await page('Page.navigate', { url: new URL('docs/instructions.html', address).href });
  await waitFor(`the page's origin for ${what}`, 10, () => evaluate(`document.readyState === 'complete'`));
  await evaluate(`new Promise((resolve, reject) => {
    const request = indexedDB.open('/player', 21);
    request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    request.onsuccess = () => {
      const transaction = request.result.transaction('FILE_DATA', 'readwrite');
      const entries = transaction.objectStore('FILE_DATA');
      entries.put({ timestamp: new Date(), mode: 0o40755 }, '${recordFolder}');
      entries.put(${entry}, '${recordFolder}/best-waves.txt');
      transaction.oncomplete = () => { request.result.close(); resolve(true); };
      transaction.onabort = () => reject(transaction.error);
    };
    request.onerror = () => reject(request.error);
  })`);
  await page('Page.navigate', { url: address });
  await waitFor(`the first title frame with ${what}`, 20, () => evaluate('window.firstTitleFrameMs'));
  tab.box = await canvasBox();
  const said = () => evaluate(
    `document.getElementById('storage').hidden ? '' : document.getElementById('storage').textContent`);
  const first = await said();
  if (!says.test(first) || /keeps no storage/.test(first)) fail(`with ${what} the page says ${JSON.stringify(first)}`);
  await click(320, 150);
  await waitFor(`the invaders with ${what}`, 10, async () =>
    (await isBlack(560, 400, 60, 40)) && (await region(0, 0, 600, 400)).lit > 2000);
  await press('q', 'KeyQ', 81);
  await waitFor(`the finished game listed with ${what}`, 5, () =>
    evaluate(`/^Best waves\\n 1\\. /.test(document.getElementById('best-list').textContent)`));
  const after = await said();
  if (!afterGame.test(after)) fail(`with ${what} the page says ${JSON.stringify(after)} after a game`);
  await waitFor(`the game in the browser's storage with ${what}`, 10, async () =>
    (await storedGames(evaluate)) >= 1);
  await evaluate('delete window.firstTitleFrameMs');
  await page('Page.reload');
  await waitFor(`the title after a reload with ${what}`, 20, () => evaluate('window.firstTitleFrameMs'));
  const listed = await waitFor(`the best waves after a reload with ${what}`, 5, () =>
    evaluate(`document.getElementById('best-list').textContent`));
  if (!/^Best waves\n 1\. [0-9-]+  wave [0-9]+$/.test(listed) || await said())
    fail(`with ${what}, after a game and a reload the page lists ${JSON.stringify(listed)} and says ${JSON.stringify(await said())}`);
  await cdp.send('Target.closeTarget', { targetId: tab.targetId });
}

// Two tabs of one browser, each with the page open from the start: a game finished in
// one, then one in the other, and both are listed after a reload.
async function twoTabsJourney(cdp, address) {
  const { browserContextId } = await cdp.send('Target.createBrowserContext');
  const tabs = [];
  // A tab behind another draws no frames: each loads in front.
  for (let i = 0; i < 2; ++i) {
    const tab = await openTab(cdp, browserContextId);
    tabs.push(tab);
    await tab.page('Page.bringToFront');
    await tab.page('Page.navigate', { url: address });
    await waitFor(`the first title frame in tab ${i + 1}`, 20, () => tab.evaluate('window.firstTitleFrameMs'));
  }
  for (const [i, tab] of tabs.entries()) {
    await tab.page('Page.bringToFront');
    await waitFor(`tab ${i + 1} to be shown`, 5, () => tab.evaluate(`document.visibilityState === 'visible'`));
    tab.box = await tab.canvasBox();
    await tab.click(320, 150);
    await waitFor(`the invaders in tab ${i + 1}`, 10, async () =>
      (await tab.isBlack(560, 400, 60, 40)) && (await tab.region(0, 0, 600, 400)).lit > 2000);
    await tab.press('q', 'KeyQ', 81);
    await waitFor(`the game of tab ${i + 1} listed`, 5, () =>
      tab.evaluate(`/^Best waves\\n/.test(document.getElementById('best-list').textContent)`));
    await waitFor(`the game of tab ${i + 1} in the browser's storage`, 10, async () =>
      (await storedGames(tab.evaluate)) >= i + 1);
  }
  const [first] = tabs;
  await first.page('Page.bringToFront');
  await first.evaluate('delete window.firstTitleFrameMs');
  await first.page('Page.reload');
  await waitFor('the title after the reload of the first tab', 20, () => first.evaluate('window.firstTitleFrameMs'));
  const listed = await waitFor('the best waves of both tabs', 5, () =>
    first.evaluate(`document.getElementById('best-list').textContent`));
  if (!/^Best waves\n 1\. .*\n 2\. .*$/.test(listed))
    fail(`after a game in each of two tabs the page lists ${JSON.stringify(listed)}`);
  for (const tab of tabs) await cdp.send('Target.closeTarget', { targetId: tab.targetId });
}

// Runs in the page before its own script: a tap between whatever the page plays and the
// loudspeakers, which keeps each block's sum of squares, peak and samples at full scale.
function tapSound() {
  const blocks = [];
  const taps = new Map();
  const fullScale = 32767 / 32768;
  window.soundBlocks = blocks;
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && this.numberOfOutputs > 0) {
      let tap = taps.get(this.context);
      if (!tap) {
        tap = this.context.createScriptProcessor(2048, 1, 1);
        window.soundRate = this.context.sampleRate;
        tap.onaudioprocess = (event) => {
          const samples = event.inputBuffer.getChannelData(0);
          let squares = 0;
          let peak = 0;
          let full = 0;
          for (const value of samples) {
            const size = Math.abs(value);
            squares += value * value;
            if (size > peak) peak = size;
            if (size >= fullScale) ++full;
          }
          blocks.push({ squares, peak, full, count: samples.length });
        };
        connect.call(tap, target);  // it runs only while something listens
        taps.set(this.context, tap);
      }
      connect.call(this, tap);
    }
    return connect.call(this, target, ...rest);
  };
}

// What the page played over the next `seconds`: its loudness in dB of full scale, its
// peak, its samples at full scale and the seconds the tap heard.
async function listen(tab, seconds) {
  const from = await tab.evaluate('window.soundBlocks.length');
  await sleep(seconds * 1000);
  return tab.evaluate(`(() => {
    let squares = 0, count = 0, peak = 0, full = 0;
    for (const b of window.soundBlocks.slice(${from})) {
      squares += b.squares;
      count += b.count;
      peak = Math.max(peak, b.peak);
      full += b.full;
    }
    return { db: count ? 10 * Math.log10(squares / count + 1e-30) : -300, peak, full,
             seconds: count / (window.soundRate || 1) };
  })()`);
}
const shownLevel = (l) => `${l.db.toFixed(1)} dBFS (peak ${l.peak.toFixed(3)}, ${l.seconds.toFixed(1)} s)`;

// The music as the player hears it in the page, through the tap: on the title, turned off
// with the Music button and still off after a reload and on a second visit, back on with
// M, and in play. What the button shows goes to the browser's storage as it is chosen;
// no sample ever reaches full scale.
async function musicJourney(cdp, address) {
  const { browserContextId } = await cdp.send('Target.createBrowserContext');
  const visit = async (what) => {
    const tab = await openTab(cdp, browserContextId);
    await tab.page('Page.addScriptToEvaluateOnNewDocument', { source: `(${tapSound})()` });
    await tab.page('Page.navigate', { url: address });
    await waitFor(`the first title frame ${what}`, 20, () => tab.evaluate('window.firstTitleFrameMs'));
    tab.box = await tab.canvasBox();
    return tab;
  };
  // The page lets sound start with the player's first key; X does nothing in the game.
  const startSound = (tab) => tab.press('x', 'KeyX', 88);
  const button = (tab) => tab.evaluate(`(() => {
    const b = document.getElementById('music');
    return b.textContent + ' ' + b.getAttribute('aria-pressed') + ' ' + b.getAttribute('aria-label');
  })()`);
  const buttonIs = (tab, what, expected) => waitFor(`the Music button ${what}`, 5,
    async () => (await button(tab)) === expected);
  const stored = (tab) => tab.evaluate(`new Promise((resolve) => {
    const request = indexedDB.open('/player');
    request.onsuccess = () => {
      const ask = request.result.transaction('FILE_DATA').objectStore('FILE_DATA')
        .get('/player/vexmarch/display');
      ask.onsuccess = () => {
        request.result.close();
        resolve(ask.result ? new TextDecoder().decode(ask.result.contents) : '');
      };
    };
    request.onerror = () => resolve('');
  })`);
  const storedAs = (tab, what, line) => waitFor(`the music ${what} in the browser's storage`, 5,
    async () => (await stored(tab)).split('\n').includes(line));
  const heard = [];
  const hear = async (tab, what, seconds) => {
    const level = await listen(tab, seconds);
    if (level.seconds < seconds / 2) fail(`the page played ${level.seconds.toFixed(1)} of ${seconds} s ${what}`);
    if (level.full) fail(`${level.full} samples at full scale ${what}`);
    heard.push(`${what} ${shownLevel(level)}`);
    return level;
  };
  const silence = -70;  // dBFS: nothing but the rounding of silence
  const music = -40;    // the quietest the music may be heard at

  let tab = await visit('for the music');
  await buttonIs(tab, 'at first', 'Music on true Music');
  await startSound(tab);
  const title = await hear(tab, 'on the title', 3);
  if (title.db < music) fail(`the title is silent: ${shownLevel(title)}`);
  await tab.evaluate(`document.getElementById('music').click()`);
  await buttonIs(tab, 'turned off', 'Music off false Music');
  await sleep(600);  // the music fades out, and the buffers on the way play out
  const off = await hear(tab, 'on the title with the music off', 2);
  if (off.db > silence) fail(`the music off still plays on the title: ${shownLevel(off)}`);
  await storedAs(tab, 'turned off', 'music=no');

  await tab.evaluate('delete window.firstTitleFrameMs');
  await tab.page('Page.reload');
  await waitFor('the title after a reload with the music off', 20, () => tab.evaluate('window.firstTitleFrameMs'));
  await buttonIs(tab, 'after a reload', 'Music off false Music');
  await startSound(tab);
  const reloaded = await hear(tab, 'on the title after a reload', 2);
  if (reloaded.db > silence) fail(`the music plays again after a reload: ${shownLevel(reloaded)}`);
  await cdp.send('Target.closeTarget', { targetId: tab.targetId });

  tab = await visit('on a second visit');
  await buttonIs(tab, 'on a second visit', 'Music off false Music');
  await tab.press('m', 'KeyM', 77);
  await buttonIs(tab, 'turned on with M', 'Music on true Music');
  await storedAs(tab, 'turned on', 'music=yes');
  const again = await hear(tab, 'on the title turned on again', 3);
  if (again.db < music) fail(`M did not bring the music back: ${shownLevel(again)}`);

  // In play the effects sound too: the music is what M takes away.
  await tab.click(320, 150);
  await waitFor('the invaders with the music', 10, async () =>
    (await tab.isBlack(560, 400, 60, 40)) && (await tab.region(0, 0, 600, 400)).lit > 2000);
  const play = await hear(tab, 'in play', 4);
  await tab.press('m', 'KeyM', 77);
  await buttonIs(tab, 'turned off in play', 'Music off false Music');
  await sleep(600);
  const playOff = await hear(tab, 'in play with the music off', 4);
  if (play.db < music || play.db < playOff.db + 6)
    fail(`no music in play: ${shownLevel(play)}, without it ${shownLevel(playOff)}`);
  await tab.picture('music-in-play');
  await cdp.send('Target.closeTarget', { targetId: tab.targetId });
  console.log(`web journey: the page's sound: ${heard.join('; ')}`);
}

// The game stands still while its tab is hidden behind another and marches on once it is
// shown again. A ticker in the page counts the wake-ups the browser still gives a hidden
// tab: with as many of them as a wave needs to show it marches, a game that had not
// stopped would have moved.
async function hiddenJourney(cdp, tab) {
  const field = () => tab.evaluate(`(() => {
    const d = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 640, 440).data;
    let sum = 0;
    for (let i = 0; i < d.length; i += 4) sum = (sum * 31 + d[i] + 7 * d[i + 1] + 13 * d[i + 2]) >>> 0;
    return sum;
  })()`);
  const shown = await field();
  await waitFor('the wave to march while shown', 5, async () => (await field()) !== shown);

  const { targetId } = await cdp.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await cdp.send('Target.attachToTarget', { targetId, flatten: true });
  await cdp.send('Page.bringToFront', {}, sessionId);
  await waitFor('the game tab to be hidden', 5, () => tab.evaluate(`document.visibilityState === 'hidden'`));
  await tab.evaluate(`(() => {
    const started = performance.now();
    window.hiddenWakeUps = { count: 0, ms: 0 };
    const tick = () => {
      if (document.visibilityState !== 'hidden') return;
      window.hiddenWakeUps = { count: window.hiddenWakeUps.count + 1, ms: performance.now() - started };
      setTimeout(tick, 50);
    };
    tick();
  })()`);
  const wokenFor = (ms) => tab.evaluate(`window.hiddenWakeUps.ms >= ${ms}`);
  // The frame on its way when the tab went behind may still land.
  await waitFor('the hidden tab to have been woken', 5, () => wokenFor(300));
  const hidden = await field();
  await waitFor('the hidden tab to have been woken for a second more', 10, () => wokenFor(1300));
  if ((await field()) !== hidden) fail('the wave marched on while its tab was hidden');
  const { count, ms } = await tab.evaluate('window.hiddenWakeUps');
  console.log(`web journey: hidden, the page was woken ${count} times in ${(ms / 1000).toFixed(1)} s and the wave stood still`);

  await cdp.send('Target.closeTarget', { targetId });
  await tab.page('Page.bringToFront');
  await waitFor('the game tab to be shown again', 5, () => tab.evaluate(`document.visibilityState === 'visible'`));
  await waitFor('the wave to march once shown again', 5, async () => (await field()) !== hidden);
}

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
        // An intervention is the browser ignoring what the page asked (a touch it could
        // not cancel): a fault of the page's even where it is only a warning.
        if (p.entry.level === 'error' || p.entry.source === 'intervention')
          problems.push(`log ${p.entry.level}: ${p.entry.text} ${p.entry.url ?? ''}`);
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
  const tab = await openTab(cdp);
  const {
    page, evaluate, region, isDrawn, isBlack, money, picture, canvasBox, at, click, moveTo, press,
  } = tab;
  let box = null;

  await page('Page.navigate', { url: address });
  const firstFrame = await waitFor('the first title frame', 20, () => evaluate('window.firstTitleFrameMs'));
  const pageBytes = downloaded;  // the game starts only once all of its data is in
  await picture('title');
  box = tab.box = await canvasBox();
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

  // Escape pauses: the tally of waves shows, black around the plate of words between
  // 140 and 340; a second press resumes.
  await press('Escape', 'Escape', 27);
  await waitFor('the pause screen', 5, async () =>
    (await isBlack(0, 40, 640, 100)) && (await isBlack(0, 340, 640, 140)) &&
    (await isDrawn(0, 0, 32, 32)));
  await picture('paused');
  await press('Escape', 'Escape', 27);
  await waitFor('the game to resume', 5, () => isDrawn(cell.x, cell.y, 32, 32));
  await hiddenJourney(cdp, tab);

  // Q ends the game; a click on the game-over screen leads back to the title, whose book
  // opens the guide in a new tab.
  await press('q', 'KeyQ', 81);
  await waitFor('the game-over screen', 5, async () =>
    (await isBlack(0, 40, 640, 100)) && (await isBlack(0, 340, 640, 140)));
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

  // The browser can install the page: its manifest, icons and service worker will do.
  await waitFor('the page kept for playing offline', 20, () => evaluate(
    `navigator.serviceWorker.ready.then((r) => r.active.state === 'activated')`));
  const { installabilityErrors } = await page('Page.getInstallabilityErrors');
  if (installabilityErrors.length)
    fail(`the page cannot be installed: ${installabilityErrors.map((e) => e.errorId).join(', ')}`);

  await guideOnPhone(cdp, address);
  await musicJourney(cdp, address);
  await phoneJourney(cdp, address);

  if (problems.length) fail(`the page had problems:\n  ${problems.join('\n  ')}`);
  console.log(`web journey: passed; first title frame ${firstFrame.toFixed(0)} ms after navigation, ` +
              `${(pageBytes / 1048576).toFixed(2)} MiB downloaded by then`);
  cleanUp();
  process.exit(0);
}

main().catch((error) => fail(error.stack || String(error)));
