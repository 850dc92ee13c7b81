// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's caption bar as the captions need it so far: it keeps the text it is given,
// as plain text, lines separated by line feeds. Sizing, placing and drawing follow with the
// bar's window.
#pragma once

#include <string>

class CKluSlideShowBar {
 public:
  // Replaces the text; null for none.
  void SetText(const wchar_t* text) { text_ = text != nullptr ? text : L""; }
  const std::wstring& GetText() const { return text_; }
  // 0 for an empty text, else the number of line feeds + 1.
  int GetLineCount() const;

 private:
  std::wstring text_;
};
