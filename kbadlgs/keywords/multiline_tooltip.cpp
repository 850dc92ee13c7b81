// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/keywords/multiline_tooltip.h"

#include <algorithm>
#include <new>

#include "kbadlgs/library/library_object.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace {

// Where the lines start inside the window.
constexpr int kTextLeft = 3;
constexpr int kTextTop = 2;
// What the measured box gains on each axis beside the margins.
constexpr int kBoxSlack = 2;

// The size of each line in the DC's font; an empty line is as high as the font.
std::vector<SIZE> MeasureLines(HDC dc, const std::vector<std::wstring_view>& lines) {
  // All sizes depend on the font selected into the DC, so both callers select font_ first. With
  // different fonts the box and the painted lines would not match.
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  std::vector<SIZE> sizes;
  sizes.reserve(lines.size());
  for (const std::wstring_view line : lines) {
    SIZE size{0, metrics.tmHeight};
    if (!line.empty()) GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()), &size);
    sizes.push_back(size);
  }
  return sizes;
}

}  // namespace

namespace kbadlgs {

// The views point into the given text, so that text must outlive them and stay unchanged.
std::vector<std::wstring_view> SplitTipLines(std::wstring_view text) {
  std::vector<std::wstring_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\r' && text[i] != L'\n') continue;
    lines.push_back(text.substr(start, i - start));
    // Steps over the line feed of a pair, so that the pair ends one line and not two: "a\r\n\r\nb"
    // gives "a", an empty line and "b".
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    start = i + 1;
  }
  // After a closing break start equals the size, so "a\n" yields just "a".
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace kbadlgs

// Routes WM_PAINT to OnPaint, which is why the placeholder never shows in place of the real text.
BEGIN_MESSAGE_MAP(CKwgMultiLineToolTip, CToolTipCtrl)
ON_WM_PAINT()
END_MESSAGE_MAP()

CKwgMultiLineToolTip::CKwgMultiLineToolTip() : font_(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) {}

CKwgMultiLineToolTip::~CKwgMultiLineToolTip() = default;

void CKwgMultiLineToolTip::SetToolTipText(const wchar_t* text) {
  CKbaDlgsEntry entry;
  if (!text || !*text) return text_.clear();
  try {
    text_ = text;
  } catch (const std::bad_alloc&) {
    return;  // the previous text stays, as its margins do
  }
  // Without a window there is nothing to measure with. The text is kept, but its margins are set
  // only by a later call made once the window exists.
  if (!m_hWnd) return;
  const HDC dc = ::GetDC(m_hWnd);
  const HGDIOBJ previous = SelectObject(dc, font_);
  SIZE placeholder{};
  GetTextExtentPoint32W(dc, placeholder_, 1, &placeholder);
  const std::vector<SIZE> sizes = MeasureLines(dc, kbadlgs::SplitTipLines(text_));
  SelectObject(dc, previous);
  ::ReleaseDC(m_hWnd, dc);
  LONG width = 0;
  LONG height = 0;
  // The widest line gives the width and the heights add up. Lines of 40 by 13 and 60 by 13 make 60
  // by 26; with a placeholder of 4 by 13 and no extra margins, the right margin becomes 60 - 4 + 2
  // = 58 and the bottom one 26 - 13 + 2 = 15.
  for (const SIZE& size : sizes) {
    width = std::max(width, size.cx);
    height += size.cy;
  }
  // The control adds the margins around the placeholder, so its box grows to the text's.
  RECT margins{margins_.left, margins_.top, width + margins_.right - placeholder.cx + kBoxSlack,
               height + margins_.bottom - placeholder.cy + kBoxSlack};
  SetMargin(&margins);
}

void CKwgMultiLineToolTip::GetMarginAux(RECT* margins) {
  if (margins) *margins = margins_;
}

void CKwgMultiLineToolTip::SetMarginAux(RECT* margins) { margins_ = margins ? *margins : RECT{}; }

const wchar_t* CKwgMultiLineToolTip::GetToolTipPlaceholderText() {
  CKbaDlgsEntry entry;
  return placeholder_;
}

void CKwgMultiLineToolTip::OnPaint() {
  PAINTSTRUCT paint{};
  const HDC dc = ::BeginPaint(m_hWnd, &paint);
  if (!dc) return;
  SetBkColor(dc, GetTipBkColor());
  SetTextColor(dc, GetTipTextColor());
  const HGDIOBJ previous = SelectObject(dc, font_);
  RECT client{};
  GetClientRect(&client);
  // An empty string with ETO_OPAQUE draws no text but fills the rectangle with the background
  // colour, which must therefore be set before.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, L"", 0, nullptr);
  const std::vector<std::wstring_view> lines = kbadlgs::SplitTipLines(text_);
  const std::vector<SIZE> sizes = MeasureLines(dc, lines);
  int y = kTextTop;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty()) TextOutW(dc, kTextLeft, y, lines[i].data(), static_cast<int>(lines[i].size()));
    // Advances by the measured height, the same figure that SetToolTipText summed for the box, so
    // an empty line leaves a gap as high as the font.
    y += sizes[i].cy;
  }
  SelectObject(dc, previous);
  ::EndPaint(m_hWnd, &paint);
}

CKwgMultiLineToolTip* KwgAllocateMultiLineToolTip() {
  CKbaDlgsEntry entry;
  return new (std::nothrow) CKwgMultiLineToolTip;
}

void kbadlgs::DeleteWindowObject(CWnd* object) {
  CKbaDlgsEntry entry;
  delete object;
}

void KwgFreeMultiLineToolTip(CKwgMultiLineToolTip* tip) { kbadlgs::DeleteWindowObject(tip); }
