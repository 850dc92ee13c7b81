// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary texts to the gallery API's text rules: replacing, HTML escaping, the path
// rules, and a text template's Replace with search and replacement pairs taken from the input
// (lines of the UTF-8 input: the text, then pairs of search and replacement).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/publish/html/gallery_text.h"
#include "klu/publish/html/script/program_functions.h"
#include "klu/publish/html/script/script_text_template.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetProgram(&ScriptProgramTable());
  const std::wstring input = kp::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (size_t feed = input.find(L'\n'); feed != std::wstring::npos; feed = input.find(L'\n', start)) {
    lines.push_back(input.substr(start, feed - start));
    start = feed + 1;
  }
  lines.push_back(input.substr(start));
  const std::wstring& text = lines[0];
  gallery::SafeHtml(text);
  for (auto rule : {gallery::GetFilePath, gallery::StripFilePath, gallery::GetFileName, gallery::GetFileExt,
                    gallery::StripFileExt, gallery::ForceSlash, gallery::StripSlash, gallery::ReturnPath}) {
    rule(text);
  }
  CJSTemplate page;
  page.m_text = text;
  try {
    for (size_t i = 1; i + 1 < lines.size(); i += 2) {
      gallery::ReplaceAll(text, lines[i], lines[i + 1]);
      page.SetReplace(lines[i], lines[i + 1]);
      page.AddHeadReplace(lines[i + 1], lines[i]);
    }
    page.Replace(size % 2 ? 65001 : 1250);
  } catch (const std::length_error&) {
    // A text that would grow past the limit is refused; the script sees a failed call.
  }
  return 0;
}
