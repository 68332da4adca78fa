// What the fuzz targets share.
//
// A folder of their own for inputs that a loader takes from a file, and the check that ends
// the run when something that must hold does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zintaro::fuzz {

// Writes the bytes to the file `name` in a folder that belongs to this process alone (in memory
// under /dev/shm where there is one), replacing what it held, and gives its path. Parallel fuzzing
// jobs therefore never read each other's inputs.
std::string WriteInput(std::string_view name, const uint8_t* data, size_t size);

// Ends the run with `what` on standard error when `holds` is false; libFuzzer keeps the input.
void Require(bool holds, const char* what);

}  // namespace zintaro::fuzz
