// SPDX-License-Identifier: GPL-3.0-or-later
// The file list as it is written: UTF-16 little-endian, either plain lines ended by CR LF or
// an XHTML 1.0 Strict page whose table has one row a line, the tab characters of a line
// separating its cells and every cell's text escaped for the page.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class FileListOutput {
 public:
  FileListOutput(FILE* file, bool html) : file_(file), html_(html) {}

  // The byte order mark FF FE.
  void WriteByteOrderMark();
  // The page up to the table's start tag (HTML only).
  void WriteHeader();
  // One entry's line: a row of cells (HTML) or a line of text.
  void WriteLine(std::wstring_view line);
  // The end of the table and of the page (HTML only).
  void WriteFooter();
 private:
  void Write(std::wstring_view text);

  FILE* file_;
  bool html_;
};
