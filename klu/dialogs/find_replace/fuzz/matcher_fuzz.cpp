// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to the find-and-replace matcher: the first byte picks the flags, the
// rest (UTF-8) is split at the first two zero bytes into text, find text and replacement. The
// Turbo Boyer-Moore walk must find exactly the occurrences a plain scan finds, and the
// replacement must stay within the length its count allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "klu/dialogs/find_replace/find_replace_search.h"
#include "klu/dialogs/find_replace/tests/plain_scan.h"
#include "platform/win/text.h"

namespace {

std::string_view NextPart(std::string_view& rest) {
  const size_t end = rest.find('\0');
  const std::string_view part = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::wstring text = kp::Utf8ToWide(std::string(NextPart(rest)));
  const std::wstring pattern = kp::Utf8ToWide(std::string(NextPart(rest)));
  const std::wstring replacement = kp::Utf8ToWide(std::string(NextPart(rest)));
  const int wholeWord = flags & 1, caseSensitive = (flags >> 1) & 1;

  FindReplaceSearch search;
  FindAllOccurrences(search, pattern, text);
  if (search.matches != PlainScan(pattern, text)) std::abort();

  int count = 0;
  const auto result = ReplaceAllInText(text, pattern, replacement, wholeWord, caseSensitive, &count);
  if (result) {
    const size_t expected = text.size() + static_cast<size_t>(count) * replacement.size() -
                            static_cast<size_t>(count) * pattern.size();
    if (result->size() != expected) std::abort();
  } else if (count != 0) {
    std::abort();
  }
  const int first = FindFirstInText(text, pattern, wholeWord, caseSensitive);
  if ((first >= 0) != (result && count > 0)) std::abort();
  static_cast<void>(SplitListEntry(text));
  return 0;
}
