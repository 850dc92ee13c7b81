// SPDX-License-Identifier: GPL-3.0-or-later
// The outline metrics of the selected font, from the tables of its face scaled to its em size.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <string>

#include "platform/gdi/src/font_object.h"
#include "platform/gdi/text.h"
#include "platform/win/text.h"

using kp::gdi::DeviceContext;
using kp::gdi::ResolvedFont;

namespace {

// Font units to pixels at the font's em size.
struct Scale {
  // Pixels per font unit. An em of 1024 is 16 pixels in 1/64 steps; on a face of 2048 units that
  // gives 1/128, so 1900 units are 14.84 and round to 15.
  double factor;
  int operator()(double units) const { return static_cast<int>(std::lround(units * factor)); }
};

// UTF-8 copies of the face's names, so that the strings can be laid out after the face lock is
// released.
struct Names {
  std::string family;
  std::string style;
  std::string full;
};

// Works from general to specific: the values FreeType gives for the face come first, then each
// table that is present overwrites its share. A field without a source keeps the zero of the
// caller's value-initialised record. The face must be scalable, since units_per_EM is a divisor
// here.
template <class Record>
void FillFromFace(FT_Face face, const ResolvedFont& font, Record& out) {
  const Scale px{static_cast<double>(font.em) / 64.0 / face->units_per_EM};
  out.otmEMSquare = face->units_per_EM;
  out.otmfsType = FT_Get_FSType_Flags(face);
  // Font space has y pointing up, so yMax becomes the top and yMin the bottom.
  out.otmrcFontBox = {px(face->bbox.xMin), px(face->bbox.yMax), px(face->bbox.xMax), px(face->bbox.yMin)};
  out.otmAscent = px(face->ascender);
  out.otmDescent = px(face->descender);
  // The descender is normally negative, so adding it takes its depth away: height 2500, ascender
  // 1900 and descender -500 leave 100 units. The clamp keeps a negative gap from wrapping to a
  // huge UINT.
  out.otmLineGap = static_cast<UINT>(std::max(0, px(face->height - face->ascender + face->descender)));
  out.otmMacAscent = out.otmAscent;
  out.otmMacDescent = out.otmDescent;
  out.otmMacLineGap = out.otmLineGap;
  out.otmsUnderscoreSize = px(face->underline_thickness);
  out.otmsUnderscorePosition = px(face->underline_position);
  // Rise 1 with the run left at 0 is an upright caret, which stands when the face has no hhea
  // table.
  out.otmsCharSlopeRise = 1;
  if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
    out.otmMacAscent = px(hhea->Ascender);
    out.otmMacDescent = px(hhea->Descender);
    out.otmMacLineGap = static_cast<UINT>(std::max(0, px(hhea->Line_Gap)));
    out.otmsCharSlopeRise = hhea->caret_Slope_Rise;
    out.otmsCharSlopeRun = hhea->caret_Slope_Run;
  }
  if (const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD))) {
    out.otmusMinimumPPEM = head->Lowest_Rec_PPEM;
  }
  if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
    // The angle is 16.16 fixed-point degrees and the field holds tenths: -786432 is -12 degrees
    // and gives -120.
    out.otmItalicAngle = static_cast<int>(std::lround(post->italicAngle / 65536.0 * 10));
    // FreeType's own underline position is moved by half the thickness; the table's is wanted.
    out.otmsUnderscoreSize = px(post->underlineThickness);
    out.otmsUnderscorePosition = px(post->underlinePosition);
  }
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF; the ascent, descent and gap taken
  // from the face then stand.
  if (!os2 || os2->version == 0xFFFF) return;
  out.otmfsSelection = os2->fsSelection;
  std::memcpy(&out.otmPanoseNumber, os2->panose, sizeof out.otmPanoseNumber);
  out.otmAscent = px(os2->sTypoAscender);
  out.otmDescent = px(os2->sTypoDescender);
  out.otmLineGap = static_cast<UINT>(std::max(0, px(os2->sTypoLineGap)));
  // Both heights joined the table in version 2; for an older one the fields stay zero.
  if (os2->version >= 2) {
    out.otmsCapEmHeight = static_cast<UINT>(std::max(0, px(os2->sCapHeight)));
    out.otmsXHeight = static_cast<UINT>(std::max(0, px(os2->sxHeight)));
  }
  out.otmptSubscriptSize = {px(os2->ySubscriptXSize), px(os2->ySubscriptYSize)};
  out.otmptSubscriptOffset = {px(os2->ySubscriptXOffset), px(os2->ySubscriptYOffset)};
  out.otmptSuperscriptSize = {px(os2->ySuperscriptXSize), px(os2->ySuperscriptYSize)};
  out.otmptSuperscriptOffset = {px(os2->ySuperscriptXOffset), px(os2->ySuperscriptYOffset)};
  out.otmsStrikeoutSize = static_cast<UINT>(std::max(0, px(os2->yStrikeoutSize)));
  out.otmsStrikeoutPosition = px(os2->yStrikeoutPosition);
}

// The structures agree up to tmFirstChar, so that part is copied as one block. The four characters
// then shrink from WCHAR to BYTE, which shifts the later offsets, so the rest goes field by field.
// A character above 255 becomes 255.
void Narrow(const TEXTMETRICW& wide, TEXTMETRICA& out) {
  std::memcpy(&out, &wide, offsetof(TEXTMETRICA, tmFirstChar));
  const auto byte = [](WCHAR c) { return static_cast<BYTE>(c < 256 ? c : 255); };
  out.tmFirstChar = byte(wide.tmFirstChar);
  out.tmLastChar = byte(wide.tmLastChar);
  out.tmDefaultChar = byte(wide.tmDefaultChar);
  out.tmBreakChar = byte(wide.tmBreakChar);
  out.tmItalic = wide.tmItalic;
  out.tmUnderlined = wide.tmUnderlined;
  out.tmStruckOut = wide.tmStruckOut;
  out.tmPitchAndFamily = wide.tmPitchAndFamily;
  out.tmCharSet = wide.tmCharSet;
}
void Narrow(const TEXTMETRICW& wide, TEXTMETRICW& out) { out = wide; }

// The unnamed argument only selects the overload by its type. The terminator is part of the
// result, so adding up sizes gives complete offsets.
std::string Text(const std::string& utf8, char) { return utf8 + '\0'; }
std::string Text(const std::string& utf8, wchar_t) {
  const std::wstring wide = kp::Utf8ToWide(utf8) + L'\0';
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

// Builds the record and its strings locally, then copies what fits. The strings follow the record
// directly, and the name fields hold byte offsets from the start of the record, not addresses.
template <class Record, class Char>
UINT OutlineMetrics(HDC dc, UINT size, Record* out) {
  return kp::gdi::WithFont(dc, UINT{0}, [&](DeviceContext&, const ResolvedFont& font) -> UINT {
    Record record{};
    Names names;
    {
      const auto lock = kp::gdi::FaceLock();
      FT_Face face = font.face->Ft();
      if (!FT_IS_SCALABLE(face)) return 0;
      FillFromFace(face, font, record);
      names.family = font.face->Family();
      names.style = face->style_name ? face->style_name : "";
      names.full = names.style.empty() ? names.family : names.family + " " + names.style;
    }
    Narrow(font.metrics, record.otmTextMetrics);
    std::string texts;
    char** fields[] = {&record.otmpFamilyName, &record.otmpFaceName, &record.otmpStyleName, &record.otmpFullName};
    const std::string* values[] = {&names.family, &names.family, &names.style, &names.full};
    // Each offset is taken before its string is appended. Narrow "Abc" with style "Bold" gives
    // sizeof(Record) plus 0, 4, 8 and 13, and 22 bytes of text in all.
    for (int i = 0; i < 4; ++i) {
      *fields[i] = reinterpret_cast<char*>(sizeof(Record) + texts.size());
      texts += Text(*values[i], Char{});
    }
    const UINT needed = static_cast<UINT>(sizeof(Record) + texts.size());
    record.otmSize = needed;
    if (!out) return needed;
    if (size < sizeof(Record)) {
      std::memcpy(out, &record, size);
      return size;
    }
    std::memcpy(out, &record, sizeof(Record));
    // With room for the record but not for all the strings, no string is copied; otmSize still
    // tells the caller the full size to allocate.
    if (size < needed) return sizeof(Record);
    std::memcpy(reinterpret_cast<char*>(out) + sizeof(Record), texts.data(), texts.size());
    return needed;
  });
}

}  // namespace

extern "C" KPLATFORM_API UINT GetOutlineTextMetricsW(HDC dc, UINT size, LPOUTLINETEXTMETRICW metrics) {
  return OutlineMetrics<OUTLINETEXTMETRICW, wchar_t>(dc, size, metrics);
}

extern "C" KPLATFORM_API UINT GetOutlineTextMetricsA(HDC dc, UINT size, LPOUTLINETEXTMETRICA metrics) {
  return OutlineMetrics<OUTLINETEXTMETRICA, char>(dc, size, metrics);
}
