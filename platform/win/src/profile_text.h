// SPDX-License-Identifier: GPL-3.0-or-later
// What the private-profile reader and writer share: trimming by the profile rules, decoding a
// file by its byte-order mark, copying answers into callers' buffers, and narrow arguments.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/win/text.h"
#include "platform/win/types.h"

namespace kp::profile {

constexpr std::wstring_view kBlanks = L" \t\v\f";

std::wstring_view TrimRight(std::wstring_view text);
std::wstring_view Trim(std::wstring_view text);
// The trimmed name of a section header line ("[name]", the closing bracket optional); empty for
// other lines.
std::wstring_view SectionNameOf(std::wstring_view line);

// The file's text by its byte-order mark: UTF-16LE, else UTF-8 (the mark being optional).
std::wstring DecodeFile(std::string_view bytes);

std::string PathOf(const wchar_t* file_name);
std::string PathOf(const char* file_name);

// A narrow (UTF-8) argument as wide, keeping null as null.
class WideArgument {
 public:
  explicit WideArgument(const char* text) : null_(!text), text_(text ? kp::Utf8ToWide(text) : std::wstring()) {}
  const wchar_t* get() const { return null_ ? nullptr : text_.c_str(); }

 private:
  bool null_;
  std::wstring text_;
};

// Copies an answer by the Windows buffer rules (see profile.h): a value is cut to size - 1
// characters; a list of terminated names that does not fit is cut and ended by two
// terminators. Returns the characters written without the final terminator.
template <typename Char>
DWORD CopyAnswer(const std::basic_string<Char>& text, bool is_list, Char* out, DWORD size) {
  if (!out || size == 0) return 0;
  if (!is_list || text.size() < size) {
    const size_t length = std::min<size_t>(text.size(), size - 1);
    std::copy_n(text.data(), length, out);
    out[length] = 0;
    return static_cast<DWORD>(length);
  }
  if (size < 2) {
    out[0] = 0;
    return 0;
  }
  std::copy_n(text.data(), size - 2, out);
  out[size - 2] = 0;
  out[size - 1] = 0;
  return size - 2;
}

}  // namespace kp::profile
