// Makes the screen of each ScreenId.
#pragma once

#include <functional>
#include <memory>

#include "screens/screen.h"
#include "screens/screen_id.h"

namespace zintaro {

using ScreenFactory = std::function<std::unique_ptr<Screen>(GameApp& app, ScreenId id)>;

// The screen of `id`; none for a value outside the enumeration.
std::unique_ptr<Screen> CreateScreen(GameApp& app, ScreenId id);

}  // namespace zintaro
