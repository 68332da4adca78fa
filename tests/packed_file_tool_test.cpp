// Runs zintaro-pack end to end: packing and unpacking files, and its errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace zintaro {
namespace {

using Bytes = std::vector<uint8_t>;

// Each test gets its own fixture object, and all the files it names lie in that object's folder.
class PackTool : public ::testing::Test {
 protected:
  // Runs the tool with the arguments, its messages going to a file; returns its exit code.
  int Run(const std::string& arguments) {
    // The quotes keep paths with spaces in one piece, and 2> sends only the error stream to the
    // file that the error test reads.
    const std::string command = "\"" ZINTARO_BINARY_DIR "/zintaro-pack\" " + arguments + " 2>\"" +
                                folder.PathOf("messages") + "\"";
    const int status = std::system(command.c_str());
    // The shell reports a normal exit with the code in the second byte of the status.
    return status == -1 ? -1 : (status >> 8) & 0xFF;
  }

  std::string Quoted(const std::string& name) const { return "\"" + folder.PathOf(name) + "\""; }

  TestFolder folder;
};

TEST_F(PackTool, PacksAndUnpacksFilesOfEverySize) {
  // The sizes 100 and 101 stand on either side of the limit up to which content is stored as it
  // is.
  for (size_t n : {0, 50, 100, 101, 5000}) {
    Bytes content(n);
    // Runs of seven equal bytes, which compress well: bytes 0 to 6 are 0, 7 to 13 are 13.
    for (size_t i = 0; i < n; ++i) content[i] = static_cast<uint8_t>((i / 7) * 13);
    folder.Write("in", content);
    ASSERT_EQ(Run("pack " + Quoted("in") + " " + Quoted("packed")), 0) << n;
    const Bytes packed = folder.Read("packed");
    ASSERT_GE(packed.size(), 4u);
    // The length comes first, lowest byte first: 5000 is 0x1388, stored as 88 13 00 00.
    EXPECT_EQ(packed[0] | packed[1] << 8 | packed[2] << 16 | packed[3] << 24, static_cast<int>(n));
    if (n <= 100) {
      EXPECT_EQ(packed.size(), n + 4);
    } else {
      EXPECT_LT(packed.size(), n);
    }

    ASSERT_EQ(Run("unpack " + Quoted("packed") + " " + Quoted("out")), 0) << n;
    EXPECT_EQ(folder.Read("out"), content) << n;
  }
}

TEST_F(PackTool, ErrorsGiveOneLineAndExitCode2) {
  folder.Write("in", Bytes(10, 1));
  const std::string cases[] = {
      "",
      "pack " + Quoted("in"),
      "squash " + Quoted("in") + " " + Quoted("out"),
      "pack " + Quoted("missing") + " " + Quoted("out"),
      "unpack " + Quoted("missing") + " " + Quoted("out"),
      "pack " + Quoted("in") + " " + Quoted("no/such/folder/out"),
      "unpack " + Quoted("in") + " " + Quoted("no/such/folder/out"),
      "pack " + Quoted("") + " " + Quoted("out"),
  };
  for (const std::string& arguments : cases) {
    EXPECT_EQ(Run(arguments), 2) << arguments;
    const Bytes messages = folder.Read("messages");
    const std::string text(messages.begin(), messages.end());
    EXPECT_EQ(text.rfind("zintaro-pack: ", 0), 0u) << arguments;
    // The first line break is also the last character. An empty text would pass this check, since
    // both sides would be npos, but it fails the one above.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << arguments;
  }
  // Checked once after all the cases: none of the failed runs may leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(folder.PathOf("out")));
}

}  // namespace
}  // namespace zintaro
