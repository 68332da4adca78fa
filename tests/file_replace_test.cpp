// Tests of the stored files' writes through a temporary file, and of their bounded reads.
#include "store/file_replace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "test_files.h"

namespace zintaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class FileReplaceTest : public testing::Test {
 protected:
  TestFolder folder;
};

TEST_F(FileReplaceTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
  const std::string path = folder.PathOf("settings.dat");
  WriteFileBytes(path, Bytes(100, 0xAB));
  WriteFileBytes(path + ".tmp", Bytes(7, 1));  // left behind by an earlier crash
  const Bytes fresh = {1, 2, 3, 0, 5};
  ASSERT_TRUE(ReplaceFile(path, fresh.data(), fresh.size()));
  EXPECT_EQ(ReadFileBytes(path), fresh);
  EXPECT_FALSE(fs::exists(path + ".tmp"));

  ASSERT_TRUE(ReplaceFile(path, nullptr, 0));
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(FileReplaceTest, FailedWriteKeepsTheOldFile) {
  const Bytes old = {9, 8, 7};
  const Bytes fresh = {1, 2, 3, 4};

  // The temporary file cannot be created.
  const std::string blocked = folder.PathOf("highscores.dat");
  WriteFileBytes(blocked, old);
  fs::create_directory(blocked + ".tmp");
  EXPECT_FALSE(ReplaceFile(blocked, fresh.data(), fresh.size()));
  EXPECT_EQ(ReadFileBytes(blocked), old);

  // The rename over the target fails: the temporary file is removed again.
  const std::string target = folder.PathOf("save.dat");
  fs::create_directories(fs::path(target) / "inside");
  EXPECT_FALSE(ReplaceFile(target, fresh.data(), fresh.size()));
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_FALSE(fs::exists(target + ".tmp"));

  // No such folder.
  EXPECT_FALSE(ReplaceFile(folder.PathOf("missing/settings.dat"), fresh.data(), fresh.size()));
  EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
}

// Without a data folder the path is empty: nothing is written or removed in the current folder,
// where a file of the temporary name may be anybody's.
TEST_F(FileReplaceTest, AnEmptyPathTouchesNothingInTheCurrentFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(folder.Path());
  const Bytes someones = {4, 2};
  WriteFileBytes(".tmp", someones);
  const Bytes fresh = {1, 2, 3};
  EXPECT_FALSE(ReplaceFile("", fresh.data(), fresh.size()));
  RemoveStaleTemporary("");
  const Bytes left = ReadFileBytes(".tmp");
  const auto entries = std::distance(fs::directory_iterator("."), fs::directory_iterator());
  fs::current_path(before);
  EXPECT_EQ(left, someones);
  EXPECT_EQ(entries, 1);
}

TEST_F(FileReplaceTest, ReadsAtMostTheBytesAsked) {
  const std::string path = folder.PathOf("data");
  Bytes content(40);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i);
  WriteFileBytes(path, content);

  Bytes bytes;
  ASSERT_TRUE(ReadFilePrefix(path, 13, bytes));
  EXPECT_EQ(bytes, Bytes(content.begin(), content.begin() + 13));
  ASSERT_TRUE(ReadFilePrefix(path, 100, bytes));
  EXPECT_EQ(bytes, content);

  EXPECT_FALSE(ReadFilePrefix(folder.PathOf("absent"), 13, bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ReadFilePrefix(folder.Path().string(), 13, bytes));
}

}  // namespace
}  // namespace zintaro
