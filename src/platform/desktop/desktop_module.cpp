// The entry of the desktop module, which the program loads to open a window.
#include "platform/common/game_run.h"

extern "C" __attribute__((visibility("default"))) int zintaro_run_desktop(
    const zintaro::CommandLine* line, const zintaro::platform::GameFolders* folders) {
  return zintaro::platform::RunDesktop(*line, *folders);
}
