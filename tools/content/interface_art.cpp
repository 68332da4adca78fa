// The menu screens' pictures.
//
// Each one is drawn where the screens put it and cut out with its anchor, so that the pieces of
// one picture meet without a seam once they have slid in.
#include "interface_art.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "lettering.h"
#include "paint.h"
#include "palette.h"

namespace zintaro::content {

namespace {

constexpr int32_t kScreenWidth = 176;

// The title bar across the top. The screens anchor a title at (88, 19) and the top pieces at
// x 9 and 167, starting 38 rows higher: keeping every piece within 19 rows above and 18 below
// its anchor hides it above the top edge at the start. The pieces cover x 0 to 175 between them.
constexpr int32_t kBarHeight = 38;
constexpr int32_t kBarAnchorY = 19;
constexpr int32_t kCapWidth = 12;
constexpr int32_t kTitleLeft = kCapWidth;
constexpr int32_t kTitleWidth = kScreenWidth - 2 * kCapWidth;
constexpr int32_t kTitleAnchorX = 88;
constexpr int32_t kLeftCapAnchorX = 9;
constexpr int32_t kRightCapAnchorX = 167;
constexpr int32_t kBarBodyBottom = 34;  // rows 0 to 33 are the bar's face, the rest its edge

// A menu row is one bar from x 4 to 171 cut in three: the left end up to x 27, the label from
// 28 to 147, the right end from 148. The screens anchor the ends at x 25 and 151 on the row's
// y and the label at x 88 one row lower, and draw the selection marker at x 28 and 148, where
// the pieces meet.
constexpr int32_t kRowLeft = 4;
constexpr int32_t kRowWidth = 168;
constexpr int32_t kRowHeight = 21;
constexpr int32_t kRowAnchorY = 10;
constexpr int32_t kLabelLeft = 28;
constexpr int32_t kLabelWidth = 120;
constexpr int32_t kRightEndLeft = 148;
constexpr int32_t kLeftEndAnchorX = 25;
constexpr int32_t kRightEndAnchorX = 151;
constexpr int32_t kMarkerLeftX = 28;
constexpr int32_t kMarkerRightX = 148;

// The panel screens: the header pieces anchored at (26, 42) and (148, 42) are 122 apart and
// 122 wide, so the two meet in the middle as one rail under the title bar. Bands and panel
// pieces are anchored at x 88 and y 52 + 16j: each covers the 16 rows from 9 above its anchor,
// so ten of them fill y 43 to 202, and the text the screens write 4 rows above a band's anchor
// sits in the middle of its plate.
constexpr int32_t kHeaderWidth = 122;
constexpr int32_t kHeaderHeight = 5;
constexpr int32_t kBandWidth = 172;
constexpr int32_t kBandHeight = 16;
constexpr int32_t kBandAnchorX = 86;
constexpr int32_t kBandAnchorY = 9;
constexpr int32_t kPanelBands = 10;

// The soft-key plates are anchored at (42, 212) and (134, 212) under labels written at y 208.
constexpr int32_t kPlateWidth = 52;
constexpr int32_t kPlateHeight = 13;

// The online screen puts the step icons' top-left at (43, 60 + 30k) and the markers' centre at
// (33, 68 + 30k); the icons are as tall as the space between.
constexpr int32_t kIconSize = 17;
constexpr int32_t kIconLabelX = 22;
constexpr int32_t kMarkerSize = 9;
constexpr int32_t kBusySize = 11;

constexpr Colour kPanelBody = kNavy1;

const PlateStyle kRowStyle{kNavy0, kNavy4, kNavy3, kNavy2, kNavy1};
const PlateStyle kBandStyle{kNavy0, kNavy3, kNavy2, kNavy1, kNavy1};
const PlateStyle kPlateStyle{kNavy0, kSky, kNavy4, kNavy3, kNavy2};
const PlateStyle kPanelStyle{kNavy0, kNavy4, kPanelBody, kPanelBody, kNavy0};

Image Whole(const Surface& surface, int32_t pivotX, int32_t pivotY, bool keyed) {
  return Cut(surface, Rect{0, surface.Width(), 0, surface.Height()}, pivotX, pivotY, keyed);
}

// The bar behind the titles, as wide as the screen; the caps carry three blocks each.
Surface TitleBar() {
  Surface bar(kScreenWidth, kBarHeight);
  bar.FillRect(0, 0, kScreenWidth, 1, kNavy0);
  bar.FillRect(0, 1, kScreenWidth, 2, kNavy4);
  FillGradient(bar, Rect{0, kScreenWidth, 2, kBarBodyBottom}, kNavy3, kNavy1);
  const std::array<Colour, 4> edge = {kNavy0, kSky, kNavy3, kNavy0};
  for (int32_t i = 0; i < 4; ++i)
    bar.FillRect(0, kBarBodyBottom + i, kScreenWidth, kBarBodyBottom + i + 1,
                 edge[static_cast<size_t>(i)]);
  // A groove sets each cap off from the title.
  for (int32_t x : {kCapWidth - 2, kScreenWidth - kCapWidth}) {
    bar.FillRect(x, 2, x + 1, kBarBodyBottom, kNavy0);
    bar.FillRect(x + 1, 2, x + 2, kBarBodyBottom, kNavy4);
  }
  const std::array<Colour, 3> left = {kRed, kYellow, kGreen};
  const std::array<Colour, 3> right = {kCyan, kBlue, kMagenta};
  for (int32_t i = 0; i < 3; ++i) {
    DrawBlock(bar, 2, 7 + 8 * i, 6, left[static_cast<size_t>(i)]);
    DrawBlock(bar, kScreenWidth - 8, 7 + 8 * i, 6, right[static_cast<size_t>(i)]);
  }
  return bar;
}

Surface TitlePiece(const Surface& bar) {
  Surface title(kTitleWidth, kBarHeight);
  for (int32_t y = 0; y < kBarHeight; ++y)
    for (int32_t x = 0; x < kTitleWidth; ++x) title.SetPixel(x, y, bar.PixelAt(kTitleLeft + x, y));
  return title;
}

// The game's name in blocks, with a shadow under the letters.
Image MainTitle(const ArtSources& sources, const Surface& bar) {
  Surface title = TitlePiece(bar);
  constexpr int32_t cell = 4;
  const int32_t width = sources.logo.Columns() * cell;
  const int32_t height = sources.logo.Rows() * cell;
  const int32_t x = (kTitleWidth - width) / 2;
  const int32_t y = (kBarBodyBottom + 2 - height) / 2;
  for (int32_t row = 0; row < sources.logo.Rows(); ++row)
    for (int32_t column = 0; column < sources.logo.Columns(); ++column) {
      Colour colour;
      if (sources.logo.BlockAt(column, row, colour))
        title.FillRect(x + column * cell + 2, y + row * cell + 2, x + column * cell + cell + 2,
                       y + row * cell + cell + 2, kNavy0);
    }
  sources.logo.Draw(title, x, y, cell);
  return Whole(title, kTitleAnchorX - kTitleLeft, kBarAnchorY, false);
}

// A title in the bold capitals set twice as large, each letter in the next block colour.
Image WordTitle(const ArtSources& sources, const Surface& bar, std::string_view text,
                size_t firstColour) {
  Surface title = TitlePiece(bar);
  const Setting setting{2, 1, 3};
  const int32_t width = SetWidth(sources.bold, text, setting);
  const int32_t height = kBoldRows * setting.scale;
  Stencil stencil(width, height);
  SetText(stencil, 0, 0, sources.bold, text, setting);
  LetterPaint paint;
  paint.colour = [firstColour](int32_t letter) {
    return kBlockColours[(firstColour + static_cast<size_t>(letter)) % (kBlockColours.size() - 1)];
  };
  paint.outline = kNavy0;
  paint.shadow = kInk;
  PaintStencil(title, (kTitleWidth - width) / 2, (kBarBodyBottom + 1 - height) / 2, stencil, paint);
  return Whole(title, kTitleAnchorX - kTitleLeft, kBarAnchorY, false);
}

Image Cap(const Surface& bar, int32_t left, int32_t anchorX) {
  return Cut(bar, Rect{left, left + kCapWidth, 0, kBarHeight}, anchorX - left, kBarAnchorY, false);
}

// Under each corner of the main menu's title bar, a row of seven small blocks, one of each
// colour, as on the top of the panel.
Image MenuHeader() {
  constexpr int32_t block = 6;
  Surface piece(50, 12);
  for (size_t i = 0; i < kBlockColours.size(); ++i)
    DrawBlock(piece, 1 + static_cast<int32_t>(i) * (block + 1), 3, block, kBlockColours[i]);
  return Whole(piece, 25, 6, false);
}

// The menu row's bar with its two sockets, where the selection marker sits.
Surface RowBar() {
  Surface bar(kRowWidth, kRowHeight);
  DrawPlate(bar, Rect{0, kRowWidth, 0, kRowHeight}, 7, kRowStyle);
  for (int32_t centre : {kMarkerLeftX - kRowLeft, kMarkerRightX - kRowLeft}) {
    const int32_t left = centre - 4;
    const int32_t top = kRowAnchorY - 4;
    bar.FillRect(left, top, left + 9, top + 9, kNavy0);
    bar.FillRect(left + 1, top + 8, left + 9, top + 9, kNavy4);
    bar.FillRect(left + 8, top + 1, left + 9, top + 9, kNavy4);
  }
  return bar;
}

Image RowLabel(const ArtSources& sources, const Surface& bar, std::string_view text) {
  Surface label(kLabelWidth, kRowHeight);
  const int32_t barX = kLabelLeft - kRowLeft;
  for (int32_t y = 0; y < kRowHeight; ++y)
    for (int32_t x = 0; x < kLabelWidth; ++x) label.SetPixel(x, y, bar.PixelAt(barX + x, y));
  const Setting setting{1, 1, 4};
  const int32_t width = SetWidth(sources.bold, text, setting);
  Stencil stencil(width, kBoldRows);
  SetText(stencil, 0, 0, sources.bold, text, setting);
  LetterPaint paint;
  paint.colour = [](int32_t) { return kWhite; };
  paint.bevel = false;
  paint.shadow = kNavy0;
  // Centred on the whole bar, which is centred on the screen.
  PaintStencil(label, (kLabelWidth - width) / 2, (kRowHeight - kBoldRows) / 2, stencil, paint);
  return Whole(label, kLabelWidth / 2, kRowAnchorY + 1, false);
}

// A gold diamond for the selected menu row.
Image MenuMarker() {
  constexpr int32_t r = 5;
  Surface marker(2 * r + 1, 2 * r + 1);
  for (int32_t y = -r; y <= r; ++y) {
    for (int32_t x = -r; x <= r; ++x) {
      const int32_t d = std::abs(x) + std::abs(y);
      if (d > r) continue;
      Colour colour;
      if (d == r) colour = kInk;
      else if (d <= 1) colour = kWhite;
      else if (x + y < 0) colour = Lighter(kGold, 35);
      else if (x + y > 0) colour = Darker(kGold, 30);
      else colour = kGold;
      marker.SetPixel(x + r, y + r, colour);
    }
  }
  return Whole(marker, r, r, true);
}

// The rail under the panel screens' title bar, with a stud where each piece is anchored.
Image PanelHeader() {
  Surface piece(kHeaderWidth, kHeaderHeight);
  const std::array<Colour, 5> rows = {kNavy0, kNavy4, kNavy3, kNavy2, kNavy0};
  for (int32_t y = 0; y < kHeaderHeight; ++y)
    piece.FillRect(0, y, kHeaderWidth, y + 1, rows[static_cast<size_t>(y)]);
  DrawBlock(piece, kHeaderWidth / 2 - 2, 0, 5, kGold);
  return Whole(piece, kHeaderWidth / 2, kHeaderHeight - 1, false);
}

Image SoftKeyPlate() {
  Surface plate(kPlateWidth, kPlateHeight);
  DrawPlate(plate, Rect{0, kPlateWidth, 0, kPlateHeight}, 5, kPlateStyle);
  return Whole(plate, kPlateWidth / 2, 7, false);
}

// One row of the highscore table: a plate with a dark line above it.
Image TableBand() {
  Surface band(kBandWidth, kBandHeight);
  DrawPlate(band, Rect{0, kBandWidth, 1, kBandHeight}, 3, kBandStyle);
  return Whole(band, kBandAnchorX, kBandAnchorY, false);
}

// The panel of the help and online screens as one picture, cut into its top, one middle
// strip (the same all the way down) and its bottom.
Surface Panel() {
  Surface panel(kBandWidth, kBandHeight * kPanelBands);
  DrawPlate(panel, Rect{0, kBandWidth, 1, kBandHeight * kPanelBands}, 6, kPanelStyle);
  // Seven blocks along the top, one of each colour.
  constexpr int32_t block = 6;
  const int32_t left = (kBandWidth - 7 * (block + 2) + 2) / 2;
  for (size_t i = 0; i < kBlockColours.size(); ++i)
    DrawBlock(panel, left + static_cast<int32_t>(i) * (block + 2), 5, block, kBlockColours[i]);
  return panel;
}

Image PanelStrip(const Surface& panel, int32_t strip) {
  const int32_t top = strip * kBandHeight;
  return Cut(panel, Rect{0, kBandWidth, top, top + kBandHeight}, kBandAnchorX, kBandAnchorY, false);
}

// The pictograms of the online steps, drawn into 17 × 17 pixels.
void DrawDialling(Surface& s) {
  // A mast sending waves to both sides.
  const Colour mast = kSky;
  s.FillRect(8, 5, 9, 16, mast);
  s.FillRect(6, 15, 11, 16, mast);
  s.FillRect(7, 3, 10, 6, kYellow);
  s.SetPixel(8, 4, kWhite);
  for (int32_t side : {-1, 1}) {
    for (int32_t i = -1; i <= 1; ++i) s.SetPixel(8 + side * 3, 4 + i, kCyan);
    for (int32_t i = -2; i <= 2; ++i) s.SetPixel(8 + side * 6, 4 + i, Darker(kCyan, 20));
    s.SetPixel(8 + side * 5, 1, Darker(kCyan, 20));
    s.SetPixel(8 + side * 5, 7, Darker(kCyan, 20));
  }
}

void DrawArrow(Surface& s, int32_t x, bool up, Colour colour) {
  // A shaft of 3 and a head of 7, pointing up or down.
  const Colour light = Lighter(colour, 45);
  const Colour dark = Darker(colour, 35);
  for (int32_t i = 0; i < 17; ++i) {
    const int32_t y = up ? i : 16 - i;
    if (i < 4) {
      const int32_t half = i;
      for (int32_t dx = -half; dx <= half; ++dx)
        s.SetPixel(x + dx, y, dx < 0 ? light : dx > 0 ? dark : colour);
    } else if (i < 16) {
      s.SetPixel(x - 1, y, light);
      s.SetPixel(x, y, colour);
      s.SetPixel(x + 1, y, dark);
    }
  }
}

void DrawExchanging(Surface& s) {
  DrawArrow(s, 4, true, kGreen);
  DrawArrow(s, 12, false, kYellow);
}

void DrawComplete(Surface& s) {
  // A cup.
  const Colour gold = kGold;
  const Colour light = Lighter(kGold, 50);
  const Colour dark = Darker(kGold, 35);
  for (int32_t y = 1; y <= 8; ++y) {
    const int32_t half = y <= 5 ? 5 : 5 - (y - 5);
    for (int32_t dx = -half; dx <= half; ++dx) {
      const Colour c = dx <= -half + 1 ? light : dx >= half - 1 ? dark : gold;
      s.SetPixel(8 + dx, y, c);
    }
  }
  s.FillRect(3, 1, 14, 2, light);
  // Handles.
  for (int32_t side : {-1, 1}) {
    s.SetPixel(8 + side * 6, 2, dark);
    s.SetPixel(8 + side * 7, 3, dark);
    s.SetPixel(8 + side * 7, 4, dark);
    s.SetPixel(8 + side * 6, 5, dark);
  }
  s.FillRect(7, 9, 10, 12, dark);
  s.FillRect(5, 12, 12, 14, gold);
  s.FillRect(5, 12, 12, 13, light);
  s.FillRect(4, 14, 13, 16, dark);
  s.SetPixel(6, 3, kWhite);
  s.SetPixel(6, 4, kWhite);
}

// Draws a dark outline around everything drawn so far, so the icons stand out on the panel.
void Outline(Surface& s) {
  Surface copy = s;
  for (int32_t y = 0; y < s.Height(); ++y) {
    for (int32_t x = 0; x < s.Width(); ++x) {
      if (copy.PixelAt(x, y) != 0) continue;
      bool near = false;
      for (int32_t dy = -1; dy <= 1 && !near; ++dy)
        for (int32_t dx = -1; dx <= 1 && !near; ++dx)
          near = copy.Contains(x + dx, y + dy) && copy.PixelAt(x + dx, y + dy) != 0;
      if (near) s.SetPixel(x, y, kInk);
    }
  }
}

Image StepIcon(const ArtSources& sources, void (*pictogram)(Surface&), std::string_view label) {
  const int32_t textWidth = sources.font.TextLineWidth(label);
  Surface icon(kIconLabelX + textWidth, kIconSize);
  Surface picture(kIconSize, kIconSize);
  pictogram(picture);
  Outline(picture);
  for (int32_t y = 0; y < kIconSize; ++y)
    for (int32_t x = 0; x < kIconSize; ++x) icon.SetPixel(x, y, picture.PixelAt(x, y));
  // The label's capitals are centred on the row, like the marker beside it.
  Font& font = sources.font;
  const Colour before = font.GetColour();
  font.SetColour(kMenuText);
  font.DrawTextLine(kIconLabelX, (kIconSize - 7) / 2, label, icon);
  font.SetColour(before);
  return Whole(icon, 0, 0, true);
}

// An empty slot beside each step.
Image StepMarker() {
  Surface marker(kMarkerSize, kMarkerSize);
  marker.FillRect(0, 0, kMarkerSize, kMarkerSize, kNavy0);
  marker.FillRect(0, 0, kMarkerSize, 1, kInk);
  marker.FillRect(0, 0, 1, kMarkerSize, kInk);
  marker.FillRect(1, kMarkerSize - 1, kMarkerSize, kMarkerSize, kNavy3);
  marker.FillRect(kMarkerSize - 1, 1, kMarkerSize, kMarkerSize, kNavy3);
  return Whole(marker, kMarkerSize / 2, kMarkerSize / 2, true);
}

// The slot of the last step filled with a green block and a tick.
Image CompleteMark() {
  Surface mark(kBusySize, kBusySize);
  mark.FillRect(1, 0, kBusySize - 1, kBusySize, kInk);
  mark.FillRect(0, 1, kBusySize, kBusySize - 1, kInk);
  DrawBlock(mark, 1, 1, kBusySize - 2, kGreen);
  const std::array<std::array<int32_t, 2>, 6> tick = {
      {{2, 5}, {3, 6}, {4, 7}, {5, 6}, {6, 5}, {7, 4}}};
  for (const auto& p : tick) mark.SetPixel(p[0] + 1, p[1], kWhite);
  mark.SetPixel(9, 3, kWhite);
  return Whole(mark, kBusySize / 2, kBusySize / 2, true);
}

// A ring of four small blocks with one lit, turning clockwise from frame to frame. The panel's
// colour fills the rest, so that each frame hides the one before.
Image BusyFrame(int32_t frame) {
  Surface busy(kBusySize, kBusySize);
  busy.Clear(kPanelBody);
  const std::array<std::array<int32_t, 2>, 4> places = {{{1, 1}, {6, 1}, {6, 6}, {1, 6}}};
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t age = (frame - i + 4) % 4;
    const Colour colour = age == 0 ? kYellow : age == 1 ? Darker(kYellow, 40) : kNavy3;
    DrawBlock(busy, places[static_cast<size_t>(i)][0], places[static_cast<size_t>(i)][1], 4,
              colour);
  }
  return Whole(busy, kBusySize / 2, kBusySize / 2, true);
}

}  // namespace

void BuildInterface(const ArtSources& sources, SpriteSheet& sheet, ImageNames& names) {
  const Surface bar = TitleBar();
  sheet.AddImage(MainTitle(sources, bar));
  sheet.AddImage(WordTitle(sources, bar, "OPTIONS", 2));
  sheet.AddImage(WordTitle(sources, bar, "HIGHSCORES", 1));
  sheet.AddImage(WordTitle(sources, bar, "HELP", 3));
  sheet.AddImage(WordTitle(sources, bar, "ONLINE SCORES", 4));
  sheet.AddImage(Cap(bar, 0, kLeftCapAnchorX));
  sheet.AddImage(Cap(bar, kScreenWidth - kCapWidth, kRightCapAnchorX));
  sheet.AddImage(MenuHeader());

  const Surface row = RowBar();
  sheet.AddImage(Cut(row, Rect{0, kLabelLeft - kRowLeft, 0, kRowHeight}, kLeftEndAnchorX - kRowLeft,
                     kRowAnchorY, false));
  sheet.AddImage(Cut(row, Rect{kRightEndLeft - kRowLeft, kRowWidth, 0, kRowHeight},
                     kRightEndAnchorX - kRightEndLeft, kRowAnchorY, false));
  for (std::string_view label : {"NEW GAME", "RESUME", "OPTIONS", "HIGHSCORES", "HELP"})
    sheet.AddImage(RowLabel(sources, row, label));
  sheet.AddImage(MenuMarker());

  sheet.AddImage(PanelHeader());
  sheet.AddImage(SoftKeyPlate());
  sheet.AddImage(TableBand());
  const Surface panel = Panel();
  sheet.AddImage(PanelStrip(panel, 0));
  sheet.AddImage(PanelStrip(panel, 1));
  sheet.AddImage(PanelStrip(panel, kPanelBands - 1));

  sheet.AddImage(StepIcon(sources, DrawDialling, "Dialing"));
  sheet.AddImage(StepIcon(sources, DrawExchanging, "Exchanging data"));
  sheet.AddImage(StepIcon(sources, DrawComplete, "Complete"));
  sheet.AddImage(StepMarker());
  sheet.AddImage(CompleteMark());

  for (int32_t frame = 0; frame < 4; ++frame)
    names["busy_" + std::to_string(frame)] = static_cast<int32_t>(sheet.AddImage(BusyFrame(frame)));
}

}  // namespace zintaro::content
