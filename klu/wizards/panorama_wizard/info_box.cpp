// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama_wizard/info_box.h"

#include <algorithm>
#include <cwchar>

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {
// Shows one centred line of text in a child window laid over another control: Create places the
// window and stores the text, and WindowProc has DrawCentredLine paint it on request.
constexpr wchar_t kClassName[] = L"KLU_DLG_INFOBOX";
}  // namespace

void DrawCentredLine(HDC dc, const wchar_t* text, RECT area) {
  FillRect(dc, &area, ::GetSysColorBrush(COLOR_WINDOW));
  const HGDIOBJ old = SelectObject(dc, theThemeManager.GetDialogFont());
  SetBkMode(dc, TRANSPARENT);
  // DT_NOPREFIX prints an ampersand as it stands instead of underlining the next character.
  DrawTextW(dc, text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

CDlgInfoBox::~CDlgInfoBox() = default;

BOOL CDlgInfoBox::Create(CWnd* parentWindow, HWND placeholder, const wchar_t* line) {
  if (parentWindow == nullptr || placeholder == nullptr || !RegisterControlClass(kClassName, 0)) return FALSE;
  // The placeholder's client corners are converted to the parent's client coordinates, in which a
  // child's position is given.
  RECT rect{};
  ::GetClientRect(placeholder, &rect);
  ::MapWindowPoints(placeholder, parentWindow->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  if (!CreateEx(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, parentWindow->m_hWnd, nullptr)) {
    return FALSE;
  }
  parent = parentWindow;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Read after creation because the sunken edge takes room from the client area; painting centres
  // the text within these two values.
  width = client.right;
  height = client.bottom;
  // A null line counts as empty. Longer text is cut: of 300 characters 255 are kept, leaving the
  // last element for the terminator.
  const size_t kept = std::min(std::wcslen(line != nullptr ? line : L""), std::size(text) - 1);
  std::wmemcpy(text, line != nullptr ? line : L"", kept);
  text[kept] = 0;
  return TRUE;
}

LRESULT CDlgInfoBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool painted = PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) {
    DrawCentredLine(dc, text, RECT{0, 0, width, height});
  });
  return painted ? 0 : CWnd::WindowProc(message, wParam, lParam);
}
