// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/format_table.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "kba/formats/rwz_library.h"
#include "kba/res/resource_ids.h"
#include "kba/kim_settings.h"
#include "kba/runtime/library_frame.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

// Lookups over two constant tables, one for file extensions and one for compression codes, plus
// the path splitting that feeds the first. Callers chain the steps themselves: KimSplitExtension
// lowers the extension, KimFormatOfExtension compares it exactly, and KimGateRawFormat then
// decides whether the id may be shown. The one mutable state is g_descriptions, which
// KimBuildFormatDescriptions fills row for row from kRows, so both share the same row numbers. Row
// order carries meaning: the first row of a format is the one KimFirstFormatRow answers.
constexpr std::array<KimFormatRow, 65> kRows = {{
    {L".pcx", kKimFormatPCX, IDS_FORMAT_NAME_PCX, IDS_SHELL_NAME_PCX},
    {L".gif", kKimFormatGIF, IDS_FORMAT_NAME_GIF, IDS_SHELL_NAME_GIF},
    {L".tif", kKimFormatTIFF, IDS_FORMAT_NAME_TIF, IDS_SHELL_NAME_TIFF},
    {L".bmp", kKimFormatBMP, IDS_FORMAT_NAME_BMP, IDS_SHELL_NAME_BMP},
    {L".dib", kKimFormatBMP, IDS_FORMAT_NAME_DIB, IDS_SHELL_NAME_DIB},
    {L".rle", kKimFormatBMP, IDS_FORMAT_NAME_RLE, IDS_SHELL_NAME_RLE},
    {L".wpg", kKimFormatWPG, IDS_FORMAT_NAME_WPG, IDS_SHELL_NAME_WPG},
    {L".ico", kKimFormatICO, IDS_FORMAT_NAME_ICO, IDS_SHELL_NAME_ICO},
    {L".mac", kKimFormatMacPaint, IDS_FORMAT_NAME_MACPAINT, IDS_SHELL_NAME_MACPAINT},
    {L".tga", kKimFormatTGA, IDS_FORMAT_NAME_TGA, IDS_SHELL_NAME_TGA},
    {L".jpg", kKimFormatJPEG, IDS_FORMAT_NAME_JPG, IDS_SHELL_NAME_JPEG},
    {L".jpeg", kKimFormatJPEG, IDS_FORMAT_NAME_JPEG_LONG, IDS_SHELL_NAME_JPEG},
    {L".jpe", kKimFormatJPEG, IDS_FORMAT_NAME_JPE, IDS_SHELL_NAME_JPEG},
    {L".png", kKimFormatPNG, IDS_FORMAT_NAME_PNG, IDS_SHELL_NAME_PNG},
    {L".bmi", kKimFormatBMI, IDS_FORMAT_NAME_BMI, IDS_SHELL_NAME_BMI},
    {L".pcd", kKimFormatPCD, IDS_FORMAT_NAME_PCD, IDS_SHELL_NAME_PCD},
    {L".psd", kKimFormatPSD, IDS_FORMAT_NAME_PSD, IDS_SHELL_NAME_PSD},
    {L".mdm", kKimFormatMDM, IDS_FORMAT_NAME_MDM, IDS_SHELL_NAME_MDM},
    {L".raw", kKimFormatRAW, IDS_FORMAT_NAME_RAW, IDS_SHELL_NAME_RAW},
    {L".orf", kKimFormatRAW, IDS_FORMAT_NAME_ORF, IDS_SHELL_NAME_RAW},
    {L".crw", kKimFormatCRW, IDS_FORMAT_NAME_CRW, IDS_SHELL_NAME_RAW},
    {L".nef", kKimFormatRAW, IDS_FORMAT_NAME_NEF, IDS_SHELL_NAME_RAW},
    {L".mrw", kKimFormatRAW, IDS_FORMAT_NAME_MRW, IDS_SHELL_NAME_RAW},
    {L".psp", kKimFormatPSP, IDS_FORMAT_NAME_PSP, IDS_SHELL_NAME_PSP},
    {L".thm", kKimFormatJPEG, IDS_FORMAT_NAME_THM, IDS_SHELL_NAME_JPEG},
    {L".cr2", kKimFormatRAW, IDS_FORMAT_NAME_CR2, IDS_SHELL_NAME_RAW},
    {L".pef", kKimFormatRAW, IDS_FORMAT_NAME_PEF, IDS_SHELL_NAME_RAW},
    {L".dng", kKimFormatDNG, IDS_FORMAT_NAME_DNG, IDS_SHELL_NAME_DNG},
    {L".tiff", kKimFormatTIFF, IDS_FORMAT_NAME_TIFF_LONG, IDS_SHELL_NAME_TIFF},
    {L".raf", kKimFormatRAF, IDS_FORMAT_NAME_RAF, IDS_SHELL_NAME_RAW},
    {L".pspimage", kKimFormatPSP, IDS_FORMAT_NAME_PSPIMAGE, IDS_SHELL_NAME_PSP},
    {L".arw", kKimFormatRAW, IDS_FORMAT_NAME_ARW, IDS_SHELL_NAME_RAW},
    {L".hdp", kKimFormatHDP, IDS_FORMAT_NAME_HDP, IDS_SHELL_NAME_HDP},
    {L".wdp", kKimFormatHDP, IDS_FORMAT_NAME_WDP, IDS_SHELL_NAME_HDP},
    {L".jp2", kKimFormatJP2, IDS_FORMAT_NAME_JP2, IDS_SHELL_NAME_JP2},
    {L".jpc", kKimFormatJP2, IDS_FORMAT_NAME_JPC, IDS_SHELL_NAME_JP2},
    {L".j2k", kKimFormatJP2, IDS_FORMAT_NAME_J2K, IDS_SHELL_NAME_JP2},
    {L".pnm", kKimFormatPNM, IDS_FORMAT_NAME_PNM, IDS_SHELL_NAME_PNM},
    {L".ppm", kKimFormatPNM, IDS_FORMAT_NAME_PPM, IDS_SHELL_NAME_PNM},
    {L".pgm", kKimFormatPNM, IDS_FORMAT_NAME_PGM, IDS_SHELL_NAME_PNM},
    {L".pbm", kKimFormatPNM, IDS_FORMAT_NAME_PBM, IDS_SHELL_NAME_PNM},
    {L".pam", kKimFormatPNM, IDS_FORMAT_NAME_PAM, IDS_SHELL_NAME_PNM},
    {L".wbmp", kKimFormatWBMP, IDS_FORMAT_NAME_WBMP, IDS_SHELL_NAME_WBMP},
    {L".wbm", kKimFormatWBMP, IDS_FORMAT_NAME_WBM, IDS_SHELL_NAME_WBMP},
    {L".psb", kKimFormatPSD, IDS_FORMAT_NAME_PSB, IDS_SHELL_NAME_PSD},
    {L".sr2", kKimFormatRAW, IDS_FORMAT_NAME_SR2, IDS_SHELL_NAME_RAW},
    {L".kdc", kKimFormatRAW, IDS_FORMAT_NAME_KDC, IDS_SHELL_NAME_RAW},
    {L".erf", kKimFormatRAW, IDS_FORMAT_NAME_ERF, IDS_SHELL_NAME_RAW},
    {L".mef", kKimFormatRAW, IDS_FORMAT_NAME_MEF, IDS_SHELL_NAME_RAW},
    {L".3fr", kKimFormatRAW, IDS_FORMAT_NAME_3FR, IDS_SHELL_NAME_RAW},
    {L".jps", kKimFormatJPEG, IDS_FORMAT_NAME_JPS, IDS_SHELL_NAME_JPEG},
    {L".pns", kKimFormatPNG, IDS_FORMAT_NAME_PNS, IDS_SHELL_NAME_PNG},
    {L".bms", kKimFormatBMP, IDS_FORMAT_NAME_BMS, IDS_SHELL_NAME_BMP},
    {L".dcm", kKimFormatDICOM, IDS_FORMAT_NAME_DCM, IDS_SHELL_NAME_DICOM},
    {L".srf", kKimFormatRAW, IDS_FORMAT_NAME_SRF, IDS_SHELL_NAME_RAW},
    {L".x3f", kKimFormatX3F, IDS_FORMAT_NAME_X3F, IDS_SHELL_NAME_RAW},
    {L".rw2", kKimFormatRAW, IDS_FORMAT_NAME_RW2, IDS_SHELL_NAME_RAW},
    {L".nrw", kKimFormatRAW, IDS_FORMAT_NAME_NRW, IDS_SHELL_NAME_RAW},
    {L".fff", kKimFormatRAW, IDS_FORMAT_NAME_FFF, IDS_SHELL_NAME_RAW},
    {L".rwz", kKimFormatRWZ, IDS_FORMAT_NAME_RWZ, IDS_SHELL_NAME_RAW},
    {L".rwl", kKimFormatRAW, IDS_FORMAT_NAME_RWL, IDS_SHELL_NAME_RAW},
    {L".mpo", kKimFormatMPO, IDS_FORMAT_NAME_MPO, IDS_SHELL_NAME_MPO},
    {L".cs1", kKimFormatCS1, IDS_FORMAT_NAME_CS1, IDS_SHELL_NAME_CS1},
    {L".jxr", kKimFormatJXR, IDS_FORMAT_NAME_JXR, IDS_SHELL_NAME_JXR},
    {L".srw", kKimFormatRAW, IDS_FORMAT_NAME_SRW, IDS_SHELL_NAME_RAW},
}};

// Several codes share one old value, so the mapping cannot be reversed: codes 2, 10 and 17 all
// become 2.
struct CompressionRow {
  UINT code;
  UINT old_value;
  UINT text_id;
};

// The rows are not sorted by code, so a code must be searched for and not used as an index: the
// row at index 3 holds code 4.
constexpr std::array<CompressionRow, 26> kCompressionRows = {{
    {0, 1, IDS_COMPRESSION_UNKNOWN},
    {1, 1, IDS_COMPRESSION_NONE},
    {2, 2, IDS_COMPRESSION_RLE},
    {4, 4, IDS_COMPRESSION_COMPRESSED},
    {3, 4, IDS_COMPRESSION_INTERLACED},
    {8, 8, IDS_COMPRESSION_CCITT_RLE_WORD},
    {16, 16, IDS_COMPRESSION_JPEG},
    {6, 1, IDS_COMPRESSION_DEFLATE},
    {5, 4, IDS_COMPRESSION_ZIP},
    {7, 2, IDS_COMPRESSION_PCX_RLE},
    {10, 2, IDS_COMPRESSION_RLE4},
    {11, 2, IDS_COMPRESSION_RLE8},
    {12, 2, IDS_COMPRESSION_CCITT_HUFFMAN},
    {13, 8, IDS_COMPRESSION_CCITT_GROUP3},
    {14, 8, IDS_COMPRESSION_CCITT_GROUP4},
    {15, 16, IDS_COMPRESSION_OLD_JPEG},
    {9, 2, IDS_COMPRESSION_NEXT},
    {17, 2, IDS_COMPRESSION_PACKBITS},
    {18, 2, IDS_COMPRESSION_THUNDERSCAN},
    {19, 1, IDS_COMPRESSION_CODE_19},
    {20, 4, IDS_COMPRESSION_CODE_20},
    {21, 1, IDS_COMPRESSION_CODE_21},
    {22, 1, IDS_COMPRESSION_CODE_22},
    {23, 1, IDS_COMPRESSION_CODE_23},
    {24, 1, IDS_COMPRESSION_PHOTO_CD},
    {25, 1, IDS_COMPRESSION_CODE_25},
}};

// Static storage, so all records start zeroed. The accessors below hand out references into this
// array, and a second build overwrites what their holders see. Nothing here locks it, so the build
// has to finish before other threads read.
std::array<KimFormatEnumRecord, kRows.size()> g_descriptions = {};

// Answers null for an unknown code, which lets each caller choose its own fallback.
const CompressionRow* FindCompressionRow(UINT code) {
  const auto found = std::find_if(kCompressionRows.begin(), kCompressionRows.end(),
                                  [code](const CompressionRow& row) { return row.code == code; });
  // The iterator of std::array may be a class type, so it is dereferenced and its address taken to
  // get a plain pointer.
  return found == kCompressionRows.end() ? nullptr : &*found;
}

// RWZ is left out because its gate depends on a library and not on the operating mode.
bool IsModeGatedRaw(UINT format_id) {
  return format_id == kKimFormatRAW || format_id == kKimFormatDNG || format_id == kKimFormatCRW ||
         format_id == kKimFormatRAF || format_id == kKimFormatX3F;
}

// Only '/' separates folders here; a backslash counts as part of the name. For "a.b/c" the answer
// is 4, and for a path ending in '/' it is the path's length, which leaves an empty name.
size_t FileNameStart(std::wstring_view path) {
  const size_t slash = path.rfind(L'/');
  return slash == std::wstring_view::npos ? 0 : slash + 1;
}

}  // namespace

std::span<const KimFormatRow> KimFormatRows() { return kRows; }

// For a format with several extensions this picks the one listed first: JPEG gives ".jpg" and not
// ".jpeg" or ".thm". Moving rows changes that answer.
const KimFormatRow* KimFirstFormatRow(UINT format_id) {
  const auto found =
      std::find_if(kRows.begin(), kRows.end(), [format_id](const KimFormatRow& row) { return row.format_id == format_id; });
  return found == kRows.end() ? nullptr : &*found;
}

// The comparison is exact, so ".JPG" and "jpg" both give 0, as does an empty extension. Each
// element of kRows needs a real extension: if the array count exceeded the listed rows, the extra
// ones would hold a null pointer that this comparison would read.
UINT KimFormatOfExtension(std::wstring_view extension) {
  const auto found = std::find_if(kRows.begin(), kRows.end(),
                                  [extension](const KimFormatRow& row) { return extension == row.extension; });
  return found == kRows.end() ? 0 : found->format_id;
}

void KimBuildFormatDescriptions() {
  HMODULE module = KbaGetResourceModule();
  for (size_t row = 0; row < kRows.size(); ++row) {
    KimFormatEnumRecord& record = g_descriptions[row];
    kp::CopyTerminated(kRows[row].extension, record.extension, std::size(record.extension));
    record.format_id = kRows[row].format_id;
    // Cleared first so that a text that cannot be loaded leaves an empty name and not the one from
    // an earlier build.
    record.name[0] = L'\0';
    // The size is counted in characters, not bytes; a longer text is cut to fit.
    LoadStringW(module, kRows[row].name_text_id, record.name, static_cast<int>(std::size(record.name)));
    record.name[std::size(record.name) - 1] = L'\0';
  }
}

// The row is not checked here, and a negative one would turn into a huge index, so callers must
// keep it in range.
const KimFormatEnumRecord& KimFormatDescription(int row) { return g_descriptions[static_cast<size_t>(row)]; }

std::span<const KimFormatEnumRecord> KimFormatDescriptions() { return g_descriptions; }

// Code 0 is a row of its own and yields the "unknown" text, whereas a code outside the table, such
// as 26, yields 0.
UINT KimCompressionTextId(UINT code) {
  const CompressionRow* row = FindCompressionRow(code);
  return row ? row->text_id : 0;
}

// The fallback equals the old value of code 1: code 14 gives 8, code 15 gives 16, and an unlisted
// 26 gives 1.
UINT KimCompressionOldValue(UINT code) {
  const CompressionRow* row = FindCompressionRow(code);
  return row ? row->old_value : 1;
}

// The state is asked on each call and not remembered here, so the same file can go from 0 to a RAW
// id once the mode changes. Gating an already gated id is harmless, since 0 passes through as 0.
UINT KimGateRawFormat(UINT format_id) {
  if (IsModeGatedRaw(format_id)) return KimGetOperatingMode() == 1 ? format_id : 0;
  if (format_id == kKimFormatRWZ) return KimRwzLibraryPresent() ? format_id : 0;
  return format_id;
}

// In "a.b/c" the dot at 1 lies before the name start at 4, so there is no extension. A dot that
// opens the name does count: "x/.nef" has the extension ".nef" and an empty name. "a.tar.gz" gives
// the position of ".gz".
size_t KimFindExtension(std::wstring_view path) {
  const size_t name_start = FileNameStart(path);
  const size_t dot = path.rfind(L'.');
  return dot == std::wstring_view::npos || dot < name_start ? std::wstring_view::npos : dot;
}

// Passing both ends makes std::equal compare lengths as well, so ".JPG" matches ".jpg" but not
// ".jpeg". Only `text` is lowered; a capital letter in `lower` would prevent a match.
bool KimEqualsLowered(std::wstring_view text, std::wstring_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                    [](wchar_t c, wchar_t wanted) { return kp::ToLowerSimple(c) == wanted; });
}

KimPathExtension KimSplitExtension(std::wstring_view path) {
  const size_t name_start = FileNameStart(path);
  const size_t dot = KimFindExtension(path);
  if (dot == std::wstring_view::npos) return {L"", path.substr(name_start) == L"*"};
  return {kp::ToLowerSimple(path.substr(dot)), path.substr(name_start, dot - name_start) == L"*"};
}
