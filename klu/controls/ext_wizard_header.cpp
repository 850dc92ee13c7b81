// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/ext_wizard_header.h"

#include "kba/strings.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/image_drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Paints the band over a wizard's pages from stored texts, an icon index and a plain flag. The
// setters store their value and repaint at once if the window exists, so they may be called before
// or after Create. Paint composes everything in a memory buffer and leaves out icon and texts in
// plain mode.
constexpr wchar_t kClassName[] = L"KDA_EXTWIZARDHEADER";
constexpr int kTitleHeight = -14;
constexpr int kShade = 15;
constexpr int kScheme = 3;
constexpr int kIconSize = 24;
constexpr UINT kTextFormat = DT_END_ELLIPSIS | DT_SINGLELINE;

}  // namespace

CExtWizardHeader::CExtWizardHeader()
    : titleFont(theThemeManager.CreateShellFont(kTitleHeight, TRUE, FALSE, FALSE)),
      subtitleFont(theThemeManager.GetDialogFont()) {}

CExtWizardHeader::~CExtWizardHeader() {
  // The title font was created for this object and is deleted with it. The subtitle font is the
  // theme manager's dialog font and must be left alone.
  if (titleFont) ::DeleteObject(titleFont);
}

BOOL CExtWizardHeader::Create(CWnd* wizard, const RECT& rect) {
  if (!RegisterControlClass(kClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return FALSE;
  if (!CreateEx(0, kClassName, L"WizardHeader", WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, wizard ? wizard->m_hWnd : nullptr, nullptr)) {
    return FALSE;
  }
  // The window is created without WS_VISIBLE and shown here, once creation has succeeded.
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CExtWizardHeader::Repaint(UINT eraseFlag) {
  // The caller passes RDW_ERASE or RDW_NOERASE; RDW_UPDATENOW paints before the setter returns.
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | eraseFlag | RDW_UPDATENOW);
}

void CExtWizardHeader::SetTextIds(UINT titleId, UINT subtitleId) {
  Kba::LoadStringExW(AfxGetResourceHandle(), titleId, title);
  Kba::LoadStringExW(AfxGetResourceHandle(), subtitleId, subtitle);
  Repaint(RDW_NOERASE);
}

void CExtWizardHeader::SetTexts(const wchar_t* titleText, const wchar_t* subtitleText) {
  // A std::wstring must not be assigned a null pointer, so null becomes empty text.
  title = titleText ? titleText : L"";
  subtitle = subtitleText ? subtitleText : L"";
  Repaint(RDW_NOERASE);
}

void CExtWizardHeader::SetIcon(int index) {
  icon = index;
  Repaint(RDW_ERASE);
}

void CExtWizardHeader::SetPlain(BOOL on) {
  plain = on;
  Repaint(RDW_ERASE);
}

void CExtWizardHeader::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  if (plain) {
    RECT all = client;
    FillSolidRectInclusive(dc, all, RGB(255, 255, 255));
  } else {
    GradientFillVFromColor(dc, client, theThemeManager.GetSysColor(COLOR_BTNFACE, kScheme), kShade);
  }
  // A shadow line above a highlight line gives the etched lower edge. Both are drawn before the
  // plain test, so the white band has them too.
  DrawSolidLine(dc, client.left, client.bottom - 2, client.right, client.bottom - 2, ::GetSysColor(COLOR_BTNSHADOW));
  DrawSolidLine(dc, client.left, client.bottom - 1, client.right, client.bottom - 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  if (plain) return;
  if (icon >= 0) {
    // Centres the 24-pixel icon, a half pixel going down: a height of 60 gives 18, and 61 gives
    // 18.5 + 0.5 = 19.
    const int y = client.top + static_cast<int>((client.bottom - client.top - kIconSize) * 0.5 + 0.5);
    // Starting 34 pixels from the right edge, the 24-pixel icon leaves a gap of 10.
    theThemeManager.DrawStockIcon(dc, client.right - 34, y, static_cast<unsigned>(icon), TRUE, TRUE, FALSE, 255);
  }
  const COLORREF text = theThemeManager.GetSysColor(COLOR_BTNTEXT, kScheme);
  const RECT titleArea{client.left + 10, client.top + 4, client.right - 5, client.bottom};
  DrawGlowText(dc, titleArea, title.c_str(), titleFont, kTextFormat, text, RGB(0, 0, 0), 50, POINT{2, 2}, 1.0);
  const RECT subtitleArea{client.left + 11, client.top + 26, client.right - 5, client.bottom};
  DrawGlowText(dc, subtitleArea, subtitle.c_str(), subtitleFont, kTextFormat, text, RGB(0, 0, 0), 10, POINT{1, 1}, 0.3);
}

LRESULT CExtWizardHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  // Paint fills the background itself, so nothing is erased here even when Repaint passes
  // RDW_ERASE.
  if (message == WM_ERASEBKGND) return TRUE;
  return CWnd::WindowProc(message, wParam, lParam);
}
