// zintaro-pack: turns any file into a packed resource file and back, through the byte stream.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "support/byte_stream.h"

namespace {

// Converts between a plain file and a ByteStream file. Packing reads the input into memory,
// appends it to a stream and saves that; unpacking loads a stream and writes its bytes out. Each
// step that fails goes through Fail, which prints one message and returns the exit code that main
// passes on.
constexpr int kFailure = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "zintaro-pack: %s\n", message.c_str());
  return kFailure;
}

bool IsReadableFile(const std::string& path) {
  std::error_code error;
  // With an error_code a missing path gives false instead of an exception, and a directory is
  // refused too.
  return std::filesystem::is_regular_file(path, error);
}

int Pack(const std::string& in, const std::string& out) {
  if (!IsReadableFile(in)) return Fail("cannot read " + in);
  std::ifstream file(in, std::ios::binary);
  if (!file) return Fail("cannot read " + in);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  if (file.bad()) return Fail("cannot read " + in);
  // The header holds a 32-bit length, and the stream keeps a little spare room past it.
  if (bytes.size() > UINT32_MAX - 2048) return Fail(in + " is too large to pack");

  zintaro::ByteStream stream;
  // The cast to 32 bits loses nothing, because the size was checked just above.
  if (!stream.Append(bytes.data(), static_cast<uint32_t>(bytes.size())))
    return Fail("out of memory packing " + in);
  if (!stream.Save(out)) return Fail("cannot write " + out);
  return 0;
}

int Unpack(const std::string& in, const std::string& out) {
  zintaro::ByteStream stream;
  if (!IsReadableFile(in) || !stream.Load(in)) return Fail("cannot read " + in);
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  if (file) {
    file.write(reinterpret_cast<const char*>(stream.Bytes()), stream.Size());
    // Closing flushes the buffer, so a write that fails only then still shows in the test below.
    file.close();
  }
  if (!file) return Fail("cannot write " + out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "pack") return Pack(args[1], args[2]);
  if (args.size() == 3 && args[0] == "unpack") return Unpack(args[1], args[2]);
  return Fail("usage: zintaro-pack pack|unpack IN OUT");
}
