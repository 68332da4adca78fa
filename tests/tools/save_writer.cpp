// Writes the game's three stored files over and over, for the kill tests.
//
// Version after version, through the game's own Save functions, so that a test can kill it
// at any moment and look at what is left.
//
// Usage: zintaro_save_writer <folder> <first version> [<count>]
// Without a count it writes until it is killed. It writes one byte to standard output as it
// starts writing, so that the test knows it is under way.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "save_versions.h"

int main(int argc, char** argv) {
  using namespace zintaro::versions;
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s <folder> <first version> [<count>]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const auto first = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const bool forever = argc == 3;
  const auto count = forever ? 0u : static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  std::fputc('+', stdout);
  std::fflush(stdout);
  for (uint32_t g = first; forever || g - first < count; ++g) {
    for (StoredFile file : kStoredFiles) {
      if (!Write(file, folder + "/" + FileName(file), g)) {
        std::fprintf(stderr, "save_writer: %s version %u was not written\n", FileName(file), g);
        return 1;
      }
    }
  }
  return 0;
}
