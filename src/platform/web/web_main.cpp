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
// until it is left. Chromium completes no write begun while the page is being left, only one
// begun when it was hidden before: the game saves the game in play then, in its own listener on
// the document, and this one, on the window, hears the event after it.
EM_JS(void, LoadStoredFiles, (const char* folderName), {
  const folder = UTF8ToString(folderName);
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  let storing = false;
  let again = false;
  Module.zintaroStored = 0;
  const store = () => {
    if (storing) {
      again = true;
      return;
    }
    storing = true;
    FS.syncfs(false, (error) => {
      storing = false;
      if (!error) Module.zintaroStored++;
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
  addEventListener('visibilitychange', () => {
    if (document.hidden) store();
  });
  addEventListener('pagehide', store);
  FS.syncfs(true, () => _zintaro_start());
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

extern "C" EMSCRIPTEN_KEEPALIVE void zintaro_start() {
  machine = std::make_unique<zintaro::platform::WebPlatform>(kExecutable, kDataFolder);
  app = std::make_unique<zintaro::GameApp>(*machine);
  if (!app->Init()) {
    app.reset();
    machine.reset();
    ShowEnded();
    return;
  }
  machine->WhenHidden([](bool hidden) {
    if (!app) return;
    if (hidden) {
      app->Hidden();
    } else {
      app->Shown();
    }
  });
  emscripten_request_animation_frame_loop(RunFrame, nullptr);
}

int main() {
  LoadStoredFiles(kDataFolder);
  return 0;
}
