// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/font_face.h"

#include <map>
#include <utility>

#include <hb-ft.h>

#include FT_TRUETYPE_TABLES_H

namespace kp::gdi {
namespace {

std::recursive_mutex& TextMutex() {
  static std::recursive_mutex* const mutex = new std::recursive_mutex();
  return *mutex;
}

// The FreeType library and the faces opened from it live for the whole process: fonts
// selected into DCs of static objects may be used while static destructors run.
FT_Library Library() {
  static FT_Library const library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return library;
}

using FaceKey = std::pair<std::string, int>;

// Sizes kept per face beyond those in use: a view that zooms its text through many sizes
// lets the unused ones go.
constexpr size_t kKeptSizes = 16;

std::map<FaceKey, std::shared_ptr<FontFace>>& OpenFaces() {
  static auto* const faces = new std::map<FaceKey, std::shared_ptr<FontFace>>();
  return *faces;
}

}  // namespace

std::unique_lock<std::recursive_mutex> FaceLock() { return std::unique_lock(TextMutex()); }

std::shared_ptr<FontFace> FontFace::Open(const std::string& path, int index) {
  const auto lock = FaceLock();
  auto& faces = OpenFaces();
  const FaceKey key{path, index};
  if (const auto found = faces.find(key); found != faces.end()) return found->second;
  FT_Face face = nullptr;
  if (!Library() || FT_New_Face(Library(), path.c_str(), index, &face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    return nullptr;
  }
  std::shared_ptr<FontFace> opened(new FontFace(face, path, index));
  faces.emplace(key, opened);
  return opened;
}

FontFace::FontFace(FT_Face face, std::string path, int index) : face_(face), path_(std::move(path)), index_(index) {}

FontFace::~FontFace() { FT_Done_Face(face_); }

std::string FontFace::Family() const { return face_->family_name ? face_->family_name : ""; }

uint32_t FontFace::GlyphOf(char32_t character) const { return FT_Get_Char_Index(face_, character); }

std::shared_ptr<SizedFace> FontFace::Sized(FT_F26Dot6 em) const {
  if (const auto found = sizes_.find(em); found != sizes_.end()) return found->second;
  if (sizes_.size() >= kKeptSizes) {
    std::erase_if(sizes_, [](const auto& entry) { return entry.second.use_count() == 1; });
  }
  FT_Face face = nullptr;
  if (FT_New_Face(Library(), path_.c_str(), index_, &face) != 0) return nullptr;
  std::shared_ptr<SizedFace> sized(new SizedFace(face, em));
  sizes_.emplace(em, sized);
  return sized;
}

namespace {

hb_bool_t NominalGlyph(hb_font_t*, void* sized, hb_codepoint_t character, hb_codepoint_t* glyph, void*) {
  *glyph = static_cast<const SizedFace*>(sized)->GlyphOf(character);
  return *glyph != 0;
}

// Shaping functions that take characters' glyphs from the sized face and everything else
// from FreeType's functions of the parent font.
hb_font_funcs_t* GlyphLookupFuncs() {
  static hb_font_funcs_t* const funcs = [] {
    hb_font_funcs_t* made = hb_font_funcs_create();
    hb_font_funcs_set_nominal_glyph_func(made, NominalGlyph, nullptr, nullptr);
    hb_font_funcs_make_immutable(made);
    return made;
  }();
  return funcs;
}

}  // namespace

SizedFace::SizedFace(FT_Face face, FT_F26Dot6 em) : face_(face) {
  latin_glyphs_.fill(kNotLookedUp);
  FT_Set_Char_Size(face_, 0, em, 72, 72);
  hb_font_t* freetype = hb_ft_font_create_referenced(face_);
  hb_ft_font_set_load_flags(freetype, FT_LOAD_DEFAULT);
  font_ = hb_font_create_sub_font(freetype);
  hb_font_destroy(freetype);  // the sub-font keeps its parent
  hb_font_set_funcs(font_, GlyphLookupFuncs(), this, nullptr);
}

// Faces are made and done with through the library, which the text lock guards.
SizedFace::~SizedFace() {
  const auto lock = FaceLock();
  hb_font_destroy(font_);
  FT_Done_Face(face_);
}

uint32_t SizedFace::GlyphOf(char32_t character) const {
  if (character >= latin_glyphs_.size()) return FT_Get_Char_Index(face_, character);
  uint32_t& glyph = latin_glyphs_[character];
  if (glyph == kNotLookedUp) glyph = FT_Get_Char_Index(face_, character);
  return glyph;
}

std::optional<std::vector<uint8_t>> FontFace::Table(FT_ULong tag) const {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face_, tag, 0, nullptr, &length) != 0) return std::nullopt;
  std::vector<uint8_t> bytes(length);
  if (length > 0 && FT_Load_Sfnt_Table(face_, tag, 0, bytes.data(), &length) != 0) return std::nullopt;
  return bytes;
}

}  // namespace kp::gdi
