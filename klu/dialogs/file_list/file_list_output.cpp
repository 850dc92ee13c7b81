// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_list/file_list_output.h"

#include <vector>

#include "klu/dialogs/warning/html_text_static.h"

namespace {

constexpr wchar_t kHeader[] =
    L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    L"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n"
    L"<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
    L"<head>\r\n"
    L"\t<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-16le\" />\r\n"
    L"\t<title>Kelvo Lumiva File List</title>\r\n"
    L"</head>\r\n"
    L"<body>\r\n"
    L"\t<table border=\"1\">\r\n";
constexpr wchar_t kRowStart[] = L"\t\t<tr>\r\n\t\t\t<td>";
constexpr wchar_t kCellBreak[] = L"</td>\r\n\t\t\t<td>";
constexpr wchar_t kRowEnd[] = L"</td>\r\n\t\t</tr>\r\n";
constexpr wchar_t kFooter[] = L"\t</table>\r\n</body>\r\n</html>\r\n";

void PutUnit(std::vector<unsigned char>& bytes, unsigned unit) {
  bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
  bytes.push_back(static_cast<unsigned char>(unit >> 8));
}

}  // namespace

void FileListOutput::WriteByteOrderMark() { Write(L"\uFEFF"); }

void FileListOutput::WriteHeader() {
  if (html_) Write(kHeader);
}

void FileListOutput::WriteLine(std::wstring_view line) {
  if (!html_) {
    Write(line);
    Write(L"\r\n");
    return;
  }
  // The line is split at its tabs first: the escaping must not touch the cell boundaries.
  Write(kRowStart);
  for (size_t start = 0;;) {
    const size_t tab = line.find(L'\t', start);
    Write(EscapeHtmlText(line.substr(start, tab == std::wstring_view::npos ? std::wstring_view::npos : tab - start)));
    if (tab == std::wstring_view::npos) break;
    Write(kCellBreak);
    start = tab + 1;
  }
  Write(kRowEnd);
}

void FileListOutput::WriteFooter() {
  if (html_) Write(kFooter);
}

// Characters beyond the basic plane become surrogate pairs, so every reader of UTF-16 gets them.
void FileListOutput::Write(std::wstring_view text) {
  std::vector<unsigned char> bytes;
  bytes.reserve(text.size() * 2);
  for (const wchar_t c : text) {
    const auto code = static_cast<unsigned>(c);
    if (code > 0xFFFF) {
      PutUnit(bytes, 0xD800 + ((code - 0x10000) >> 10));
      PutUnit(bytes, 0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      PutUnit(bytes, code);
    }
  }
  // A failed write shows in the stream's error state, which the caller checks when closing.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file_);
}
