// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/font_checks.h"

#include <cstring>
#include <functional>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/win/text.h"

namespace vexport::view {
namespace {

// Searches the installed TrueType faces through the wide GDI enumeration and makes or corrects
// font descriptions from what it finds. The narrow descriptions hold UTF-8, so a face name becomes
// UTF-16 before the enumeration and is turned back for the callbacks. One search routine serves
// both public checks: it takes a description to look for and a predicate, and the predicate copies
// out the face it accepts. CreateFontChecked ends in a new font handle for the caller to delete,
// while ResolveFont rewrites the caller's description, and only after a further search has
// confirmed the face.
constexpr BYTE kDefaultCharset = 1;

// A length of -1 makes the conversion count the terminating null, so the string is sized with it
// and then cut by one: "Arial" gives 6, then a string of 5. A failed conversion gives an empty
// string.
std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

std::string Narrow(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(length - 1));
  return narrow;
}

// Both structures have the same layout up to the face name, so one copy moves the numeric fields
// and the name alone is converted. At most 31 bytes of it are kept, and the zeroed structure
// supplies the terminator.
LOGFONTA ToNarrow(const LOGFONTW& font) {
  LOGFONTA narrow{};
  std::memcpy(&narrow, &font, offsetof(LOGFONTW, lfFaceName));
  const std::string face = Narrow(font.lfFaceName);
  std::strncpy(narrow.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return narrow;
}

LOGFONTW ToWide(const LOGFONTA& font) {
  LOGFONTW wide{};
  std::memcpy(&wide, &font, offsetof(LOGFONTW, lfFaceName));
  const std::wstring face = Wide(font.lfFaceName);
  std::wcsncpy(wide.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return wide;
}

// Every TrueType face the search finds, narrow, until `accept` takes one (answers whether one was).
bool FindTrueType(HDC dc, const LOGFONTA& search, const std::function<bool(const LOGFONTA&)>& accept) {
  LOGFONTW wide = ToWide(search);
  struct Walk {
    const std::function<bool(const LOGFONTA&)>* accept;
    bool found;
  } walk{&accept, false};
  EnumFontFamiliesExW(
      dc, &wide,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) -> int {
        // The lambda captures nothing, since it has to convert to a plain callback pointer; its
        // state comes in through the LPARAM. Returning 1 goes on to the next face and 0 ends the
        // enumeration.
        auto* w = reinterpret_cast<Walk*>(param);
        if ((type & TRUETYPE_FONTTYPE) == 0 || !(*w->accept)(ToNarrow(*font))) return 1;
        w->found = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&walk), 0);
  return walk.found;
}

// A screen device context for the searches, given back when the scope ends.
class ScreenDC {
 public:
  ScreenDC() : dc_(CreateCompatibleDC(nullptr)) {}
  ~ScreenDC() { DeleteDC(dc_); }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// An empty face name matches all faces, and the default charset admits all character sets. The
// pitch and family stay zero, as the enumeration requires.
LOGFONTA SearchFor(const char* face, BYTE charset) {
  LOGFONTA search{};
  search.lfCharSet = charset;
  std::strncpy(search.lfFaceName, face, LF_FACESIZE - 1);
  return search;
}

// Searches twice, as a face list being refreshed may miss a face the first time.
bool FindTwice(HDC dc, const LOGFONTA& search, const std::function<bool(const LOGFONTA&)>& accept) {
  return FindTrueType(dc, search, accept) || FindTrueType(dc, search, accept);
}

}  // namespace

HFONT CreateFontChecked(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                        BYTE italic, BYTE underline, BYTE strike_out, const char* face) {
  ScreenDC screen;
  LOGFONTA found{};
  // The first face offered is taken. A null name becomes an empty one, which lets the first
  // TrueType face of any name through.
  const bool exists = FindTwice(screen.Get(), SearchFor(face != nullptr ? face : "", kDefaultCharset),
                                [&](const LOGFONTA& font) {
                                  found = font;
                                  return true;
                                });
  if (!exists) GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof found, &found);
  // Size, angles, weight and styles come from the caller; charset, precisions, quality, pitch and
  // face come from the font that was found, so they agree with each other.
  return CreateFontW(height, width, escapement, orientation, weight, italic, underline, strike_out, found.lfCharSet,
                     found.lfOutPrecision, found.lfClipPrecision, found.lfQuality, found.lfPitchAndFamily,
                     Wide(found.lfFaceName).c_str());
}

HFONT CreateFontNarrow(const LOGFONTA& font) {
  const LOGFONTW wide = ToWide(font);
  return CreateFontIndirectW(&wide);
}

int32_t ResolveFont(LOGFONTA* font, HDC dc, int32_t substitute) {
  if (font == nullptr || font->lfFaceName[0] == '\0') return 1;
  ScreenDC screen;
  LOGFONTA found = *font;
  const bool exists = FindTrueType(screen.Get(), SearchFor(font->lfFaceName, kDefaultCharset), [&](const LOGFONTA& f) {
    found = f;
    return true;
  });
  bool substituted = false;
  if (!exists) {
    // Without leave to substitute, a missing face leaves the description as it was.
    if (substitute == 0) return 1;
    // The shift drops the two pitch bits, so fixed and variable faces of one family compare equal:
    // 0x21 and 0x22 both give 8.
    const BYTE family = static_cast<BYTE>(font->lfPitchAndFamily >> 2);
    // Ordered from the closest match to the loosest: charset and family, charset alone, family
    // alone, then any TrueType face. Each pass is a whole enumeration, so a later rule is tried
    // only when no installed face met the earlier ones.
    const std::function<bool(const LOGFONTA&)> passes[4] = {
        [&](const LOGFONTA& f) { return f.lfCharSet == font->lfCharSet && (f.lfPitchAndFamily >> 2) == family; },
        [&](const LOGFONTA& f) { return f.lfCharSet == font->lfCharSet; },
        [&](const LOGFONTA& f) { return (f.lfPitchAndFamily >> 2) == family; },
        [](const LOGFONTA&) { return true; },
    };
    for (const auto& pass : passes) {
      substituted = FindTrueType(screen.Get(), SearchFor("", kDefaultCharset), [&](const LOGFONTA& f) {
        if (!pass(f)) return false;
        found = f;
        return true;
      });
      if (substituted) break;
    }
    if (!substituted) return 1;
  }
  LOGFONTA accepted{};
  // The face came from the screen's list, so it is looked up again on the device that will use it,
  // when one is given. The description is not written before this succeeds.
  const bool matched = FindTwice(dc != nullptr ? dc : screen.Get(), SearchFor(found.lfFaceName, found.lfCharSet),
                                 [&](const LOGFONTA& f) {
                                   // The name test holds when the enumerated name equals the found
                                   // name or is a part of it.
                                   const bool same = f.lfCharSet == found.lfCharSet &&
                                                     f.lfOutPrecision == found.lfOutPrecision &&
                                                     f.lfClipPrecision == found.lfClipPrecision &&
                                                     f.lfQuality == found.lfQuality &&
                                                     f.lfPitchAndFamily == found.lfPitchAndFamily &&
                                                     f.lfHeight == found.lfHeight && f.lfWidth == found.lfWidth &&
                                                     std::strstr(found.lfFaceName, f.lfFaceName) != nullptr;
                                   if (same) accepted = f;
                                   return same;
                                 });
  if (!matched) return 1;
  // Height, width, weight and styles are not copied, so the caller's own values survive the change
  // of face.
  std::memcpy(font->lfFaceName, accepted.lfFaceName, LF_FACESIZE);
  font->lfCharSet = accepted.lfCharSet;
  font->lfOutPrecision = accepted.lfOutPrecision;
  font->lfClipPrecision = accepted.lfClipPrecision;
  font->lfQuality = accepted.lfQuality;
  font->lfPitchAndFamily = accepted.lfPitchAndFamily;
  return substituted ? 0 : 1;
}

}  // namespace vexport::view
