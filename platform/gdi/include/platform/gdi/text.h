// SPDX-License-Identifier: GPL-3.0-or-later
// Text in the drawing layer: font objects, their metrics, measuring and drawing text into
// a device context. Faces come from Fontconfig (Windows face names are substituted by the
// free faces installed here), outlines from FreeType and shaping from HarfBuzz; glyphs are
// drawn with grayscale anti-aliasing at 96 DPI. Sizes are pixels (MM_TEXT).
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr int LF_FULLFACESIZE = 64;

// Weights.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_EXTRALIGHT = 200;
constexpr LONG FW_ULTRALIGHT = 200;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_REGULAR = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_DEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_EXTRABOLD = 800;
constexpr LONG FW_ULTRABOLD = 800;
constexpr LONG FW_HEAVY = 900;
constexpr LONG FW_BLACK = 900;

// Character sets.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE MAC_CHARSET = 77;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE HANGUL_CHARSET = 129;
constexpr BYTE JOHAB_CHARSET = 130;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;

// Output precision.
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE OUT_CHARACTER_PRECIS = 2;
constexpr BYTE OUT_STROKE_PRECIS = 3;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE OUT_DEVICE_PRECIS = 5;
constexpr BYTE OUT_RASTER_PRECIS = 6;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE OUT_OUTLINE_PRECIS = 8;
constexpr BYTE OUT_SCREEN_OUTLINE_PRECIS = 9;
constexpr BYTE OUT_PS_ONLY_PRECIS = 10;

// Clip precision.
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
constexpr BYTE CLIP_STROKE_PRECIS = 2;
constexpr BYTE CLIP_LH_ANGLES = 16;

// Quality: every outline quality draws with grayscale anti-aliasing here, except
// NONANTIALIASED_QUALITY, which draws one-bit glyphs.
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE CLEARTYPE_NATURAL_QUALITY = 6;

// Pitch and family (lfPitchAndFamily).
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

// tmPitchAndFamily bits (TMPF_FIXED_PITCH set means a variable pitch, as on Windows).
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;

// Font types that EnumFontFamiliesExW reports: TrueType for the faces in OpenType files (with
// NTM_TT_OPENTYPE for quadratic outlines, NTM_PS_OPENTYPE for CFF ones), device for Type 1
// faces (with NTM_TYPE1); only scalable faces are listed.
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// ntmFlags.
constexpr DWORD NTM_ITALIC = 0x00000001;
constexpr DWORD NTM_BOLD = 0x00000020;
constexpr DWORD NTM_REGULAR = 0x00000040;
constexpr DWORD NTM_PS_OPENTYPE = 0x00020000;
constexpr DWORD NTM_TT_OPENTYPE = 0x00040000;
constexpr DWORD NTM_TYPE1 = 0x00100000;

// Text alignment (SetTextAlign).
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;
constexpr UINT TA_MASK = TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING;

// ExtTextOutW options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT ETO_GLYPH_INDEX = 0x0010;
constexpr UINT ETO_RTLREADING = 0x0080;
constexpr UINT ETO_NUMERICSLOCAL = 0x0400;
constexpr UINT ETO_NUMERICSLATIN = 0x0800;
constexpr UINT ETO_IGNORELANGUAGE = 0x1000;
constexpr UINT ETO_PDY = 0x2000;

// DrawTextW and DrawTextExW formats.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

// GetGlyphIndicesW flags.
constexpr DWORD GGI_MARK_NONEXISTING_GLYPHS = 0x0001;

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
using PTEXTMETRICW = TEXTMETRICW*;
using LPTEXTMETRICW = TEXTMETRICW*;

// TEXTMETRICW followed by the sizes of the face's design.
struct NEWTEXTMETRICW : TEXTMETRICW {
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};

struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};

struct NEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
};

struct ENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
};
using LPENUMLOGFONTEXW = ENUMLOGFONTEXW*;

// The narrow form that GetObjectA fills for a font: the face name in UTF-8.
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60);

// Called once per face (and character set) found; the LOGFONTW is an ENUMLOGFONTEXW and
// the TEXTMETRICW a NEWTEXTMETRICEXW. Returning 0 stops the enumeration.
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD font_type, LPARAM param);

struct ABC {
  int abcA;
  UINT abcB;
  int abcC;
};
using LPABC = ABC*;

struct DRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
};
using LPDRAWTEXTPARAMS = DRAWTEXTPARAMS*;

// Font objects. A negative height asks for that character (em) height, a positive one for
// that cell height (ascent + descent), 0 for the default size. The face name is looked up
// through Fontconfig, Windows names going to the free faces that stand in for them.
extern "C" KPLATFORM_API HFONT CreateFontIndirectW(const LOGFONTW* font);
extern "C" KPLATFORM_API HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight,
                                           DWORD italic, DWORD underline, DWORD strike_out, DWORD charset,
                                           DWORD out_precision, DWORD clip_precision, DWORD quality,
                                           DWORD pitch_and_family, LPCWSTR face);

// Metrics of the font selected into the DC.
extern "C" KPLATFORM_API BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
// Copies the face name (at most `count` characters with the terminator) and answers the
// characters copied, or with a null buffer the characters needed with the terminator.
extern "C" KPLATFORM_API int GetTextFaceW(HDC dc, int count, LPWSTR face);

// Measuring: the extent is the sum of the advances; the height is the cell height.
extern "C" KPLATFORM_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
// As GetTextExtentPoint32W; also how many characters fit in `max_extent` (when `fit` is not
// null) and the extent up to the end of each character (when `dx` is not null).
extern "C" KPLATFORM_API BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int max_extent, INT* fit,
                                                    INT* dx, SIZE* size);
extern "C" KPLATFORM_API BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* widths);
extern "C" KPLATFORM_API BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, LPABC widths);

// Drawing: the text colour, background colour and mode and text alignment come from the
// DC (SetTextColor, SetBkColor, SetBkMode, SetTextAlign in platform/gdi/dc.h).
extern "C" KPLATFORM_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text,
                                          UINT count, const INT* dx);
extern "C" KPLATFORM_API BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);

// Formats text in a rectangle; answers the height of the text (from the rectangle's top,
// or its bottom with DT_VCENTER or DT_BOTTOM), 0 on failure. A count of -1 means a
// terminated string.
extern "C" KPLATFORM_API int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
extern "C" KPLATFORM_API int DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format,
                                         LPDRAWTEXTPARAMS params);

// Lists the installed faces that match `font`'s face name (all faces for an empty name)
// and character set: a face comes once for each character set it offers (from its OS/2
// code-page bits; symbol faces offer SYMBOL_CHARSET only) that `font` asks for, every one
// for DEFAULT_CHARSET. The font signature holds the face's Unicode-range and code-page bits.
// Answers the last value the callback returned.
extern "C" KPLATFORM_API int EnumFontFamiliesExW(HDC dc, LPLOGFONTW font, FONTENUMPROCW proc, LPARAM param,
                                                 DWORD flags);
// Reads a table of the selected font's file (`table` is the tag as four bytes in file
// order, so 'cmap' is 0x70616d63; 0 reads the whole file) from `offset`: answers the bytes
// copied, or with a null buffer the bytes available; GDI_ERROR when there is no such table.
extern "C" KPLATFORM_API DWORD GetFontData(HDC dc, DWORD table, DWORD offset, PVOID buffer, DWORD size);
// The glyph index of each character; with GGI_MARK_NONEXISTING_GLYPHS a missing glyph is
// 0xFFFF, otherwise 0. Answers the count, GDI_ERROR on failure.
extern "C" KPLATFORM_API DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, WORD* indices, DWORD flags);

// The characters below U+10000 that the selected font maps, as runs of consecutive codes.
struct WCRANGE {
  WCHAR wcLow;
  USHORT cGlyphs;
};
struct GLYPHSET {
  DWORD cbThis;            // size of the whole record with its ranges
  DWORD flAccel;           // GS_8BIT_INDICES when every glyph index is below 256
  DWORD cGlyphsSupported;  // characters in all ranges
  DWORD cRanges;
  WCRANGE ranges[1];
};
using LPGLYPHSET = GLYPHSET*;
constexpr DWORD GS_8BIT_INDICES = 0x00000001;
// With a null `glyphs` the size the record needs; otherwise fills it (it must be that big)
// and answers the same size; 0 on failure.
extern "C" KPLATFORM_API DWORD GetFontUnicodeRanges(HDC dc, LPGLYPHSET glyphs);

// ---- Glyph images and kerning ----

struct FIXED {
  WORD fract;
  short value;
};
struct MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
};
struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;  // from the pen position to the black box's top-left corner, y up
  short gmCellIncX;
  short gmCellIncY;
};
using LPGLYPHMETRICS = GLYPHMETRICS*;
struct KERNINGPAIR {
  WORD wFirst;
  WORD wSecond;
  int iKernAmount;
};
using LPKERNINGPAIR = KERNINGPAIR*;
static_assert(sizeof(MAT2) == 16 && sizeof(GLYPHMETRICS) == 20 && sizeof(KERNINGPAIR) == 8);

constexpr UINT GGO_METRICS = 0;
constexpr UINT GGO_BITMAP = 1;
constexpr UINT GGO_NATIVE = 2;
constexpr UINT GGO_BEZIER = 3;
constexpr UINT GGO_GRAY2_BITMAP = 4;
constexpr UINT GGO_GRAY4_BITMAP = 5;
constexpr UINT GGO_GRAY8_BITMAP = 6;
constexpr UINT GGO_GLYPH_INDEX = 0x0080;
constexpr UINT GGO_UNHINTED = 0x0100;

struct POINTFX {
  FIXED x;
  FIXED y;
};
struct TTPOLYGONHEADER {
  DWORD cb;  // bytes of the header and the contour's records
  DWORD dwType;
  POINTFX pfxStart;
};
struct TTPOLYCURVE {
  WORD wType;
  WORD cpfx;
  POINTFX apfx[1];
};
static_assert(sizeof(TTPOLYGONHEADER) == 16 && sizeof(TTPOLYCURVE) == 12);
constexpr DWORD TT_POLYGON_TYPE = 24;
constexpr WORD TT_PRIM_LINE = 1;
constexpr WORD TT_PRIM_QSPLINE = 2;
constexpr WORD TT_PRIM_CSPLINE = 3;

// The metrics and image of one character (or glyph index, with GGO_GLYPH_INDEX) of the
// selected font. Images: GGO_BITMAP one bit a pixel, GGO_GRAY2/4/8_BITMAP one byte a pixel
// holding 0..4, 0..16 or 0..64; rows of the black box top first, each padded to 4 bytes.
// Answers the image's bytes (written when `size` holds them; with a null buffer or size 0
// only measured), 0 for a glyph without ink (its black box is then 1 x 1), or GDI_ERROR.
// Images may be stretched along either axis by the transform.
//
// GGO_NATIVE gives the glyph's outline at the font's em size, unhinted, y growing upwards, in
// 16.16 pixels: per contour a TTPOLYGONHEADER (its start point) and curve records up to `cb`.
// Quadratic faces give TT_PRIM_LINE and TT_PRIM_QSPLINE records (the off-curve points of a
// run with an implied on-curve midpoint between two of them, the last point on the curve);
// cubic (CFF) faces give their cubics as they are in TT_PRIM_CSPLINE records of three points a
// segment (two controls and the end). Every contour is closed: a closing straight line back
// to the start point is left out. The transform must be the identity for outlines.
extern "C" KPLATFORM_API DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, LPGLYPHMETRICS metrics,
                                               DWORD size, LPVOID buffer, const MAT2* transform);
// The kerning pairs of the selected font's 'kern' table, as characters with amounts in
// pixels at the font's size: with a null buffer the number of pairs, else as many as `count`
// holds (the number copied). 0 for a font without pairs or an invalid DC.
extern "C" KPLATFORM_API DWORD GetKerningPairsW(HDC dc, DWORD count, LPKERNINGPAIR pairs);

// ---- Outline metrics ----

struct PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
};

// The narrow text metrics: the first and last characters are bytes.
struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

// The metrics of a scalable face at the selected font's size, in pixels (rounded from font
// units), with the design values of its tables: the typographic ascent, descent and line gap
// of 'OS/2' (otmAscent, otmDescent, otmLineGap), the Macintosh ones of 'hhea' (otmMac*;
// descents are negative), the font box of 'head', the embedding bits of 'OS/2' fsType
// (otmfsType), the italic angle of 'post' in tenths of a degree. The four name fields hold the
// offsets of their texts from the start of the record, where they follow it.
template <class Metrics>
struct OutlineTextMetrics {
  UINT otmSize;
  Metrics otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  int otmsCharSlopeRise;
  int otmsCharSlopeRun;
  int otmItalicAngle;
  UINT otmEMSquare;
  int otmAscent;
  int otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  int otmMacAscent;
  int otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  int otmsStrikeoutPosition;
  int otmsUnderscoreSize;
  int otmsUnderscorePosition;
  char* otmpFamilyName;
  char* otmpFaceName;
  char* otmpStyleName;
  char* otmpFullName;
};
using OUTLINETEXTMETRICW = OutlineTextMetrics<TEXTMETRICW>;
using OUTLINETEXTMETRICA = OutlineTextMetrics<TEXTMETRICA>;
using LPOUTLINETEXTMETRICW = OUTLINETEXTMETRICW*;
using LPOUTLINETEXTMETRICA = OUTLINETEXTMETRICA*;

// With a null record the bytes the record and its texts need; otherwise fills as much as
// `size` holds (the texts only when they fit) and answers the bytes written. 0 when no font
// can be used. The wide form's texts are wide, the narrow form's UTF-8.
extern "C" KPLATFORM_API UINT GetOutlineTextMetricsW(HDC dc, UINT size, LPOUTLINETEXTMETRICW metrics);
extern "C" KPLATFORM_API UINT GetOutlineTextMetricsA(HDC dc, UINT size, LPOUTLINETEXTMETRICA metrics);

// ---- Narrow text ----
// The bytes of the narrow calls are characters of the Windows code page of the selected font's
// character set (the locale's ANSI code page for DEFAULT_CHARSET; the symbol set's bytes are
// their own codes), widened through iconv; a byte the page does not define is the character of
// its own code. A double-byte code page takes a lead byte and its trail byte as one character.

// ExtTextOutW of the widened text. `dx` has one advance a byte (two with ETO_PDY); a
// double-byte character moves by the sum of its two bytes' advances.
extern "C" KPLATFORM_API BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                                          UINT count, const INT* dx);
// The ABC widths of character codes `first` to `last` (a double-byte code: lead byte high).
extern "C" KPLATFORM_API BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, LPABC widths);
// GetTextMetricsW with the character codes as bytes: the first and last bytes whose characters
// lie in the face's character range, the default and break characters as the page writes them.
extern "C" KPLATFORM_API BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);

// ---- Character sets and code pages ----

struct CHARSETINFO {
  UINT ciCharset;
  UINT ciACP;
  FONTSIGNATURE fs;  // the code-page bit of the set
};
using LPCHARSETINFO = CHARSETINFO*;
constexpr DWORD TCI_SRCCHARSET = 1;
constexpr DWORD TCI_SRCCODEPAGE = 2;

// The character set and Windows code page of a character set (TCI_SRCCHARSET) or of a code
// page (TCI_SRCCODEPAGE), the value passed as the pointer itself; FALSE with
// ERROR_INVALID_PARAMETER for a value without either. The symbol set's code page is 42.
extern "C" KPLATFORM_API BOOL TranslateCharsetInfo(DWORD* source, LPCHARSETINFO info, DWORD flags);
