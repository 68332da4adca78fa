// The web build's figures: the module's size, how soon the first picture comes, and what a frame
// costs in the page beside what the same frames cost the native build (the headless twin, which
// runs the same game code without a window). Prints one line a figure; asserts nothing.
'use strict';

const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('./harness.js');

const kLoads = 7;
const kWindowMs = 3000;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Script time a frame in the page over the next `ms`: Chromium's own count of the time spent in
// script (the game's wasm and the picture's copy to the canvas) over the animation frames seen.
async function pageFrameCost(page, ms) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const scriptTime = async () => {
    const {metrics} = await session.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'ScriptDuration').value;
  };
  const before = await scriptTime();
  const frames = await page.evaluate((window) => new Promise((resolve) => {
    let count = 0;
    const end = performance.now() + window;
    const tick = () => {
      ++count;
      if (performance.now() < end) requestAnimationFrame(tick);
      else resolve(count);
    };
    requestAnimationFrame(tick);
  }), ms);
  const after = await scriptTime();
  await session.detach();
  return {ms: (after - before) * 1000 / frames, frames};
}

// Wall time a frame of the headless twin on `lines`, less a run of the same start without them.
function nativeFrameCost(start, lines, frames) {
  const run = (script) => {
    const begin = process.hrtime.bigint();
    h.runTwin(script);
    return Number(process.hrtime.bigint() - begin) / 1e6;
  };
  const runs = [];
  for (let i = 0; i < 9; ++i) runs.push(run([...start, ...lines]) - run(start));
  return Math.max(0, median(runs)) / frames;
}

(async () => {
  for (const name of ['zintaro.wasm', 'zintaro.js', 'zintaro.data']) {
    const bytes = fs.readFileSync(path.join(h.webBuild, name));
    const gzipped = zlib.gzipSync(bytes, {level: 9}).length;
    console.log(`${name}: ${bytes.length} bytes, ${gzipped} gzipped`);
  }

  const server = await h.startStaticServer(h.webBuild);
  const browser = await h.launchBrowser();
  try {
    const url = 'http://127.0.0.1:' + server.port + '/';
    const marks = [];
    for (let i = 0; i < kLoads; ++i) {
      const context = await browser.createBrowserContext();
      const {page} = await h.openPage(context, url);
      await h.firstPicture(page);
      marks.push(await page.evaluate(
          () => performance.getEntriesByName('zintaro-first-picture')[0].startTime));
      await context.close();
    }
    console.log('first picture after navigation on loopback: ' +
                `median ${median(marks).toFixed(0)} ms` +
                ` of ${kLoads} loads (${Math.min(...marks).toFixed(0)} to ` +
                `${Math.max(...marks).toFixed(0)} ms)`);

    // What counting the frames costs by itself, on an empty page.
    const blank = await browser.newPage();
    await blank.goto('about:blank');
    const baseline = await pageFrameCost(blank, kWindowMs);
    await blank.close();
    console.log(`measuring alone: ${baseline.ms.toFixed(3)} ms a frame, taken off below`);

    const context = await browser.createBrowserContext();
    const {page} = await h.openPage(context, url);
    await h.firstPicture(page);
    const intro = await pageFrameCost(page, kWindowMs);
    await page.keyboard.press('Enter');
    await h.settle(page);
    const menu = await pageFrameCost(page, kWindowMs);
    await page.keyboard.press('Enter');
    await new Promise((resolve) => setTimeout(resolve, 100));
    const board = await pageFrameCost(page, 1000);
    await context.close();

    // Many frames, so that starting the program weighs nothing beside them; the intro and a new
    // board last fewer, so their runs are cut where the page's windows ended.
    const nativeIntro = nativeFrameCost(['wait 1'], ['wait 180'], 180);
    const nativeMenu = nativeFrameCost(['wait 1', 'key Action', 'wait 100'], ['wait 3000'], 3000);
    const newBoard = ['wait 1', 'key Action', 'wait 100', 'key Action', 'wait 6'];
    const nativeBoard = nativeFrameCost(newBoard, ['wait 60'], 60);
    const line = (name, web, native) =>
      console.log(`${name}: page ${Math.max(0, web.ms - baseline.ms).toFixed(3)} ms a frame ` +
                  `(${web.frames} frames), ` +
                  `native ${native.toFixed(3)} ms a frame`);
    line('intro', intro, nativeIntro);
    line('main menu at rest', menu, nativeMenu);
    line('new board coming in', board, nativeBoard);
  } finally {
    await browser.close();
    await server.stop();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
