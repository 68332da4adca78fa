// The resource files the game reads, checked once at start so that a missing one is named.
#pragma once

#include <string>

#include "shell/application.h"

namespace zintaro {

// Loads every picture, mask, animation and sound the game uses from where the application finds
// them. Empty when all are there and whole; else one line that names the first file that is
// not: "PATH is missing" or "PATH is damaged".
std::string CheckResources(const Application& app);

}  // namespace zintaro
