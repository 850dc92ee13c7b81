// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/values/color_label_ctrl.h"

#include <algorithm>
#include <cmath>

#include "kba/kim_info.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/notify.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/com/hresult.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"

namespace {

// Draws a row of colour squares, the first for no label and the others from the label table, and
// lets the user pick one or, in multiple choice, several. The current name is in value; checked
// holds a flag per square, which SetValue derives from the name in single choice and Click toggles
// in multiple choice. A click changes this state first, then sends the owner a message and undoes
// the change if the answer is not zero. Names, colours and flags share the square's index, and
// tooltip tools use that index plus one, so the tools are rebuilt when labels are reloaded.
constexpr wchar_t kClassName[] = L"KLU_WND_COLORLABELCTRL";
constexpr UINT kNoLabelTipId = 30169;
constexpr UINT kTipFormatId = 30170;
constexpr int kSquareSize = 13;
constexpr int kMaxTipLength = 79;

CString LoadText(HMODULE module, UINT id) {
  wchar_t text[256] = {};
  // A missing string gives an empty CString. The text is copied, so the module can be freed
  // afterwards.
  return LoadStringW(module, id, text, 256) > 0 ? CString(text) : CString();
}

}  // namespace

CExtColorLabelCtrl::CExtColorLabelCtrl() { LoadLabels(); }

CExtColorLabelCtrl::~CExtColorLabelCtrl() { DestroyWindow(); }

void CExtColorLabelCtrl::LoadLabels() {
  colours[0] = RGB(255, 255, 255);
  names[0] = CString();
  sLabelInfo table[kInfoMaxLabels] = {};
  // Square 0 does not come from the table, so one entry fewer is asked for and table[0] fills
  // square 1.
  int count = kSquares - 1;
  const BOOL read = KimInfoGetLabelInfo(&count, table);
  for (int i = 1; i < kSquares; ++i) {
    // When the table cannot be read, squares 1 and up lose their names and get colour 0.
    names[i] = read ? CString(table[i - 1].name) : CString();
    colours[i] = read ? table[i - 1].color : 0;
  }
}

// Gaps count: with names on squares 1 and 3 only, the result is 3. With no names it is 0.
int CExtColorLabelCtrl::LastNamedSquare() const {
  int last = 0;
  for (int i = 1; i < kSquares; ++i) {
    if (!names[i].IsEmpty()) last = i;
  }
  return last;
}

RECT CExtColorLabelCtrl::SquareRect(int square) const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  // The row is centred by the pitch and not by the square's own 13 pixels, since the click and
  // tooltip cells are one pitch high.
  const int top = static_cast<int>(std::floor((client.bottom - kPitch) / 2.0 + 0.5));
  return RECT{kPitch * square, top, kPitch * square + kSquareSize, top + kSquareSize};
}

void CExtColorLabelCtrl::AddTools() {
  if (!tip.m_hWnd) return;
  // Old tools go first, since the mode or the last named square may have changed since they were
  // added.
  for (UINT_PTR id = 1; id <= kSquares; ++id) tip.DelTool(this, id);
  const RECT first = SquareRect(0);
  if (tooltipMode == 1 || tooltipMode == 2) {
    for (int k = 1; k <= kSquares; ++k) {
      // Tool k stands for square k - 1 and covers its full pitch, including the gap to the right
      // of the square.
      const RECT rect{kPitch * (k - 1), first.top, kPitch * k, first.top + kPitch};
      // With a text callback the tooltip asks by WM_NOTIFY when it needs the text, so a changed
      // value needs no new tool.
      tip.AddTool(this, LPSTR_TEXTCALLBACKW, &rect, static_cast<UINT_PTR>(k));
    }
    return;
  }
  RECT whole{};
  ::GetClientRect(m_hWnd, &whole);
  // One tool covers the row up to the right edge of the last named square.
  whole.right = kPitch * LastNamedSquare() + kSquareSize;
  tip.AddTool(this, LPSTR_TEXTCALLBACKW, &whole, 1);
}

BOOL CExtColorLabelCtrl::Create(CWnd* ownerWindow, const RECT& rect, const wchar_t* text, UINT id, BOOL visible) {
  owner = ownerWindow;
  value = text ? text : L"";
  if (!RegisterControlClass(kClassName, CS_SAVEBITS)) return FALSE;
  if (!CreateEx(0, kClassName, L"ExtColorLabelCtrl", WS_CHILD | (visible ? WS_VISIBLE : 0), rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, owner ? owner->m_hWnd : nullptr,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
    return FALSE;
  }
  SetValue(value.GetString(), FALSE);
  // The tooltip window must exist before AddTools, which otherwise returns without adding
  // anything.
  tip.Create(this, TTS_ALWAYSTIP);
  AddTools();
  HMODULE module = nullptr;
  // The texts are optional: if the resources cannot be loaded, Create still succeeds.
  if (LoadLanguageResourceDll("KLURes", &module) == S_OK && module) {
    noLabelTip = LoadText(module, kNoLabelTipId);
    tipFormat = LoadText(module, kTipFormatId);
    FreeLanguageResourceDll(module);
  }
  return TRUE;
}

BOOL CExtColorLabelCtrl::CreateFromPlaceholder(CWnd* parent, UINT id, const wchar_t* text, BOOL visible) {
  RECT rect{};
  if (!parent || !TakePlaceholder(parent->m_hWnd, id, &rect)) return FALSE;
  return Create(parent, rect, text, id, visible);
}

void CExtColorLabelCtrl::Repaint(BOOL now) {
  if (!m_hWnd) return;
  if (now) {
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  } else {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
}

void CExtColorLabelCtrl::SetValue(const wchar_t* text, BOOL redrawNow) {
  value = text ? text : L"";
  // In single choice the flags follow the name, ignoring case. In multiple choice they are left
  // alone, because value then holds just the name set last.
  if (!multipleChoice) {
    for (int i = 0; i < kSquares; ++i) checked[i] = names[i].CompareNoCase(value.GetString()) == 0 ? 1 : 0;
  }
  Repaint(redrawNow);
}

BOOL CExtColorLabelCtrl::SetCheckedLabels(const wchar_t* list) {
  std::fill(std::begin(checked), std::end(checked), 0);
  // The list is a run of names, each ended by a null, with an empty name closing it: Red, Blue,
  // empty checks two squares. A null list clears all flags.
  for (const wchar_t* name = list; name && *name; name += wcslen(name) + 1) {
    const auto square = std::find_if(std::begin(names), std::end(names),
                                     [&](const CString& n) { return n.CompareNoCase(name) == 0; });
    // An unknown name stops the work: names before it are already checked, later ones are not
    // read, and there is no repaint.
    if (square == std::end(names)) return FALSE;
    checked[square - std::begin(names)] = 1;
  }
  Repaint(TRUE);
  return TRUE;
}

void CExtColorLabelCtrl::ClearChecked() {
  std::fill(std::begin(checked), std::end(checked), 0);
  Repaint(TRUE);
}

// The pointers lead into this control's own names, so the caller must not free them or keep them
// past ReloadLabels. With count 3 and two squares checked, the result is 2 and out[2] is null.
int CExtColorLabelCtrl::GetCheckedLabels(const wchar_t** out, int count) const {
  if (!out || count <= 0) return 0;
  std::fill(out, out + count, nullptr);
  int filled = 0;
  for (int i = 0; i < kSquares && filled < count; ++i) {
    if (checked[i]) out[filled++] = names[i].GetString();
  }
  return filled;
}

void CExtColorLabelCtrl::ReloadLabels() {
  LoadLabels();
  // The other flags stay with their square numbers, even if a square now has another name.
  checked[0] = 0;
  AddTools();
  Repaint(TRUE);
}

void CExtColorLabelCtrl::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  PaintParentBackground(m_hWnd, dc);
  const COLORREF face = theThemeManager.GetColorScheme(useScheme)->clrFace;
  const BOOL disabled = !::IsWindowEnabled(m_hWnd);
  for (int i = 0; i < kSquares; ++i) {
    if (!Drawn(i)) continue;
    // In single choice the mark is worked out from value, so it follows the names after
    // ReloadLabels although the flags were not derived again.
    const BOOL selected = multipleChoice ? checked[i] != 0 : names[i].CompareNoCase(value.GetString()) == 0;
    DrawColorSwatch(dc, SquareRect(i), colours[i], face, selected, i == 0, disabled);
  }
}

void CExtColorLabelCtrl::Click(POINT point) {
  mouse = 1;
  const RECT first = SquareRect(0);
  for (int i = 0; i < kSquares; ++i) {
    if (!Drawn(i)) continue;
    // The hit area is a full pitch wide and high, so a click in the gap counts for the square on
    // its left.
    const RECT hit{kPitch * i, first.top, kPitch * (i + 1), first.top + kPitch};
    if (!::PtInRect(&hit, point)) continue;
    // A copy, because SetValue replaces value before the owner has answered.
    const CString kept = value;
    if (multipleChoice) checked[i] = !checked[i];
    SetValue(names[i].GetString(), TRUE);
    const HWND target = owner ? owner->m_hWnd : ::GetParent(m_hWnd);
    // Sent, not posted, because the answer is needed here. The owner gets the control's id and the
    // square's index, and already reads the new value from the control.
    const LRESULT refused = ::SendMessageW(target, WM_EXT_COLORLABEL, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), i),
                                           reinterpret_cast<LPARAM>(m_hWnd));
    if (refused) {
      SetValue(kept.GetString(), TRUE);
      // SetValue does not touch the flags in multiple choice, so the toggle is undone by hand: 0
      // became 1 and goes back to 0. The repaint follows because SetValue drew before this.
      if (multipleChoice) checked[i] = !checked[i];
      Repaint(TRUE);
    }
    return;
  }
}

CString CExtColorLabelCtrl::TipText(UINT_PTR tool) const {
  // Outside modes 1 and 2 only tool 1 exists, and it shows the current value.
  if (tooltipMode != 1 && tooltipMode != 2) return tool == 1 ? value : CString();
  if (tool < 1 || tool > kSquares) return CString();
  const int square = static_cast<int>(tool) - 1;
  CString text = square == 0 && names[0].IsEmpty() ? noLabelTip : names[square];
  // Mode 1 combines the square's text with the current value; if any part is empty, the square's
  // text stands alone.
  if (tooltipMode == 1 && !value.IsEmpty() && !text.IsEmpty() && !tipFormat.IsEmpty()) {
    CString formatted;
    formatted.Format(tipFormat.GetString(), text.GetString(), value.GetString());
    text = formatted;
  }
  return text;
}

void CExtColorLabelCtrl::RelayToTip(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!tip.m_hWnd) return;
  // The tooltip sees mouse messages only when they are relayed, so one is rebuilt from the
  // handler's arguments.
  MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
  tip.RelayEvent(&msg);
  tip.Activate(TRUE);
}

LRESULT CExtColorLabelCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    case WM_ERASEBKGND: return 0;
    case WM_ENABLE: {
      // The base class handles the message first; Paint then reads the new enabled state from the
      // window.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      Repaint(TRUE);
      return result;
    }
    case WM_LBUTTONDOWN:
      RelayToTip(message, wParam, lParam);
      if (::IsWindowEnabled(m_hWnd))
        Click(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: RelayToTip(message, wParam, lParam); break;
    case WM_NOTIFY: {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      if (!info || info->hdr.code != TTN_NEEDTEXTW || info->hdr.idFrom > 0xFFFF) break;
      const CString text = TipText(info->hdr.idFrom);
      // szText holds 80 characters, so a text of 100 is cut to 79 and leaves room for the closing
      // null.
      const int length = std::min(text.GetLength(), kMaxTipLength);
      std::copy_n(text.GetString(), length, info->szText);
      info->szText[length] = L'\0';
      info->lpszText = info->szText;
      info->hinst = AfxGetResourceHandle();
      return TRUE;
    }
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void DDX_ColorLabel(CDataExchange* pDX, CExtColorLabelCtrl& control, CString& text) {
  if (!::IsWindow(control.m_hWnd)) return;
  if (pDX->m_bSaveAndValidate) {
    text = control.GetValue();
  } else {
    // Loading sends no WM_EXT_COLORLABEL; that message comes from Click alone.
    control.SetValue(text.GetString(), TRUE);
  }
}

void DDX_ColorLabelChecks(CDataExchange* pDX, CExtColorLabelCtrl& control, int* values, int count) {
  if (!::IsWindow(control.m_hWnd) || !values) return;
  for (int i = 0; i < count; ++i) {
    if (pDX->m_bSaveAndValidate) {
      // count may be larger than the number of squares: saving fills the extra values with 0 and
      // loading ignores them.
      values[i] = i < CExtColorLabelCtrl::kSquares ? control.checked[i] : 0;
    } else if (i < CExtColorLabelCtrl::kSquares) {
      control.checked[i] = values[i];
    }
  }
}
