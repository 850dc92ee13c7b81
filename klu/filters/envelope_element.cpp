// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/envelope_element.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <vector>

#include "kba/image_crop.h"
#include "kba/image_rotation.h"
#include "kba/image_scaling.h"
#include "kba/kim_borders.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "kba/kim_ipl_filters.h"
#include "kba/kim_loading.h"
#include "kba/kim_transparency.h"
#include "kba/transparent_blits.h"
#include "klu/filters/element_support.h"
#include "klu/filters/envelope_categories.h"
#include "klu/filters/filter_element_factories.h"
#include "klu/shell/shell_helpers.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/win/text.h"

namespace {

// Builds a new framed image from a page: either a picture from the envelopes folder is combined
// with it, or a stamp, puzzle, film strip or notepaper is drawn. Process chooses the way by the
// category setting. Stamp, notepaper and film strip share one path: FrameBase reads the settings,
// SizeByPlacement fixes the result's size, NewSheet makes the target and a paper mask, holes are
// cut into that mask, and FinishSheet paints the shadow, paper and picture in that order and frees
// the mask. The loaded frame picture and the puzzle's cells stay with the element between calls.
const sFilterIntDefault kEnvelopeInts[] = {
    {L"EnvelopeSelCategoryID", 100},       {L"EnvelopeSelItem", 0},
    {L"EnvelopeTransf", 0},                {L"EnvelopeProportion", 100},
    {L"EnvelopeLeft", 0},                  {L"EnvelopeTop", 0},
    {L"EnvelopeAdjust", 0},                {L"EnvelopeBkgndColor", 0xFFFFFF},
    {L"EnvelopeBlur", 0},                  {L"EnvelopeInvert", 0},
    {L"EnvelopeStampPlacement", 0},        {L"EnvelopeStampColor", 0xF9FFFF},
    {L"EnvelopeStampBkgndColor", 0xFFFFFF}, {L"EnvelopeStampShadow", 6},
    {L"EnvelopeStampShadowOffset", 0},     {L"EnvelopeStampShadowAngle", 0},
    {L"EnvelopePuzzleBkgndColor", 0},      {L"EnvelopePuzzlePieces", 10},
    {L"EnvelopePuzzlePiecesMissing", 0},   {L"EnvelopePuzzlePenWidth", 10},
    {L"EnvelopePuzzleShapeID", 0},         {L"EnvelopePuzzleGenerate", 0},
    {L"EnvelopeStripPlacement", 0},        {L"EnvelopeStripColor", 0},
    {L"EnvelopeStripBkgndColor", 0xFFFFFF}, {L"EnvelopeStripShadow", 0},
    {L"EnvelopeStripShadowOffset", 0},     {L"EnvelopeStripShadowAngle", 0},
    {L"EnvelopeStripHorizontal", 1},       {L"EnvelopeNotePlacement", 0},
    {L"EnvelopeNoteColor", 0xFFFFFF},      {L"EnvelopeNoteBkgndColor", 0xFFFFFF},
    {L"EnvelopeNoteShadow", 6},            {L"EnvelopeNoteShadowOffset", 0},
    {L"EnvelopeNoteShadowAngle", 0},       {L"EnvelopeNoteStyle", 4},
    {L"", 0}};

constexpr int kStamp = 100, kPuzzle = 101, kFilmStrip = 102, kNotepaper = 103;

// An 8-bit mask with the grey ramp (255 shows, 0 hides), filled with `value`.
HIMAGE NewMask(int width, int height, BYTE value) {
  const HIMAGE mask = KIMCreateImage(width, height, 8);
  if (!mask) return 0;
  KimInitAlphaPalette(mask);
  std::memset(KIMGetBits(mask), value, KIMSizeImage(mask));
  return mask;
}

// Rows are stored bottom up, so in a mask 100 high the top row y = 0 is stored row 99. There is no
// range check here: callers clip y first. The 64-bit product keeps the offset from overflowing on
// large masks.
BYTE* MaskRow(HIMAGE mask, int y) {
  return KIMGetBits(mask) + static_cast<int64_t>(KIMHeight(mask) - 1 - y) * KIMGetScanBytes(mask);
}

// The rectangle (edges included, clipped to the mask) set to `value`.
void FillMask(HIMAGE mask, RECT r, BYTE value) {
  // Clipping lets callers pass bands that reach past the mask, such as a shadow band wider than
  // the frame; an empty range sets nothing.
  const int right = std::min<int>(r.right, KIMWidth(mask) - 1), bottom = std::min<int>(r.bottom, KIMHeight(mask) - 1);
  for (int y = std::max<int>(r.top, 0); y <= bottom; ++y) {
    for (int x = std::max<int>(r.left, 0); x <= right; ++x) MaskRow(mask, y)[x] = value;
  }
}

// A hole shape (0 inside the hole) combined into the mask at (x, y) by a logical AND.
void AndInto(HIMAGE mask, HIMAGE hole, int x, int y) {
  // A 0 on either side wins, so overlapping holes add up and a band cut out earlier stays cut out.
  // Over untouched paper (255) the hole's grey edge values are kept as they are. Parts of the hole
  // outside the mask are skipped, which the hole rows rely on when they start at a negative
  // position.
  for (int j = 0; j < KIMHeight(hole); ++j) {
    if (y + j < 0 || y + j >= KIMHeight(mask)) continue;
    for (int i = 0; i < KIMWidth(hole); ++i) {
      if (x + i >= 0 && x + i < KIMWidth(mask)) MaskRow(mask, y + j)[x + i] &= MaskRow(hole, j)[i];
    }
  }
}

// A hole of width x height pixels drawn black on white at four times the size, then reduced so
// that its edge is smooth: an ellipse, or a rectangle with rounded corners of `corner`.
HIMAGE Hole(int width, int height, int corner) {
  // Sizes below 1 are raised to 1, so a very small picture still gets a valid hole. The caller
  // owns the returned mask.
  const HIMAGE large = NewMask(4 * std::max(width, 1), 4 * std::max(height, 1), 255);
  const HIMAGE hole = large ? NewMask(std::max(width, 1), std::max(height, 1), 255) : 0;
  if (hole) {
    const kp::gdi::BitmapDC dc(KIMGetBitmap(large));
    // Without a device context the large mask stays at 255, and the resulting hole then cuts
    // nothing out.
    if (dc.Get()) {
      SelectObject(dc.Get(), GetStockObject(BLACK_BRUSH));
      SelectObject(dc.Get(), GetStockObject(NULL_PEN));
      // With a null pen GDI fills a shape one pixel smaller in each direction, so the box is one
      // pixel larger to reach the last row and column.
      const int w = KIMWidth(large) + 1, h = KIMHeight(large) + 1;
      // A negative corner asks for the ellipse. Otherwise the corner is given in final pixels and
      // scaled by four like the rest of the drawing.
      if (corner < 0) Ellipse(dc.Get(), 0, 0, w, h);
      else RoundRect(dc.Get(), 0, 0, w, h, 4 * corner, 4 * corner);
    }
    IPLResizeAlpha(large, hole, KIMWidth(hole), KIMHeight(hole), 3);
  }
  if (large) KIMDeleteImage(large);
  return hole;
}

// The shared part of the drawn frames: size, margins, colours and shadow.
struct DrawnFrame {
  int width = 0, height = 0;      // the result
  int shadow = 0;                 // S: the blur width of the shadow
  double shiftX = 0, shiftY = 0;  // the shadow's offset
  double d = 0;                   // the offset's length
  unsigned paper = 0, background = 0;
  // 0 enlarges the result by the margins, 2 enlarges it in the picture's proportions, and other
  // values keep the picture's size and let the frame cover its edges.
  int placement = 0;
};

DrawnFrame FrameBase(CFilterBaseClass& e, const wchar_t* prefix) {
  // Setting names are put together from the prefix: "Stamp" and "Shadow" read EnvelopeStampShadow.
  // A new kind of frame needs its settings in the table under the same pattern.
  const auto value = [&](const wchar_t* name) { return e.Int((std::wstring(L"Envelope") + prefix + name).c_str()); };
  DrawnFrame f;
  f.shadow = value(L"Shadow");
  // The offset setting is a percentage of half the shadow's width: 100 with a shadow of 6 gives
  // 100 x 6 / 200 = 3 pixels.
  f.d = value(L"ShadowOffset") * f.shadow / 200.0;
  const double angle = value(L"ShadowAngle") * std::numbers::pi / 180;
  // An angle of 0 puts the whole offset on y, 90 degrees the whole offset on x.
  f.shiftX = std::sin(angle) * f.d;
  f.shiftY = std::cos(angle) * f.d;
  f.paper = static_cast<unsigned>(value(L"Color"));
  f.background = static_cast<unsigned>(value(L"BkgndColor"));
  f.placement = value(L"Placement");
  return f;
}

// The result size for a w x h picture with margins mx (left and right) and my (top and bottom).
void SizeByPlacement(DrawnFrame& f, int w, int h, int mx, int my) {
  f.width = w, f.height = h;
  if (f.placement == 0) f.width = w + 2 * mx, f.height = h + 2 * my;
  // The longer side gets its full margins and the other follows in proportion. A 400 x 300 picture
  // with margins of 20 becomes 440 wide and 300 x 440 / 400 = 330 high, which leaves 15 above and
  // below instead of 20; FinishSheet covers the difference.
  if (f.placement == 2 && w >= h) {
    f.width = w + 2 * mx;
    f.height = RoundHalfAway(static_cast<double>(h) * f.width / w);
  } else if (f.placement == 2) {
    f.height = h + 2 * my;
    f.width = RoundHalfAway(static_cast<double>(w) * f.height / h);
  }
}

// The frame's target and paper mask before the holes: the background colour, and a mask with
// the outer band of the shadow's width left out.
struct Sheet {
  HIMAGE target = 0, paper = 0;
};
Sheet NewSheet(const DrawnFrame& f, int depth) {
  // Either image can be 0, so callers check both before they cut holes. FinishSheet later frees
  // the paper mask, while the target becomes the result.
  Sheet s{KIMCreateImage(f.width, f.height, depth), NewMask(f.width, f.height, 255)};
  if (s.target) KIMFillImageByRGBColor(s.target, f.background);
  // The cleared band leaves room for the blurred shadow to spread: a shadow of 6 on a sheet 100
  // wide clears columns 0 to 5 and 94 to 99.
  if (s.paper && f.shadow > 0) {
    const int S = f.shadow;
    FillMask(s.paper, {0, 0, f.width - 1, S - 1}, 0);
    FillMask(s.paper, {0, f.height - S, f.width - 1, f.height - 1}, 0);
    FillMask(s.paper, {0, 0, S - 1, f.height - 1}, 0);
    FillMask(s.paper, {f.width - S, 0, f.width - 1, f.height - 1}, 0);
  }
  return s;
}

// Compositing modes of the transparent blit for the shadow (plus) and the paper (over).
constexpr int kPlus = 5, kOver = 0;

// A flat 24-bit image of the frame's size in the colour, painted through the mask.
void PaintThrough(HIMAGE target, HIMAGE mask, unsigned colour, int mode) {
  // The mask limits the colour to where it is above 0. If the flat image cannot be made, this
  // layer is left out and the others are still painted.
  const HIMAGE flat = KIMCreateImage(KIMWidth(target), KIMHeight(target), 24);
  if (!flat) return;
  KIMFillImageByRGBColor(flat, colour);
  IPLTransparentBlt(flat, target, mask, 0, 0, WholePage(target), mode);
  KIMDeleteImage(flat);
}

// The shadow (the paper mask blurred and shifted, in black), the paper and the picture inside
// margins mx and my; frees the sheet's mask.
void FinishSheet(CFilterBaseClass& e, const DrawnFrame& f, Sheet& s, HIMAGE picture, int mx, int my) {
  e.ReportProgress(0, 3);
  const int S = f.shadow;
  const HIMAGE shadow = KIMCreateImageFrom(s.paper, 0);
  if (shadow && S > 0) {
    // The shadow is moved by shifting the blur's anchor away from the middle of its S x S window,
    // and the anchor has to stay inside that window. With S = 6, an offset of 3 and an angle of 0,
    // x is 0 + 3 = 3, while y is 3 + 3 = 6 and is limited to 5.
    const int ax = std::min(static_cast<int>(f.shiftX + S / 2), S - 1);
    const int ay = std::min(static_cast<int>(f.shiftY + S / 2), S - 1);
    IPLBlur(s.paper, shadow, S, S, std::max(ax, 0), std::max(ay, 0));
  }
  e.ReportProgress(1, 3);
  // The shadow has to go on before the paper, which then covers it wherever the two overlap.
  if (shadow) PaintThrough(s.target, shadow, 0, kPlus);
  PaintThrough(s.target, s.paper, f.paper, kOver);
  if (shadow) KIMDeleteImage(shadow);
  e.ReportProgress(2, 3);
  const int w = KIMWidth(picture), h = KIMHeight(picture);
  if (f.placement == 0) {
    IPLBlt(picture, s.target, mx, my);
  } else {
    // The paper is painted by now, so its mask can be used again as the window through which the
    // picture shows. Doing this any earlier would lose the punched holes.
    std::memset(KIMGetBits(s.paper), 0, KIMSizeImage(s.paper));
    FillMask(s.paper, {mx, my, f.width - 1 - mx, f.height - 1 - my}, 255);
    RECT place = WholePage(s.target);
    HIMAGE window = s.paper;
    if (f.placement == 2) {
      // The picture keeps its own size and is centred. In a 440 x 330 result a 400 x 300 picture
      // starts at (20, 15); with margins of 20 the window then hides its first and last 5 rows.
      // The crop gives the mask the picture's position and size.
      const int left = RoundHalfAway((f.width - w) / 2.0), top = RoundHalfAway((f.height - h) / 2.0);
      place = {left, top, left + w - 1, top + h - 1};
      RECT crop = place;
      window = KIMCropImage(s.paper, crop, 0);
    }
    // The picture is drawn only when the window has exactly its size; otherwise the sheet is left
    // with paper and shadow alone.
    if (window && KIMWidth(window) == w && KIMHeight(window) == h) {
      IPLTransparentBlt(picture, s.target, window, 0, 0, place, kOver);
    }
    // Without a crop the window is the paper mask itself, which is freed just below and must not
    // be freed twice.
    if (window && window != s.paper) KIMDeleteImage(window);
  }
  KIMDeleteImage(s.paper);
  // Cleared because the caller's sheet would otherwise still hold the freed handle.
  s.paper = 0;
  e.ReportProgress(3, 3);
}

// Round holes of diameter m along the edges, centred on the lines at distance S from them.
void PunchStampHoles(HIMAGE mask, double m, int S) {
  const HIMAGE hole = Hole(static_cast<int>(m + 0.5), static_cast<int>(m + 0.5), -1);
  if (!hole) return;
  const int W = KIMWidth(mask), H = KIMHeight(mask), half = static_cast<int>(m / 2 + 0.5);
  for (const bool rows : {true, false}) {
    const int length = rows ? W : H;
    // Steps of about 1.6 diameters, rounded down and then stretched so that the first and last
    // holes are centred on the corners of the inner rectangle. With m = 20, S = 6 and an edge of
    // 672, 660 / 32 gives n = 20 and a step of 260 / 20 + 20 = 33, so 21 holes lie with centres
    // from about 6 to 666. An edge too short for one step gets none.
    const int n = static_cast<int>((length - 2 * S) / (1.6 * m));
    if (n <= 0) continue;
    const double spacing = (length - 2 * S - n * m) / n + m;
    for (int k = 0; k <= n; ++k) {
      const int along = static_cast<int>(S - m / 2 + k * spacing + 0.5);
      if (rows) AndInto(mask, hole, along, S - half), AndInto(mask, hole, along, H - half - S);
      else AndInto(mask, hole, S - half, along), AndInto(mask, hole, W - half - S, along);
    }
  }
  KIMDeleteImage(hole);
}

// Punched holes of diameter m inset by y0 along the edges the style's bits name (1 top, 4 left,
// 16 right, 64 bottom).
void PunchNoteHoles(HIMAGE mask, double m, int S, int u, int style) {
  const HIMAGE hole = Hole(static_cast<int>(m + 0.5), static_cast<int>(m + 0.5), -1);
  if (!hole) return;
  // y0 is the distance from the sheet's edge to a hole: the shadow band plus the inset u.
  const int W = KIMWidth(mask), H = KIMHeight(mask), y0 = S + u, size = static_cast<int>(m + 0.5);
  struct Edge {
    int bit;
    bool row;
    int at;
  };
  const Edge edges[] = {{1, true, y0}, {64, true, H - u - size - S}, {4, false, y0}, {16, false, W - u - size - S}};
  for (const Edge& edge : edges) {
    // The bits combine: style 20 (4 + 16) punches the left and right edges.
    if (!(style & edge.bit)) continue;
    const int length = edge.row ? W : H;
    const int n = static_cast<int>((length - 2 * y0) / (1.6 * m));
    if (n <= 0) continue;
    // Unlike the stamp's, these holes lie wholly between y0 and the far inset, so n + 1 diameters
    // are taken off. With m = 20, y0 = 10 and an edge of 680, n is 20 and the step 240 / 20 + 20 =
    // 32; the last hole covers 650 to 670.
    const double spacing = (length - 2 * y0 - (n + 1) * m) / n + m;
    for (int k = 0; k <= n; ++k) {
      const int along = static_cast<int>(y0 + k * spacing + 0.5);
      if (edge.row) AndInto(mask, hole, along, edge.at);
      else AndInto(mask, hole, edge.at, along);
    }
  }
  KIMDeleteImage(hole);
}

// Sprocket holes of the film of width u along the top and bottom edges.
void PunchSprocketHoles(HIMAGE mask, double u, int S) {
  // All sizes are fractions of the film's width u: v is the hole's width and g the gap aimed at.
  const double v = 0.057 * u, g = 1.3 * v;
  const int holeHeight = static_cast<int>(0.086 * u + 0.5);
  const HIMAGE hole = Hole(static_cast<int>(v + 0.5), holeHeight, static_cast<int>(0.012 * u + 0.5));
  if (!hole) return;
  const int W = KIMWidth(mask), H = KIMHeight(mask);
  // The count is rounded to the nearest, then the gap t is adapted so that n holes and n gaps fill
  // the inner width, with half a gap before the first hole. For u = 1000, v is 57 and g 74.1; an
  // inner width of 1330 gives 1330 / 131.1, so n = 10 and t = 760 / 10 = 76.
  const int n = static_cast<int>((W - 2 * S) / (v + g) + 0.5);
  if (n > 0) {
    const double t = (W - 2 * S - n * v) / n;
    for (int k = 0; k <= n; ++k) {
      const int x = static_cast<int>(S + t / 2 + k * (t + v) + 0.5);
      AndInto(mask, hole, x, S + static_cast<int>(v));
      AndInto(mask, hole, x, H - holeHeight - S - static_cast<int>(v));
    }
  }
  KIMDeleteImage(hole);
}

// The picture turned or mirrored as `EnvelopeTransf` asks: 1 270 degrees, 2 90, 3 left-right,
// 4 top-bottom, 5 180.
HIMAGE Transformed(HIMAGE picture, int transform) {
  // Takes over the picture passed in: a rotation makes a new image and frees the old one, while
  // the flips change it in place. If the rotation fails, the picture comes back unturned, so the
  // caller uses only the returned handle.
  const int angle = transform == 1 ? 270 : transform == 2 ? 90 : transform == 5 ? 180 : 0;
  if (angle) {
    if (const HIMAGE turned = KIMRotateImage(picture, angle, 1, nullptr)) {
      KIMDeleteImage(picture);
      return turned;
    }
  }
  if (transform == 3) KIMFlipImage(picture, 1);
  if (transform == 4) KIMFlipImage(picture, 2);
  return picture;
}

}  // namespace

CFE_Envelope::CFE_Envelope() : CFilterBaseClass(kEnvelopeInts, nullptr, nullptr) {}

CFE_Envelope::~CFE_Envelope() {
  if (frame_) KIMDeleteImage(frame_);
  // The puzzle code receives the address of this pointer, and the element keeps the array until
  // here.
  delete[] puzzleCells_;
}

// The offsets left and top are pixels from the centred position. An 800 x 600 picture with a
// square frame, adjust 0 and proportion 50 first gives 600 x 600, then 300 x 300, and the
// rectangle (250, 150, 549, 449).
RECT CFE_Envelope::FrameRect(int w, int h, int frameWidth, int frameHeight, int proportion, int left, int top,
                             int adjust) {
  int width = w, height = h;
  if (adjust == 0 && frameWidth > 0 && frameHeight > 0) {
    const double r = static_cast<double>(frameWidth) / frameHeight;
    // The picture's shorter side is the one matched, so a wide frame can reach past the picture: a
    // 2:1 frame over 800 x 600 becomes 1200 wide and x starts at -200. With adjust other than 0
    // the frame is stretched to the picture's own proportions.
    if (h < w) width = static_cast<int>(r * h);
    else height = static_cast<int>(w / r);
  }
  // The product is taken in 64 bits, as a large size times the percentage could overflow an int
  // before the division.
  width = static_cast<int>(static_cast<int64_t>(width) * proportion / 100);
  height = static_cast<int>(static_cast<int64_t>(height) * proportion / 100);
  const int x = (w - width) / 2 + left, y = (h - height) / 2 + top;
  return RECT{x, y, x + width - 1, y + height - 1};
}

std::wstring CFE_Envelope::FramePath(const std::wstring& folder, int category, int item) {
  // The folder is listed again on each call, so the indexes follow its present contents and may
  // name another picture after files are added or removed.
  const auto categories = ListEnvelopeCategories(folder);
  if (category < 0 || category >= static_cast<int>(categories.size())) return {};
  const auto previews = ListEnvelopePreviews((std::filesystem::path(folder) / categories[category].folder).wstring());
  if (item < 0 || item >= static_cast<int>(previews.size())) return {};
  return EnvelopeFrameOfPreview(previews[item]);
}

// The returned image belongs to the element and is reused by later calls, so callers must not
// delete it.
HIMAGE CFE_Envelope::FramePicture() {
  const std::wstring path = FramePath(GetEnvelopesFolder(FALSE, FALSE), Int(L"EnvelopeSelCategoryID"),
                                      Int(L"EnvelopeSelItem"));
  const int transform = Int(L"EnvelopeTransf");
  // The path is compared without regard to case. A match does not look at the file again, so a
  // picture changed on disk under the same name is not noticed. The transform is part of the key
  // because the kept picture is already turned.
  if (frame_ && !path.empty() && lstrcmpiW(path.c_str(), framePath_.c_str()) == 0 && transform == frameTransform_) {
    return frame_;
  }
  // The old picture is dropped before the new one is tried, so after a failed load nothing is kept
  // and the next call tries again.
  if (frame_) KIMDeleteImage(frame_);
  frame_ = 0;
  framePath_.clear();
  if (path.empty() || !std::filesystem::is_regular_file(std::filesystem::path(path))) return 0;
  HIMAGE loaded = KdaLoadImageW(path.c_str(), nullptr, 0, 0, 0, nullptr, nullptr);
  if (!loaded) return 0;
  KIMSetImageTransparent(loaded, nullptr, 0);
  framePath_ = path;
  frameTransform_ = transform;
  frame_ = Transformed(loaded, transform);
  return frame_;
}

HIMAGE CFE_Envelope::FromFrameFolder(HIMAGE picture) {
  const HIMAGE target = KIMCreateImageFrom(picture, 0);
  const HIMAGE frame = target ? FramePicture() : 0;
  // With no frame picture the target goes back as it was created, or as 0 if that failed.
  if (!frame) return target;
  const RECT rect = FrameRect(KIMWidth(picture), KIMHeight(picture), KIMWidth(frame), KIMHeight(frame),
                              Int(L"EnvelopeProportion"), Int(L"EnvelopeLeft"), Int(L"EnvelopeTop"),
                              Int(L"EnvelopeAdjust"));
  Envelope(picture, target, frame, rect, UInt(L"EnvelopeBkgndColor"), Int(L"EnvelopeBlur"), Int(L"EnvelopeInvert"),
           GetProgressFn(), GetProgressData());
  return target;
}

HIMAGE CFE_Envelope::Stamp(HIMAGE picture) {
  DrawnFrame f = FrameBase(*this, L"Stamp");
  const int w = KIMWidth(picture), h = KIMHeight(picture), S = f.shadow;
  // m is the hole's diameter, taken from the picture's size so that the perforation scales with
  // it. For 800 x 600 and a shadow of 6 it is (1400 - 24) / 48 = 28.67.
  const double m = ((w + h) - 4.0 * S) / 48;
  // The margin is the shadow band, half a hole, a strip of paper two thirds of a hole wide and the
  // shadow's offset. With the numbers above and no offset it is 39, so placement 0 gives 878 x
  // 678.
  const int M = static_cast<int>(m * 2 / 3 + m * 0.5 + S + f.d + 0.5);
  SizeByPlacement(f, w, h, M, M);
  Sheet s = NewSheet(f, KIMbpp(picture));
  if (!s.target || !s.paper) return s.target;
  PunchStampHoles(s.paper, m, S);
  FinishSheet(*this, f, s, picture, M, M);
  return s.target;
}

HIMAGE CFE_Envelope::Notepaper(HIMAGE picture) {
  DrawnFrame f = FrameBase(*this, L"Note");
  const int w = KIMWidth(picture), h = KIMHeight(picture), S = f.shadow;
  const double m = ((w + h) - 4.0 * S) / 48;
  const int M = static_cast<int>(1.5 * m + S + f.d + 0.5);
  SizeByPlacement(f, w, h, M, M);
  Sheet s = NewSheet(f, KIMbpp(picture));
  if (!s.target || !s.paper) return s.target;
  // The inset is half of what the hole and the shadow leave of the margin, which centres the holes
  // in it when there is no shadow offset: with m = 28.67, S = 6 and M = 49 it is 14.33 / 2,
  // rounded to 7.
  PunchNoteHoles(s.paper, m, S, RoundHalfAway((M - m - S) / 2), Int(L"EnvelopeNoteStyle"));
  FinishSheet(*this, f, s, picture, M, M);
  return s.target;
}

HIMAGE CFE_Envelope::FilmStrip(HIMAGE picture) {
  DrawnFrame f = FrameBase(*this, L"Strip");
  const bool turned = Int(L"EnvelopeStripHorizontal") != 0;
  // The strip is worked out with its holes along the top and bottom, then turned when asked.
  const int w = turned ? KIMHeight(picture) : KIMWidth(picture), h = turned ? KIMWidth(picture) : KIMHeight(picture);
  const int S = f.shadow;
  // The factor is 1 / 0.69: two perforated strips of 0.155 u each leave 0.69 u for the picture. A
  // height of 690 gives u = 1000, strips of 155 and again 690 between them.
  const double u = h * 1.4492753623188406, v = 0.057 * u, g = 1.3 * v;
  const int side = static_cast<int>(g / 3 + S + f.d + 0.5), perforated = static_cast<int>(0.155 * u + S + f.d + 0.5);
  SizeByPlacement(f, w, h, side, perforated);
  Sheet s = NewSheet(f, KIMbpp(picture));
  if (!s.target || !s.paper) return s.target;
  PunchSprocketHoles(s.paper, u, S);
  // Except with placement 0, the picture's window is inset by the perforated width on all four
  // sides.
  int mx = f.placement == 0 ? side : perforated, my = perforated;
  if (turned) {
    // Target and mask are turned before anything but the background is painted, so the picture
    // itself stays upright and the shadow's direction is not turned with the holes. The frame's
    // size and margins are swapped to match.
    const HIMAGE target = KIMRotateImage(s.target, 90, 1, nullptr), paper = KIMRotateImage(s.paper, 90, 1, nullptr);
    KIMDeleteImage(s.target);
    KIMDeleteImage(s.paper);
    s = {target, paper};
    std::swap(f.width, f.height);
    std::swap(mx, my);
    if (!s.target || !s.paper) {
      // FinishSheet, which normally frees the mask, is not reached on this path.
      if (s.paper) KIMDeleteImage(s.paper);
      return s.target;
    }
  }
  FinishSheet(*this, f, s, picture, mx, my);
  return s.target;
}

HIMAGE CFE_Envelope::Puzzle(HIMAGE picture) {
  const int missing = Int(L"EnvelopePuzzlePiecesMissing"), pieces = Int(L"EnvelopePuzzlePieces");
  HIMAGE target = 0;
  // The two comparisons tell the puzzle code whether the missing pieces or the piece count changed
  // since the last call. The stored values start at -1, so with ordinary settings the first call
  // reports both as changed.
  KimCreatePuzzleImage(Int(L"EnvelopePuzzleShapeID"), picture, target, UInt(L"EnvelopePuzzleBkgndColor"), pieces,
                       Int(L"EnvelopePuzzlePenWidth"), missing, Int(L"EnvelopePuzzleGenerate"),
                       missing != puzzleMissing_, pieces != puzzlePieces_, &puzzleCells_, GetProgressFn(),
                       GetProgressData());
  // Stored only after the call, since the comparisons above need the previous values.
  puzzleMissing_ = missing;
  puzzlePieces_ = pieces;
  return target;
}

int CFE_Envelope::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  HIMAGE flattened = 0;
  // A page with an alpha mask is first made into a picture of its own and the frame is built on
  // that; if this yields nothing, the source is used.
  if (info && info->alphaMask) {
    HIMAGE oneBit = 0;
    flattened = KimDisplayTransparentImageEx(source, info->alphaMask, oneBit, 0xFFFFFF, 0);
    if (oneBit) KIMDeleteImage(oneBit);
  }
  const HIMAGE picture = flattened ? flattened : source;
  switch (Int(L"EnvelopeSelCategoryID")) {
    case kNotepaper: *target = Notepaper(picture); break;
    case kFilmStrip: *target = FilmStrip(picture); break;
    case kPuzzle: *target = Puzzle(picture); break;
    case kStamp: *target = Stamp(picture); break;
    // Categories outside the four drawn kinds are looked up in the folder, where an unknown index
    // simply finds no frame picture.
    default: *target = FromFrameFolder(picture); break;
  }
  if (flattened) KIMDeleteImage(flattened);
  // The frame can change the picture's size and content, so the page's old mask is not passed on
  // with the result.
  if (info) info->alphaMask = 0;
  return 1;
}

CFilterBaseClass* CreateFE_Envelope() { return new CFE_Envelope; }
