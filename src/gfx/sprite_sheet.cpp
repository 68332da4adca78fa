// Loading and saving sprite sheets and their masks, and looking images up by index.
#include "gfx/sprite_sheet.h"

#include <utility>

#include "support/byte_stream.h"

namespace zintaro {

namespace {

// The mask path is formed in a buffer of 256 characters: "msk" and the terminating zero leave
// 252 for the part up to the dot.
constexpr size_t kMaskPathBuffer = 256;

}  // namespace

std::string SpriteSheet::MaskPath(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  const size_t stem = dot + 1;
  if (stem + 3 + 1 > kMaskPathBuffer) return {};
  std::string maskPath(path.substr(0, stem));
  maskPath += "msk";
  return maskPath;
}

bool SpriteSheet::Load(const std::string& path) {
  Clear();
  ByteStream stream;
  if (!stream.Load(path)) return false;
  nextImageId = stream.ReadUInt16();
  // A damaged count may promise far more records than the file holds; a record is read only
  // while some of the content is left, so every record costs at least one byte of the file.
  const int32_t count = stream.ReadInt32();
  for (int32_t i = 0; i < count && stream.ContentLeft(); ++i) {
    auto image = std::make_unique<Image>();
    image->Read(stream);
    images.push_back(std::move(image));
  }
  stream.Release();
  const std::string maskPath = MaskPath(path);
  if (!maskPath.empty()) LoadMasks(maskPath);
  return true;
}

bool SpriteSheet::LoadMasks(const std::string& path) {
  masks.clear();
  ByteStream stream;
  if (!stream.Load(path)) return false;
  const int32_t count = stream.ReadInt32();
  for (int32_t i = 0; i < count && stream.ContentLeft(); ++i) {
    Mask mask;
    mask.Read(stream);
    masks.push_back(std::move(mask));
  }
  stream.Release();
  return true;
}

const Image* SpriteSheet::Get(uint32_t index) const {
  if (index >= images.size()) return nullptr;
  return images[index].get();
}

const Mask* SpriteSheet::GetMask(uint32_t index) const {
  if (index >= masks.size()) return nullptr;
  return &masks[index];
}

void SpriteSheet::Clear() { images.clear(); }

uint32_t SpriteSheet::AddImage(Image image) {
  image.id = nextImageId++;
  images.push_back(std::make_unique<Image>(std::move(image)));
  return static_cast<uint32_t>(images.size() - 1);
}

void SpriteSheet::AddMask(Mask mask) { masks.push_back(std::move(mask)); }

void SpriteSheet::MakeMasks() {
  masks.clear();
  for (const auto& image : images) masks.push_back(Mask::FromImage(*image));
}

bool SpriteSheet::Save(const std::string& path) const {
  ByteStream sheet;
  bool ok =
      sheet.AppendUInt16(nextImageId) && sheet.AppendInt32(static_cast<int32_t>(images.size()));
  for (const auto& image : images) ok = ok && image->Write(sheet);
  ok = ok && sheet.Save(path);
  sheet.Release();

  const std::string maskPath = MaskPath(path);
  // Without masks no mask file is written, and one that exists already is left alone.
  if (maskPath.empty() || masks.empty()) return ok;
  ByteStream maskFile;
  bool masksOk = maskFile.AppendInt32(static_cast<int32_t>(masks.size()));
  for (const Mask& mask : masks) masksOk = masksOk && mask.Write(maskFile);
  masksOk = masksOk && maskFile.Save(maskPath);
  return ok && masksOk;
}

}  // namespace zintaro
