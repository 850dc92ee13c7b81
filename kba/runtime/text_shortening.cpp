// SPDX-License-Identifier: GPL-3.0-or-later
// Shortening texts and file names to a width in pixels with an ellipsis.
#include <optional>
#include <string>
#include <string_view>

#include "kba/strings.h"
#include "platform/gdi/text.h"

namespace {

constexpr std::wstring_view kEllipsis = L"...";
constexpr size_t kExtensionCharacters = 4;

std::optional<LONG> Width(HDC dc, std::wstring_view text) {
  SIZE size{};
  if (!GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size)) return std::nullopt;
  return size.cx;
}

// "..." and the extension's last characters, without its dot.
std::wstring FileNameSuffix(const std::wstring& name) {
  const size_t dot = name.find_last_of(L"./");
  if (dot == std::wstring::npos || name[dot] != L'.') return std::wstring(kEllipsis);
  std::wstring_view extension = std::wstring_view(name).substr(dot + 1);
  if (extension.size() > kExtensionCharacters) extension.remove_prefix(extension.size() - kExtensionCharacters);
  return std::wstring(kEllipsis).append(extension);
}

// The shortened text is the first start of the text whose width with the suffix after it
// reaches max_width, less its last character, with that suffix; nothing when even one
// character is too wide. Every start is measured in turn: with shaped scripts (joined
// letters, clusters that reorder) a longer start can be narrower than a shorter one, so the
// widths are not ordered and halving the range could skip the first start that reaches it.
void Shorten(HDC dc, std::wstring& text, int max_width, const std::wstring& suffix) {
  const std::optional<LONG> whole = Width(dc, text);
  if (!whole || *whole < max_width) return;
  std::wstring candidate;
  for (size_t length = 1; length <= text.size(); ++length) {
    candidate.assign(text, 0, length).append(suffix);
    const std::optional<LONG> width = Width(dc, candidate);
    if (!width) return;
    if (*width < max_width) continue;
    text = length == 1 ? std::wstring() : text.substr(0, length - 1).append(suffix);
    return;
  }
}

}  // namespace

namespace Kba {

KBA_API void AdjustFileNameLengthW(HDC dc, std::wstring& file_name, int max_width) {
  try {
    Shorten(dc, file_name, max_width, FileNameSuffix(file_name));
  } catch (...) {
    // Out of memory: the name stays as it was.
  }
}

KBA_API void AdjustTextLengthW(HDC dc, std::wstring& text, int max_width) {
  try {
    Shorten(dc, text, max_width, std::wstring(kEllipsis));
  } catch (...) {
    // Out of memory: the text stays as it was.
  }
}

}  // namespace Kba
