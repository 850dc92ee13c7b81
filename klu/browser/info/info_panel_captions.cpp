// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/info/info_panel_captions.h"

#include "kba/text_templates.h"
#include "klu/browser/info/info_panel_fields.h"

namespace {

// Turns rows of the field table into caption texts. FormatInfoPanelCaptions builds one template
// per token or item row, FormatInfoTemplates lends the engine raw buffers and copies the results
// into strings, and the answers are spread back to their table rows. CutBeforeLastColon works on a
// finished caption alone.
constexpr size_t kCaptionCharacters = 100;
// Metadata asked with the request flag, keywords without a value kept.
constexpr unsigned long kCaptionFlags = 3;

bool HasTokenCaption(const InfoPanelField& field) {
  return field.kind == kInfoFieldToken || field.kind == kInfoFieldItem;
}

}  // namespace

std::vector<std::wstring> FormatInfoTemplates(IKdaItem* item, const std::vector<std::wstring>& templates,
                                              const std::vector<size_t>& capacities, unsigned long flags) {
  std::vector<std::vector<wchar_t>> buffers;
  std::vector<const wchar_t*> sources;
  std::vector<wchar_t*> outputs;
  for (size_t i = 0; i < templates.size(); ++i) {
    // capacities needs an entry for each template, as it is indexed unchecked. The zero fill makes
    // a buffer the engine leaves untouched read as empty.
    buffers.emplace_back(capacities[i], L'\0');
    sources.push_back(templates[i].c_str());
  }
  for (auto& buffer : buffers) outputs.push_back(buffer.data());
  std::vector<std::wstring> texts(templates.size());
  if (!Kda::ReplaceExifInStringsW(item, static_cast<int>(templates.size()), sources.data(), outputs.data(),
                                  capacities.data(), 0, nullptr, 0, flags, nullptr)) {
    return texts;
  }
  for (size_t i = 0; i < buffers.size(); ++i) texts[i] = buffers[i].data();
  return texts;
}

std::vector<std::wstring> FormatInfoPanelCaptions(IKdaItem* item) {
  const int count = InfoPanelFieldCount();
  const InfoPanelField* fields = InfoPanelFields();
  std::vector<std::wstring> templates;
  std::vector<int> rows;
  for (int i = 0; i < count; ++i) {
    if (!HasTokenCaption(fields[i])) continue;
    // The row named NAMEEXT gives "{NAMEEXT#P#DO}"; a name with its own format keeps it, as in
    // "{TC#F:S#P#DO}".
    templates.push_back(L"{" + std::wstring(fields[i].name) + L"#P#DO}");
    rows.push_back(i);
  }
  const std::vector<std::wstring> formatted =
      FormatInfoTemplates(item, templates, std::vector<size_t>(templates.size(), kCaptionCharacters), kCaptionFlags);
  std::vector<std::wstring> captions(count);
  // The templates skip rows, so rows maps back: row 0 is a group header, and formatted[0] belongs
  // to captions[1].
  for (size_t i = 0; i < rows.size(); ++i) captions[rows[i]] = formatted[i];
  return captions;
}

std::wstring CutBeforeLastColon(const std::wstring& caption) {
  // Searching from the end keeps earlier colons: "A: B:" becomes "A: B".
  const size_t colon = caption.rfind(L':');
  return colon == std::wstring::npos ? caption : caption.substr(0, colon);
}
