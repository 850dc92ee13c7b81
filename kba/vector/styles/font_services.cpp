// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/font_services.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kba/code_pages.h"
#include "kba/media/util.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/styles/font_styles_installed.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

// The script words of face names of the 16-bit Windows era, with their character sets.
struct ScriptWord {
  const char* word;
  BYTE charset;
};
// Compared without regard to case with the last word of a face name, as in "Arial CYR", which
// stands for Arial in the Russian set.
constexpr ScriptWord kScriptWords[] = {
    {"CE", EASTEUROPE_CHARSET}, {"CYR", RUSSIAN_CHARSET},   {"GREEK", GREEK_CHARSET},
    {"TUR", TURKISH_CHARSET},   {"BALTIC", BALTIC_CHARSET},
};

// Compares without regard to case. The lengths are compared first, in UTF-8 bytes, so texts of
// different byte length are unequal without any conversion.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && kp::ToUpperSimple(kp::Utf8ToWide(a)) == kp::ToUpperSimple(kp::Utf8ToWide(b));
}

LOGFONTW WideOf(const LOGFONTA& font) {
  LOGFONTW wide{};
  // Both record types have the same layout up to the face name, so that part is copied as it is
  // and just the name needs converting.
  std::memcpy(&wide, &font, offsetof(LOGFONTA, lfFaceName));
  const std::wstring face = kp::Utf8ToWide(std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)));
  // At most 31 characters are copied; the last one stays zero from the initialisation and ends the
  // name.
  std::wcsncpy(wide.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return wide;
}

void SetFace(LOGFONTA& font, std::string_view face) {
  // The whole field is cleared first, so nothing of a longer old name stays behind and the name,
  // cut to 31 bytes, is always terminated.
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::memcpy(font.lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1));
}

// The length is bounded by the field, so a name that fills all of it without a terminator is not
// read past its end.
std::string FaceOf(const LOGFONTA& font) { return std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)); }

// One reported font: its face (UTF-8), character set and font type; false stops.
using FaceVisitor = std::function<bool(const std::string& face, BYTE charset, DWORD type)>;

// The visitor travels as an address in the callback's parameter. That works because the
// enumeration has finished before Enumerate returns, while the visitor is still alive.
int VisitFont(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) {
  const auto& visit = *reinterpret_cast<const FaceVisitor*>(param);
  return visit(kp::WideToUtf8(font->lfFaceName), font->lfCharSet, type) ? 1 : 0;
}

// Enumerates the fonts of a record's face (all faces for an empty one) in its character set
// on the thread's screen device context, with the pitch and family left open.
void Enumerate(const LOGFONTA& font, const FaceVisitor& visit) {
  LOGFONTW request = WideOf(font);
  request.lfPitchAndFamily = 0;
  EnumFontFamiliesExW(KvdGetThreadScreenDC(), &request, VisitFont, reinterpret_cast<LPARAM>(&visit), 0);
}

// The type must equal one of the two values exactly, so raster fonts do not count as installed.
bool IsInstalledType(DWORD type) { return type == TRUETYPE_FONTTYPE || type == DEVICE_FONTTYPE; }

// Whether the record's face is installed in the set.
bool Installed(const LOGFONTA& font, BYTE charset) {
  LOGFONTA probe = font;
  probe.lfCharSet = charset;
  bool found = false;
  // An empty face lists all faces, so the answer is then true as soon as any face of an installed
  // type has the set.
  Enumerate(probe, [&](const std::string&, BYTE set, DWORD type) {
    found = set == charset && IsInstalledType(type);
    return !found;
  });
  return found;
}

// Whether the face offers the set at all (any font type).
bool Offers(const LOGFONTA& font, BYTE charset) {
  // Unlike Installed, this accepts raster fonts too; KvdValidateCharsetForFont just needs a set
  // that the face can show.
  LOGFONTA probe = font;
  probe.lfCharSet = charset;
  bool found = false;
  Enumerate(probe, [&](const std::string&, BYTE set, DWORD) {
    found = set == charset;
    return !found;
  });
  return found;
}

// ---- Names of the character sets ----

struct CharsetNames {
  BYTE charset;
  UINT display;  // text numbers in the language module, 0 for none
  UINT shortcut;
};
// A set with 0 for its text numbers is known but has no name, so CharsetName gives null for it
// just as for a set that is not listed.
constexpr CharsetNames kCharsetNames[] = {
    {EASTEUROPE_CHARSET, 2344, 2345}, {RUSSIAN_CHARSET, 2346, 2347},  {GREEK_CHARSET, 2348, 2349},
    {TURKISH_CHARSET, 2350, 2351},    {BALTIC_CHARSET, 2352, 2353},   {SYMBOL_CHARSET, 2354, 2355},
    {ANSI_CHARSET, 2356, 2357},       {HEBREW_CHARSET, 2358, 2359},   {ARABIC_CHARSET, 2360, 2361},
    {VIETNAMESE_CHARSET, 2362, 2363}, {SHIFTJIS_CHARSET, 2482, 2483}, {HANGUL_CHARSET, 0, 0},
    {GB2312_CHARSET, 0, 0},           {CHINESEBIG5_CHARSET, 0, 0},    {JOHAB_CHARSET, 0, 0},
    {THAI_CHARSET, 0, 0},
};

// The text of a set's name, loaded on first need and kept; null without one (a load that
// gives nothing is tried again next time).
const char* CharsetName(UINT charset, bool shortcut) {
  static std::mutex lock;
  // A text is written once, while it is empty, and then left alone. The pointers handed out
  // therefore stay valid after the lock is released, for as long as the library is loaded.
  static std::string texts[std::size(kCharsetNames)][2];
  const auto row = std::find_if(std::begin(kCharsetNames), std::end(kCharsetNames),
                                [&](const CharsetNames& r) { return r.charset == (charset & 0xFF); });
  // Just the low byte of the number was compared: 460 is 0x1CC, its low byte 0xCC is 204, and so
  // it finds the Russian row.
  if (row == std::end(kCharsetNames)) return nullptr;
  const UINT id = shortcut ? row->shortcut : row->display;
  if (id == 0) return nullptr;
  const std::lock_guard hold(lock);
  std::string& text = texts[row - std::begin(kCharsetNames)][shortcut ? 1 : 0];
  if (text.empty()) {
    wchar_t loaded[128] = {};
    if (LoadStringW(KvdGetResourceInstExt(), id, loaded, 128) > 0) text = kp::WideToUtf8(loaded);
  }
  return text.empty() ? nullptr : text.c_str();
}

// ---- Substitution state ----

struct Replacement {
  // The record as it was asked for and as it was after the replacement; Record tells pairs apart
  // by face and character set alone.
  LOGFONTA requested;
  LOGFONTA replacement;
};

// What lasts between the begin and the end of a substitution: while `active` is false,
// KvdSubstituteFont changes nothing.
struct Substitution {
  bool active = false;
  std::vector<Replacement> list;
  std::vector<std::vector<std::string>> families;  // the family table, once read
  bool families_read = false;
};
// Built on first use, so that loading the library builds nothing, and never destroyed: it
// holds only memory.
Substitution& Substitutions() {
  static Substitution* const substitution = new Substitution;
  return *substitution;
}

// The family table beside the support library: a line per family of faces that stand in for
// one another, names separated by commas; an empty line ends the table.
std::vector<std::vector<std::string>> ReadFamilyTable() {
  // The folder is that of the module holding this code, found by the address of one of its
  // functions, not that of the running program. The file name is appended directly, so the folder
  // has to end with a separator.
  const std::wstring folder = kp::ModuleDirectory(kp::ModuleOfAddress(reinterpret_cast<const void*>(&KvdSubstituteFont)));
  std::ifstream file(kp::WideToUtf8(folder) + "font.dat", std::ios::binary);
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (file && std::getline(file, line)) {
    // A carriage return before the line feed turns into one more separator, and the empty field it
    // leaves is dropped below: "Arial,Helvetica\r" gives just the two names.
    std::replace(line.begin(), line.end(), '\r', ',');
    if (line.empty()) break;
    std::vector<std::string> names;
    std::istringstream fields(line);
    for (std::string name; std::getline(fields, name, ',');) {
      if (!name.empty()) names.push_back(name);
    }
    lines.push_back(std::move(names));
  }
  return lines;
}

const std::vector<std::vector<std::string>>& FamilyTable() {
  Substitution& substitution = Substitutions();
  if (!substitution.families_read) {
    substitution.families = ReadFamilyTable();
    // A missing table is looked for again at the next substitution.
    substitution.families_read = !substitution.families.empty();
  }
  return substitution.families;
}

void Record(const LOGFONTA& requested, const LOGFONTA& replacement) {
  const auto same = [&](const Replacement& r) {
    return SameText(FaceOf(r.requested), FaceOf(requested)) && r.requested.lfCharSet == requested.lfCharSet &&
           SameText(FaceOf(r.replacement), FaceOf(replacement)) && r.replacement.lfCharSet == replacement.lfCharSet;
  };
  // Asking again for the same face and set with the same result adds nothing, so the list holds
  // each pair once.
  std::vector<Replacement>& list = Substitutions().list;
  if (std::none_of(list.begin(), list.end(), same)) list.push_back({requested, replacement});
}

// Replaces the record's face (and set) and remembers the pair.
int Replace(LOGFONTA& font, std::string_view face, BYTE charset) {
  // The change is made on a copy, as Record needs the request still untouched. Height, weight and
  // the other fields carry over from the request. The result is always 1, so KvdSubstituteFont can
  // return it directly.
  LOGFONTA replacement = font;
  SetFace(replacement, face);
  replacement.lfCharSet = charset;
  Record(font, replacement);
  font = replacement;
  return 1;
}

// The first installed name of the line most like the requested face, above 0.5.
std::string FamilyCandidate(const LOGFONTA& font) {
  const std::string requested = FaceOf(font);
  // A line must score above this to be considered, and above the best line so far after that; of
  // two equal lines the earlier one wins.
  double best = 0.5;
  std::string candidate;
  for (const std::vector<std::string>& line : FamilyTable()) {
    double similarity = 0;
    for (const std::string& name : line) {
      const double s = KdaUtilStringSimilarity(requested.c_str(), name.c_str());
      if (s > 0.5) similarity = std::max(similarity, s);
    }
    // A line counts by its most similar name, but the name taken from it is the first installed
    // one in the order of the file. If the line has none, `best` stays as it was and a weaker line
    // can still win: after a line of 0.9 with nothing installed, one of 0.7 with an installed face
    // is used.
    if (similarity <= best) continue;
    for (const std::string& name : line) {
      LOGFONTA probe = font;
      SetFace(probe, name);
      if (!Installed(probe, font.lfCharSet)) continue;
      candidate = name;
      best = similarity;
      break;
    }
  }
  return candidate;
}

// The installed face of the set most like the requested one (the first of equal scores).
std::string NearestFace(const LOGFONTA& font, BYTE charset) {
  const std::string requested = FaceOf(font);
  // The face stays empty, which makes the enumeration run over all faces of the set.
  LOGFONTA all{};
  all.lfCharSet = charset;
  std::string nearest;
  // Starting below 0 lets even a face with a similarity of 0 be taken. There is no threshold as in
  // FamilyCandidate, so a set with an installed face yields some name.
  double best = -1;
  Enumerate(all, [&](const std::string& face, BYTE set, DWORD type) {
    if (set != charset || !IsInstalledType(type)) return true;
    const double score = KdaUtilStringSimilarity(requested.c_str(), face.c_str());
    if (score > best) {
      best = score;
      nearest = face;
    }
    return true;
  });
  return nearest;
}

}  // namespace

// The text belongs to the library and must not be freed by the caller; null means that the set has
// no name or that it could not be loaded.
const char* KvdTranslateCharSetToString(UINT charset) { return CharsetName(charset, false); }

const char* KvdTranslateCharSetToShortcut(UINT charset) { return CharsetName(charset, true); }

// Gives the different character sets of the face in the order in which they are first reported.
// The caller gets an array to return through KvdFreeEnumeratedCharSets; without any set, or with a
// null argument, it gets null, and a count that was passed is 0.
BYTE* KvdEnumCharSetsInFont(const LOGFONTA* font, int* count) {
  if (count) *count = 0;
  if (!font || !count) return nullptr;
  LOGFONTA probe = *font;
  // The default set as a request stands for every set, so the face is reported once for each one
  // it has.
  probe.lfCharSet = DEFAULT_CHARSET;
  probe.lfPitchAndFamily = DEFAULT_PITCH;
  std::vector<BYTE> sets;
  Enumerate(probe, [&](const std::string&, BYTE set, DWORD) {
    if (std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
    // A byte has 256 values, so with that many different sets found there is nothing left to look
    // for.
    return sets.size() < 256;
  });
  if (sets.empty()) return nullptr;
  auto* out = new BYTE[sets.size()];
  std::copy(sets.begin(), sets.end(), out);
  *count = static_cast<int>(sets.size());
  return out;
}

void KvdFreeEnumeratedCharSets(BYTE* charsets) { delete[] charsets; }

BYTE KvdValidateCharsetForFont(const LOGFONTA* font, BYTE charset) {
  if (!font) return ANSI_CHARSET;
  // The wanted set is tried first, then ANSI, then symbol: for a pure symbol font a request for
  // Russian ends at SYMBOL_CHARSET. If the face offers none of them, or is not there at all, the
  // answer is ANSI.
  for (const BYTE probe : {charset, ANSI_CHARSET, SYMBOL_CHARSET}) {
    if (Offers(*font, probe)) return probe;
  }
  return ANSI_CHARSET;
}

// Looks up a real TrueType font of the face and uses its record as the model, so that character
// set, pitch and family fit the face; the caller's size, angles and style are then written over
// it. The caller owns the font and gives it back through KvdDeleteFontSafe.
HFONT KvdCreateFontSafe(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                        BYTE underline, BYTE strike_out, const char* face) {
  const HDC dc = GetDC(nullptr);
  LOGFONTW model{};
  bool found = false;
  LOGFONTW request{};
  request.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(request.lfFaceName, kp::Utf8ToWide(face ? face : "").c_str(), LF_FACESIZE - 1);
  // An empty name would list all faces and take whichever TrueType font came first, so the search
  // is skipped and the default GUI font becomes the model.
  if (request.lfFaceName[0]) {
    struct Search {
      LOGFONTW* model;
      bool* found;
    } search{&model, &found};
    EnumFontFamiliesExW(
        dc, &request,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) -> int {
          if (type != TRUETYPE_FONTTYPE) return 1;
          auto* s = reinterpret_cast<Search*>(param);
          *s->model = *font;
          *s->found = true;
          // Stops at the first TrueType font, whose record is the model; fonts of other types were
          // passed over.
          return 0;
        },
        reinterpret_cast<LPARAM>(&search), 0);
  }
  ReleaseDC(nullptr, dc);
  if (!found) GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof model, &model);
  LOGFONTW font = model;
  font.lfHeight = height;
  font.lfWidth = width;
  font.lfEscapement = escapement;
  font.lfOrientation = orientation;
  font.lfWeight = weight;
  font.lfItalic = italic;
  font.lfUnderline = underline;
  font.lfStrikeOut = strike_out;
  return CreateFontIndirectW(&font);
}

BOOL KvdDeleteFontSafe(HFONT font) { return DeleteObject(font); }

// Splits a PostScript name into face, style and character set.
// "TimesNewRomanPS-BoldItalicMT.WinCyrillic" gives the face "TimesNewRoman", bold, italic, in the
// Russian set. The result is 0 only for a null argument; a name without any of these parts still
// gives 1, with normal weight and the user's default set.
int KvdDecodePostsciptFontName(const char* name, LOGFONTA* font) {
  if (!name || !font) return 0;
  *font = LOGFONTA{};
  font->lfCharSet = KvdGetUserDefaultCharSet();
  const std::string_view text(name);
  if (const size_t dot = text.find('.'); dot != std::string_view::npos && dot + 1 < text.size()) {
    const std::string_view script = text.substr(dot + 1);
    if (SameText(script, "WinEastEuropean")) font->lfCharSet = EASTEUROPE_CHARSET;
    if (SameText(script, "WinCyrillic")) font->lfCharSet = RUSSIAN_CHARSET;
  }
  // Bit 1 stands for bold and bit 2 for italic. Words are looked for anywhere after the dash and
  // their bits combined, so "BoldOblique" gives 3; the words with 0 change nothing.
  int style = 0;
  if (const size_t dash = text.find('-'); dash != std::string_view::npos && dash + 1 < text.size()) {
    const std::wstring words = kp::ToUpperSimple(kp::Utf8ToWide(text.substr(dash + 1)));
    struct StyleWord {
      const wchar_t* word;
      int value;
    };
    constexpr StyleWord kStyleWords[] = {{L"THIN", 0},   {L"LIGHT", 0},  {L"REGULAR", 0}, {L"BOOK", 0},
                                         {L"MEDIUM", 1}, {L"DEMI", 1},   {L"BOLD", 1},    {L"HEAVY", 1},
                                         {L"BLACK", 1},  {L"ITALIC", 2}, {L"KURSIV", 2},  {L"OBLIQUE", 2}};
    for (const StyleWord& word : kStyleWords) {
      if (words.find(word.word) != std::wstring::npos) style |= word.value;
    }
  }
  font->lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
  font->lfItalic = (style & 2) ? 1 : 0;
  std::string face(text.substr(0, LF_FACESIZE - 1));
  face = face.substr(0, face.find('.'));
  face = face.substr(0, face.find('-'));
  // One ending at most is removed, the first that fits. PSMT has to come before MT: otherwise
  // "TimesNewRomanPSMT" would keep its PS.
  for (const std::string_view vendor : {"PSMT", "MT", "ITC", "BE", "PS", "TCE"}) {
    if (face.size() >= vendor.size() && face.compare(face.size() - vendor.size(), vendor.size(), vendor) == 0) {
      face.resize(face.size() - vendor.size());
      break;
    }
  }
  SetFace(*font, face);
  return 1;
}

int KvdDecodeWin16FontName(LOGFONTA* font) {
  // A face that is installed under its full name is left alone, even if its last word looks like a
  // script word.
  if (!font || Installed(*font, font->lfCharSet)) return 0;
  const std::string face = FaceOf(*font);
  const size_t blank = face.rfind(' ');
  if (blank == std::string::npos || blank + 1 == face.size()) return 0;
  const std::string word = face.substr(blank + 1);
  for (const ScriptWord& script : kScriptWords) {
    // "Arial CYR" becomes "Arial" with RUSSIAN_CHARSET. With another last word, as in "Arial
    // Narrow", no row fits and the record stays unchanged. Whether the shortened face is installed
    // is not checked here.
    if (!SameText(word, script.word)) continue;
    font->lfCharSet = script.charset;
    SetFace(*font, face.substr(0, blank));
    return 1;
  }
  return 0;
}

int KvdBeginFontSubstitution() {
  // Replacements of an earlier run are forgotten, while a family table already read is kept.
  Substitutions().list.clear();
  Substitutions().active = true;
  return 0;
}

int KvdIsFontSubstitutionEnabled() { return Substitutions().active ? 1 : 0; }

int KvdSubstituteFont(LOGFONTA* font) {
  if (!font || !Substitutions().active || Installed(*font, font->lfCharSet)) return 0;
  const std::string face = FaceOf(*font);
  for (const Replacement& r : Substitutions().list) {
    if (SameText(FaceOf(r.requested), face) && r.requested.lfCharSet == font->lfCharSet) {
      *font = r.replacement;
      return 1;
    }
  }
  // The same face in the ANSI set comes before any other face: the look is kept and the character
  // set given up.
  if (Installed(*font, ANSI_CHARSET)) return Replace(*font, face, ANSI_CHARSET);
  if (const std::string candidate = FamilyCandidate(*font); !candidate.empty()) {
    return Replace(*font, candidate, font->lfCharSet);
  }
  // From here on likeness is all that counts, first among the faces of the wanted set and then
  // among those of the ANSI set.
  if (const std::string nearest = NearestFace(*font, font->lfCharSet); !nearest.empty()) {
    return Replace(*font, nearest, font->lfCharSet);
  }
  if (const std::string nearest = NearestFace(*font, ANSI_CHARSET); !nearest.empty()) {
    return Replace(*font, nearest, ANSI_CHARSET);
  }
  // Reached only when neither set has an installed face; the name is then taken without a check.
  return Replace(*font, "Arial", ANSI_CHARSET);
}

// No host here is the vector drawing program that collects the replacements, so the end only
// forgets them.
void KvdEndFontSubstitution() {
  // The family table goes as well, so the next substitution reads the file again.
  Substitutions() = Substitution{};
}

// Weight and slant are compared with the metrics of each font that the enumeration reports for the
// face. Weights must be equal, not just near: a request for 600 is not met by a face of 700.
int fontExactStyleExists(const LOGFONTW* font) {
  if (!font) return 0;
  LOGFONTW request = *font;
  request.lfPitchAndFamily = 0;
  struct Wanted {
    LONG weight;
    bool italic;
    bool found;
  } wanted{font->lfWeight, font->lfItalic != 0, false};
  EnumFontFamiliesExW(
      KvdGetThreadScreenDC(), &request,
      [](const LOGFONTW*, const TEXTMETRICW* metrics, DWORD type, LPARAM param) -> int {
        auto& w = *reinterpret_cast<Wanted*>(param);
        w.found = (type & TRUETYPE_FONTTYPE) && metrics->tmWeight == w.weight && (metrics->tmItalic != 0) == w.italic;
        // Stops at the first match; going on would let the next font overwrite `found`.
        return w.found ? 0 : 1;
      },
      reinterpret_cast<LPARAM>(&wanted), 0);
  return wanted.found ? 1 : 0;
}
