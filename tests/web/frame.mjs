// usage: node tests/web/frame.mjs OUT.ppm
// The frozen full-wave frame of the page's harness (frames.html: the world stops after
// 100 frames and the same frame is drawn until the 120th), as the last picture the page
// put into its canvas, written as a binary PPM for comparing with the native one.
import { writeFileSync } from 'node:fs';
import { dirname } from 'node:path';

import { cleanUp, fail, startBrowser, startServer, waitFor } from './browser.mjs';

const out = process.argv[2];
if (!out) fail('usage: node tests/web/frame.mjs OUT.ppm');

// Runs in the page before its own script: keeps a copy of the last picture put into a
// canvas, as the harness never hands the browser a turn to look at it while it runs.
function keepLastFrame() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    window.lastFrame = { width: image.width, height: image.height, data: image.data.slice() };
    return put.call(this, image, ...rest);
  };
}

async function main() {
  const address = await startServer();
  const cdp = startBrowser(dirname(out));
  const { targetId } = await cdp.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await cdp.send('Target.attachToTarget', { targetId, flatten: true });
  const page = (method, params) => cdp.send(method, params, sessionId);
  let printed = '';
  cdp.on((message) => {
    if (message.method === 'Runtime.consoleAPICalled')
      printed += message.params.args.map((a) => a.value).join(' ') + '\n';
  });
  await page('Runtime.enable');
  await page('Page.enable');
  await page('Page.addScriptToEvaluateOnNewDocument', { source: `(${keepLastFrame})()` });
  await page('Page.navigate', { url: new URL('frames.html', address).href });
  await waitFor('the harness to end', 120, () => /frames: update/.test(printed));
  const { result } = await page('Runtime.evaluate', {
    expression: `(() => { const f = window.lastFrame;
      if (!f) return null;
      let rgb = '';
      for (let i = 0; i < f.data.length; i += 4)
        rgb += String.fromCharCode(f.data[i], f.data[i + 1], f.data[i + 2]);
      return { width: f.width, height: f.height, rgb: btoa(rgb) }; })()`,
    returnByValue: true,
  });
  if (!result.value) fail('the page put no frame into its canvas');
  const { width, height, rgb } = result.value;
  writeFileSync(out, Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`),
                                    Buffer.from(rgb, 'base64')]));
  cleanUp();
  process.exit(0);
}

main().catch((error) => fail(error.stack || String(error)));
