// The settings record and the 13 bytes of "settings.dat".
#include "store/settings.h"

#include <algorithm>

#include "store/file_replace.h"

namespace zintaro {

// Maps the settings to a fixed 13-byte image and back, which LoadRecord and SaveRecord move to and
// from the file.
void Settings::Load(const std::string& path) { LoadRecord(path, *this); }

bool Settings::Save(const std::string& path) const { return SaveRecord(path, *this); }

std::array<uint8_t, Settings::kFileSize> Settings::ToBytes() const {
  std::array<uint8_t, kFileSize> bytes{};
  bytes[0] = sound;
  bytes[1] = startingDifficulty;
  bytes[2] = reserved[0];
  bytes[3] = reserved[1];
  // The nine keys take bytes 4 to 12, which fills the 13.
  for (size_t i = 0; i < keyTable.size(); ++i) bytes[4 + i] = static_cast<uint8_t>(keyTable[i]);
  return bytes;
}

void Settings::FromBytes(const uint8_t* bytes, size_t size) {
  // Starts from the present values, so a block of 2 bytes replaces sound and startingDifficulty
  // and the other fields are refilled from themselves.
  std::array<uint8_t, kFileSize> image = ToBytes();
  std::copy_n(bytes, std::min(size, kFileSize), image.begin());
  sound = image[0];
  startingDifficulty = image[1];
  reserved = {image[2], image[3]};
  for (size_t i = 0; i < keyTable.size(); ++i) keyTable[i] = static_cast<KeyCode>(image[4 + i]);
}

}  // namespace zintaro
