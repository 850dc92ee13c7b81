// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/glyph_cache.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include FT_OUTLINE_H

namespace kp::gdi {
namespace {

// The cache is emptied when its masks grow past this many bytes.
constexpr size_t kMaxCachedBytes = size_t{64} << 20;

struct GlyphKey {
  const FontFace* face;
  FT_F26Dot6 em;
  uint32_t glyph;
  bool mono;
  bool bold;
  bool italic;

  bool operator<(const GlyphKey& other) const {
    return std::tie(face, em, glyph, mono, bold, italic) <
           std::tie(other.face, other.em, other.glyph, other.mono, other.bold, other.italic);
  }
};

// Slants an outline as an oblique face does (about 12 degrees).
void Slant(FT_Outline& outline) {
  const FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
  FT_Outline_Transform(&outline, &shear);
}

GlyphMask Copy(const FT_Bitmap& bitmap, FT_Int left, FT_Int top) {
  GlyphMask mask;
  mask.left = left;
  mask.top = top;
  mask.width = static_cast<LONG>(bitmap.width);
  mask.height = static_cast<LONG>(bitmap.rows);
  mask.coverage.resize(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height));
  const bool one_bit = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  for (LONG y = 0; y < mask.height; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    uint8_t* out = mask.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(mask.width);
    for (LONG x = 0; x < mask.width; ++x) {
      out[x] = one_bit ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
    }
  }
  return mask;
}

// Loads the glyph's outline into the sized face's slot with the font's synthetic styles;
// null when it cannot be loaded. With the sized face's lock held.
FT_GlyphSlot LoadOutline(const ResolvedFont& font, const SizedFace& face, uint32_t glyph) {
  FT_Face ft = face.Ft();
  const FT_Int32 target = font.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
  if (FT_Load_Glyph(ft, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | target) != 0) return nullptr;
  FT_GlyphSlot slot = ft->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (font.synthetic_italic) Slant(slot->outline);
    if (font.synthetic_bold) FT_Outline_EmboldenXY(&slot->outline, font.em / 24, 0);
  }
  return slot;
}

// The glyph's mask; with a transform, its outline is transformed after loading (hinted at the
// font's size) and before rendering.
GlyphMask Render(const ResolvedFont& font, const FontFace& face, uint32_t glyph, const FT_Matrix* transform) {
  const auto sized = SizedFaceOf(font, face);
  if (!sized) return {};
  const auto lock = sized->Lock();
  FT_GlyphSlot slot = LoadOutline(font, *sized, glyph);
  if (!slot) return {};
  if (transform) {
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return {};
    FT_Outline_Transform(&slot->outline, transform);
  }
  if (FT_Render_Glyph(slot, font.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return {};
  return Copy(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
}

using RunCallback = std::function<void(LONG, LONG, LONG, uint8_t)>;

void CollectRuns(int y, int count, const FT_Span* spans, void* user) {
  const auto& run = *static_cast<const RunCallback*>(user);
  for (int i = 0; i < count; ++i) run(spans[i].x, y, spans[i].len, spans[i].coverage);
}

// FreeType's runs hold 16-bit columns.
FT_Pos SpanLimit(LONG value) { return std::clamp<LONG>(value, -32768, 32767); }

}  // namespace

// Reads only what FreeType sets when it opens the face, so it needs no lock.
RECT GlyphBounds(const ResolvedFont& font, const FontFace& face) {
  const FT_Face ft = face.Ft();
  const double scale = static_cast<double>(font.em) / 64.0 / ft->units_per_EM;
  // Slanting and emboldening reach a little further than the outlines.
  const int64_t extra = (font.synthetic_bold || font.synthetic_italic) ? font.em / 64 / 4 + 1 : 1;
  const auto scaled = [&](FT_Pos units) { return static_cast<int64_t>(static_cast<double>(units) * scale); };
  return {ClampCoordinate(scaled(ft->bbox.xMin) - extra), ClampCoordinate(scaled(ft->bbox.yMin) - extra),
          ClampCoordinate(scaled(ft->bbox.xMax) + extra), ClampCoordinate(scaled(ft->bbox.yMax) + extra)};
}

void RenderGlyphRuns(const ResolvedFont& font, const FontFace& face, uint32_t glyph, const RECT& clip,
                     const RunCallback& run) {
  const auto sized = SizedFaceOf(font, face);
  if (!sized) return;
  const auto lock = sized->Lock();
  FT_GlyphSlot slot = LoadOutline(font, *sized, glyph);
  if (!slot || slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
  FT_Raster_Params params{};
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = CollectRuns;
  params.user = const_cast<RunCallback*>(&run);
  params.clip_box = {SpanLimit(clip.left), SpanLimit(clip.top), SpanLimit(clip.right), SpanLimit(clip.bottom)};
  FT_Outline_Render(slot->library, &slot->outline, &params);
}

GlyphMask RenderTransformedGlyph(const ResolvedFont& font, const FontFace& face, uint32_t glyph,
                                 const FT_Matrix& transform) {
  return Render(font, face, glyph, &transform);
}

GlyphColumns GlyphMaskColumns(const ResolvedFont& font, const FontFace& face, uint32_t glyph) {
  if (font.mono) {
    const auto mask = RenderGlyph(font, face, glyph);
    return {mask->left, mask->width};
  }
  const auto sized = SizedFaceOf(font, face);
  if (!sized) return {};
  const auto lock = sized->Lock();
  FT_GlyphSlot slot = LoadOutline(font, *sized, glyph);
  if (!slot || slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return {};
  // The smooth renderer's bitmap spans the outline's control box widened to whole pixels.
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  const auto left = static_cast<LONG>(box.xMin >> 6);
  const auto right = static_cast<LONG>((box.xMax + 63) >> 6);
  return {left, right - left};
}

namespace {

// The masks rendered so far, by face, size, glyph and style.
class MaskCache {
 public:
  static MaskCache& Shared() {
    static auto* const cache = new MaskCache();
    return *cache;
  }

  std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }
  // With the lock held: the kept mask, null when there is none.
  std::shared_ptr<const GlyphMask> Find(const GlyphKey& key) const {
    const auto found = masks_.find(key);
    return found == masks_.end() ? nullptr : found->second;
  }
  // Keeps a mask rendered outside the lock, so other threads find their glyphs meanwhile;
  // answers the mask kept, which is another thread's when it rendered the same glyph first.
  std::shared_ptr<const GlyphMask> Keep(const GlyphKey& key, std::shared_ptr<const GlyphMask> mask) {
    const size_t bytes = mask->coverage.size() + sizeof(GlyphMask);
    const std::lock_guard lock(mutex_);
    if (bytes_ + bytes > kMaxCachedBytes) {
      masks_.clear();
      bytes_ = 0;
    }
    const auto [entry, added] = masks_.emplace(key, std::move(mask));
    if (added) bytes_ += bytes;
    return entry->second;
  }

 private:
  std::mutex mutex_;
  std::map<GlyphKey, std::shared_ptr<const GlyphMask>> masks_;
  size_t bytes_ = 0;
};

GlyphKey KeyOf(const ResolvedFont& font, const FontFace& face, uint32_t glyph) {
  return GlyphKey{&face, font.em, glyph, font.mono, font.synthetic_bold, font.synthetic_italic};
}

std::shared_ptr<const GlyphMask> RenderAndKeep(const ResolvedFont& font, const FontFace& face, uint32_t glyph) {
  return MaskCache::Shared().Keep(KeyOf(font, face, glyph),
                                  std::make_shared<const GlyphMask>(Render(font, face, glyph, nullptr)));
}

}  // namespace

std::shared_ptr<const GlyphMask> RenderGlyph(const ResolvedFont& font, const FontFace& face, uint32_t glyph) {
  MaskCache& cache = MaskCache::Shared();
  {
    const auto lock = cache.Lock();
    if (auto found = cache.Find(KeyOf(font, face, glyph))) return found;
  }
  return RenderAndKeep(font, face, glyph);
}

void RenderGlyphs(const ResolvedFont& font, const std::vector<FaceGlyphIndex>& glyphs,
                  std::vector<std::shared_ptr<const GlyphMask>>& masks) {
  MaskCache& cache = MaskCache::Shared();
  masks.assign(glyphs.size(), nullptr);
  {
    const auto lock = cache.Lock();
    for (size_t i = 0; i < glyphs.size(); ++i) masks[i] = cache.Find(KeyOf(font, *glyphs[i].face, glyphs[i].glyph));
  }
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (!masks[i]) masks[i] = RenderAndKeep(font, *glyphs[i].face, glyphs[i].glyph);
  }
}

}  // namespace kp::gdi
