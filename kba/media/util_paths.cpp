// SPDX-License-Identifier: GPL-3.0-or-later
// Path text: separators, roots, extensions and cleaning. Nothing here touches the disk.
#include <algorithm>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "kba/media/util.h"
#include "platform/shell/namespace.h"
#include "platform/win/text.h"

namespace {

using kba::media::IsPathSeparator;
using kba::media::RootLength;

constexpr wchar_t kSeparator = L'/';

bool IsWhiteSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// The length of the path without one trailing separator after its root.
size_t LengthWithoutTrailingSeparator(std::wstring_view path) {
  return path.size() > RootLength(path) && IsPathSeparator(path.back()) ? path.size() - 1 : path.size();
}

// White space at both ends and before each separator goes.
void TrimWhiteSpace(std::wstring& path) {
  std::wstring trimmed;
  trimmed.reserve(path.size());
  for (const wchar_t c : path) {
    if (c == kSeparator) {
      while (!trimmed.empty() && IsWhiteSpace(trimmed.back())) trimmed.pop_back();
    }
    trimmed.push_back(c);
  }
  while (!trimmed.empty() && IsWhiteSpace(trimmed.back())) trimmed.pop_back();
  const size_t first = std::find_if_not(trimmed.begin(), trimmed.end(), IsWhiteSpace) - trimmed.begin();
  path = trimmed.substr(first);
}

// Calls visit for each component after the root, in order; the last one is what follows
// the last separator (empty when the path ends in one).
template <typename Visit>
void ForEachComponent(std::wstring_view path, Visit visit) {
  size_t start = RootLength(path);
  for (;;) {
    const size_t end = std::min(path.find(kSeparator, start), path.size());
    visit(path.substr(start, end - start), end == path.size());
    if (end == path.size()) return;
    start = end + 1;
  }
}

// Removes the dots that end a component after other characters ("name.." becomes "name");
// components that begin with a dot stay as they are.
void StripComponentDots(std::wstring& path) {
  std::wstring stripped = path.substr(0, RootLength(path));
  ForEachComponent(path, [&](std::wstring_view component, bool last) {
    if (!component.empty() && component.front() != L'.') {
      while (component.back() == L'.') component.remove_suffix(1);
    }
    stripped.append(component);
    if (!last) stripped.push_back(kSeparator);
  });
  path = std::move(stripped);
}

// Resolves "." and ".." of an absolute path and drops its empty components; false when ".."
// would climb above the root.
bool ResolveDots(std::wstring& path) {
  const bool had_separator = IsPathSeparator(path.back());
  std::vector<std::wstring_view> kept;
  bool climbed_above_root = false;
  ForEachComponent(path, [&](std::wstring_view component, bool) {
    if (component.empty() || component == L".") return;
    if (component != L"..") {
      kept.push_back(component);
    } else if (kept.empty()) {
      climbed_above_root = true;
    } else {
      kept.pop_back();
    }
  });
  if (climbed_above_root) return false;
  std::wstring resolved = path.substr(0, RootLength(path));
  for (const std::wstring_view component : kept) {
    resolved.append(component);
    resolved.push_back(kSeparator);
  }
  if (!had_separator && !kept.empty()) resolved.pop_back();
  path = std::move(resolved);
  return true;
}

// Copies text back into a path buffer of n characters, cut to n - 1.
void StorePath(std::wstring_view text, wchar_t* path, size_t n) {
  const size_t count = std::min(text.size(), n - 1);
  std::copy_n(text.data(), count, path);
  path[count] = L'\0';
}

}  // namespace

namespace kba::media {

size_t RootLength(std::wstring_view path) {
  size_t length = 0;
  while (length < path.size() && IsPathSeparator(path[length])) ++length;
  return length;
}

bool CleanPathText(std::wstring& path, size_t n, bool add_separator, bool trim, bool strip_dots, bool resolve_dots) {
  if (trim || strip_dots) TrimWhiteSpace(path);
  std::replace(path.begin(), path.end(), L'\\', kSeparator);
  if (add_separator && !path.empty() && path.back() != kSeparator && path.size() + 2 <= n) path.push_back(kSeparator);
  if (strip_dots) StripComponentDots(path);
  if (resolve_dots && !path.empty() && path.front() == kSeparator) {
    std::wstring resolved = path;
    if (!ResolveDots(resolved)) return false;
    path = std::move(resolved);
  }
  return true;
}

void RemoveTrailingSeparator(std::wstring& path) { path.resize(LengthWithoutTrailingSeparator(path)); }

std::wstring WithTrailingSeparator(std::wstring path) {
  if (path.empty() || !IsPathSeparator(path.back())) path += L'/';
  return path;
}

std::wstring ParentFolder(std::wstring_view path) {
  const size_t separator = path.find_last_of(L"/\\");
  if (separator == std::wstring_view::npos) return L".";
  return std::wstring(path.substr(0, separator < RootLength(path) ? separator + 1 : separator));
}

}  // namespace kba::media

const wchar_t* KdaUtilFindLastSlash(const wchar_t* path) {
  if (!path) return nullptr;
  const wchar_t* last = nullptr;
  for (; *path; ++path) {
    if (IsPathSeparator(*path)) last = path;
  }
  return last;
}

wchar_t* KdaUtilFindLastSlash(wchar_t* path) {
  return const_cast<wchar_t*>(KdaUtilFindLastSlash(static_cast<const wchar_t*>(path)));
}

const wchar_t* KdaUtilFindExtension(const wchar_t* path) {
  if (!path) return nullptr;
  const wchar_t* dot = nullptr;
  for (; *path; ++path) {
    if (*path == L'.') {
      dot = path;
    } else if (IsPathSeparator(*path)) {
      dot = nullptr;
    }
  }
  return dot;
}

wchar_t* KdaUtilFindExtension(wchar_t* path) {
  return const_cast<wchar_t*>(KdaUtilFindExtension(static_cast<const wchar_t*>(path)));
}

void KdaUtilAddBackslash(wchar_t* path, size_t n) {
  if (!path || n == 0) return;
  const size_t length = kba::media::BoundedLength(path, n);
  if (length == 0 || length + 2 > n || IsPathSeparator(path[length - 1])) return;
  path[length] = kSeparator;
  path[length + 1] = L'\0';
}

void KdaUtilWStringAddBackslash(std::wstring* s) {
  if (!s || (!s->empty() && IsPathSeparator(s->back()))) return;
  try {
    s->push_back(kSeparator);
  } catch (...) {
    // Out of memory: the string stays as it was.
  }
}

void KdaUtilCutTrailingSlash(wchar_t* path) {
  if (!path) return;
  const size_t length = std::wcslen(path);
  if (length > 0 && IsPathSeparator(path[length - 1])) path[length - 1] = L'\0';
}

const wchar_t* KdaUtilSkipRoot(const wchar_t* path, BOOL /*withShare*/) {
  return path ? path + RootLength(path) : nullptr;
}

wchar_t* KdaUtilSkipRoot(wchar_t* path, BOOL withShare) {
  return const_cast<wchar_t*>(KdaUtilSkipRoot(static_cast<const wchar_t*>(path), withShare));
}

void KdaUtilRemoveTrailingSlash(wchar_t* path) {
  if (path) path[LengthWithoutTrailingSeparator(path)] = L'\0';
}

BOOL KdaUtilRemoveLastComponent(wchar_t* path, BOOL withShare) {
  if (!path) return FALSE;
  wchar_t* rest = KdaUtilSkipRoot(path, withShare);
  size_t length = std::wcslen(rest);
  if (length == 0) return FALSE;
  // All trailing separators go, so that every call shortens the path.
  while (length > 0 && IsPathSeparator(rest[length - 1])) rest[--length] = L'\0';
  wchar_t* separator = KdaUtilFindLastSlash(path);
  if (separator) {
    separator[1] = L'\0';
  } else {
    path[0] = L'\0';
  }
  return TRUE;
}

BOOL KdaUtilCleanPath(wchar_t* path, size_t n, BOOL addBackslash, BOOL trim, BOOL stripDots, BOOL resolveDots) {
  if (!path || n == 0) return FALSE;
  try {
    std::wstring text(path, kba::media::BoundedLength(path, n));
    if (!kba::media::CleanPathText(text, n, addBackslash, trim, stripDots, resolveDots)) return FALSE;
    StorePath(text, path, n);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

BOOL KdaUtilIsJpegExtension(const wchar_t* path) {
  const wchar_t* extension = KdaUtilFindExtension(path);
  if (!extension) return FALSE;
  for (const wchar_t* jpeg : {L".jpg", L".jpe", L".jpeg", L".jps"}) {
    if (kp::EqualsNoCase(extension, jpeg)) return TRUE;
  }
  return FALSE;
}

BOOL KdaUtilPathFromIDList(PCIDLIST_ABSOLUTE list, wchar_t* path) {
  if (!path) return FALSE;
  path[0] = L'\0';
  if (!list || !SHGetPathFromIDListW(list, path) || !path[0] || (path[0] == L':' && path[1] == L':')) {
    path[0] = L'\0';
    return FALSE;
  }
  return TRUE;
}
