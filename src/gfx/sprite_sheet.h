// A list of images loaded from a .spr file, with the masks of the .msk file beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/image.h"
#include "gfx/mask.h"

namespace zintaro {

class SpriteSheet {
 public:
  // Replaces the images with those of the .spr file, and the masks with those of the file of the
  // same name ending in "msk" when such a name can be formed. False, with no images, when the
  // .spr file cannot be opened; a missing mask file leaves no masks and is not a failure.
  bool Load(const std::string& path);
  // None when index is not below the number of images (a negative index passed in is too).
  const Image* Get(uint32_t index) const;
  // Drops the images; the masks stay.
  void Clear();
  // Writes the .spr file and, when the sheet has masks, the .msk file. False when a file
  // cannot be written.
  bool Save(const std::string& path) const;

  // Building a sheet in code: the image gets the next identifier; returns its index.
  uint32_t AddImage(Image image);
  void AddMask(Mask mask);
  // Replaces the masks with one made from each image.
  void MakeMasks();

  uint32_t ImageCount() const { return static_cast<uint32_t>(images.size()); }
  uint32_t MaskCount() const { return static_cast<uint32_t>(masks.size()); }
  const Mask* GetMask(uint32_t index) const;
  uint16_t NextImageId() const { return nextImageId; }

  // The mask file of a sheet: everything up to and including the last '.', then "msk". Empty
  // when the path has no '.', or when that part is longer than the 252 characters that a
  // 256-character path buffer leaves room for.
  static std::string MaskPath(std::string_view path);

 private:
  bool LoadMasks(const std::string& path);

  std::vector<std::unique_ptr<Image>> images;
  std::vector<Mask> masks;
  uint16_t nextImageId = 0;
};

}  // namespace zintaro
