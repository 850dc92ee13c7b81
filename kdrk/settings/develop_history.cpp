// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/settings/develop_history.h"

#include <filesystem>

#include "platform/win/text.h"

namespace kdrk {

namespace {

constexpr wchar_t kClipboardName[] = L"kelvo_raw_clipboard.kdv";
constexpr BYTE kHistoryVersion = 1;

}  // namespace

CDevelopHistory::CDevelopHistory() { SetClipboardFolder(GetSettingsFolder()); }

void CDevelopHistory::SetClipboardFolder(const std::wstring& folder) { clipboard_path_ = folder + kClipboardName; }

BOOL CDevelopHistory::CopyToClipboard(const CParamLib& params, UINT mask) const {
  return params.SaveToFile(clipboard_path_.c_str(), mask);
}

BOOL CDevelopHistory::PasteFromClipboard(CParamLib& params) const {
  return params.LoadFromFile(clipboard_path_.c_str(), kAllGroups, 0);
}

BOOL CDevelopHistory::IsClipboardEmpty() const {
  std::error_code error;
  return !std::filesystem::exists(kp::WideToUtf8(clipboard_path_), error);
}

std::vector<BYTE> CDevelopHistory::MakeEmptyBlob() { return {kHistoryVersion, 0, 0, 0}; }

}  // namespace kdrk
