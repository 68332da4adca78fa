// The entry of the page: brings the stored files in from IndexedDB, then runs the game once per
// animation frame until it ends.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>

#include "platform/web/web_platform.h"
#include "screens/game_app.h"

namespace {

constexpr const char* kExecutable = "/zintaro/zintaro";  // the resources lie beside it
constexpr const char* kDataFolder = "/data";

// Mounts the data folder on IndexedDB and fills it from there, then starts the game. A replaced
// file is renamed over the old one, so every rename into the folder stores the folder at once;
// so does the page being hidden or left. A page without IndexedDB plays on with files that last
// until it is left.
//
// Chromium completes no write to IndexedDB begun while the page is being left, only one begun
// when it was hidden before: the game saves the game in play when the page is hidden, in its own
// listener on the document (this one, on the window, hears the event after it). A page left
// while in front saves the game too, and the whole folder is then copied into localStorage,
// which is written at once; the next start lays that copy over what IndexedDB gave and forgets
// it once IndexedDB has it.
EM_JS(void, LoadStoredFiles, (const char* folderName), {
  const folder = UTF8ToString(folderName);
  const copyKey = 'zintaro-files:' + folder;
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  let storing = false;
  let again = false;
  let copyTaken = false;
  Module.zintaroStored = 0;
  const forgetCopy = () => {
    try {
      localStorage.removeItem(copyKey);
    } catch (e) {
    }
  };
  const store = () => {
    if (storing) {
      again = true;
      return;
    }
    storing = true;
    FS.syncfs(false, (error) => {
      storing = false;
      if (!error) {
        Module.zintaroStored++;
        if (copyTaken) forgetCopy();
        copyTaken = false;
      }
      if (again) {
        again = false;
        store();
      }
    });
  };
  const rename = FS.rename;
  FS.rename = (from, to) => {
    rename(from, to);
    if (to.startsWith(folder + '/')) store();
  };
  // Every file of the folder, its bytes in base64, under one key: a copy is whole or not there.
  const keepCopy = () => {
    const files = {};
    for (const name of FS.readdir(folder)) {
      const path = folder + '/' + name;
      if (!FS.isFile(FS.stat(path).mode)) continue;
      const bytes = FS.readFile(path);
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      files[name] = btoa(text);
    }
    copyTaken = false;
    try {
      localStorage.setItem(copyKey, JSON.stringify(files));
    } catch (e) {
      // No room or no localStorage: what IndexedDB has is what there is.
    }
  };
  const takeCopy = () => {
    let files = null;
    try {
      files = JSON.parse(localStorage.getItem(copyKey));
    } catch (e) {
    }
    if (!files || typeof files !== 'object') return;
    for (const name of Object.keys(files)) {
      const text = files[name];
      if (name.includes('/') || typeof text !== 'string') continue;
      try {
        const raw = atob(text);
        const bytes = new Uint8Array(raw.length);
        for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
        FS.writeFile(folder + '/' + name, bytes);
      } catch (e) {
      }
    }
    copyTaken = true;
    store();
  };
  addEventListener('visibilitychange', () => {
    if (document.hidden) store();
  });
  addEventListener('pagehide', () => {
    _zintaro_page_hidden(1);
    keepCopy();
    store();
  });
  // Back from the browser's page cache the page plays on, and what the copy held is stored.
  addEventListener('pageshow', (event) => {
    if (!event.persisted) return;
    forgetCopy();
    _zintaro_page_hidden(0);
  });
  FS.syncfs(true, () => {
    takeCopy();
    _zintaro_start();
  });
});

// What the page shows once the game has ended.
EM_JS(void, ShowEnded, (), {
  const canvas = document.getElementById('canvas');
  const line = document.createElement('p');
  line.textContent = 'Zintaro has ended. Reload the page to play again.';
  canvas.replaceWith(line);
});

std::unique_ptr<zintaro::platform::WebPlatform> machine;
std::unique_ptr<zintaro::GameApp> app;

EM_BOOL RunFrame(double time, void*) {
  machine->SetFrameTime(time);
  if (app->Step()) return EM_TRUE;
  app.reset();
  machine.reset();
  ShowEnded();
  return EM_FALSE;
}

}  // namespace

// The page is out of sight, or being left (1), or back (0): the game keeps what would be lost,
// then takes it back.
extern "C" EMSCRIPTEN_KEEPALIVE void zintaro_page_hidden(int hidden) {
  if (!app) return;
  if (hidden != 0) {
    app->Hidden();
  } else {
    app->Shown();
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE void zintaro_start() {
  machine = std::make_unique<zintaro::platform::WebPlatform>(kExecutable, kDataFolder);
  app = std::make_unique<zintaro::GameApp>(*machine);
  if (!app->Init()) {
    app.reset();
    machine.reset();
    ShowEnded();
    return;
  }
  machine->WhenHidden([](bool hidden) { zintaro_page_hidden(hidden ? 1 : 0); });
  emscripten_request_animation_frame_loop(RunFrame, nullptr);
}

int main() {
  LoadStoredFiles(kDataFolder);
  return 0;
}
