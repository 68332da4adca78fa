// What the browser tests share: the page served on loopback, headless Chromium, the canvas read
// back, and the headless twin's picture of the same screen to compare it with.
'use strict';

const {spawn, execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const webBuild = process.env.ZINTARO_WEB_BUILD;
const nativeBuild = process.env.ZINTARO_NATIVE_BUILD;
const chromium = process.env.ZINTARO_CHROMIUM || '/usr/bin/chromium';
const width = 176;
const height = 220;

// A server started from `argv`, which prints the line `ready` matches once it listens; gives the
// port it names and a stop function.
function startServer(argv, ready) {
  return new Promise((resolve, reject) => {
    const child = spawn(argv[0], argv.slice(1), {stdio: ['ignore', 'pipe', 'pipe']});
    let seen = '';
    const timer = setTimeout(() => reject(new Error('no server: ' + seen)), 15000);
    const look = (chunk) => {
      seen += chunk;
      const match = seen.match(ready);
      if (!match) return;
      clearTimeout(timer);
      resolve({
        port: Number(match[1]),
        stop: () => new Promise((done) => {
          if (child.exitCode !== null) return done();
          child.once('exit', done);
          child.kill('SIGTERM');
        }),
      });
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.once('exit', (code) => reject(new Error('server ended with ' + code + ': ' + seen)));
  });
}

// Any static host: Python's, on a free loopback port.
function startStaticServer(folder) {
  return startServer(['python3', '-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                      '--directory', folder], /port (\d+)/);
}

async function launchBrowser() {
  // Chromium refuses to run as root inside its sandbox.
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return puppeteer.launch({executablePath: chromium, headless: true, args});
}

// A page that records every console error and uncaught exception in `errors`.
async function openPage(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url, {waitUntil: 'load'});
  return {page, errors};
}

// The canvas's pixels as RGBA bytes, or null before the game has drawn.
function readCanvas(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    if (!canvas || !window.Module || !Module.zintaroScreen) return null;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return Array.from(data);
  });
}

// A PNG decoded by the browser itself into RGBA bytes.
function decodePng(page, file) {
  const base64 = fs.readFileSync(file).toString('base64');
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return Array.from(context.getImageData(0, 0, image.width, image.height).data);
  }, base64);
}

// How many pixels differ (null for no picture at all).
function differingPixels(a, b) {
  if (!a || !b || a.length !== b.length) return null;
  let count = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++count;
  }
  return count;
}

// Waits until the canvas equals `expected` pixel for pixel; the differing count at the end.
async function waitForPicture(page, expected, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let differing = null;
  for (;;) {
    differing = differingPixels(await readCanvas(page), expected);
    if (differing === 0 || Date.now() > end) return differing;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The canvas once it has stayed the same for a while (a screen at rest).
async function settle(page, quietMs = 400, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let last = await readCanvas(page);
  let since = Date.now();
  while (Date.now() < end) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    const now = await readCanvas(page);
    if (differingPixels(now, last) !== 0) {
      last = now;
      since = Date.now();
    } else if (Date.now() - since >= quietMs) {
      return now;
    }
  }
  return last;
}

// The middle of pixel (x, y) of the picture in the page's coordinates, wherever the page has put
// and scaled it.
async function pagePoint(page, x, y) {
  const box = await page.evaluate(() => {
    const rect = document.getElementById('canvas').getBoundingClientRect();
    return {left: rect.left, top: rect.top, width: rect.width, height: rect.height};
  });
  return {x: box.left + (x + 0.5) * box.width / width,
          y: box.top + (y + 0.5) * box.height / height};
}

// A left click on pixel (x, y) of the picture.
async function clickPicture(page, x, y) {
  const point = await pagePoint(page, x, y);
  await page.mouse.click(point.x, point.y);
}

// The mouse moved to pixel (x, y) of the picture, no button held.
async function movePicture(page, x, y) {
  const point = await pagePoint(page, x, y);
  await page.mouse.move(point.x, point.y);
}

// On a board at rest: clicks over it until one takes a group, which the score line above the
// board shows (the board is the browser's clock's, so where the groups lie is not known).
// Whether one did.
async function takeAGroup(page) {
  const scoreLine = (picture) => picture.slice(0, width * 4 * 14);
  // The score line a click is judged against must be the one at rest: taken from a fade that a
  // loaded machine stalled for a moment, it would differ from the next picture with no group
  // taken at all.
  const board = await settle(page, 1000);
  for (let y = 40; y < height; y += 24) {
    for (let x = 12; x < width; x += 24) {
      await clickPicture(page, x, y);
      if (differingPixels(scoreLine(await settle(page)), scoreLine(board)) > 0) return true;
    }
  }
  return false;
}

// What IndexedDB holds of the stored file `name` (its bytes as an array, or null), and the same
// record taken out of it: the page keeps its data folder in the database named after the folder.
function storedFile(page, name) {
  return storedFileRecord(page, name, false);
}

function forgetStoredFile(page, name) {
  return storedFileRecord(page, name, true);
}

function storedFileRecord(page, name, remove) {
  return page.evaluate((name, remove) => new Promise((resolve, reject) => {
    const opening = indexedDB.open('/data');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const db = opening.result;
      const store = db.transaction('FILE_DATA', remove ? 'readwrite' : 'readonly')
                        .objectStore('FILE_DATA');
      const key = '/data/' + name;
      const request = remove ? store.delete(key) : store.get(key);
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        db.close();
        const record = request.result;
        resolve(record && record.contents ? Array.from(record.contents) : null);
      };
    };
  }), name, remove);
}

// Waits until IndexedDB holds `name` and `accept` takes its bytes; gives them, or null.
async function waitForStoredFile(page, name, accept = () => true, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const bytes = await storedFile(page, name);
    if ((bytes && accept(bytes)) || Date.now() > end) return bytes;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// A new folder in the system's temporary folder; it goes when the test process ends, so that
// runs leave nothing behind.
const temporaryFolders = [];
process.on('exit', () => {
  for (const folder of temporaryFolders) fs.rmSync(folder, {recursive: true, force: true});
});

function temporaryFolder(prefix) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  temporaryFolders.push(folder);
  return folder;
}

// A game folder for the headless twin: the built resources and nothing stored yet.
function twinFolder() {
  const folder = temporaryFolder('zintaro-web-');
  for (const name of ['Game_Sprite', 'Game_Animation', 'Game_Sound'])
    fs.symlinkSync(path.join(nativeBuild, name), path.join(folder, name));
  return folder;
}

// Runs the headless twin on `lines` (script commands; "shot NAME" writes NAME.png) in `folder`
// and gives the path of each shot by name. `env` adds to the twin's environment.
function runTwin(lines, folder = twinFolder(), env = {}) {
  const script = path.join(folder, 'script.txt');
  const shots = {};
  const text = lines.map((line) => {
    const shot = line.match(/^shot (\w+)$/);
    if (!shot) return line;
    shots[shot[1]] = path.join(folder, shot[1] + '.png');
    return 'shot ' + shots[shot[1]];
  });
  fs.writeFileSync(script, text.join('\n') + '\n');
  execFileSync(path.join(nativeBuild, 'zintaro'),
               ['--headless', '--home', folder, '--script', script],
               {stdio: 'inherit', env: {...process.env, ...env}});
  return shots;
}

// Steps of a walk through the screens: the key the page gets, the same key for the twin (a
// key's name, or a twin command of its own such as "escape"), and the name of the picture that
// follows once the screen has settled; a fourth element holds twin commands run between the key
// and the frames (a real-time sleep for the network).
function twinSteps(steps) {
  const lines = ['wait 10'];
  for (const [, key, shot, extra] of steps) {
    const command = /^[a-z]/.test(key) ? key : 'key ' + key;
    lines.push(command, ...(extra || []), 'wait 100', 'shot ' + shot);
  }
  return lines;
}

async function firstPicture(page) {
  await page.waitForFunction(() => performance.getEntriesByName('zintaro-first-picture').length,
                             {timeout: 10000});
}

// Plays the steps on the page from its first picture, each key once the picture before it has
// come; fails on the first picture that is not the twin's.
async function walk(page, steps, shots, assert) {
  await firstPicture(page);
  for (const [key, , shot] of steps) {
    await page.keyboard.press(key);
    const expected = await decodePng(page, shots[shot]);
    assert.equal(await waitForPicture(page, expected), 0, `pixels unlike the twin's "${shot}"`);
  }
}

module.exports = {
  webBuild, nativeBuild, width, height, startServer, startStaticServer, launchBrowser, openPage,
  readCanvas, decodePng, differingPixels, waitForPicture, temporaryFolder, twinFolder, runTwin,
  twinSteps, firstPicture, walk, settle, pagePoint, clickPicture, movePicture, takeAGroup,
  storedFile, forgetStoredFile, waitForStoredFile,
};
