// The online scores from the page: served by zintaro-scored --web, the exchange reaches
// "Complete." as the headless twin's does against the same server; from any other static host
// the game plays on and the screen shows its error message.
'use strict';

const {describe, it, before, after} = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const h = require('./harness.js');

// Main menu, highscores, the online screen, and its CONNECT.
const kSteps = [
  ['Enter', 'Action', 'menu'],
  ['ArrowDown', 'Down', 'options'],
  ['ArrowDown', 'Down', 'highscores'],
  ['Enter', 'Action', 'table'],
  ['F2', 'Right Menu', 'online'],
  ['F2', 'Right Menu', 'exchanged', ['sleep 500']],
];

let browser;

before(async () => {
  browser = await h.launchBrowser();
});

after(async () => browser && browser.close());

async function exchangeOn(url, shots) {
  const context = await browser.createBrowserContext();
  try {
    const {page, errors} = await h.openPage(context, url);
    await h.walk(page, kSteps, shots, assert);
    return errors;
  } finally {
    await context.close();
  }
}

describe('the online scores', () => {
  it('are exchanged with zintaro-scored serving the page', async () => {
    const folder = h.temporaryFolder('zintaro-scored-');
    const server = await h.startServer(
        [path.join(h.nativeBuild, 'zintaro-scored'), '--db', path.join(folder, 'scores.db'),
         '--listen', '127.0.0.1:0', '--web', h.webBuild],
        /listening on 127\.0\.0\.1:(\d+)/);
    try {
      const address = '127.0.0.1:' + server.port;
      const shots = h.runTwin(h.twinSteps(kSteps), h.twinFolder(),
                              {ZINTARO_SCORE_SERVER: address});
      const errors = await exchangeOn('http://' + address + '/', shots);
      assert.deepEqual(errors, []);
    } finally {
      await server.stop();
    }
  });

  it('fail with the error message on another static host', async () => {
    const server = await h.startStaticServer(h.webBuild);
    try {
      // The twin's server refuses every connection: its exchange fails as the page's does.
      const shots = h.runTwin(h.twinSteps(kSteps), h.twinFolder(),
                              {ZINTARO_SCORE_SERVER: '127.0.0.1:1'});
      const errors = await exchangeOn('http://127.0.0.1:' + server.port + '/', shots);
      // The browser reports the refused request itself; the game adds nothing.
      for (const error of errors) assert.match(error, /Failed to load resource/);
    } finally {
      await server.stop();
    }
  });
});
