// usage: node tests/web/measure.mjs OUT_DIR [RUNS [WAVE]]
// Measures the page in headless Chromium: the time from navigation to the first title
// frame and the bytes downloaded by then, each RUNS times (5 unless given; 0 skips them)
// for a first visit (cold: a browser context of its own, with nothing kept) and for the
// visit after it in the same context (warm: the browser's caches and the page's service
// worker hold the files, the compiled WebAssembly too), as medians apart; then, unless
// WAVE is 0, the full-wave harness's update and draw times per frame (measure.html).
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import {
  cleanUp, fail, startBrowser, startServer, waitFor, watchFirstTitleFrame,
} from './browser.mjs';

const outDir = process.argv[2] || 'build-web/measure';
const runs = Number(process.argv[3] || 5);
const wave = process.argv[4] !== '0';
mkdirSync(outDir, { recursive: true });

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const address = await startServer();
  const cdp = startBrowser(outDir);
  const openPage = async (browserContextId = undefined) => {
    const { targetId } = await cdp.send('Target.createTarget', { url: 'about:blank', browserContextId });
    const { sessionId } = await cdp.send('Target.attachToTarget', { targetId, flatten: true });
    const page = (method, params) => cdp.send(method, params, sessionId);
    for (const domain of ['Page', 'Runtime', 'Network']) await page(`${domain}.enable`);
    return { targetId, sessionId, page };
  };
  let bytes = 0;
  const printed = [];
  cdp.on((message) => {
    if (message.method === 'Network.loadingFinished') bytes += message.params.encodedDataLength;
    if (message.method === 'Runtime.consoleAPICalled')
      printed.push(message.params.args.map((a) => a.value).join(' '));
  });
  // One visit in its own tab: the milliseconds to the first title frame and the bytes
  // that came over the network by then.
  const visit = async (browserContextId) => {
    const { targetId, page } = await openPage(browserContextId);
    await page('Page.addScriptToEvaluateOnNewDocument', { source: `(${watchFirstTitleFrame})()` });
    bytes = 0;
    await page('Page.navigate', { url: address });
    const value = async () => (await page('Runtime.evaluate', {
      expression: 'window.firstTitleFrameMs', returnByValue: true })).result.value;
    const time = await waitFor('the first title frame', 30, value);
    const size = bytes;
    // The page keeps its files for the next visit once its service worker has them.
    await waitFor('the page kept for the next visit', 30, async () => (await page('Runtime.evaluate', {
      expression: `navigator.serviceWorker.ready.then((r) => r.active.state === 'activated')`,
      awaitPromise: true, returnByValue: true })).result.value);
    await cdp.send('Target.closeTarget', { targetId });
    return { time, size };
  };

  const cold = [];
  const warm = [];
  for (let run = 0; run < runs; ++run) {
    const { browserContextId } = await cdp.send('Target.createBrowserContext');
    cold.push(await visit(browserContextId));
    warm.push(await visit(browserContextId));
    await cdp.send('Target.disposeBrowserContext', { browserContextId });
  }
  for (const [what, visits] of [['first visit (cold)', cold], ['next visit (warm)', warm]]) {
    if (!visits.length) continue;
    const times = visits.map((v) => v.time);
    console.log(`first title frame, ${what}: median ${median(times).toFixed(0)} ms after navigation ` +
                `(${times.map((t) => t.toFixed(0)).join(', ')}); downloaded by then ` +
                `${(median(visits.map((v) => v.size)) / 1048576).toFixed(2)} MiB`);
  }
  if (!wave) {
    cleanUp();
    process.exit(0);
  }

  const { page } = await openPage();
  await page('Page.navigate', { url: new URL('measure.html', address).href });
  const line = await waitFor('the full-wave harness', 120, () =>
    printed.find((text) => /frames: update/.test(text)));
  console.log(`full wave in WebAssembly: ${line}`);
  cleanUp();
  process.exit(0);
}

main().catch((error) => fail(error.stack || String(error)));
