// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/slide_show_progress.h"

#include <algorithm>
#include <string>

#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/window_placement.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// The width of the line the label is centred in beyond the label itself: room for the count.
constexpr int kCountRoom = 20;
// The count stands this far right of the label and is this wide at most.
constexpr int kCountGap = 3;
constexpr int kCountWidth = 97;

// The size of a text in the font selected into the device context.
SIZE Extent(HDC dc, const std::wstring& text) {
  // Stays zero if the measuring fails. The result depends on the font selected into dc, so callers
  // select the font the text will be drawn in first.
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

}  // namespace

// The Cancel button and the Escape key both end in Cancel, while the timer only refreshes the
// count.
BEGIN_MESSAGE_MAP(CSlideShowProgress, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_KEYDOWN()
  ON_BN_CLICKED(CSlideShowProgress::kCancelId, OnCancel)
END_MESSAGE_MAP()

CSlideShowProgress::~CSlideShowProgress() {
  // Destroying the window here, while the object is still whole, lets its last messages find their
  // handlers and the child controls' members.
  if (m_hWnd) DestroyWindow();
}

// Has to run before CreateHidden, which creates the window by this class name.
bool CSlideShowProgress::RegisterWindowClass() {
  return RegisterControlClass(kClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr);
}

BOOL CSlideShowProgress::CreateHidden(CWnd* owner) {
  // Without WS_VISIBLE the window stays hidden until someone shows it. The 200 by 200 is
  // provisional, as OnCreate sets the real size during this call.
  return CreateEx(0, kClassName, LoadText(IDS_SLIDE_SHOW_PROGRESS_CAPTION).c_str(), WS_POPUP | WS_CAPTION, 0, 0, 200, 200,
                  owner ? owner->GetSafeHwnd() : nullptr, nullptr);
}

int CSlideShowProgress::OnCreate(LPCREATESTRUCTW lpCreateStruct) {
  // Returning -1 makes the window's creation fail.
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  const HFONT font = theThemeManager.GetDialogFont();
  // Sizes are dialog units of the dialog font: a quarter of its average width, an eighth of its height.
  const auto across = [font](int n) { return DialogUnitsToPixels(font, SIZE{n, 0}).cx; };
  const auto down = [font](int n) { return DialogUnitsToPixels(font, SIZE{0, n}).cy; };
  // With a font averaging 8 by 16 pixels this is 140 * 8 / 4 = 280 by 61 * 16 / 8 = 122, caption
  // included. Centring depends on the size, so it follows, and the client area is read only after
  // that.
  SetWindowPos(nullptr, 0, 0, across(140), down(61), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();

  const HDC dc = ::GetDC(m_hWnd);
  // Without the dialog font selected, the texts would be measured in the context's default font
  // and the controls would not fit what they show.
  const HGDIOBJ oldFont = ::SelectObject(dc, font);
  CRect client;
  GetClientRect(&client);
  const std::wstring cancel = LoadText(IDS_SLIDE_SHOW_PROGRESS_CANCEL);
  // Grows past 50 units when the button's text is wider than that.
  const int buttonWidth = std::max(across(50), static_cast<int>(Extent(dc, cancel).cx));
  const int buttonHeight = down(14), bottomMargin = down(7);
  const int buttonLeft = (client.right - buttonWidth) / 2;
  cancelButton.Create(cancel.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                      RECT{buttonLeft, client.bottom - buttonHeight - bottomMargin, buttonLeft + buttonWidth,
                           client.bottom - bottomMargin},
                      this, kCancelId);

  const std::wstring label = LoadText(IDS_SLIDE_SHOW_PROGRESS_LABEL);
  const SIZE labelSize = Extent(dc, label);
  // Centres the label together with room for a short count. In a client 274 wide, a label of 94
  // starts at (274 - 94 - 20) / 2 = 80 and the count at 80 + 94 + 3 = 177. The count's window is
  // wider than the room reserved, so more digits run on to the right without moving the label.
  const int x = (client.right - labelSize.cx - kCountRoom) / 2, y = client.top + down(7);
  textLabel.Create(label.c_str(), WS_CHILD | WS_VISIBLE, RECT{x, y, x + labelSize.cx, y + labelSize.cy}, this);
  const int countLeft = x + labelSize.cx + kCountGap;
  countLabel.Create(L"0", WS_CHILD | WS_VISIBLE, RECT{countLeft, y, countLeft + kCountWidth, y + labelSize.cy}, this);
  for (CWnd* control : {static_cast<CWnd*>(&cancelButton), static_cast<CWnd*>(&textLabel),
                        static_cast<CWnd*>(&countLabel)}) {
    // New controls do not take over their parent's font, so each gets the one its size was
    // measured with; a control that was not created is skipped.
    if (control->GetSafeHwnd()) control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  timerId = SetTimer(kCountTimer, kCountPeriodMs, nullptr);
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(m_hWnd, dc);
  return 0;
}

void CSlideShowProgress::OnPaint() {
  PAINTSTRUCT paint{};
  // BeginPaint also clears the update region; without it WM_PAINT would keep coming.
  const HDC dc = ::BeginPaint(m_hWnd, &paint);
  CRect client;
  GetClientRect(&client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  ::EndPaint(m_hWnd, &paint);
}

void CSlideShowProgress::OnTimer(UINT_PTR nIDEvent) {
  // Until the first tick, or while there is no viewer, the label keeps the "0" it was created
  // with.
  if (nIDEvent == timerId && viewer && countLabel.GetSafeHwnd()) {
    countLabel.SetWindowText(std::to_wstring(viewer->GetListedCount()).c_str());
  }
  CWnd::OnTimer(nIDEvent);
}

void CSlideShowProgress::OnCancel() { Cancel(); }

void CSlideShowProgress::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_ESCAPE) Cancel();
  // A cancel destroyed the window: there is nothing left to hand the key to.
  if (m_hWnd) CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

// The object must outlive its window, because OnKeyDown still reads m_hWnd after this returns.
void CSlideShowProgress::Cancel() {
  // The timer stops first, so no tick asks the viewer for a count once the listing is being
  // cancelled. Zeroing the id keeps a second call from killing it again.
  if (timerId) {
    KillTimer(timerId);
    timerId = 0;
  }
  if (viewer) viewer->CancelListing();
  DestroyWindow();
}
