// The panel frame: where each piece starts, where it stops and how fast it travels.
#include "screens/panel_frame.h"

namespace zintaro {

namespace {

namespace sprite = interface_sprite;

// Pieces that come in from the sides start a whole screen width beyond the picture.
constexpr int32_t kSideStart = 176;
constexpr int32_t kSideStep = 12;
constexpr int32_t kTopStart = -19;
constexpr int32_t kTopEnd = 19;
constexpr int32_t kPlateStart = 225;
constexpr int32_t kPlateEnd = 212;
constexpr int32_t kPlateOffset = 46;
constexpr int32_t kPanelTopY = 52;
constexpr int32_t kRowPitch = 16;

void Vertical(Mover& mover, const SpriteSheet& sheet, uint32_t sprite, int32_t x, int32_t startY,
              int32_t endY, int32_t step) {
  mover.Init(x, startY, x, endY, 0, step, sheet.Get(sprite));
}

// From the left when `fromLeft`, else from the right, to (endX, y).
void Sideways(Mover& mover, const SpriteSheet& sheet, uint32_t sprite, int32_t width, bool fromLeft,
              int32_t endX, int32_t y) {
  if (fromLeft) {
    mover.Init(-kSideStart, y, endX, y, kSideStep, 0, sheet.Get(sprite));
  } else {
    mover.Init(width + kSideStart, y, endX, y, -kSideStep, 0, sheet.Get(sprite));
  }
}

// Movers 0 to 4, shared by every variant: the title, the two top pieces and the two header pieces.
void InitHead(std::span<Mover> movers, const SpriteSheet& sheet, int32_t width,
              uint32_t titleSprite, int32_t titleStep) {
  const int32_t centre = width / 2;
  Vertical(movers[0], sheet, titleSprite, centre, kTopStart, kTopEnd, titleStep);
  Vertical(movers[1], sheet, sprite::kTopLeftPiece, centre - 79, kTopStart, kTopEnd, kSideStep);
  Vertical(movers[2], sheet, sprite::kTopRightPiece, centre + 79, kTopStart, kTopEnd, kSideStep);
  // The header pieces stand 62 pixels left and 60 right of the centre, as the art is drawn.
  Sideways(movers[3], sheet, sprite::kPanelHeaderPiece, width, true, centre - 62, 42);
  Sideways(movers[4], sheet, sprite::kPanelHeaderPiece, width, false, centre + 60, 42);
}

// Movers 5 to 14 of the help and online frames: the panel's top, eight middles and its bottom.
void InitPanel(std::span<Mover> movers, const SpriteSheet& sheet, int32_t width) {
  const int32_t centre = width / 2;
  Sideways(movers[5], sheet, sprite::kPanelTop, width, true, centre, kPanelTopY);
  for (int32_t i = 0; i < 8; ++i) {
    Sideways(movers[static_cast<size_t>(6 + i)], sheet, sprite::kPanelMiddle, width, i % 2 == 0,
             centre, kPanelTopY + kRowPitch * (i + 1));
  }
  Sideways(movers[14], sheet, sprite::kPanelBottom, width, false, centre,
           kPanelTopY + kRowPitch * 9);
}

void InitPlate(Mover& mover, const SpriteSheet& sheet, int32_t x, int32_t step) {
  Vertical(mover, sheet, sprite::kSoftKeyPlate, x, kPlateStart, kPlateEnd, -step);
}

}  // namespace

void InitPanelFrame(PanelMovers& movers, const SpriteSheet& sheet, int32_t width,
                    uint32_t titleSprite) {
  const int32_t centre = width / 2;
  const int32_t step = MenuStep(width);
  InitHead(movers, sheet, width, titleSprite, step);
  for (int32_t j = 0; j < 10; ++j) {
    Sideways(movers[static_cast<size_t>(5 + j)], sheet, sprite::kTableBand, width, j % 2 == 0,
             centre, kPanelTopY + kRowPitch * j);
  }
  InitPlate(movers[15], sheet, centre - kPlateOffset, step);
  InitPlate(movers[16], sheet, centre + kPlateOffset, step);
}

void InitHelpFrame(HelpMovers& movers, const SpriteSheet& sheet, int32_t width,
                   uint32_t titleSprite) {
  const int32_t step = MenuStep(width);
  InitHead(movers, sheet, width, titleSprite, step);
  InitPanel(movers, sheet, width);
  InitPlate(movers[15], sheet, width / 2 - kPlateOffset, step);
}

void InitOnlineFrame(PanelMovers& movers, const SpriteSheet& sheet, int32_t width,
                     uint32_t titleSprite) {
  // This frame's title and plates keep 12 pixels a frame whatever the width.
  InitHead(movers, sheet, width, titleSprite, kSideStep);
  InitPanel(movers, sheet, width);
  InitPlate(movers[15], sheet, width / 2 - kPlateOffset, kSideStep);
  InitPlate(movers[16], sheet, width / 2 + kPlateOffset, kSideStep);
}

bool UpdateMovers(std::span<Mover> movers, Surface& surface) {
  bool moved = false;
  for (Mover& mover : movers) moved = mover.Update(surface) || moved;
  return moved;
}

bool RedrawMovers(std::span<Mover> movers, Surface& surface) {
  surface.Clear(0);
  return UpdateMovers(movers, surface);
}

Rect ImageRect(const Image* image, int32_t x, int32_t y) {
  if (image == nullptr) return Rect{0, 0, 0, 0};
  const int32_t left = image->AnchoredX(x);
  const int32_t top = image->AnchoredY(y);
  return Rect{left, left + image->Width(), top, top + image->Height()};
}

void AddSoftKeyButtons(std::vector<Button>& buttons, const SpriteSheet& sheet, int32_t width,
                       bool right) {
  const Image* plate = sheet.Get(sprite::kSoftKeyPlate);
  if (plate == nullptr) return;
  buttons.push_back({ImageRect(plate, width / 2 - kPlateOffset, kPlateEnd), kLeftSoftKeyButton});
  if (right)
    buttons.push_back(
        {ImageRect(plate, width / 2 + kPlateOffset, kPlateEnd), kRightSoftKeyButton});
}

void DrawPanelProblem(Font& font, Surface& surface, std::string_view text) {
  // The strip holds only the thin rule under the title and the two header pieces.
  constexpr int32_t kStripTop = 34;
  constexpr int32_t kStripBottom = 45;
  surface.FillRect(0, kStripTop, surface.Width(), kStripBottom, 0);
  const Colour colour = font.GetColour();
  font.SetColour(kPanelHighlightColour);
  font.DrawTextCentred(kStripTop + (kStripBottom - kStripTop - font.LineSpacing()) / 2, text,
                       surface);
  font.SetColour(colour);
}

void DrawSoftKeyLabels(const Font& font, Surface& surface, std::string_view right) {
  font.DrawText(kLeftSoftKeyLabelX, kSoftKeyLabelY, "DONE", surface);
  if (!right.empty()) font.DrawText(kRightSoftKeyLabelX, kSoftKeyLabelY, right, surface);
}

}  // namespace zintaro
