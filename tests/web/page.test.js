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

  for (const [key, , shot] of kSteps) {
    it(`after ${key} the canvas is the twin's "${shot}" picture`, async () => {
      await page.keyboard.press(key);
      const expected = await h.decodePng(page, shots[shot]);
      assert.equal(await h.waitForPicture(page, expected), 0);
    });
  }

  it('had no console errors on the way', () => assert.deepEqual(errors, []));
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
