// SPDX-License-Identifier: GPL-3.0-or-later
// The exported functions of font objects: creation, metrics, faces, enumeration, font
// tables and glyph indexes.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H

#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/font_charsets.h"
#include "platform/gdi/src/font_object.h"
#include "platform/gdi/font.h"
#include "platform/gdi/text.h"
#include "platform/win/text.h"

using kp::gdi::DeviceContext;
using kp::gdi::ResolvedFont;
using kp::gdi::WithDC;
using kp::gdi::WithFont;
using kp::kernel::Guarded;

namespace {

// The array's size is deduced from the argument, so the copy cannot outrun the field. One place is
// kept for the terminator: a field of 32 takes at most 31 characters and a longer name is cut.
template <size_t N>
void CopyName(WCHAR (&out)[N], std::wstring_view name) {
  const size_t count = std::min(name.size(), N - 1);
  std::copy_n(name.data(), count, out);
  out[count] = L'\0';
}

// The font-unit sizes that NEWTEXTMETRICW reports.
void FillDesignMetrics(FT_Face face, NEWTEXTMETRICW& out) {
  // FreeType answers null when the face has no such table and marks a missing OS/2 table with
  // version 0xFFFF, so both are checked. The pointer belongs to the face; the caller holds the
  // face lock while this runs.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const bool has_os2 = os2 && os2->version != 0xFFFF;
  out.ntmSizeEM = face->units_per_EM;
  // usWinDescent counts downwards as a positive number and is added, whereas FreeType's descender
  // is normally negative and is subtracted: 800 and -200 give 1000.
  out.ntmCellHeight = has_os2 ? os2->usWinAscent + os2->usWinDescent
                              : static_cast<UINT>(face->ascender - face->descender);
  // The average width is signed in the table, so a negative one is raised to 0 before it turns
  // unsigned.
  out.ntmAvgWidth = has_os2 ? static_cast<UINT>(std::max<FT_Short>(0, os2->xAvgCharWidth)) : 0;
}

// The kind of a face's outlines: its font type and the ntmFlags bit that tells it.
struct FaceKind {
  DWORD font_type;
  DWORD flag;
};
FaceKind KindOf(FT_Face face) {
  // FreeType may answer null for the format, which a string_view must not be built from. A face
  // matching neither Type 1 name is reported as TrueType, and the "CFF" format then picks the
  // PostScript flag.
  const char* format = FT_Get_Font_Format(face);
  const std::string_view name = format ? format : "";
  if (!FT_IS_SFNT(face) && (name == "Type 1" || name == "CID Type 1")) return {DEVICE_FONTTYPE, NTM_TYPE1};
  return {TRUETYPE_FONTTYPE, name == "CFF" ? NTM_PS_OPENTYPE : NTM_TT_OPENTYPE};
}

// Regular means neither italic nor bold, so it is set only when both tests fail; a bold italic
// style gets both bits. A weight of 600 is below FW_BOLD (700) and counts as regular.
DWORD StyleFlags(const kp::gdi::InstalledStyle& style, DWORD kind_flag) {
  DWORD flags = 0;
  if (style.italic) flags |= NTM_ITALIC;
  if (style.weight >= FW_BOLD) flags |= NTM_BOLD;
  if (!flags) flags = NTM_REGULAR;
  return flags | kind_flag;
}

// Calls `proc` for one installed style in each character set it offers that `charset` asks
// for (every one for DEFAULT_CHARSET); answers what it returned last, or 1 when the style
// cannot be opened (it is skipped) or offers no such set.
int EnumerateStyle(const kp::gdi::InstalledStyle& style, BYTE charset, FONTENUMPROCW proc, LPARAM param) {
  // The structure serves twice: first as the request that resolves the style, with height and
  // width still zero, then as the description handed to `proc`, with both taken from the resolved
  // font.
  ENUMLOGFONTEXW logical{};
  CopyName(logical.elfLogFont.lfFaceName, kp::Utf8ToWide(style.family));
  logical.elfLogFont.lfWeight = style.weight;
  logical.elfLogFont.lfItalic = style.italic ? 1 : 0;
  logical.elfLogFont.lfOutPrecision = OUT_STROKE_PRECIS;
  logical.elfLogFont.lfClipPrecision = CLIP_STROKE_PRECIS;
  logical.elfLogFont.lfQuality = DRAFT_QUALITY;
  logical.elfLogFont.lfPitchAndFamily = style.fixed_pitch ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
  const auto resolved = kp::gdi::FontObject(logical.elfLogFont).Resolved();
  // Answering 1 rather than 0 matters: the caller takes 0 as the callback's wish to stop.
  if (!resolved) return 1;
  logical.elfLogFont.lfHeight = resolved->metrics.tmHeight;
  logical.elfLogFont.lfWidth = resolved->metrics.tmAveCharWidth;
  CopyName(logical.elfFullName, kp::Utf8ToWide(style.full_name));
  CopyName(logical.elfStyle, kp::Utf8ToWide(style.style));
  NEWTEXTMETRICEXW metrics{};
  // Only the TEXTMETRICW part is copied; the design sizes, flags and signature are filled in
  // below.
  static_cast<TEXTMETRICW&>(metrics.ntmTm) = resolved->metrics;
  kp::gdi::FaceCharsets offered;
  FaceKind kind{};
  {
    // The FreeType face is read under the lock, and the results are copied out so that the lock is
    // gone before `proc` runs. The callback is the application's code and may call functions here
    // that take the same lock, such as GetFontData.
    const auto lock = kp::gdi::FaceLock();
    FillDesignMetrics(resolved->face->Ft(), metrics.ntmTm);
    offered = kp::gdi::CharsetsOf(resolved->face->Ft());
    kind = KindOf(resolved->face->Ft());
  }
  metrics.ntmTm.ntmFlags = StyleFlags(style, kind.flag);
  metrics.ntmFontSig = offered.signature;
  int last = 1;
  for (const BYTE set : offered.charsets) {
    if (charset != DEFAULT_CHARSET && set != charset) continue;
    logical.elfLogFont.lfCharSet = set;
    metrics.ntmTm.tmCharSet = set;
    CopyName(logical.elfScript, kp::gdi::ScriptName(set));
    // `proc` gets the start of the larger structures through the older pointer types. The
    // character set and script are rewritten before each call; the other fields are shared by all
    // the calls for this style.
    last = proc(&logical.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&metrics), kind.font_type, param);
    if (last == 0) break;
  }
  return last;
}

// The Unicode ranges of a face's character map, below U+10000, in ascending order, and the
// highest glyph index they map to.
struct MappedRanges {
  std::vector<WCRANGE> ranges;
  DWORD highest_glyph = 0;
};

MappedRanges UnicodeRanges(FT_Face face) {
  MappedRanges mapped;
  std::vector<WCRANGE>& ranges = mapped.ranges;
  FT_UInt glyph = 0;
  // FreeType walks the map in ascending order and sets the glyph to 0 at its end, or at once for
  // an empty map. Ascending order also lets the loop stop at the first code above 0xFFFF.
  for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0 && code <= 0xFFFF;
       code = FT_Get_Next_Char(face, code, &glyph)) {
    mapped.highest_glyph = std::max<DWORD>(mapped.highest_glyph, glyph);
    // A code that directly follows the last range extends it, otherwise a new one begins: 0x41,
    // 0x42 and 0x44 become {0x41, 2} and {0x44, 1}.
    if (!ranges.empty() && static_cast<FT_ULong>(ranges.back().wcLow) + ranges.back().cGlyphs == code) {
      ++ranges.back().cGlyphs;
    } else {
      ranges.push_back({static_cast<WCHAR>(code), 1});
    }
  }
  return mapped;
}

// GDI names a table by its four tag bytes read as a little-endian number; FreeType
// reads them big-endian.
FT_ULong FreeTypeTag(DWORD table) {
  // Reverses the four bytes: "head" arrives as 0x64616568 and leaves as 0x68656164. Zero stays
  // zero.
  return ((table & 0xFF) << 24) | ((table & 0xFF00) << 8) | ((table >> 8) & 0xFF00) | (table >> 24);
}

}  // namespace

extern "C" KPLATFORM_API HFONT CreateFontIndirectW(const LOGFONTW* font) {
  return Guarded<HFONT>(nullptr, [&]() -> HFONT {
    if (!font) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return static_cast<HFONT>(kp::gdi::InsertObject(std::make_shared<kp::gdi::FontObject>(*font)));
  });
}

extern "C" KPLATFORM_API HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight,
                                           DWORD italic, DWORD underline, DWORD strike_out, DWORD charset,
                                           DWORD out_precision, DWORD clip_precision, DWORD quality,
                                           DWORD pitch_and_family, LPCWSTR face) {
  // The DWORD arguments are narrowed to their low byte, so an `italic` of 0x100 would read as 0.
  // The empty braces zero the face name, which stays empty when `face` is null.
  LOGFONTW font{height, width, escapement, orientation, weight,
                static_cast<BYTE>(italic), static_cast<BYTE>(underline), static_cast<BYTE>(strike_out),
                static_cast<BYTE>(charset), static_cast<BYTE>(out_precision), static_cast<BYTE>(clip_precision),
                static_cast<BYTE>(quality), static_cast<BYTE>(pitch_and_family), {}};
  if (face) CopyName(font.lfFaceName, face);
  return CreateFontIndirectW(&font);
}

extern "C" KPLATFORM_API BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics) {
  if (!metrics) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithFont(dc, FALSE, [&](DeviceContext&, const ResolvedFont& font) {
    *metrics = font.metrics;
    return TRUE;
  });
}

extern "C" KPLATFORM_API int GetTextFaceW(HDC dc, int count, LPWSTR face) {
  return WithFont(dc, 0, [&](DeviceContext&, const ResolvedFont& font) {
    // The size includes the terminator, and so does the result of a copy. For "Arial" a null
    // buffer answers 6 whatever `count` is; a `count` of 4 stores "Ari" and answers 4.
    const int needed = static_cast<int>(font.family.size()) + 1;
    if (!face) return needed;
    if (count <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const int copied = std::min(count - 1, needed - 1);
    std::copy_n(font.family.data(), copied, face);
    face[copied] = L'\0';
    return copied + 1;
  });
}

extern "C" KPLATFORM_API int EnumFontFamiliesExW(HDC dc, LPLOGFONTW font, FONTENUMPROCW proc, LPARAM param,
                                                 DWORD /*flags*/) {
  if (!font || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WithDC(dc, 0, [&](DeviceContext&) {
    const wchar_t* begin = font->lfFaceName;
    // The search ends at LF_FACESIZE, so a name that fills the whole field without a terminator is
    // not read past its end.
    const std::wstring name(begin, std::find(begin, begin + LF_FACESIZE, L'\0'));
    const std::string family = name.empty() ? std::string() : kp::gdi::SubstituteFamily(name, font->lfPitchAndFamily);
    int last = 1;
    for (const auto& style : kp::gdi::InstalledStyles(family)) {
      // A 0 from the callback ends the loop over character sets and then this one. A skipped style
      // yields 1, so the final answer can be 1 even if an earlier callback returned something
      // else.
      last = EnumerateStyle(style, font->lfCharSet, proc, param);
      if (last == 0) break;
    }
    return last;
  });
}

extern "C" KPLATFORM_API DWORD GetFontData(HDC dc, DWORD table, DWORD offset, PVOID buffer, DWORD size) {
  return WithFont(dc, GDI_ERROR, [&](DeviceContext&, const ResolvedFont& font) -> DWORD {
    // The lock is held until the bytes are copied out.
    const auto lock = kp::gdi::FaceLock();
    const auto data = font.face->Table(FreeTypeTag(table));
    // Rejecting an offset past the end keeps the subtraction below from wrapping. An offset equal
    // to the size is allowed and leaves 0 bytes. With 100 bytes, offset 90 and size 20, 10 bytes
    // are copied.
    if (!data || offset > data->size()) return GDI_ERROR;
    const DWORD available = static_cast<DWORD>(data->size() - offset);
    if (!buffer || size == 0) return available;
    const DWORD copied = std::min(size, available);
    std::memcpy(buffer, data->data() + offset, copied);
    return copied;
  });
}

KPLATFORM_API bool kp::gdi::GetSelectedFontFile(HDC dc, SelectedFontFile* file) {
  if (!file) return false;
  return WithFont(dc, false, [&](DeviceContext&, const ResolvedFont& font) {
    // The path and index name only the face in its file; the synthetic flags go along because the
    // file does not tell them.
    file->path = font.face->Path();
    file->index = font.face->Index();
    file->synthetic_bold = font.synthetic_bold;
    file->synthetic_italic = font.synthetic_italic;
    return true;
  });
}

extern "C" KPLATFORM_API DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, WORD* indices, DWORD flags) {
  // A count of 0 is valid even with null pointers and answers 0.
  if (count < 0 || (count > 0 && (!text || !indices))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  return WithFont(dc, GDI_ERROR, [&](DeviceContext&, const ResolvedFont& font) -> DWORD {
    const auto lock = kp::gdi::FaceLock();
    const WORD missing = (flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0;
    for (int i = 0; i < count; ++i) {
      // Each UTF-16 unit is looked up by itself, so a surrogate pair takes two entries. An index
      // above 0xFFFF does not fit a WORD and is reported as missing instead of being cut to a
      // wrong glyph.
      const uint32_t glyph = font.face->GlyphOf(static_cast<char32_t>(text[i]));
      indices[i] = glyph == 0 || glyph > 0xFFFF ? missing : static_cast<WORD>(glyph);
    }
    return static_cast<DWORD>(count);
  });
}

extern "C" KPLATFORM_API DWORD GetFontUnicodeRanges(HDC dc, LPGLYPHSET glyphs) {
  return WithFont(dc, DWORD{0}, [&](DeviceContext&, const ResolvedFont& font) -> DWORD {
    MappedRanges mapped;
    {
      // The ranges are copied out of the face, so the lock is needed only for this block.
      const auto lock = kp::gdi::FaceLock();
      mapped = UnicodeRanges(font.face->Ft());
    }
    const std::vector<WCRANGE>& ranges = mapped.ranges;
    DWORD supported = 0;
    // GLYPHSET declares one range itself, so room for one is counted even when the map is empty;
    // `cRanges` still says 0 then. Three ranges need 16 + 3 * 4 = 28 bytes.
    const size_t count = std::max<size_t>(ranges.size(), 1);
    const DWORD size = static_cast<DWORD>(offsetof(GLYPHSET, ranges) + count * sizeof(WCRANGE));
    // The buffer's length is not passed in, so the caller has to ask with null first and provide
    // at least that many bytes.
    if (!glyphs) return size;
    for (const WCRANGE& range : ranges) supported += range.cGlyphs;
    glyphs->cbThis = size;
    glyphs->flAccel = mapped.highest_glyph < 0x100 ? GS_8BIT_INDICES : 0;
    glyphs->cGlyphsSupported = supported;
    glyphs->cRanges = static_cast<DWORD>(ranges.size());
    std::copy(ranges.begin(), ranges.end(), glyphs->ranges);
    return size;
  });
}
