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
  ['Escape', 'escape', 'back'],  // DONE, as the desktop's Escape is on the options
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

// Runs `test` on the page opened afresh in a browser context of its own (so with nothing
// stored), then asks that the page reported no console errors.
async function onFreshPage(test) {
  const context = await browser.createBrowserContext();
  try {
    const {page, errors} = await h.openPage(context, url);
    await test(page);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
}

// From the page's first picture through the intro and NEW GAME to a board at rest.
async function startGame(page) {
  await h.firstPicture(page);
  await page.keyboard.press('Enter');  // skips the intro
  await h.settle(page);
  await page.keyboard.press('Enter');  // NEW GAME
  await h.settle(page);
}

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
    await onFreshPage(async (page) => {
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
    });
  });
});

describe('the pointer', () => {
  it('takes a group with a click on the board', async () => {
    await onFreshPage(async (page) => {
      await startGame(page);
      assert.ok(await h.takeAGroup(page), 'no click took a group');
    });
  });

  it('chooses the menu row it hovers over, only when it moves', async () => {
    // OPTIONS reached by a finger and then by the mouse, each time NEW GAME chosen again with a
    // key; then HIGHSCORES, where the mouse stands once the page has been laid out anew under
    // it and moves.
    const shots = h.runTwin(['wait 10', 'key Action', 'wait 100', 'shot menu',
                             'move 88 125', 'wait 100', 'shot hovered', 'key Up', 'wait 100',
                             'shot keyed', 'move 88 150', 'wait 100', 'shot moved']);
    await onFreshPage(async (page) => {
      const expect = async (shot) => assert.equal(
          await h.waitForPicture(page, await h.decodePng(page, shots[shot])), 0,
          `pixels unlike the twin's "${shot}"`);
      await h.firstPicture(page);
      await page.keyboard.press('Enter');
      await expect('menu');
      await page.evaluate(() => addEventListener('mousemove', (event) => {
        window.lastMove = {clientX: event.clientX, clientY: event.clientY,
                           screenX: event.screenX, screenY: event.screenY};
      }, true));
      // A touch beside the rows does nothing; dragged onto OPTIONS it chooses it.
      const touched = await h.pagePoint(page, 2, 200);
      const options = await h.pagePoint(page, 88, 125);
      await page.touchscreen.touchStart(touched.x, touched.y);
      await page.touchscreen.touchMove(options.x, options.y);
      await expect('hovered');
      await page.touchscreen.touchEnd();
      await page.keyboard.press('ArrowUp');
      await expect('keyed');
      // Elsewhere on the row: a pointer that comes to where the last one left moves nothing.
      await h.movePicture(page, 60, 125);
      await expect('hovered');
      await page.keyboard.press('ArrowUp');
      await expect('keyed');
      // A lower page puts the picture higher under the pointer at rest: (60, 150) there. The
      // move a browser reports after such a change moves nothing; a real one does.
      await page.setViewport({width: 800, height: 500});
      await page.waitForFunction(
          () => document.getElementById('canvas').getBoundingClientRect().top === 30,
          {timeout: 5000});
      const replay = (shift) => page.evaluate((shift) => {
        const move = {...window.lastMove, bubbles: true};
        move.screenX += shift;
        document.getElementById('canvas').dispatchEvent(new MouseEvent('mousemove', move));
      }, shift);
      await replay(0);
      assert.equal(h.differingPixels(await h.settle(page),
                                     await h.decodePng(page, shots.keyed)), 0);
      await replay(1);
      await expect('moved');
    });
  });
});

describe('a new highscore', () => {
  // A group taken, 1 to end the level with its points, then QUIT GAME from the pause menu: the
  // highscores ask for a name.
  async function reachTheNameField(page) {
    await startGame(page);
    assert.ok(await h.takeAGroup(page), 'no click took a group');
    for (const key of ['Digit1', 'Backspace', 'ArrowDown', 'Enter']) {
      await page.keyboard.press(key);
      await h.settle(page);
    }
  }

  // The name of the best entry follows the last name given, 16 bytes each; its score follows.
  const name = (bytes) => String.fromCharCode(...bytes.slice(16, 32)).split('\0')[0];
  const score = (bytes) => bytes[32] + 256 * bytes[33] + 65536 * bytes[34];

  it('takes the name typed on the keyboard and stores it', async () => {
    await onFreshPage(async (page) => {
      await reachTheNameField(page);
      await page.keyboard.type('Zo 7');
      await page.keyboard.press('F1');  // DONE
      const stored = await h.waitForStoredFile(page, 'highscores.dat',
                                               (bytes) => name(bytes) === 'ZO 7');
      assert.ok(stored, 'no highscores.dat in IndexedDB');
      assert.equal(name(stored), 'ZO 7');
      assert.ok(score(stored) > 0, 'the entry has no score');
    });
  });

  it('keeps the entry and the name typed so far when the page is reloaded', async () => {
    await onFreshPage(async (page) => {
      await reachTheNameField(page);
      await page.keyboard.type('Zo');
      await h.settle(page);
      await page.reload({waitUntil: 'load'});
      const stored = await h.waitForStoredFile(page, 'highscores.dat',
                                               (bytes) => name(bytes) === 'ZO');
      assert.ok(stored, 'no highscores.dat in IndexedDB');
      assert.equal(name(stored), 'ZO');
      assert.ok(score(stored) > 0, 'the entry has no score');
    });
  });
});

describe('the end of the game', () => {
  it('leaves a line on the page instead of the picture', async () => {
    await onFreshPage(async (page) => {
      await h.firstPicture(page);
      await page.keyboard.press('Enter');  // skips the intro
      await h.settle(page);
      await page.keyboard.press('Escape');  // on the main menu: the game ends
      await page.waitForFunction(() => !document.getElementById('canvas'), {timeout: 10000});
      assert.match(await page.evaluate(() => document.body.innerText), /Reload the page/);
    });
  });
});

describe('the stored files', () => {
  // A setting changed on the options screen, which replaces settings.dat when it is left.
  const change = [
    ['Enter', 'Action', 'menu'],
    ['ArrowDown', 'Down', 'moved'],
    ['Enter', 'Action', 'options'],
    ['F2', 'Right Menu', 'changed'],
    ['F1', 'Left Menu', 'back'],
  ];

  it('keep a changed setting across a reload', async () => {
    const reopen = [
      ['Enter', 'Action', 'menu'],
      ['ArrowDown', 'Down', 'moved'],
      ['Enter', 'Action', 'kept'],
    ];
    const folder = h.twinFolder();
    const before = h.runTwin(h.twinSteps(change), folder);
    const afterReload = h.runTwin(h.twinSteps(reopen), folder);
    await onFreshPage(async (page) => {
      await h.walk(page, change, before, assert);
      // Leaving the options replaced settings.dat, which stores the folder in IndexedDB.
      await page.waitForFunction(() => Module.zintaroStored > 0, {timeout: 10000});
      await page.reload({waitUntil: 'load'});
      await h.walk(page, reopen, afterReload, assert);
    });
  });

  // The page hidden (another tab, the browser minimised) or left stores the whole folder again,
  // so a file IndexedDB did not get is there afterwards.
  const kHidings = {
    visibilitychange: () => {
      Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
      Object.defineProperty(document, 'hidden', {value: true, configurable: true});
      document.dispatchEvent(new Event('visibilitychange', {bubbles: true}));
    },
    pagehide: () => dispatchEvent(new PageTransitionEvent('pagehide', {persisted: true})),
  };
  // Another tab brought to the front hides the page, as a player switching tabs does; the page
  // hears no more animation frames until it is in front again.
  async function hide(page) {
    const other = await page.browserContext().newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden, {polling: 50, timeout: 5000});
    return other;
  }

  // A save that RESUME offers: more than two bytes.
  const aSave = (bytes) => bytes.length > 2;

  // A game started and a group taken: the board at rest.
  async function playAGroup(page) {
    await startGame(page);
    assert.ok(await h.takeAGroup(page), 'no click took a group');
    return h.settle(page);
  }

  // A game started and a group taken, then the page hidden until IndexedDB holds the save: the
  // board as it stood, and the page in front.
  async function hideAGameInPlay(page) {
    const board = await playAGroup(page);
    const other = await hide(page);
    assert.ok(aSave(await h.waitForStoredFile(page, 'save.dat', aSave)), 'nothing saved');
    return {board, other};
  }

  // From the page's first picture through the intro to RESUME, taken when it is offered (Down
  // stops on OPTIONS otherwise, and the picture is the options').
  async function resume(page) {
    await h.firstPicture(page);
    await page.keyboard.press('Enter');  // skips the intro
    await h.settle(page);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
  }

  it('keep a game in play when the page is hidden, for RESUME after a reload', async () => {
    await onFreshPage(async (page) => {
      const {board, other} = await hideAGameInPlay(page);
      // Reloaded in the background, as a browser drops a page there; then in front again.
      await page.reload({waitUntil: 'load'});
      await page.bringToFront();
      await other.close();
      await resume(page);
      assert.equal(await h.waitForPicture(page, board), 0, 'not the board that was hidden');
    });
  });

  it('keep a game in play when the page is reloaded in front, for RESUME', async () => {
    await onFreshPage(async (page) => {
      const board = await playAGroup(page);
      await page.reload({waitUntil: 'load'});
      await resume(page);
      assert.equal(await h.waitForPicture(page, board), 0, 'not the board that was left');
      // Once IndexedDB holds the save, the copy that brought it is gone.
      assert.ok(aSave(await h.waitForStoredFile(page, 'save.dat', aSave)), 'nothing stored');
      await page.waitForFunction(() => !Object.keys(localStorage).length, {timeout: 10000});
    });
  });

  it('take the save of a hidden game back when the player returns to play on', async () => {
    await onFreshPage(async (page) => {
      const {board, other} = await hideAGameInPlay(page);
      await page.bringToFront();
      await other.close();
      // Empty again, as the main menu left it before the game: nothing to resume.
      assert.deepEqual(await h.waitForStoredFile(page, 'save.dat', (bytes) => !aSave(bytes)), []);
      assert.equal(await h.waitForPicture(page, board), 0, 'the game did not play on');
      assert.ok(await h.takeAGroup(page), 'the game did not play on');
    });
  });

  for (const [event, hide] of Object.entries(kHidings)) {
    it(`are stored on ${event}`, async () => {
      const shots = h.runTwin(h.twinSteps(change));
      await onFreshPage(async (page) => {
        await h.walk(page, change, shots, assert);
        const settings = await h.waitForStoredFile(page, 'settings.dat');
        assert.ok(settings, 'leaving the options stored no settings.dat');
        // Once every store the change began has ended, IndexedDB loses the file.
        let stores = -1;
        while (stores !== await page.evaluate(() => Module.zintaroStored)) {
          stores = await page.evaluate(() => Module.zintaroStored);
          await new Promise((resolve) => setTimeout(resolve, 300));
        }
        await h.forgetStoredFile(page, 'settings.dat');
        assert.equal(await h.storedFile(page, 'settings.dat'), null);
        await page.evaluate(hide);
        assert.deepEqual(await h.waitForStoredFile(page, 'settings.dat'), settings);
      });
    });
  }
});
