// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/font_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_TRUETYPE_TABLES_H

#include "platform/gdi/src/device_context.h"
#include "platform/win/text.h"

namespace kp::gdi {
namespace {

// Sizes beyond this many pixels are clamped: FreeType refuses larger ones.
constexpr LONG kMaxPixels = 16384;

struct VerticalMetrics {
  FT_Long ascent;   // font units
  FT_Long descent;  // font units, positive below the baseline
  FT_Long line_gap;
};

// The Windows metrics of the face, the horizontal header's where the face has none.
VerticalMetrics WindowsMetrics(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const FT_Long hhea_ascent = face->ascender;
  const FT_Long hhea_descent = -face->descender;
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const FT_Long hhea_gap = hhea ? hhea->Line_Gap : 0;
  if (!os2 || os2->version == 0xFFFF || os2->usWinAscent + os2->usWinDescent == 0) {
    return {hhea_ascent, hhea_descent, hhea_gap};
  }
  const FT_Long win_height = os2->usWinAscent + os2->usWinDescent;
  const FT_Long gap = std::max<FT_Long>(0, hhea_gap - (win_height - (hhea_ascent + hhea_descent)));
  return {os2->usWinAscent, os2->usWinDescent, gap};
}

LONG Scaled(FT_Long units, double scale) { return static_cast<LONG>(std::lround(static_cast<double>(units) * scale)); }

FT_F26Dot6 EmSize(LONG height, const VerticalMetrics& vertical, FT_UShort units_per_em) {
  if (height < 0) return static_cast<FT_F26Dot6>(-std::max(height, -kMaxPixels)) * 64;
  const LONG cell = height == 0 ? kDefaultCellHeight : std::min(height, kMaxPixels);
  const FT_Long cell_units = std::max<FT_Long>(1, vertical.ascent + vertical.descent);
  return std::max<FT_F26Dot6>(64, static_cast<FT_F26Dot6>(cell) * 64 * units_per_em / cell_units);
}

BYTE PitchAndFamily(const LOGFONTW& logical, FT_Face face) {
  const bool fixed = FT_IS_FIXED_WIDTH(face);
  BYTE family = logical.lfPitchAndFamily & 0xF0;
  if (family == FF_DONTCARE) family = fixed ? FF_MODERN : FF_SWISS;
  return static_cast<BYTE>(family | TMPF_VECTOR | TMPF_TRUETYPE | (fixed ? 0 : TMPF_FIXED_PITCH));
}

void FillCharacterRange(FT_Face face, TEXTMETRICW& metrics) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const bool has_os2 = os2 && os2->version != 0xFFFF;
  metrics.tmFirstChar = has_os2 ? os2->usFirstCharIndex : 0x20;
  metrics.tmLastChar = has_os2 ? os2->usLastCharIndex : 0xFFFF;
  metrics.tmBreakChar = has_os2 && os2->version >= 2 && os2->usBreakChar ? os2->usBreakChar : 0x20;
  metrics.tmDefaultChar = has_os2 && os2->version >= 2 && os2->usDefaultChar ? os2->usDefaultChar : 0x1F;
}

LONG AverageWidth(FT_Face face, const SizedFace& sized, double scale) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) return Scaled(os2->xAvgCharWidth, scale);
  const auto lock = sized.Lock();
  const FT_UInt glyph = sized.GlyphOf('x');
  if (glyph == 0 || FT_Load_Glyph(sized.Ft(), glyph, FT_LOAD_DEFAULT) != 0) return 0;
  return RoundPixels(sized.Ft()->glyph->advance.x);
}

void FillLineMetrics(FT_Face face, double scale, ResolvedFont& font) {
  const LONG underline = std::max<LONG>(1, Scaled(face->underline_thickness, scale));
  font.underline_thickness = underline;
  font.underline_offset = std::max<LONG>(1, Scaled(-face->underline_position, scale) - underline / 2);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const bool has_strike = os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0;
  font.strike_thickness = has_strike ? std::max<LONG>(1, Scaled(os2->yStrikeoutSize, scale)) : underline;
  font.strike_offset = has_strike ? Scaled(os2->yStrikeoutPosition, scale) : font.metrics.tmAscent / 3;
}

// False when the face cannot be opened at the size.
bool FillMetrics(const LOGFONTW& logical, ResolvedFont& font) {
  FT_Face face = font.face->Ft();
  const VerticalMetrics vertical = WindowsMetrics(face);
  font.em = EmSize(logical.lfHeight, vertical, face->units_per_EM);
  font.sized = font.face->Sized(font.em);
  if (!font.sized) return false;
  const double scale = static_cast<double>(font.em) / 64.0 / face->units_per_EM;
  TEXTMETRICW& metrics = font.metrics;
  metrics.tmAscent = Scaled(vertical.ascent, scale);
  metrics.tmDescent = logical.lfHeight > 0 ? std::max<LONG>(0, std::min(logical.lfHeight, kMaxPixels) - metrics.tmAscent)
                                           : Scaled(vertical.descent, scale);
  metrics.tmHeight = metrics.tmAscent + metrics.tmDescent;
  metrics.tmInternalLeading = std::max<LONG>(0, metrics.tmHeight - RoundPixels(font.em));
  metrics.tmExternalLeading = Scaled(vertical.line_gap, scale);
  metrics.tmAveCharWidth = AverageWidth(face, *font.sized, scale);
  metrics.tmMaxCharWidth = Scaled(face->max_advance_width, scale);
  metrics.tmWeight = font.request.weight;
  metrics.tmOverhang = 0;
  metrics.tmDigitizedAspectX = 96;
  metrics.tmDigitizedAspectY = 96;
  FillCharacterRange(face, metrics);
  metrics.tmItalic = logical.lfItalic ? 1 : 0;
  metrics.tmUnderlined = logical.lfUnderline ? 1 : 0;
  metrics.tmStruckOut = logical.lfStrikeOut ? 1 : 0;
  metrics.tmPitchAndFamily = PitchAndFamily(logical, face);
  metrics.tmCharSet = logical.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : logical.lfCharSet;
  FillLineMetrics(face, scale, font);
  return true;
}

std::wstring FaceName(const LOGFONTW& logical) {
  const wchar_t* end = std::find(logical.lfFaceName, logical.lfFaceName + LF_FACESIZE, L'\0');
  return {logical.lfFaceName, end};
}

std::shared_ptr<const ResolvedFont> Resolve(const LOGFONTW& logical) {
  auto font = std::make_shared<ResolvedFont>();
  font->request.family = SubstituteFamily(FaceName(logical), logical.lfPitchAndFamily);
  font->request.weight = logical.lfWeight > 0 ? std::clamp<LONG>(logical.lfWeight, 1, 1000) : FW_NORMAL;
  font->request.italic = logical.lfItalic != 0;
  font->face = MatchFace(font->request);
  if (!font->face) return nullptr;
  const auto lock = FaceLock();
  FT_Face face = font->face->Ft();
  font->family = kp::Utf8ToWide(font->face->Family());
  font->mono = logical.lfQuality == NONANTIALIASED_QUALITY;
  font->synthetic_bold = font->request.weight >= FW_SEMIBOLD && !(face->style_flags & FT_STYLE_FLAG_BOLD);
  font->synthetic_italic = font->request.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
  font->underline = logical.lfUnderline != 0;
  font->strike_out = logical.lfStrikeOut != 0;
  if (!FillMetrics(logical, *font)) return nullptr;
  return font;
}

// Stock fonts: the sizes of their Windows counterparts at 96 DPI.
template <LONG kHeight, LONG kWeight, BYTE kPitch>
std::shared_ptr<Object> StockFont() {
  LOGFONTW logical{};
  logical.lfHeight = kHeight;
  logical.lfWeight = kWeight;
  logical.lfCharSet = ANSI_CHARSET;
  logical.lfPitchAndFamily = kPitch;
  const wchar_t* face = kPitch == FIXED_PITCH ? L"Courier New" : kWeight == FW_BOLD ? L"System" : L"MS Shell Dlg";
  std::wcsncpy(logical.lfFaceName, face, LF_FACESIZE - 1);
  return std::make_shared<FontObject>(logical);
}

[[maybe_unused]] const bool stock_fonts_registered =
    RegisterStockObject(SYSTEM_FONT, StockFont<16, FW_BOLD, VARIABLE_PITCH>) &&
    RegisterStockObject(DEVICE_DEFAULT_FONT, StockFont<16, FW_BOLD, VARIABLE_PITCH>) &&
    RegisterStockObject(DEFAULT_GUI_FONT, StockFont<-11, FW_NORMAL, VARIABLE_PITCH>) &&
    RegisterStockObject(ANSI_VAR_FONT, StockFont<13, FW_NORMAL, VARIABLE_PITCH>) &&
    RegisterStockObject(ANSI_FIXED_FONT, StockFont<13, FW_NORMAL, FIXED_PITCH>) &&
    RegisterStockObject(OEM_FIXED_FONT, StockFont<12, FW_NORMAL, FIXED_PITCH>) &&
    RegisterStockObject(SYSTEM_FIXED_FONT, StockFont<16, FW_NORMAL, FIXED_PITCH>);

}  // namespace

FontObject::FontObject(const LOGFONTW& font) : logical_(font) { logical_.lfFaceName[LF_FACESIZE - 1] = L'\0'; }

int FontObject::Describe(int size, void* out) const {
  if (!out) return static_cast<int>(sizeof(LOGFONTW));
  const int written = std::min(size, static_cast<int>(sizeof(LOGFONTW)));
  if (written <= 0) return 0;
  std::memcpy(out, &logical_, static_cast<size_t>(written));
  return written;
}

int FontObject::DescribeNarrow(int size, void* out) const {
  if (!out) return static_cast<int>(sizeof(LOGFONTA));
  LOGFONTA narrow{};
  std::memcpy(&narrow, &logical_, offsetof(LOGFONTA, lfFaceName));
  const std::string face = kp::WideToUtf8(FaceName(logical_));
  size_t length = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  while (length < face.size() && length > 0 && (static_cast<unsigned char>(face[length]) & 0xC0) == 0x80) --length;
  std::memcpy(narrow.lfFaceName, face.data(), length);
  const int written = std::min(size, static_cast<int>(sizeof(LOGFONTA)));
  if (written <= 0) return 0;
  std::memcpy(out, &narrow, static_cast<size_t>(written));
  return written;
}

std::shared_ptr<const ResolvedFont> FontObject::Resolved() const {
  std::call_once(resolve_once_, [this] { resolved_ = Resolve(logical_); });
  return resolved_;
}

std::shared_ptr<const ResolvedFont> SelectedFont(const DeviceContext& dc) {
  const auto font = dc.SelectedAs<FontObject>(Slot::kFont);
  auto resolved = font ? font->Resolved() : nullptr;
  if (!resolved) SetLastError(ERROR_INVALID_HANDLE);
  return resolved;
}

}  // namespace kp::gdi
