// usage: node tests/web/measure.mjs OUT_DIR [RUNS]
// Measures the page in headless Chromium: the time from navigation to the first title
// frame and the bytes downloaded by then (the median of RUNS loads, 5 unless given), and
// the full-wave harness's update and draw times per frame (measure.html).
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import {
  cleanUp, fail, startBrowser, startServer, waitFor, watchFirstTitleFrame,
} from './browser.mjs';

const outDir = process.argv[2] || 'build-web/measure';
const runs = Number(process.argv[3] || 5);
mkdirSync(outDir, { recursive: true });

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const address = await startServer();
  const cdp = startBrowser(outDir);
  const openPage = async () => {
    const { targetId } = await cdp.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await cdp.send('Target.attachToTarget', { targetId, flatten: true });
    const page = (method, params) => cdp.send(method, params, sessionId);
    for (const domain of ['Page', 'Runtime', 'Network']) await page(`${domain}.enable`);
    await page('Network.setCacheDisabled', { cacheDisabled: true });
    // Every load measured as a first visit, not from the copy the page keeps for offline.
    await page('Network.setBypassServiceWorker', { bypass: true });
    return { targetId, sessionId, page };
  };
  let bytes = 0;
  const printed = [];
  cdp.on((message) => {
    if (message.method === 'Network.loadingFinished') bytes += message.params.encodedDataLength;
    if (message.method === 'Runtime.consoleAPICalled')
      printed.push(message.params.args.map((a) => a.value).join(' '));
  });

  const times = [];
  const sizes = [];
  for (let run = 0; run < runs; ++run) {
    const { targetId, page } = await openPage();
    await page('Page.addScriptToEvaluateOnNewDocument', { source: `(${watchFirstTitleFrame})()` });
    bytes = 0;
    await page('Page.navigate', { url: address });
    const value = async () => (await page('Runtime.evaluate', {
      expression: 'window.firstTitleFrameMs', returnByValue: true })).result.value;
    times.push(await waitFor('the first title frame', 30, value));
    sizes.push(bytes);
    await cdp.send('Target.closeTarget', { targetId });
  }
  console.log(`first title frame: median ${median(times).toFixed(0)} ms after navigation ` +
              `(${times.map((t) => t.toFixed(0)).join(', ')})`);
  console.log(`downloaded by then: ${(median(sizes) / 1048576).toFixed(2)} MiB (${median(sizes)} bytes)`);

  const { page } = await openPage();
  await page('Page.navigate', { url: new URL('measure.html', address).href });
  const line = await waitFor('the full-wave harness', 120, () =>
    printed.find((text) => /frames: update/.test(text)));
  console.log(`full wave in WebAssembly: ${line}`);
  cleanUp();
  process.exit(0);
}

main().catch((error) => fail(error.stack || String(error)));
