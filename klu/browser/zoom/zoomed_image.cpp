// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/zoom/zoomed_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "kba/compositing.h"
#include "kba/image_crop.h"
#include "kba/image_scaling.h"
#include "kba/ipl_arithmetic.h"
#include "kba/kim_blowouts.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_effects.h"
#include "kba/kim_fills.h"
#include "kba/kim_icm.h"
#include "kba/kim_prepare.h"
#include "kba/kim_transparency.h"
#include "kba/transparent_blits.h"
#include "klu/browser/zoom/edge_mask.h"
#include "klu/browser/zoom/opengl/opengl_drawing.h"
#include "klu/browser/zoom/view_geometry.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/ui/opengl.h"

namespace klu::zoom {
namespace {

// Palette pictures whose visible part would take more than this as 24-bit data are stretched
// by the device context instead of being converted and resampled.
constexpr int64_t kLargePaletteBytes = 58720256;

// An image this code made and deletes unless it is handed on.
class OwnedImage {
 public:
  explicit OwnedImage(HIMAGE image = 0) : image_(image) {}
  ~OwnedImage() { reset(); }
  OwnedImage(const OwnedImage&) = delete;
  OwnedImage& operator=(const OwnedImage&) = delete;

  HIMAGE get() const { return image_; }
  HIMAGE release() { return std::exchange(image_, 0); }
  void reset(HIMAGE image = 0) {
    if (image_ && image_ != image) KIMDeleteImage(image_);
    image_ = image;
  }

 private:
  HIMAGE image_;
};

// The running application's options, or a record of their defaults while none runs.
const CKluCoordinator& Options() {
  if (const CKluCoordinator* coordinator = GetCoordinator()) return *coordinator;
  static const CKluCoordinator* const defaults = new CKluCoordinator();
  return *defaults;
}

int Bits(HIMAGE image) {
  const BITMAPINFOHEADER* header = image ? KIMGetBitmapInfoHeader(image) : nullptr;
  return header ? header->biBitCount : 0;
}

int Width(const RECT& r) { return r.right - r.left + 1; }
int Height(const RECT& r) { return r.bottom - r.top + 1; }
bool HasPixels(const RECT& r) { return r.left <= r.right && r.top <= r.bottom; }
bool SameSize(HIMAGE a, HIMAGE b) { return KIMWidth(a) == KIMWidth(b) && KIMHeight(a) == KIMHeight(b); }

// Puts `image` in the caller's slot, deleting what the slot held.
void Replace(HIMAGE* slot, HIMAGE image) {
  if (*slot && *slot != image) KIMDeleteImage(*slot);
  *slot = image;
}

// The same, giving the new image a copy of the old one's transparency when it has none.
void ReplaceKeepingTransparency(HIMAGE* slot, HIMAGE image) {
  const HIMAGE transparency = *slot ? KIMGetImageTransparentImageEx(*slot) : 0;
  if (transparency && image != *slot && !KIMGetImageTransparentImageEx(image)) {
    if (const HIMAGE copy = KIMCreateImageFrom(transparency, 0); copy && !KIMSetImageTransparentEx(image, copy))
      KIMDeleteImage(copy);
  }
  Replace(slot, image);
}

HIMAGE Convert(HIMAGE image, int bits, bool grey) {
  return KIMColorConvert(image, static_cast<WORD>(bits), KIM_DITHER_NONE, KIM_PALETTE_FIXED, grey ? 1 : 0, nullptr,
                         nullptr);
}

void FillPart(HDC dc, HBRUSH brush, const RECT& part) {
  if (!HasPixels(part)) return;
  const RECT area{part.left, part.top, part.right + 1, part.bottom + 1};
  FillRect(dc, &area, brush);
}

// The strips of the visible rectangle above, left of, right of and below the view, each handed
// to `fill`.
template <typename Fill>
void ForEachMargin(const RECT& view, const RECT& visible, Fill fill) {
  const LONG top = std::max(visible.top, view.top), bottom = std::min(visible.bottom, view.bottom);
  fill(RECT{visible.left, visible.top, visible.right, std::min(visible.bottom, view.top - 1)});
  fill(RECT{visible.left, top, std::min(visible.right, view.left - 1), bottom});
  fill(RECT{std::max(visible.left, view.right + 1), top, visible.right, bottom});
  fill(RECT{visible.left, std::max(visible.top, view.bottom + 1), visible.right, visible.bottom});
}

void FillMargins(HDC dc, HBRUSH brush, const RECT& view, const RECT& visible) {
  ForEachMargin(view, visible, [&](const RECT& strip) { FillPart(dc, brush, strip); });
}

// Copies the picture 1:1 onto the drawn part, kept within the visible rectangle (the drawn part
// is widened to whole source pixels and may reach past it).
void Blit(HDC dc, HIMAGE picture, const RECT& drawn, const RECT& visible) {
  RECT destination{drawn.left, drawn.top, drawn.right + 1, drawn.bottom + 1};
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, visible.left, visible.top, visible.right + 1, visible.bottom + 1);
  KIMStretchBlt(dc, &destination, picture, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  RestoreDC(dc, saved);
}

// What the visible part of the view shows: the part widened to whole source pixels and its
// source rectangle. False when the view and the visible rectangle do not meet.
struct Placement {
  RECT drawn{-1, -1, -1, -1};
  RECT source{-1, -1, -1, -1};
  int mode = 0;
  bool whole = false;  // the source is the whole image

  int width() const { return Width(drawn); }
  int height() const { return Height(drawn); }
};

// An image that does not have the drawn part's size.
bool WrongSize(HIMAGE cache, const Placement& place) {
  return cache && (KIMWidth(cache) != place.width() || KIMHeight(cache) != place.height());
}

bool Place(HIMAGE image, const RECT& view, const RECT& visible, bool plain, int mode, Placement* out) {
  out->mode = mode >= 0 && mode <= 3 ? mode : 0;
  RECT part{std::max(view.left, visible.left), std::max(view.top, visible.top), std::min(view.right, visible.right),
            std::min(view.bottom, visible.bottom)};
  if (!HasPixels(part)) return false;
  const int w = KIMWidth(image), h = KIMHeight(image);
  const bool placed = plain ? CalcZoomedSourceRectPlain(w, h, view, &part, &out->source)
                            : CalcZoomedSourceRect(w, h, view, &part, &out->source, &out->mode);
  if (!placed) return false;
  out->drawn = part;
  out->whole = out->source.left <= 0 && out->source.top <= 0 && out->source.right >= w - 1 && out->source.bottom >= h - 1;
  return true;
}

// The 1:1 view and the very large palette picture, which the device context stretches.
bool StretchedByDevice(HIMAGE image, const RECT& view, const Placement& place) {
  if (Width(view) == KIMWidth(image) && Height(view) == KIMHeight(image)) return true;
  if (Bits(image) > 8 || KbaIsGreyPaletteImage(image, 0)) return false;
  const int64_t pixels = int64_t{place.source.right - place.source.left} * (place.source.bottom - place.source.top);
  return pixels * 3 > kLargePaletteBytes;
}

bool StretchInto(HIMAGE* cache, HIMAGE image, const Placement& place) {
  if (Bits(*cache) != 24) Replace(cache, KIMCreateImage(place.width(), place.height(), 24));
  RECT source = place.source;
  const OwnedImage crop(KIMCropImage(image, source, 1));
  if (!*cache || !crop.get()) return false;
  const kp::gdi::BitmapDC dc(KIMGetBitmap(*cache));
  if (!dc.Get()) return false;
  KIMSet256PaletteToDC(dc.Get(), FALSE);
  RECT all{0, 0, place.width(), place.height()};
  return KIMStretchBlt(dc.Get(), &all, crop.get(), nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0) != 0;
}

// How the cache was filled; only the colour resampling takes the selection mask along.
enum class Filled { kNot, kByDevice, kGrey, kColour };

// Resamples the source rectangle into the cache, replaced by an image of the depth the data
// keeps (48-bit data stays 48 bits until it is painted).
Filled ResampleInto(HIMAGE* cache, HIMAGE image, const Placement& place) {
  OwnedImage converted;
  HIMAGE data = image;
  if (Bits(data) == 1) {
    converted.reset(Convert(data, 8, true));
    data = converted.get();
  }
  if (data && Bits(data) == 8 && KbaIsGreyPaletteImage(data, 0)) {
    const OwnedImage grey(KIMCreateGrayScaleImage(place.width(), place.height()));
    if (!grey.get() || !IPLResizeROI(data, grey.get(), place.source, place.mode, 0, 0)) return Filled::kNot;
    const HIMAGE colour = KimMakeTrueColor(grey.get(), -1);
    if (!colour) return Filled::kNot;
    Replace(cache, colour);
    return Filled::kGrey;
  }
  if (data && Bits(data) != 24 && Bits(data) != 48) {
    converted.reset(Convert(data, 24, false));
    data = converted.get();
  }
  if (!data) return Filled::kNot;
  if (Bits(*cache) != Bits(data)) Replace(cache, KIMCreateImage(place.width(), place.height(), Bits(data)));
  return *cache && IPLResizeROI(data, *cache, place.source, place.mode, 0, 0) ? Filled::kColour : Filled::kNot;
}

Filled FillCache(HIMAGE* cache, HIMAGE image, const RECT& view, const Placement& place) {
  if (StretchedByDevice(image, view, place)) return StretchInto(cache, image, place) ? Filled::kByDevice : Filled::kNot;
  return ResampleInto(cache, image, place);
}

// The selection mask cut to the source and resized to the cache (nearest neighbour), and its
// inner edge when there is none yet.
void ResizeMask(HIMAGE mask, const Placement& place, HIMAGE* resizedMask, HIMAGE* maskEdge) {
  RECT source = place.source;
  const OwnedImage cropped(place.whole ? 0 : KIMCropImage(mask, source, 0));
  const HIMAGE part = place.whole ? mask : cropped.get();
  const OwnedImage grey(part && Bits(part) != 8 ? Convert(part, 8, true) : 0);
  const HIMAGE data = grey.get() ? grey.get() : part;
  if (!*resizedMask || WrongSize(*resizedMask, place)) {
    Replace(resizedMask, KIMCreateGrayScaleImage(place.width(), place.height()));
    Replace(maskEdge, 0);
  }
  if (!data || !*resizedMask || !IPLResize(data, *resizedMask, place.width(), place.height(), 0, 0)) {
    Replace(resizedMask, 0);
    return;
  }
  if (*maskEdge) return;
  *maskEdge = KIMCreateImageFrom(*resizedMask, 0);
  if (*maskEdge && !MakeEdgeMask(*maskEdge)) Replace(maskEdge, 0);
}

// The image's profile goes with the cache; then either the blown-out pixels are marked or the
// cache is brought into the device's colour space.
void FinishColours(HDC dc, HIMAGE image, HIMAGE* cache, bool blowOuts) {
  KimICMTransferICMData(image, *cache);
  if (blowOuts) {
    const CKluCoordinator& options = Options();
    if (const HIMAGE marked = KIMDetectBlowOuts(*cache, options.GetBlowoutsDecolorize(),
                                                options.GetBlowoutsShowUnderExposure(),
                                                options.GetBlowoutsShowInChannels()))
      ReplaceKeepingTransparency(cache, marked);
  } else if (dc && KimICMGetUseICM()) {
    KimICMConvertImageToSpace(*cache, dc, 0);
  }
}

// A device context draws 24-bit pixels: a 48-bit cache is reduced once, before its first paint.
bool ReadyForDevice(HIMAGE* cache) {
  if (Bits(*cache) != 48) return true;
  const HIMAGE reduced = Convert(*cache, 24, false);
  if (!reduced) return false;
  ReplaceKeepingTransparency(cache, reduced);
  return true;
}

// Where the chessboard's cells start so that they stay fixed to the image's corner.
int ChessPhase(int offset, int cell) { return ((offset % (2 * cell)) + 2 * cell) % (2 * cell); }

// What a transparent cache was laid over: the background, its colours and the chessboard's
// cell and phase.
struct Underlay {
  int background = -1;
  COLORREF colours[2] = {};
  int cell = 0, phaseX = 0, phaseY = 0;
  bool operator==(const Underlay&) const = default;
};

// The underlay a paint asks for; the device's own pixels are never the same twice.
Underlay UnderlayOf(HBRUSH brush, const RECT& view, const RECT& drawn, int background) {
  Underlay underlay;
  underlay.background = background;
  if (background == kBackgroundBrush) {
    LOGBRUSH described{};
    if (GetObjectW(brush, sizeof described, &described) == sizeof described) underlay.colours[0] = described.lbColor;
  } else if (background != kBackgroundDevice) {
    const CKluCoordinator& options = Options();
    underlay.cell = std::max(1, options.GetTranspGrid());
    options.GetTranspColors(&underlay.colours[0], &underlay.colours[1]);
    underlay.phaseX = ChessPhase(drawn.left - view.left, underlay.cell);
    underlay.phaseY = ChessPhase(drawn.top - view.top, underlay.cell);
  }
  return underlay;
}

// The pictures the last transparent caches were composed into, so that painting such a cache
// again over the same background is one copy. Two are kept, for two views that show transparent
// pictures at once; their pixels are plain memory, so nothing of the image library outlives it.
// A cache is known by the serial its first composition left in its user data (a build clears
// it), so a new cache at a freed one's address is never taken for an old one.
class ComposedCache {
 public:
  // Paints the kept picture of the cache over the underlay; false when there is none.
  bool Paint(HDC dc, HIMAGE cache, const Underlay& underlay, const RECT& drawn, const RECT& visible) {
    const auto serial = reinterpret_cast<uintptr_t>(KimGetImageUserData(cache));
    for (Kept& kept : kept_) {
      if (!serial || kept.serial != serial || !(kept.underlay == underlay)) continue;
      const OwnedImage picture(
          KimCreateImageAttachBuffer(KIMWidth(cache), KIMHeight(cache), 3, 8, kept.pixels.data(), 0));
      if (!picture.get()) return false;
      kept.used = ++uses_;
      Blit(dc, picture.get(), drawn, visible);
      return true;
    }
    return false;
  }
  // Keeps a copy of `picture` as the cache's over the underlay, in the cache's own place or
  // else the one used longest ago.
  void Keep(HIMAGE cache, const Underlay& underlay, HIMAGE picture) {
    auto serial = reinterpret_cast<uintptr_t>(KimGetImageUserData(cache));
    if (!serial) {
      serial = ++lastSerial_;
      KimSetImageUserData(cache, reinterpret_cast<void*>(serial));
    }
    Kept* place = &kept_[0];
    for (Kept& kept : kept_) {
      if (kept.serial == serial) {
        place = &kept;
        break;
      }
      if (kept.used < place->used) place = &kept;
    }
    const BYTE* const bits = KIMGetBits(picture);
    place->serial = 0;
    try {
      place->pixels.assign(bits, bits + KIMSizeImage(picture));
    } catch (const std::bad_alloc&) {
      place->pixels = {};
      return;
    }
    place->serial = serial;
    place->underlay = underlay;
    place->used = ++uses_;
  }
  std::mutex& lock() { return lock_; }

 private:
  struct Kept {
    uintptr_t serial = 0;
    Underlay underlay;
    std::vector<BYTE> pixels;
    uint64_t used = 0;
  };
  std::mutex lock_;
  uintptr_t lastSerial_ = 0;
  uint64_t uses_ = 0;
  Kept kept_[2];
};

ComposedCache& Composed() {
  static ComposedCache composed;
  return composed;
}

// A cache just built or refilled has not been composed yet.
void MarkBuilt(HIMAGE cache) {
  if (cache) KimSetImageUserData(cache, nullptr);
}

// The cache laid over the underlay through its transparency, as a new 24-bit image; null
// without memory.
HIMAGE Compose(HDC dc, HIMAGE cache, HBRUSH brush, const RECT& drawn, const Underlay& underlay) {
  const int w = KIMWidth(cache), h = KIMHeight(cache);
  OwnedImage under(KIMCreateImage(w, h, 24));
  if (!under.get()) return 0;
  if (underlay.background == kBackgroundBrush || underlay.background == kBackgroundDevice) {
    const kp::gdi::BitmapDC under_dc(KIMGetBitmap(under.get()));
    if (!under_dc.Get()) return 0;
    const RECT all{0, 0, w, h};
    if (underlay.background == kBackgroundBrush) FillRect(under_dc.Get(), &all, brush);
    else BitBlt(under_dc.Get(), 0, 0, w, h, dc, drawn.left, drawn.top, SRCCOPY);
  } else {
    KIMFillImageByChessBoard(under.get(), underlay.cell, underlay.cell, underlay.phaseX, underlay.phaseY,
                             underlay.colours[0], underlay.colours[1]);
  }
  // Every pixel is composed: the work mask leaves none out, the transparency weighs them.
  const OwnedImage everyPixel(KIMCreateImage(w, h, 1));
  if (!everyPixel.get()) return 0;
  std::memset(KIMGetBits(everyPixel.get()), 0, KIMSizeImage(everyPixel.get()));
  KimStretchBltTransparent(under.get(), RECT{0, 0, w, h}, cache, 1, KIMGetImageTransparentImageEx(cache),
                           everyPixel.get(), 1, 0);
  return under.release();
}

// Lays the cache over its background through its transparency, then copies the result. Over
// the brush or the chessboard the composition of a cache that outlives the paint (`kept`) is
// kept for its next paint.
void PaintTransparent(HDC dc, HIMAGE cache, HBRUSH brush, const RECT& view, const RECT& visible, const RECT& drawn,
                      int background, bool kept) {
  const Underlay underlay = UnderlayOf(brush, view, drawn, background);
  if (underlay.cell != 0) {
    // Kept with the transparency (x in the low half, y in the high half) for the views that
    // draw over the same board.
    KimSetImageUserData(KIMGetImageTransparentImageEx(cache),
                        reinterpret_cast<void*>(static_cast<uintptr_t>(underlay.phaseX | underlay.phaseY << 16)));
  }
  if (underlay.background == kBackgroundDevice || !kept) {
    const OwnedImage picture(Compose(dc, cache, brush, drawn, underlay));
    if (picture.get()) Blit(dc, picture.get(), drawn, visible);
    return;
  }
  ComposedCache& composed = Composed();
  const std::lock_guard hold(composed.lock());
  if (composed.Paint(dc, cache, underlay, drawn, visible)) return;
  const OwnedImage picture(Compose(dc, cache, brush, drawn, underlay));
  if (!picture.get()) return;
  composed.Keep(cache, underlay, picture.get());
  Blit(dc, picture.get(), drawn, visible);
}

// The colour data of the cut source as a true-colour image of its own, premultiplied by the
// alpha unless the caller's colours already are; then resized into the cache and divided by
// the resized alpha, which the cache carries inverted (0 opaque) as its transparency.
bool ResampleWithAlpha(HIMAGE* cache, HIMAGE image, HIMAGE alpha, const Placement& place, bool premultiplied) {
  RECT source = place.source;
  OwnedImage colour(place.whole ? 0 : KIMCropImage(image, source, 1));
  source = place.source;
  const OwnedImage alphaCrop(place.whole ? 0 : KIMCropImage(alpha, source, 1));
  const HIMAGE colourPart = place.whole ? image : colour.get();
  const HIMAGE alphaPart = place.whole ? alpha : alphaCrop.get();
  if (!colourPart || !alphaPart) return false;

  const int bits = Bits(colourPart);
  if (bits != 24 && bits != 48) colour.reset(KimMakeTrueColor(colourPart, -1));
  else if (!colour.get()) colour.reset(KIMCreateImageFrom(colourPart, 0));
  const OwnedImage alpha8(Bits(alphaPart) != 8 ? Convert(alphaPart, 8, true) : 0);
  const HIMAGE opacity = alpha8.get() ? alpha8.get() : alphaPart;
  OwnedImage resizedAlpha(KIMCreateGrayScaleImage(place.width(), place.height()));
  if (!colour.get() || !opacity || !resizedAlpha.get()) return false;
  if (!IPLResizeAlpha(opacity, resizedAlpha.get(), place.width(), place.height(), place.mode)) return false;
  if (!premultiplied && !Kba::InplacePremultiplyAlpha(colour.get(), opacity)) return false;

  if (*cache) KIMSetImageTransparentEx(*cache, 0);
  if (Bits(*cache) != Bits(colour.get())) Replace(cache, KIMCreateImage(place.width(), place.height(), Bits(colour.get())));
  if (!*cache || !IPLResize(colour.get(), *cache, place.width(), place.height(), place.mode, 0)) return false;
  Kba::InplaceDemultiplyAlpha(*cache, resizedAlpha.get());
  KimTransferExtendedData(image, *cache, 0, 0, 0, 0, 0);
  if (!IPLNot(resizedAlpha.get(), resizedAlpha.get())) return false;
  if (!KIMSetImageTransparentEx(*cache, resizedAlpha.get())) return false;
  resizedAlpha.release();
  return true;
}

// Makes the caller's missing cache slot a local one, deleted at the end of the paint.
class CacheSlot {
 public:
  explicit CacheSlot(HIMAGE* given) : slot_(given ? given : &local_) {}
  ~CacheSlot() { Replace(&local_, 0); }
  CacheSlot(const CacheSlot&) = delete;
  CacheSlot& operator=(const CacheSlot&) = delete;
  HIMAGE* get() const { return slot_; }

 private:
  HIMAGE local_ = 0;
  HIMAGE* slot_;
};

bool NeedsBuilding(HIMAGE cache, BOOL rebuild, const Placement& place) {
  return !cache || rebuild || WrongSize(cache, place);
}

}  // namespace

void GetThumbSize(int* width, int* height) {
  const CKluCoordinator& options = Options();
  if (width) *width = options.GetThumbSizeX();
  if (height) *height = options.GetThumbSizeY();
}

// The rendering intent and the resampling parameter are taken for the callers' sake: the
// conversion to the device's space uses the intent of the device profile, and the resizers
// have no parameter of their own. The margin colour serves the OpenGL path.
void DrawZoomedImage(HDC dc, BOOL openGl, HIMAGE image, HBRUSH marginBrush, COLORREF marginColour,
                     const RECT& view, const RECT& visible, HIMAGE* cacheSlot, RECT* drawn, BOOL rebuild, HIMAGE mask,
                     HIMAGE* resizedMask, HIMAGE* maskEdge, int mode, int /*intent*/, BOOL blowOuts,
                     BOOL plainSource, float /*parameter*/, BOOL* drawnWithOpenGl) {
  if (drawnWithOpenGl) *drawnWithOpenGl = FALSE;
  if (!image) {
    if (dc) FillPart(dc, marginBrush, visible);
    return;
  }
  const CacheSlot slot(cacheSlot);
  HIMAGE* cache = slot.get();
  Placement place;
  const bool shown = Place(image, view, visible, plainSource, mode, &place);
  if (shown && drawn) *drawn = place.drawn;
  if (shown && NeedsBuilding(*cache, rebuild, place)) {
    const bool masked = mask && resizedMask && maskEdge && SameSize(mask, image);
    if (WrongSize(*cache, place)) {
      Replace(cache, 0);
      if (resizedMask) Replace(resizedMask, 0);
      if (maskEdge) Replace(maskEdge, 0);
    }
    const Filled filled = FillCache(cache, image, view, place);
    if (filled == Filled::kNot) {
      Replace(cache, 0);
    } else {
      KimTransferExtendedData(image, *cache, 0, 0, 0, 0, 0);
      if (masked && filled == Filled::kColour) ResizeMask(mask, place, resizedMask, maskEdge);
      FinishColours(dc, image, cache, blowOuts);
    }
    MarkBuilt(*cache);
  }
  // Through OpenGL the cache's rows go to the current context as they are (48-bit ones too),
  // and the margins become quads in the margin colour; else (also when no context is current)
  // the device context draws.
  const bool withOpenGl = openGl && dc && shown && *cache && wglGetCurrentContext() &&
                          DrawImageWithOpenGl(*cache, place.drawn.left, place.drawn.top);
  if (drawnWithOpenGl) *drawnWithOpenGl = withOpenGl;
  if (withOpenGl) {
    ForEachMargin(view, visible, [&](const RECT& strip) { FillWithOpenGl(strip, marginColour); });
    return;
  }
  if (dc && shown && *cache && ReadyForDevice(cache)) Blit(dc, *cache, place.drawn, visible);
  if (dc) FillMargins(dc, marginBrush, view, visible);
}

void DrawCacheOverChessboard(HDC dc, HIMAGE cache, const RECT& drawn, const RECT& visible) {
  const HIMAGE transparency = KIMGetImageTransparentImageEx(cache);
  if (!transparency) {
    Blit(dc, cache, drawn, visible);
    return;
  }
  const CKluCoordinator& options = Options();
  Underlay underlay;
  underlay.cell = std::max(1, options.GetTranspGrid());
  options.GetTranspColors(&underlay.colours[0], &underlay.colours[1]);
  const auto phase = reinterpret_cast<uintptr_t>(KimGetImageUserData(transparency));
  underlay.phaseX = static_cast<int>(phase & 0xFFFF);
  underlay.phaseY = static_cast<int>(phase >> 16);
  const OwnedImage picture(Compose(dc, cache, nullptr, drawn, underlay));
  if (picture.get()) Blit(dc, picture.get(), drawn, visible);
}

void DrawZoomedImageAlpha(HDC dc, HIMAGE image, HIMAGE alpha, HBRUSH marginBrush, const RECT& view,
                          const RECT& visible, HIMAGE* cacheSlot, RECT* drawn, BOOL rebuild, int mode,
                          int /*intent*/, BOOL blowOuts, BOOL premultiplied, int background) {
  if (!image) {
    if (dc) FillPart(dc, marginBrush, visible);
    return;
  }
  if (alpha && !SameSize(alpha, image)) alpha = 0;
  const CacheSlot slot(cacheSlot);
  HIMAGE* cache = slot.get();
  Placement place;
  const bool shown = Place(image, view, visible, false, mode, &place);
  if (shown && drawn) *drawn = place.drawn;
  if (shown && NeedsBuilding(*cache, rebuild, place)) {
    if (WrongSize(*cache, place)) Replace(cache, 0);
    bool filled = false;
    if (alpha) {
      filled = ResampleWithAlpha(cache, image, alpha, place, premultiplied);
    } else {
      if (*cache) KIMSetImageTransparentEx(*cache, 0);
      filled = FillCache(cache, image, view, place) != Filled::kNot;
      if (filled) KimTransferExtendedData(image, *cache, 0, 0, 0, 0, 0);
    }
    if (filled) FinishColours(dc, image, cache, blowOuts);
    else Replace(cache, 0);
    MarkBuilt(*cache);
  }
  if (dc && shown && *cache && ReadyForDevice(cache)) {
    if (KIMGetImageTransparentImageEx(*cache)) {
      PaintTransparent(dc, *cache, marginBrush, view, visible, place.drawn, background, cacheSlot != nullptr);
    }
    else Blit(dc, *cache, place.drawn, visible);
  }
  if (dc) FillMargins(dc, marginBrush, view, visible);
}

void DrawImageFitted(HDC dc, HIMAGE image, HBRUSH marginBrush, const RECT& view, const RECT& visible, int mode) {
  RECT drawn{};
  DrawZoomedImageAlpha(dc, image, 0, marginBrush, view, visible, nullptr, &drawn, TRUE, mode, 0, FALSE, FALSE,
                       kBackgroundChessboard);
}

}  // namespace klu::zoom
