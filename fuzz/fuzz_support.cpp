// The fuzz targets' private input folder and their checks.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace zintaro::fuzz {
namespace {

namespace fs = std::filesystem;

// Made on first use, removed when the process ends normally. A crashed run leaves it behind,
// which is what one wants when looking into the crash.
class InputFolder {
 public:
  InputFolder() {
    std::error_code error;
    const fs::path shm = "/dev/shm";
    const fs::path base = fs::is_directory(shm, error) ? shm : fs::temp_directory_path();
    std::random_device entropy;
    for (;;) {
      folder = base / ("zintaro-fuzz-" + std::to_string(entropy()));
      if (fs::create_directory(folder, error)) break;
      if (error) {
        std::fprintf(stderr, "fuzz: cannot make a folder in %s\n", base.c_str());
        std::abort();
      }
    }
  }
  ~InputFolder() {
    std::error_code error;
    fs::remove_all(folder, error);
  }
  InputFolder(const InputFolder&) = delete;
  InputFolder& operator=(const InputFolder&) = delete;

  const fs::path& Path() const { return folder; }

 private:
  fs::path folder;
};

}  // namespace

std::string WriteInput(std::string_view name, const uint8_t* data, size_t size) {
  static const InputFolder folder;
  const std::string path = (folder.Path() / name).string();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  Require(file != nullptr, "the input file can be created");
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  Require(std::fclose(file) == 0 && written, "the input file is written whole");
  return path;
}

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: does not hold: %s\n", what);
  std::abort();
}

}  // namespace zintaro::fuzz
