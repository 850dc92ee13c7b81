// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/custom_info/custom_field_rules.h"

#include <array>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "platform/win/text.h"

namespace {

// Converts between the values shown in the custom field editor and those held in its file, and
// checks them. Type names and codes go through one table searched from the top, so the order of
// its entries decides which name or code wins. Comparisons of names, namespaces and paths lower
// both sides first, while the character tests accept ASCII only. Apart from
// UserDataCustomInfoPath, which makes folders on disk, the functions depend only on their
// arguments and the locale's case rules.
struct TypeName {
  const wchar_t* name;
  CustomFieldType code;
};
// The names read as each code; the first of a code is the one written.
constexpr std::array<TypeName, 9> kTypeNames = {{{L"text", kFieldText},
                                                 {L"text", kFieldTextChoices},
                                                 {L"date", kFieldDate},
                                                 {L"datetime", kFieldDate},
                                                 {L"langalt", kFieldLangAlt},
                                                 {L"textseq", kFieldTextSeq},
                                                 {L"bool", kFieldBool},
                                                 {L"int", kFieldInteger},
                                                 {L"real", kFieldReal}}};

// Spelled out as ranges because iswalnum follows the locale and could let accented letters
// through.
bool IsAsciiAlnum(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'); }

// Works one character at a time, so the length never changes; IsInFolder relies on that.
std::wstring Lower(const std::wstring& text) {
  std::wstring lower = text;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return lower;
}

bool EndsWithSeparator(const std::wstring& uri) { return !uri.empty() && (uri.back() == L'/' || uri.back() == L'#'); }

}  // namespace

CustomFieldType TypeCodeFromName(const std::wstring& name) {
  const std::wstring lower = Lower(name);
  for (const TypeName& entry : kTypeNames)
    if (lower == entry.name) return entry.code;
  return kFieldText;
}

CustomFieldType CodeOfRow(const KimCustomInfoRow& row) {
  const CustomFieldType code = TypeCodeFromName(row.type);
  // An unknown type name also arrives here as text, so with choices it becomes the choices type.
  return code == kFieldText && !row.choices.empty() ? kFieldTextChoices : code;
}

std::wstring TypeNameFromCode(CustomFieldType code) {
  // The first match wins: a field read as "datetime" has the date code and is written back as
  // "date".
  for (const TypeName& entry : kTypeNames)
    if (entry.code == code) return entry.name;
  return L"text";
}

// "Shot No. 5" gives "ShotNo5". A label without ASCII letters or digits gives an empty name, which
// EditorRow has to catch.
std::wstring PropertyNameFromLabel(const std::wstring& label) {
  std::wstring name;
  for (const wchar_t c : label)
    if (IsAsciiAlnum(c)) name += c;
  return name;
}

std::wstring ChoicesFromEditText(const std::wstring& text) {
  std::wstring choices;
  for (size_t at = 0; at < text.size(); ++at) {
    // At the last character compare sees only what is left, so a lone "\r" at the end is copied as
    // it is.
    if (text.compare(at, 2, L"\r\n") == 0) {
      choices += L';';
      ++at;
    } else {
      choices += text[at];
    }
  }
  // Each pass removes one character and searches from the start, so ";;;" becomes ";;" and then
  // ";". Blank lines vanish this way, but a single ";" at either end stays.
  for (size_t at; (at = choices.find(L";;")) != std::wstring::npos;) choices.erase(at, 1);
  return choices;
}

std::wstring EditTextFromChoices(const std::wstring& choices) {
  std::wstring text;
  for (const wchar_t c : choices) text += c == L';' ? std::wstring(L"\r\n") : std::wstring(1, c);
  return text;
}

std::optional<size_t> FindDuplicateField(const std::vector<KimCustomInfoRow>& rows, const std::wstring& property,
                                         const std::wstring& namespaceUri, std::optional<size_t> skip) {
  const std::wstring name = Lower(property), uri = Lower(namespaceUri);
  for (size_t i = 0; i < rows.size(); ++i) {
    // A row being replaced must not count as a duplicate of itself.
    if (skip && *skip == i) continue;
    if (Lower(rows[i].property) == name && Lower(rows[i].namespace_uri) == uri) return i;
  }
  return std::nullopt;
}

// An empty name passes, so a caller that needs one has to test for it.
bool IsAsciiName(const std::wstring& name) {
  for (const wchar_t c : name)
    if (!IsAsciiAlnum(c)) return false;
  return true;
}

std::optional<CustomFieldFault> FindRowFault(const std::vector<KimCustomInfoRow>& rows) {
  for (const KimCustomInfoRow& row : rows) {
    // An empty namespace is a fault too, since it has no last character to be a separator.
    if (!EndsWithSeparator(row.namespace_uri)) return CustomFieldFault{CustomFieldFault::kNamespace, row.namespace_uri};
    if (!IsAsciiName(row.property)) return CustomFieldFault{CustomFieldFault::kName, row.property};
    if (!IsAsciiName(row.prefix)) return CustomFieldFault{CustomFieldFault::kName, row.prefix};
  }
  return std::nullopt;
}

bool IsInFolder(const std::wstring& path, const std::wstring& folder) {
  // Without the separator at its end, the folder "/opt/app" would also claim "/opt/application/x".
  return !folder.empty() && path.size() >= folder.size() && Lower(path.substr(0, folder.size())) == Lower(folder);
}

std::wstring UserDataCustomInfoPath(const std::wstring& dataFolder) {
  if (dataFolder.empty()) return {};
  const std::filesystem::path folder = std::filesystem::path(kp::WideToUtf8(dataFolder)) / "kelvo" / "KLU 13";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The error code is tested because create_directories also returns false when the folders are
  // already there.
  if (error || !std::filesystem::is_directory(folder)) return {};
  return kp::Utf8ToWide((folder / "custominfo.xml").string());
}
