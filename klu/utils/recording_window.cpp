// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/recording_window.h"

#include "klu/utils/control_window.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kClassName[] = L"KLU_WND_RECORDING";
constexpr int kMargin = 12;
constexpr int kLineHeight = 20;

}  // namespace

CRecordingWindow::CRecordingWindow(UINT headingId) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), headingId);
  heading_ = text.GetString();
  RegisterControlClass(kClassName, CS_HREDRAW | CS_VREDRAW);
}

BOOL CRecordingWindow::CreateIn(CWnd* parent, UINT id) {
  return CreateEx(0, kClassName, heading_.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  parent->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void CRecordingWindow::Record(const wchar_t* path) {
  recorded_.emplace_back(path ? path : L"");
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CRecordingWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}

void CRecordingWindow::Paint(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT line{client.left + kMargin, client.top + kMargin, client.right - kMargin, client.top + kMargin + kLineHeight};
  DrawTextW(dc, heading_.c_str(), -1, &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  for (const std::wstring& path : recorded_) {
    OffsetRect(&line, 0, kLineHeight);
    DrawTextW(dc, path.c_str(), -1, &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
  }
  SelectObject(dc, old);
}
