// Fuzz target: "settings.dat".
//
// The bytes of the file are kept exactly as read, the bytes a short file lacks keep what the
// record held, and loading from the file, reading the bytes and saving and loading again all
// agree.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "store/settings.h"

using zintaro::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zintaro;
  Settings before;
  before.sound = 1;
  before.startingDifficulty = 7;
  std::array<uint8_t, Settings::kFileSize> image = before.ToBytes();
  std::copy_n(data, std::min(size, image.size()), image.begin());

  Settings settings = before;
  settings.FromBytes(data, size);
  Require(settings.ToBytes() == image, "every byte is kept as read, the rest as it was");

  Settings loaded = before;
  loaded.Load(fuzz::WriteInput("settings.dat", data, size));
  Require(loaded.ToBytes() == image, "loading the file reads the same as its bytes");

  const std::string path = fuzz::WriteInput("saved.dat", nullptr, 0);
  Require(settings.Save(path), "the settings can be saved");
  Settings reloaded;
  reloaded.Load(path);
  Require(reloaded.ToBytes() == image, "saved settings load as they were");
  return 0;
}
