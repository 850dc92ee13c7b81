// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/file_information.h"

#include <memory>

#include "kba/strings.h"
#include "kbadlgs/properties/file_size_text.h"
#include "kbadlgs/properties/map_link.h"
#include "kbadlgs/res/file_information_ids.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"

namespace {

constexpr size_t kNameCapacity = 512;

std::optional<std::wstring> DisplayName(IKdaItem* item) {
  wchar_t name[kNameCapacity] = {};
  if (FAILED(item->GetDisplayName(name, kNameCapacity)) || !name[0]) return std::nullopt;
  return name;
}

std::optional<std::wstring> SizeText(IKdaItem* item) {
  std::wstring text = kbadlgs::ItemFileSizeText(item);
  if (text.empty()) return std::nullopt;
  return text;
}

void ReadImageInfo(IKdaItem* item, FileInformation& information) {
  int32_t width = 0, height = 0, depth = 0;
  if (FAILED(item->GetImageInfo(nullptr, &width, &height, &depth, nullptr))) return;
  if (width && height) information.dimensions = std::to_wstring(width) + L" x " + std::to_wstring(height);
  if (depth) information.bitDepth = std::to_wstring(depth);
}

void ReadTimes(IKdaItem* item, FileInformation& information) {
  FILETIME created{}, modified{};
  if (FAILED(item->GetFileTimes(&created, &modified))) return;
  information.created = FileInformationTime(created);
  information.modified = FileInformationTime(modified);
}

void ShowValue(HWND dialog, int controlId, const std::optional<std::wstring>& value, const std::wstring& missing) {
  const HWND control = ::GetDlgItem(dialog, controlId);
  if (control) ::SetWindowTextW(control, value ? value->c_str() : missing.c_str());
}

}  // namespace

FileInformation ReadFileInformation(IKdaItem* item) {
  FileInformation information;
  if (!item) return information;
  information.name = DisplayName(item);
  information.size = SizeText(item);
  ReadImageInfo(item, information);
  ReadTimes(item, information);
  return information;
}

std::optional<std::wstring> FileInformationTime(const FILETIME& time) {
  if (!time.dwLowDateTime && !time.dwHighDateTime) return std::nullopt;
  const std::unique_ptr<wchar_t[]> text(KbaFileTimeToText(kp::FileTimeTicks(time), TRUE, FALSE));
  if (!text) return std::nullopt;
  return std::wstring(text.get());
}

std::wstring MissingValueText() {
  std::wstring text;
  Kba::LoadStringExW(nullptr, IDS_FI_MISSING_VALUE, text);
  return text;
}

const std::array<FileInformationField, 6> kFileInformationFields = {{
    {IDC_FI_NAME_LABEL, IDC_FI_NAME, &FileInformation::name},
    {IDC_FI_SIZE_LABEL, IDC_FI_SIZE, &FileInformation::size},
    {IDC_FI_DIMENSIONS_LABEL, IDC_FI_DIMENSIONS, &FileInformation::dimensions},
    {IDC_FI_BIT_DEPTH_LABEL, IDC_FI_BIT_DEPTH, &FileInformation::bitDepth},
    {IDC_FI_CREATED_LABEL, IDC_FI_CREATED, &FileInformation::created},
    {IDC_FI_MODIFIED_LABEL, IDC_FI_MODIFIED, &FileInformation::modified},
}};

void FillFileInformation(HWND dialog, IKdaItem* item) {
  const FileInformation information = ReadFileInformation(item);
  const std::wstring missing = MissingValueText();
  for (const FileInformationField& field : kFileInformationFields) {
    ShowValue(dialog, field.valueId, information.*field.value, missing);
  }
}

void UpdateMapButton(HWND dialog, IKdaItem* item, const wchar_t* linkTemplate) {
  const HWND button = ::GetDlgItem(dialog, IDC_FI_MAP);
  if (button) ::EnableWindow(button, IsMapLinkAvailable(item, linkTemplate));
}
