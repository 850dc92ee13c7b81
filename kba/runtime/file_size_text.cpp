// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "kba/res/resource_ids.h"
#include "kba/runtime/library_frame.h"
#include "kba/strings.h"
#include "platform/win/format.h"
#include "platform/win/resource.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/text.h"

namespace {

constexpr int kUnitNameCharacters = 128;
// No file-size text is longer: at most 20 digits, a point, three digits, a blank and a unit
// name of at most 127 characters.
constexpr int kLongestSizeText = 256;
// Unit names by unit index (bytes, kB, MB, GB), for each set.
constexpr UINT kUnitStringIds[2][4] = {
    {IDS_SIZE_UNIT_BYTES, IDS_SIZE_UNIT_KILOBYTES, IDS_SIZE_UNIT_MEGABYTES, IDS_SIZE_UNIT_GIGABYTES},
    {IDS_SIZE_UNIT_BYTES_LONG, IDS_SIZE_UNIT_KILOBYTES_LONG, IDS_SIZE_UNIT_MEGABYTES_LONG,
     IDS_SIZE_UNIT_GIGABYTES_LONG}};

// The unit names are process-wide and reloaded only when a call asks for the other set;
// a set is always written with texts of that set, so concurrent callers of one set agree.
wchar_t g_unit_names[4][kUnitNameCharacters];
int g_loaded_set = -1;

void LoadUnitNames(int unit_set) {
  const int set = unit_set ? 1 : 0;
  if (g_loaded_set == set) return;
  for (int i = 0; i < 4; ++i) {
    g_unit_names[i][0] = L'\0';
    LoadStringW(KbaGetResourceModule(), kUnitStringIds[set][i], g_unit_names[i], kUnitNameCharacters);
  }
  g_loaded_set = set;
}

// The value's digits in groups of three, separated by blanks; empty for a negative value.
std::wstring GroupedDigits(int64_t value) {
  if (value == 0) return L"0";
  std::vector<int> groups;  // lowest first
  for (; value > 0; value /= 1000) groups.push_back(static_cast<int>(value % 1000));
  std::wstring digits;
  for (auto group = groups.rbegin(); group != groups.rend(); ++group)
    digits += kp::FormatW(group == groups.rbegin() ? L"%d" : L" %03d", *group);
  return digits;
}

// The size in bytes with its unit name; empty when memory runs out.
std::wstring BytesText(int64_t value) {
  try {
    std::wstring text = GroupedDigits(value) + L' ';
    Kba::LoadStringAddToEndW(nullptr, IDS_SIZE_UNIT_BYTES, text);
    return text;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// Copies the text in UTF-8, cut to the buffer; the length written.
int CopyUtf8(std::wstring_view text, char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  try {
    return static_cast<int>(kp::CopyTerminatedUtf8(kp::WideToUtf8(text), buffer, static_cast<size_t>(size)));
  } catch (const std::bad_alloc&) {
    buffer[0] = '\0';
    return 0;
  }
}

}  // namespace

namespace Kba {

int GenerateFileSizeTextW(int64_t value, wchar_t* buffer, int size, int with_unit, FileSizeFormatMode mode,
                          int unit_set, int64_t* bytes_out) {
  if (!buffer || size < 0) return 0;
  if (size > 0) buffer[0] = L'\0';
  LoadUnitNames(unit_set);
  const bool automatic = mode == FileSizeAutomatic;
  int64_t v = value;
  int64_t remainder = 0;
  int unit = 0;
  for (int step = 1; (v > 1024 || !automatic) && step != mode && unit < 3; ++step) {
    remainder = v % 1024;
    v /= 1024;
    if (automatic) remainder /= 103;
    ++unit;
  }
  if (bytes_out)
    *bytes_out = static_cast<int64_t>((remainder * 0.1 + static_cast<double>(v)) * std::pow(1024.0, unit) + 0.5);
  const int64_t rounded = remainder >= (automatic ? 5 : 512) ? v + 1 : v;
  const wchar_t* name = g_unit_names[unit];
  const bool fraction = v < 10 && remainder != 0;
  int written;
  if (fraction && automatic)
    written = with_unit ? _snwprintf(buffer, size, L"%I64i.%I64i %s", v, remainder, name)
                        : _snwprintf(buffer, size, L"%I64i.%I64i", v, remainder);
  else if (fraction)
    written = with_unit ? _snwprintf(buffer, size, L"%I64i.%.3I64i %s", v, remainder, name)
                        : _snwprintf(buffer, size, L"%I64i.%.3I64i", v, remainder);
  else
    written = with_unit ? _snwprintf(buffer, size, L"%I64i %s", rounded, name)
                        : _snwprintf(buffer, size, L"%I64i", rounded);
  if (written < 0) return size > 0 ? static_cast<int>(wcsnlen(buffer, static_cast<size_t>(size))) : 0;
  return written;
}

int GenerateFileSizeTextA(int64_t value, char* buffer, int size, int with_unit, FileSizeFormatMode mode,
                          int unit_set, int64_t* bytes_out) {
  if (!buffer) return 0;
  wchar_t wide[kLongestSizeText];
  const int length =
      GenerateFileSizeTextW(value, wide, std::clamp(size, 0, kLongestSizeText), with_unit, mode, unit_set, bytes_out);
  return CopyUtf8(std::wstring_view(wide, static_cast<size_t>(length)), buffer, size);
}

int GenerateFileSizeBytes(int64_t value, char* buffer, int size) { return CopyUtf8(BytesText(value), buffer, size); }

int GenerateFileSizeBytes(int64_t value, wchar_t* buffer, int size) {
  if (!buffer || size < 1) return 0;
  return static_cast<int>(kp::CopyTerminated(BytesText(value), buffer, static_cast<size_t>(size)));
}

int GenerateFileSizeBytes(int value, char* buffer, int size) {
  return GenerateFileSizeBytes(static_cast<int64_t>(value), buffer, size);
}

}  // namespace Kba
