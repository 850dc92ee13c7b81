// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/file_information_report.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

#include "kba/kim_info.h"
#include "kba/strings.h"
#include "kbadlgs/properties/file_information.h"
#include "kbadlgs/properties/report_lines.h"
#include "kbadlgs/res/file_information_ids.h"
#include "klu/utils/clipboard_text.h"
#include "klu/utils/item_detail.h"
#include "platform/ui/user.h"

namespace {

// The description items in the report's order.
constexpr std::array<uint32_t, 20> kDescriptionItems = {4,  5,  8,  6,  41, 9,  38, 39, 105, 42,
                                                        43, 44, 45, 46, 47, 48, 49, 50, 51,  107};

// Items the last part leaves out: the description again, and file, format and internal values.
constexpr std::array<uint32_t, 43> kOmittedItems = {
    4,  5,  8,  7,   6,   41,  9,   38,  39,  40,  42,  43,  44,  105, 45,  46,  47,  48,  49,  50,  51,  93,
    94, 95, 97, 96,  99,  100, 101, 102, 103, 107, 106, 98,  173, 108, 180, 174, 175, 176, 177, 178, 179};

constexpr int kLabelCapacity = 256;

std::wstring Heading(UINT id) {
  std::wstring text;
  Kba::LoadStringExW(nullptr, id, text);
  return ReportHeadingLine(text);
}

std::wstring LabelText(HWND dialog, int labelId) {
  wchar_t text[kLabelCapacity] = {};
  if (const HWND label = ::GetDlgItem(dialog, labelId)) ::GetWindowTextW(label, text, kLabelCapacity);
  return text;
}

void AddBlockLine(std::wstring& report, HWND dialog, int labelId, const std::optional<std::wstring>& value) {
  if (value) report += ReportValueLine(LabelText(dialog, labelId), *value);
}

void AddItemLine(std::wstring& report, IKdaItem* item, uint32_t id) {
  const std::optional<ItemDetail> detail = ReadItemDetail(item, id);
  if (!detail) return;
  const std::wstring value = ItemDetailText(*detail, kInformationReportLength);
  if (!value.empty()) report += ReportValueLine(ItemDetailName(id), value);
}

bool IsOmitted(uint32_t id) { return std::find(kOmittedItems.begin(), kOmittedItems.end(), id) != kOmittedItems.end(); }

}  // namespace

std::wstring BuildInformationReport(HWND dialog, IKdaItem* item) {
  const FileInformation file = ReadFileInformation(item);
  std::wstring report = Heading(IDS_FI_REPORT_FILE);
  for (const FileInformationField& field : kFileInformationFields) {
    AddBlockLine(report, dialog, field.labelId, file.*field.value);
  }

  report += L"\r\n" + Heading(IDS_FI_REPORT_DESCRIPTION);
  for (const uint32_t id : kDescriptionItems) AddItemLine(report, item, id);

  report += L"\r\n" + Heading(IDS_FI_REPORT_OTHER);
  for (uint32_t id = kInfoFirstItem; id <= kInfoLastItem && report.size() < kInformationReportLength; ++id) {
    if (!IsOmitted(id)) AddItemLine(report, item, id);
  }
  if (report.size() > kInformationReportLength) report.resize(kInformationReportLength);
  return report;
}

bool CopyInformationReport(HWND dialog, IKdaItem* item) {
  try {
    return PutTextOnClipboard(dialog, BuildInformationReport(dialog, item));
  } catch (const std::bad_alloc&) {
    return false;
  }
}
