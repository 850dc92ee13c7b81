// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/drive_combo/typed_location.h"

#include <cwchar>
#include <string_view>
#include <vector>

#include "kba/folder_items.h"
#include "klu/utils/path_helpers.h"
#include "platform/win/text.h"

namespace {

// Turns typed text into a location by trying its possible forms in a fixed order: a query with its
// scheme, a quoted group, a folder, and last a search for the words. Each form has a helper that
// returns null on failure, so the caller has one thing to check. The helpers keep no state between
// calls.
constexpr wchar_t kQueryScheme[] = L"index://";

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  const size_t length = std::wcslen(prefix);
  return text.size() >= length && kp::CompareNoCase(std::wstring_view(text).substr(0, length), prefix) == 0;
}

// A folder path of the typed text, resolved against the base; empty when it does not resolve.
std::wstring Resolved(const std::wstring& text, const wchar_t* base) {
  wchar_t out[MAX_PATH] = {};
  return ResolvePath(base ? base : L"", text.c_str(), out, nullptr, FALSE) ? out : L"";
}

kp::ComPtr<IKluPath> ShellLocation(const std::wstring& path) {
  kp::ComPtr<IKluPath> location;
  // The root is accepted without asking DirectoryExists; any other path must name a folder before
  // a location is made for it.
  if (path.empty() || !(path == L"/" || DirectoryExists(path.c_str(), FALSE)) ||
      FAILED(KluCreateShellPathFromPath(path.c_str(), location.Put()))) {
    location.Reset();
  }
  return location;
}

kp::ComPtr<IKluPath> QueryLocation(const std::wstring& query) {
  kp::ComPtr<IKluPath> location;
  if (FAILED(KluCreateIndexQueryPath(query.c_str(), location.Put()))) location.Reset();
  return location;
}

// '*"first"+"second"': every quoted folder resolved and made a location, all of them one group.
kp::ComPtr<IKluPath> GroupLocation(const std::wstring& text, const wchar_t* base) {
  std::vector<kp::ComPtr<IKluPath>> members;
  const std::wstring separator = L"\"+\"";
  // Dropping the opening *" and the closing quote leaves only separators between names: *"a"+"b"
  // becomes a"+"b, the separator is found at 1, and the next part starts at 1 + 3 = 4.
  std::wstring rest = text.substr(2);
  if (!rest.empty() && rest.back() == L'"') rest.pop_back();
  for (size_t start = 0;;) {
    const size_t end = rest.find(separator, start);
    const std::wstring part = rest.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (part.size() > MAX_PATH) return {};
    kp::ComPtr<IKluPath> member = ShellLocation(Resolved(part, base));
    // One member that fails voids the whole group, so a caller never gets a group with folders
    // silently left out.
    if (!member) return {};
    members.push_back(member);
    if (end == std::wstring::npos) break;
    start = end + separator.size();
  }
  std::vector<IKluPath*> raw;
  for (const auto& member : members) raw.push_back(member.Get());
  kp::ComPtr<IKluPath> group;
  if (FAILED(KluCreateAggregatorPath(raw.data(), static_cast<int>(raw.size()), group.Put()))) group.Reset();
  return group;
}

// The words as a full-text query unless they name a search field of their own.
std::wstring QueryText(std::wstring text) {
  text.erase(0, text.find_first_not_of(L" \t"));
  if (StartsWithNoCase(text, kQueryScheme)) return text;
  for (const wchar_t* field : {L"ct:", L"ft:", L"gps:", L"label:", L"rating:", L"folder:"}) {
    if (StartsWithNoCase(text, field)) return kQueryScheme + text;
  }
  return kQueryScheme + (L"ft:" + text);
}

}  // namespace

kp::ComPtr<IKluPath> LocationFromTypedText(const std::wstring& text, const wchar_t* base) {
  if (text.empty()) return {};
  if (StartsWithNoCase(text, kQueryScheme)) return QueryLocation(text);
  if (text.size() > 2 && text[0] == L'*' && text[1] == L'"') return GroupLocation(text, base);
  const std::wstring path = Resolved(text, base);
  // Only text that does not resolve becomes a search; a resolved path without a folder ends as
  // null in ShellLocation.
  if (path.empty()) return QueryLocation(QueryText(text));
  return ShellLocation(path);
}
