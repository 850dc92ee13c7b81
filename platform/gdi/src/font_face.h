// SPDX-License-Identifier: GPL-3.0-or-later
// Font faces: one FreeType face per font file (and face index), opened once per process
// and kept, for what does not depend on a size (names, tables, character maps); and one
// more FreeType face per em size with the HarfBuzz font that shapes with it, for shaping,
// measuring and rendering. FreeType faces are not safe for use from several threads: every
// use of a file's face holds the text lock (FaceLock), and every use of a sized face holds
// that face's own lock, so threads drawing at different sizes never wait for one another.
// A thread that holds a sized face's lock never takes the text lock.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "platform/gdi/text.h"

namespace kp::gdi {

// The lock that every use of FreeType and HarfBuzz objects holds.
std::unique_lock<std::recursive_mutex> FaceLock();

class SizedFace;

class FontFace {
 public:
  // The face of a file, opened on first use; null when FreeType cannot read it.
  static std::shared_ptr<FontFace> Open(const std::string& path, int index);
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();

  FT_Face Ft() const { return face_; }
  // The file the face was opened from and its index in that file.
  const std::string& Path() const { return path_; }
  int Index() const { return index_; }
  // The family name as the face names it.
  std::string Family() const;
  // The glyph of a character, 0 when the face has none.
  uint32_t GlyphOf(char32_t character) const;
  // The face at an em size (26.6 pixels), opened on first use and kept while in use; null
  // when FreeType cannot open it. With the text lock held.
  std::shared_ptr<SizedFace> Sized(FT_F26Dot6 em) const;
  // A table of the font file (`tag` as FreeType makes it with FT_MAKE_TAG; 0 for the whole
  // file); none when the face has no such table.
  std::optional<std::vector<uint8_t>> Table(FT_ULong tag) const;

 private:
  FontFace(FT_Face face, std::string path, int index);

  FT_Face face_;
  std::string path_;
  int index_;
  mutable std::map<FT_F26Dot6, std::shared_ptr<SizedFace>> sizes_;
};

class SizedFace {
 public:
  ~SizedFace();
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;

  // The lock every use of Ft(), Hb() and GlyphOf() holds.
  std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mutex_); }
  FT_Face Ft() const { return face_; }
  hb_font_t* Hb() const { return font_; }
  // The glyph of a character, 0 when the face has none. Shaping asks through it too.
  uint32_t GlyphOf(char32_t character) const;

  // The characters below 256 that shaping leaves as they are (each its own glyph at its own
  // advance) in text of one script, with their advances (26.6 pixels); the text shaping code
  // finds them on first use and keeps them here, with the lock held.
  struct PlainCharacters {
    std::bitset<256> plain;
    std::array<hb_position_t, 256> advances{};
  };
  std::unique_ptr<const PlainCharacters>& PlainSlot(bool latin) const { return plain_characters_[latin ? 1 : 0]; }

  // A glyph's outline as FreeType loads it unhinted at this size, before any transform: the
  // outline code loads each glyph once and keeps it here, with the lock held.
  struct LoadedOutline {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    FT_Pos advance = 0;  // 26.6 pixels along x
  };
  // What the outline code keeps of a glyph: its loaded outline and, made from it, the outline in
  // the records it hands out after the transform last asked for, so that the many asks for a
  // glyph in one transform (the same letters of a text, drawing after drawing) make them once.
  struct TransformedOutline {
    FT_Matrix matrix{};
    GLYPHMETRICS metrics{};  // the black box and the advance
    std::vector<BYTE> records;
  };
  struct OutlineSlot {
    std::shared_ptr<const LoadedOutline> loaded;
    std::shared_ptr<const TransformedOutline> transformed;
  };
  std::map<uint32_t, OutlineSlot>& OutlineSlots() const { return outlines_; }

 private:
  friend class FontFace;
  SizedFace(FT_Face face, FT_F26Dot6 em);

  static constexpr uint32_t kNotLookedUp = UINT32_MAX;

  mutable std::mutex mutex_;
  FT_Face face_;
  hb_font_t* font_;
  // Glyphs of the first 256 characters, each looked up in the font's character map once:
  // captions are mostly Latin text, and each character is asked for twice (to choose the
  // face, then to shape).
  mutable std::array<uint32_t, 256> latin_glyphs_;
  // Text without a script (digits, punctuation) and Latin text.
  mutable std::array<std::unique_ptr<const PlainCharacters>, 2> plain_characters_;
  mutable std::map<uint32_t, OutlineSlot> outlines_;
};

}  // namespace kp::gdi
