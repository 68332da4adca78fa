// The tests' files: a folder of its own for each test under the build folder, and whole files
// written and read as bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zintaro {

// Writes `bytes` as the whole file; false when it cannot be written.
inline bool WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

// The whole file; empty when it cannot be read.
inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A packed file stored raw: the length header (the content's own length unless another is
// claimed), then the bytes as they stand.
inline std::vector<uint8_t> RawPackedFile(const std::vector<uint8_t>& content, int64_t claimed = -1) {
  const auto length =
      static_cast<uint32_t>(claimed < 0 ? static_cast<int64_t>(content.size()) : claimed);
  std::vector<uint8_t> file;
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(length >> (8 * i)));
  file.insert(file.end(), content.begin(), content.end());
  return file;
}

// Links the build's pictures, animations and sounds into a game folder, as the program finds
// them beside itself.
inline void LinkBuiltContent(const std::filesystem::path& folder) {
  for (const char* content : {"Game_Sprite", "Game_Sound", "Game_Animation"}) {
    std::error_code ignored;
    std::filesystem::create_directory_symlink(std::filesystem::path(ZINTARO_BINARY_DIR) / content,
                                              folder / content, ignored);
  }
}

// An empty folder for the running test, test_files/<suite>.<test> in the build folder, so that
// tests run side by side never share a file. It is made afresh, so nothing of an earlier run
// leaks in, and removed when the test passed; a failed test leaves its files for a look.
class TestFolder {
 public:
  TestFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests carry slashes in their names.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path = std::filesystem::path(ZINTARO_BINARY_DIR) / "test_files" / name;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path, ignored);
  }
  ~TestFolder() {
    std::error_code ignored;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& Path() const { return path; }
  // The path of `name` inside the folder, as the loaders and savers take it.
  std::string PathOf(std::string_view name) const { return (path / name).string(); }
  bool Write(std::string_view name, const std::vector<uint8_t>& bytes) const {
    return WriteFileBytes(path / name, bytes);
  }
  std::vector<uint8_t> Read(std::string_view name) const { return ReadFileBytes(path / name); }

 private:
  std::filesystem::path path;
};

}  // namespace zintaro
