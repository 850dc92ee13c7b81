// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's caption bar: a child window that shows the header or footer text in its
// own font and colours, as plain text, lines separated by line feeds. It sizes itself to its
// text, wraps lines wider than its parent at spaces and keeps its top edge, or its bottom edge
// when it is bottom-anchored (the footer).
#pragma once

#include <string>

#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxwnd.h"

class CKluSlideShowBar : public CWnd {
 public:
  static constexpr const wchar_t* kClassName = L"{C29ECDF0-EA11-4a33-9687-7211B7B9B405}";

  CKluSlideShowBar();

  // Replaces the text (null for none); with a window, wraps it, sizes and places the bar and
  // repaints it at once.
  void SetText(const wchar_t* text);
  const std::wstring& GetText() const { return text; }
  // 0 for an empty text, else the number of line feeds + 1.
  int GetLineCount() const;
  // The x position of a line in the client area after textAlign.
  int GetTextX(HDC dc, const std::wstring& line) const;
  // A bottom-anchored bar keeps its bottom edge and grows upward.
  void SetMode(BOOL anchoredAtBottom) { bottomAnchored = anchoredAtBottom; }

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

  std::wstring text;
  BOOL bottomAnchored = 0;
  BOOL transparent = 0;
  int textAlign = 1;    // 0 left, 1 centre, 2 right
  int windowAlign = 1;  // 0 left, 1 centre, 2 right
  LOGFONTW font{};
  COLORREF backColor = 0xFFFFFF;
  COLORREF textColor = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The bar's font, made from a description and kept until the description changes; the
  // default GUI font when it cannot be made. Owned when not stock.
  class Font {
   public:
    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    HFONT For(const LOGFONTW& font);

   private:
    void Release();
    LOGFONTW madeFrom{};
    HFONT handle = nullptr;
    bool owned = false;
  };

  void Wrap(HDC dc, LONG limit);
  void Paint(HDC dc);

  Font barFont;
};
