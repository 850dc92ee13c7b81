// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_template.h"

#include <cwchar>

#include "klu/utils/ini_registry.h"

namespace {

// Reads a template's kind from its description on construction, so that a scan can sort entries by
// kind before they enter the catalogue.
constexpr DWORD kTypeLength = 256;

}  // namespace

CPublishTemplate::CPublishTemplate(const std::wstring& path) : CHtmlTemplate(path, 0) {
  wchar_t value[kTypeLength] = {};
  IniGetString(L"general", L"TemplateType", L"", value, kTypeLength, GetCachePath().c_str(), GetDetailsCodePage());
  // Case is ignored; a missing or different value leaves the general layout type.
  if (wcscasecmp(value, L"Calendar") == 0) type_ = kCalendarTemplate;
}

void CPublishTemplates::Scan(const std::wstring& pattern, int type) {
  for (const std::wstring& entry : FindTemplateEntries(pattern)) {
    auto descriptor = std::make_unique<CPublishTemplate>(entry);
    // An entry of another kind is destroyed here, before its categories could be merged.
    if (descriptor->GetType() != type) continue;
    MergeCategories(*descriptor, categories_);
    templates_.push_back(std::move(descriptor));
  }
  categories_.push_back(AllTemplatesText());
}

std::wstring CPublishTemplates::InstalledPattern() { return InstalledTemplatePattern(L"Publish/*.KPT"); }
