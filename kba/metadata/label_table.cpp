// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/label_table.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <mutex>

#include "platform/win/text.h"

namespace {

using LabelTable = std::array<sLabelInfo, kInfoMaxLabels>;

LabelTable DefaultTable() {
  LabelTable table = {};
  const struct {
    const wchar_t* name;
    COLORREF color;
  } defaults[] = {{L"Red", RGB(230, 40, 40)},
                  {L"Yellow", RGB(240, 210, 30)},
                  {L"Green", RGB(50, 180, 60)},
                  {L"Blue", RGB(40, 100, 230)},
                  {L"Purple", RGB(150, 60, 190)}};
  for (size_t i = 0; i < std::size(defaults); ++i) {
    std::wcsncpy(table[i].name, defaults[i].name, std::size(table[i].name) - 1);
    table[i].color = defaults[i].color;
  }
  return table;
}

struct Labels {
  std::mutex lock;
  LabelTable table = DefaultTable();
};

Labels& Current() {
  static Labels labels;
  return labels;
}

int DefinedCount(const LabelTable& table) {
  const auto end = std::find_if(table.begin(), table.end(), [](const sLabelInfo& label) { return label.name[0] == 0; });
  return static_cast<int>(end - table.begin());
}

BOOL CopyTable(const LabelTable& table, int* count, sLabelInfo* out) {
  if (!count) return FALSE;
  if (!out) {
    *count = DefinedCount(table);
    return TRUE;
  }
  if (*count <= 0) return FALSE;
  std::copy_n(table.begin(), std::min(*count, kInfoMaxLabels), out);
  return TRUE;
}

}  // namespace

BOOL KimInfoGetLabelInfo(int* count, sLabelInfo* table) {
  Labels& labels = Current();
  std::lock_guard guard(labels.lock);
  return CopyTable(labels.table, count, table);
}

BOOL KimInfoGetDefaultLabelInfo(int* count, sLabelInfo* table) { return CopyTable(DefaultTable(), count, table); }

BOOL KimInfoSetLabelInfo(int count, const sLabelInfo* table) {
  if (count < 0 || (count > 0 && !table)) return FALSE;
  LabelTable replaced = {};
  std::copy_n(table, std::min(count, kInfoMaxLabels), replaced.begin());
  for (sLabelInfo& label : replaced) label.name[std::size(label.name) - 1] = L'\0';
  Labels& labels = Current();
  std::lock_guard guard(labels.lock);
  labels.table = replaced;
  return TRUE;
}

COLORREF KimInfoGetLabelColor(const wchar_t* name) {
  if (!name || !*name) return static_cast<COLORREF>(-1);
  Labels& labels = Current();
  std::lock_guard guard(labels.lock);
  for (const sLabelInfo& label : labels.table)
    if (label.name[0] && kp::EqualsNoCase(label.name, name)) return label.color;
  return static_cast<COLORREF>(-1);
}
