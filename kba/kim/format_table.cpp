// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/format_table.h"

#include <algorithm>
#include <array>

#include "kba/formats/rwz_library.h"
#include "kba/kim_settings.h"
#include "kba/runtime/library_frame.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

constexpr std::array<KimFormatRow, 65> kRows = {{
    {L".pcx", kKimFormatPCX, 1812, 2206},      {L".gif", kKimFormatGIF, 1766, 2207},
    {L".tif", kKimFormatTIFF, 2085, 2208},     {L".bmp", kKimFormatBMP, 1533, 2205},
    {L".dib", kKimFormatBMP, 1531, 2209},      {L".rle", kKimFormatBMP, 1532, 2210},
    {L".wpg", kKimFormatWPG, 2125, 2211},      {L".ico", kKimFormatICO, 1770, 2212},
    {L".mac", kKimFormatMacPaint, 1784, 2213}, {L".tga", kKimFormatTGA, 2083, 2214},
    {L".jpg", kKimFormatJPEG, 1776, 2215},     {L".jpeg", kKimFormatJPEG, 1774, 2215},
    {L".jpe", kKimFormatJPEG, 2084, 2215},     {L".png", kKimFormatPNG, 1816, 2216},
    {L".bmi", kKimFormatBMI, 1530, 2204},      {L".pcd", kKimFormatPCD, 1808, 2217},
    {L".psd", kKimFormatPSD, 1825, 2218},      {L".mdm", kKimFormatMDM, 1792, 2219},
    {L".raw", kKimFormatRAW, 1828, 2220},      {L".orf", kKimFormatRAW, 1807, 2220},
    {L".crw", kKimFormatCRW, 1577, 2220},      {L".nef", kKimFormatRAW, 2428, 2220},
    {L".mrw", kKimFormatRAW, 2463, 2220},      {L".psp", kKimFormatPSP, 1826, 2221},
    {L".thm", kKimFormatJPEG, 2126, 2215},     {L".cr2", kKimFormatRAW, 2466, 2220},
    {L".pef", kKimFormatRAW, 2467, 2220},      {L".dng", kKimFormatDNG, 2469, 2468},
    {L".tiff", kKimFormatTIFF, 2470, 2208},    {L".raf", kKimFormatRAF, 2486, 2220},
    {L".pspimage", kKimFormatPSP, 2490, 2221}, {L".arw", kKimFormatRAW, 2491, 2220},
    {L".hdp", kKimFormatHDP, 2492, 2493},      {L".wdp", kKimFormatHDP, 2494, 2493},
    {L".jp2", kKimFormatJP2, 2496, 2499},      {L".jpc", kKimFormatJP2, 2498, 2499},
    {L".j2k", kKimFormatJP2, 2497, 2499},      {L".pnm", kKimFormatPNM, 2502, 2506},
    {L".ppm", kKimFormatPNM, 2503, 2506},      {L".pgm", kKimFormatPNM, 2504, 2506},
    {L".pbm", kKimFormatPNM, 2505, 2506},      {L".pam", kKimFormatPNM, 2507, 2506},
    {L".wbmp", kKimFormatWBMP, 2508, 2509},    {L".wbm", kKimFormatWBMP, 2511, 2509},
    {L".psb", kKimFormatPSD, 2513, 2218},      {L".sr2", kKimFormatRAW, 4126, 2220},
    {L".kdc", kKimFormatRAW, 102, 2220},       {L".erf", kKimFormatRAW, 105, 2220},
    {L".mef", kKimFormatRAW, 3755, 2220},      {L".3fr", kKimFormatRAW, 3756, 2220},
    {L".jps", kKimFormatJPEG, 2515, 2215},     {L".pns", kKimFormatPNG, 2516, 2216},
    {L".bms", kKimFormatBMP, 2517, 2205},      {L".dcm", kKimFormatDICOM, 2518, 2519},
    {L".srf", kKimFormatRAW, 4128, 2220},      {L".x3f", kKimFormatX3F, 2520, 2220},
    {L".rw2", kKimFormatRAW, 4129, 2220},      {L".nrw", kKimFormatRAW, 4130, 2220},
    {L".fff", kKimFormatRAW, 3757, 2220},      {L".rwz", kKimFormatRWZ, 3758, 2220},
    {L".rwl", kKimFormatRAW, 3759, 2220},      {L".mpo", kKimFormatMPO, 4133, 4134},
    {L".cs1", kKimFormatCS1, 4135, 2523},      {L".jxr", kKimFormatJXR, 2528, 2529},
    {L".srw", kKimFormatRAW, 4136, 2220},
}};

struct CompressionRow {
  UINT code;
  UINT old_value;
  UINT text_id;
};

constexpr std::array<CompressionRow, 26> kCompressionRows = {{
    {0, 1, 2069},  {1, 1, 2005},  {2, 2, 2000},  {4, 4, 2002},  {3, 4, 2003},  {8, 8, 1563},  {16, 16, 1565},
    {6, 1, 1997},  {5, 4, 1569},  {7, 2, 2009},  {10, 2, 2010}, {11, 2, 2011}, {12, 2, 1864}, {13, 8, 1862},
    {14, 8, 1863}, {15, 16, 1994}, {9, 2, 1999}, {17, 2, 1570}, {18, 2, 2001}, {19, 1, 1564}, {20, 4, 1992},
    {21, 1, 1993}, {22, 1, 1567}, {23, 1, 1998}, {24, 1, 1568}, {25, 1, 1566},
}};

std::array<KimFormatEnumRecord, kRows.size()> g_descriptions = {};

const CompressionRow* FindCompressionRow(UINT code) {
  const auto found = std::find_if(kCompressionRows.begin(), kCompressionRows.end(),
                                  [code](const CompressionRow& row) { return row.code == code; });
  return found == kCompressionRows.end() ? nullptr : &*found;
}

bool IsModeGatedRaw(UINT format_id) {
  return format_id == kKimFormatRAW || format_id == kKimFormatDNG || format_id == kKimFormatCRW ||
         format_id == kKimFormatRAF || format_id == kKimFormatX3F;
}

size_t FileNameStart(std::wstring_view path) {
  const size_t slash = path.rfind(L'/');
  return slash == std::wstring_view::npos ? 0 : slash + 1;
}

}  // namespace

std::span<const KimFormatRow> KimFormatRows() { return kRows; }

const KimFormatRow* KimFirstFormatRow(UINT format_id) {
  const auto found =
      std::find_if(kRows.begin(), kRows.end(), [format_id](const KimFormatRow& row) { return row.format_id == format_id; });
  return found == kRows.end() ? nullptr : &*found;
}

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
    record.name[0] = L'\0';
    LoadStringW(module, kRows[row].name_text_id, record.name, static_cast<int>(std::size(record.name)));
    record.name[std::size(record.name) - 1] = L'\0';
  }
}

const KimFormatEnumRecord& KimFormatDescription(int row) { return g_descriptions[static_cast<size_t>(row)]; }

std::span<const KimFormatEnumRecord> KimFormatDescriptions() { return g_descriptions; }

UINT KimCompressionTextId(UINT code) {
  const CompressionRow* row = FindCompressionRow(code);
  return row ? row->text_id : 0;
}

UINT KimCompressionOldValue(UINT code) {
  const CompressionRow* row = FindCompressionRow(code);
  return row ? row->old_value : 1;
}

UINT KimGateRawFormat(UINT format_id) {
  if (IsModeGatedRaw(format_id)) return KimGetOperatingMode() == 1 ? format_id : 0;
  if (format_id == kKimFormatRWZ) return KimRwzLibraryPresent() ? format_id : 0;
  return format_id;
}

size_t KimFindExtension(std::wstring_view path) {
  const size_t name_start = FileNameStart(path);
  const size_t dot = path.rfind(L'.');
  return dot == std::wstring_view::npos || dot < name_start ? std::wstring_view::npos : dot;
}

KimPathExtension KimSplitExtension(std::wstring_view path) {
  const size_t name_start = FileNameStart(path);
  const size_t dot = KimFindExtension(path);
  if (dot == std::wstring_view::npos) return {L"", path.substr(name_start) == L"*"};
  return {kp::ToLowerSimple(path.substr(dot)), path.substr(name_start, dot - name_start) == L"*"};
}
