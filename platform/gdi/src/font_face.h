// SPDX-License-Identifier: GPL-3.0-or-later
// Font faces: one FreeType face per font file (and face index), opened once per process
// and kept, with the HarfBuzz font that shapes with it. FreeType faces are not safe for
// use from several threads, so every use of a face and of its HarfBuzz font happens with
// the text lock held (FaceLock).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace kp::gdi {

// The lock that every use of FreeType and HarfBuzz objects holds.
std::unique_lock<std::recursive_mutex> FaceLock();

class FontFace {
 public:
  // The face of a file, opened on first use; null when FreeType cannot read it.
  static std::shared_ptr<FontFace> Open(const std::string& path, int index);
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();

  FT_Face Ft() const { return face_; }
  hb_font_t* Hb() const { return font_; }
  // The family name as the face names it.
  std::string Family() const;
  // Sets the em size (26.6 pixels) for the calls that follow; with the lock held.
  void SetEmSize(FT_F26Dot6 em) const;
  // The glyph of a character, 0 when the face has none.
  uint32_t GlyphOf(char32_t character) const;
  // A table of the font file (`tag` as FreeType makes it with FT_MAKE_TAG; 0 for the whole
  // file); none when the face has no such table.
  std::optional<std::vector<uint8_t>> Table(FT_ULong tag) const;

 private:
  explicit FontFace(FT_Face face);

  FT_Face face_;
  hb_font_t* font_;
};

}  // namespace kp::gdi
