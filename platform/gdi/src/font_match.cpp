// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/font_match.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "platform/gdi/text.h"
#include "platform/win/text.h"

namespace kp::gdi {
namespace {

constexpr const char* kSans = "Liberation Sans";
constexpr const char* kSerif = "Liberation Serif";
constexpr const char* kMono = "Liberation Mono";

struct Substitute {
  const wchar_t* windows_name;
  const char* family;
};

constexpr Substitute kSubstitutes[] = {
    {L"Arial", kSans},
    {L"Helvetica", kSans},
    {L"MS Sans Serif", kSans},
    {L"Microsoft Sans Serif", kSans},
    {L"MS Shell Dlg", kSans},
    {L"MS Shell Dlg 2", kSans},
    {L"Segoe UI", kSans},
    {L"Tahoma", kSans},
    {L"System", kSans},
    {L"Trebuchet MS", kSans},
    {L"MS UI Gothic", kSans},
    {L"Verdana", "DejaVu Sans"},
    {L"Times New Roman", kSerif},
    {L"Times", kSerif},
    {L"MS Serif", kSerif},
    {L"Georgia", kSerif},
    {L"Courier New", kMono},
    {L"Courier", kMono},
    {L"Consolas", kMono},
    {L"Lucida Console", kMono},
    {L"Fixedsys", kMono},
    {L"Terminal", kMono},
};

bool SameName(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && kp::ToUpperSimple(a) == kp::ToUpperSimple(b);
}

// Fontconfig's configuration, loaded on first use and again when its files change.
FcConfig*& ConfigSlot() {
  static FcConfig* config = FcConfigReference(nullptr);
  return config;
}
FcConfig* Config() { return ConfigSlot(); }

// The faces found for requests, and for characters a face lacks.
std::map<FaceRequest, std::shared_ptr<FontFace>>& MatchedFaces() {
  static auto* const matched = new std::map<FaceRequest, std::shared_ptr<FontFace>>();
  return *matched;
}
std::map<std::pair<FaceRequest, char32_t>, std::shared_ptr<FontFace>>& FallbackFaces() {
  static auto* const found = new std::map<std::pair<FaceRequest, char32_t>, std::shared_ptr<FontFace>>();
  return *found;
}

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

Pattern RequestPattern(const FaceRequest& request) {
  Pattern pattern(FcPatternCreate());
  const auto* family = reinterpret_cast<const FcChar8*>(request.family.c_str());
  FcPatternAddString(pattern.get(), FC_FAMILY, family);
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(request.weight > 0 ? request.weight : 400));
  FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(Config(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

std::string StringOf(const FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

int IntegerOf(const FcPattern* pattern, const char* object, int fallback) {
  int value = fallback;
  return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

std::shared_ptr<FontFace> FaceOf(const FcPattern* pattern) {
  const std::string path = StringOf(pattern, FC_FILE);
  return path.empty() ? nullptr : FontFace::Open(path, IntegerOf(pattern, FC_INDEX, 0));
}

// The installed faces in the order fontconfig prefers them for a request, sorted once per
// request: a text of many characters that the face lacks walks the same list for each.
std::map<FaceRequest, FontSet>& SortedFaces() {
  static auto* const sorted = new std::map<FaceRequest, FontSet>();
  return *sorted;
}

const FcFontSet* SortedFacesFor(const FaceRequest& request) {
  auto& sorted_faces = SortedFaces();
  if (const auto found = sorted_faces.find(request); found != sorted_faces.end()) return found->second.get();
  const Pattern pattern = RequestPattern(request);
  FcResult result = FcResultNoMatch;
  FontSet sorted(FcFontSort(Config(), pattern.get(), FcFalse, nullptr, &result));
  return sorted_faces.emplace(request, std::move(sorted)).first->second.get();
}

std::shared_ptr<FontFace> FindFallback(const FaceRequest& request, char32_t character) {
  const FcFontSet* sorted = SortedFacesFor(request);
  if (!sorted) return nullptr;
  for (int i = 0; i < sorted->nfont; ++i) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch) continue;
    if (!FcCharSetHasChar(chars, character)) continue;
    if (auto face = FaceOf(sorted->fonts[i]); face && face->GlyphOf(character) != 0) return face;
  }
  return nullptr;
}

InstalledStyle StyleOf(const FcPattern* font) {
  InstalledStyle style;
  style.family = StringOf(font, FC_FAMILY);
  style.style = StringOf(font, FC_STYLE);
  style.full_name = StringOf(font, FC_FULLNAME);
  if (style.full_name.empty()) style.full_name = style.family + " " + style.style;
  style.weight = static_cast<int>(FcWeightToOpenType(IntegerOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR)));
  style.italic = IntegerOf(font, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
  style.fixed_pitch = IntegerOf(font, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO;
  return style;
}

// Regular upright styles first, so that the first style of a family stands for it.
bool StyleOrder(const InstalledStyle& a, const InstalledStyle& b) {
  const auto key = [](const InstalledStyle& s) {
    return std::make_tuple(s.family, s.italic, std::abs(s.weight - 400), s.style);
  };
  return key(a) < key(b);
}

}  // namespace

bool FaceRequest::operator<(const FaceRequest& other) const {
  return std::tie(family, weight, italic) < std::tie(other.family, other.weight, other.italic);
}

std::string SubstituteFamily(std::wstring_view face, BYTE pitch_and_family) {
  if (face.empty()) {
    if ((pitch_and_family & 0xF0) == FF_ROMAN) return kSerif;
    const bool mono = (pitch_and_family & 0xF0) == FF_MODERN || (pitch_and_family & 0x03) == FIXED_PITCH;
    return mono ? kMono : kSans;
  }
  for (const Substitute& substitute : kSubstitutes) {
    if (SameName(face, substitute.windows_name)) return substitute.family;
  }
  return kp::WideToUtf8(face);
}

std::shared_ptr<FontFace> MatchFace(const FaceRequest& request) {
  const auto lock = FaceLock();
  auto* const matched = &MatchedFaces();
  if (const auto found = matched->find(request); found != matched->end()) return found->second;
  const Pattern pattern = RequestPattern(request);
  FcResult result = FcResultNoMatch;
  const Pattern match(FcFontMatch(Config(), pattern.get(), &result));
  auto face = match ? FaceOf(match.get()) : nullptr;
  matched->emplace(request, face);
  return face;
}

std::shared_ptr<FontFace> FallbackFace(const FaceRequest& request, char32_t character) {
  const auto lock = FaceLock();
  auto* const found_faces = &FallbackFaces();
  const std::pair<FaceRequest, char32_t> key{request, character};
  if (const auto found = found_faces->find(key); found != found_faces->end()) return found->second;
  auto face = FindFallback(request, character);
  found_faces->emplace(key, face);
  return face;
}

std::vector<InstalledStyle> InstalledStyles(const std::string& family) {
  const auto lock = FaceLock();
  const Pattern pattern(FcPatternCreate());
  if (!family.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_WEIGHT, FC_SLANT, FC_SPACING, nullptr);
  const FontSet fonts(FcFontList(Config(), pattern.get(), objects));
  FcObjectSetDestroy(objects);
  std::vector<InstalledStyle> styles;
  for (int i = 0; fonts && i < fonts->nfont; ++i) styles.push_back(StyleOf(fonts->fonts[i]));
  std::sort(styles.begin(), styles.end(), StyleOrder);
  if (family.empty()) {
    const auto same_family = [](const InstalledStyle& a, const InstalledStyle& b) { return a.family == b.family; };
    styles.erase(std::unique(styles.begin(), styles.end(), same_family), styles.end());
  }
  return styles;
}

bool BringFontsUpToDate() {
  const auto lock = FaceLock();
  if (FcConfigUptoDate(ConfigSlot()) || !FcInitReinitialize()) return false;
  FcConfigDestroy(ConfigSlot());
  ConfigSlot() = FcConfigReference(nullptr);
  MatchedFaces().clear();
  FallbackFaces().clear();
  SortedFaces().clear();
  return true;
}

}  // namespace kp::gdi
