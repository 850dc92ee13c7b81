// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/info/info_panel_captions.h"

#include <array>

#include "kba/text_templates.h"
#include "klu/browser/info/info_panel_fields.h"

namespace {

constexpr size_t kCaptionCharacters = 100;
// Metadata asked with the request flag, keywords without a value kept.
constexpr unsigned long kCaptionFlags = 3;

bool HasTokenCaption(const InfoPanelField& field) {
  return field.kind == kInfoFieldToken || field.kind == kInfoFieldItem;
}

}  // namespace

std::vector<std::wstring> FormatInfoPanelCaptions(IKdaItem* item) {
  const int count = InfoPanelFieldCount();
  const InfoPanelField* fields = InfoPanelFields();
  std::vector<std::wstring> templates;
  std::vector<int> rows;
  for (int i = 0; i < count; ++i) {
    if (!HasTokenCaption(fields[i])) continue;
    templates.push_back(L"{" + std::wstring(fields[i].name) + L"#P#DO}");
    rows.push_back(i);
  }
  std::vector<std::array<wchar_t, kCaptionCharacters>> buffers(templates.size());
  std::vector<const wchar_t*> sources;
  std::vector<wchar_t*> outputs;
  for (size_t i = 0; i < templates.size(); ++i) {
    buffers[i][0] = L'\0';
    sources.push_back(templates[i].c_str());
    outputs.push_back(buffers[i].data());
  }
  const std::vector<size_t> capacities(templates.size(), kCaptionCharacters);
  std::vector<std::wstring> captions(count);
  if (!Kda::ReplaceExifInStringsW(item, static_cast<int>(templates.size()), sources.data(), outputs.data(),
                                  capacities.data(), 0, nullptr, 0, kCaptionFlags, nullptr)) {
    return captions;
  }
  for (size_t i = 0; i < rows.size(); ++i) captions[rows[i]] = buffers[i].data();
  return captions;
}

std::wstring CutBeforeLastColon(const std::wstring& caption) {
  const size_t colon = caption.rfind(L':');
  return colon == std::wstring::npos ? caption : caption.substr(0, colon);
}
