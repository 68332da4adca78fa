// The page in headless Chromium: it loads cleanly, shows exactly what the headless twin shows,
// hears the keyboard and the pointer, and keeps its files across a reload.
'use strict';

const {describe, it, before, after} = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

// Each step: the key the page gets, the same key for the twin, and the name of the picture
// that follows once the screen has settled.
const kSteps = [
  ['Enter', 'Action', 'menu'],  // skips the intro
  ['ArrowDown', 'Down', 'moved'],
  ['Enter', 'Action', 'options'],
  ['F1', 'Left Menu', 'back'],
  ['ArrowDown', 'Down', 'help1'],
  ['ArrowDown', 'Down', 'help2'],
  ['ArrowDown', 'Down', 'help3'],
  ['Enter', 'Action', 'help'],
];

let server;
let browser;
let url;

before(async () => {
  server = await h.startStaticServer(h.webBuild);
  url = 'http://127.0.0.1:' + server.port + '/';
  browser = await h.launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

describe('the page', () => {
  let context;
  let page;
  let errors;
  let shots;

  before(async () => {
    shots = h.runTwin(h.twinSteps(kSteps));
    context = await browser.createBrowserContext();
    ({page, errors} = await h.openPage(context, url));
  });

  after(async () => context && context.close());

  it('loads without console errors and shows its first picture', async (t) => {
    await h.firstPicture(page);
    const [mark] = await page.evaluate(
        () => performance.getEntriesByName('zintaro-first-picture').map((e) => e.startTime));
    const load = await page.evaluate(() => performance.timing.loadEventStart -
                                           performance.timing.navigationStart);
    t.diagnostic(`first picture ${mark.toFixed(0)} ms after navigation; load event ${load} ms`);
    assert.deepEqual(errors, []);
  });

  it('stands in the middle of the page at the largest whole scale that fits', async () => {
    for (const [viewWidth, viewHeight, scale] of [[800, 600, 2], [500, 900, 2], [1000, 700, 3],
                                                  [150, 150, 1]]) {
      await page.setViewport({width: viewWidth, height: viewHeight});
      // The page fits the picture anew when it hears of the resize.
      await page.waitForFunction(
          (w) => document.getElementById('canvas').getBoundingClientRect().width === w,
          {timeout: 5000}, h.width * scale).catch(() => {});
      const place = await page.evaluate(() => {
        const rect = document.getElementById('canvas').getBoundingClientRect();
        return {left: rect.left, top: rect.top, width: rect.width, height: rect.height,
                rendering: getComputedStyle(document.getElementById('canvas')).imageRendering};
      });
      assert.equal(place.width, h.width * scale);
      assert.equal(place.height, h.height * scale);
      assert.equal(place.rendering, 'pixelated');
      if (scale > 1) {
        assert.equal(place.left, (viewWidth - place.width) / 2);
        assert.equal(place.top, (viewHeight - place.height) / 2);
      }
    }
    await page.setViewport({width: 800, height: 600});
  });

  for (const [key, , shot] of kSteps) {
    it(`after ${key} the canvas is the twin's "${shot}" picture`, async () => {
      await page.keyboard.press(key);
      const expected = await h.decodePng(page, shots[shot]);
      assert.equal(await h.waitForPicture(page, expected), 0);
    });
  }

  it('had no console errors on the way', () => assert.deepEqual(errors, []));
});

describe('the keys', () => {
  it('are the game\'s only where the map or a typed letter makes them so', async () => {
    const context = await browser.createBrowserContext();
    try {
      const {page, errors} = await h.openPage(context, url);
      await h.firstPicture(page);
      // Whether the page keeps each key from the browser, as the key's default is prevented.
      const kept = await page.evaluate(() => {
        const press = (init) => !window.dispatchEvent(
            new KeyboardEvent('keydown', {bubbles: true, cancelable: true, ...init}));
        return {
          arrow: press({code: 'ArrowDown', key: 'ArrowDown'}),
          numpad: press({code: 'Numpad5', key: '5'}),
          letter: press({code: 'KeyQ', key: 'q'}),
          undo: press({code: 'KeyZ', key: 'z', ctrlKey: true}),
          reload: press({code: 'F5', key: 'F5'}),
          tools: press({code: 'F12', key: 'F12'}),
          reloadCtrl: press({code: 'KeyR', key: 'r', ctrlKey: true}),
          back: press({code: 'ArrowLeft', key: 'ArrowLeft', altKey: true}),
          tab: press({code: 'Tab', key: 'Tab'}),
        };
      });
      assert.deepEqual(kept, {arrow: true, numpad: true, letter: true, undo: true, reload: false,
                              tools: false, reloadCtrl: false, back: false, tab: false});
      // No sound before the player's first key, as browsers ask; then WebAudio at 8000 Hz.
      assert.equal(await page.evaluate(() => Boolean(Module.zintaroSound)), false);
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => Module.zintaroSound.context.sampleRate), 8000);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('the pointer', () => {
  it('takes a group with a click on the board', async () => {
    const context = await browser.createBrowserContext();
    try {
      const {page, errors} = await h.openPage(context, url);
      await h.firstPicture(page);
      await page.keyboard.press('Enter');  // skips the intro
      await h.settle(page);
      await page.keyboard.press('Enter');  // NEW GAME
      const board = await h.settle(page);
      // The score line above the board shows 0 until a group is taken. The board is the
      // browser's clock's, so the clicks go over it until one lands on a group.
      const scoreLine = (picture) => picture.slice(0, h.width * 4 * 14);
      let taken = false;
      for (let y = 40; y < h.height && !taken; y += 24) {
        for (let x = 12; x < h.width && !taken; x += 24) {
          await h.clickPicture(page, x, y);
          const after = await h.settle(page);
          taken = h.differingPixels(scoreLine(after), scoreLine(board)) > 0;
        }
      }
      assert.ok(taken, 'no click took a group');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('the end of the game', () => {
  it('leaves a line on the page instead of the picture', async () => {
    const context = await browser.createBrowserContext();
    try {
      const {page, errors} = await h.openPage(context, url);
      await h.firstPicture(page);
      await page.keyboard.press('Enter');  // skips the intro
      await h.settle(page);
      await page.keyboard.press('Escape');  // on the main menu: the game ends
      await page.waitForFunction(() => !document.getElementById('canvas'), {timeout: 10000});
      assert.match(await page.evaluate(() => document.body.innerText), /Reload the page/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('the stored files', () => {
  it('keep a changed setting across a reload', async () => {
    const change = [
      ['Enter', 'Action', 'menu'],
      ['ArrowDown', 'Down', 'moved'],
      ['Enter', 'Action', 'options'],
      ['F2', 'Right Menu', 'changed'],
      ['F1', 'Left Menu', 'back'],
    ];
    const reopen = [
      ['Enter', 'Action', 'menu'],
      ['ArrowDown', 'Down', 'moved'],
      ['Enter', 'Action', 'kept'],
    ];
    const folder = h.twinFolder();
    const before = h.runTwin(h.twinSteps(change), folder);
    const afterReload = h.runTwin(h.twinSteps(reopen), folder);
    const context = await browser.createBrowserContext();
    try {
      const {page, errors} = await h.openPage(context, url);
      await h.walk(page, change, before, assert);
      // Leaving the options replaced settings.dat, which stores the folder in IndexedDB.
      await page.waitForFunction(() => Module.zintaroStored > 0, {timeout: 10000});
      await page.reload({waitUntil: 'load'});
      await h.walk(page, reopen, afterReload, assert);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
