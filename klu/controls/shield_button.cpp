// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/shield_button.h"

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace {

// Paints a button as one centred icon and gives it a tooltip. Both are set up on the first
// DrawItem, and from then on PreTranslateMessage feeds mouse messages to the tip.
constexpr UINT kTipText = 31565;
constexpr UINT kLastMouseMessage = 0x20D;  // the horizontal wheel

}  // namespace

CShieldButton::~CShieldButton() { tooltip.DestroyWindow(); }

// Both sides must reach a size: 40 by 28 gives 24, and the icon then lands at 8, 2.
int CShieldButton::IconSizeFor(const RECT& client) {
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (width >= 32 && height >= 32) return 32;
  if (width >= 24 && height >= 24) return 24;
  return 16;
}

void CShieldButton::DrawItem(LPDRAWITEMSTRUCT item) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int size = IconSizeFor(client);
  if (!iconLoaded) {
    // Set before loading, so a system with neither icon is not asked again on every paint.
    iconLoaded = true;
    icon = static_cast<HICON>(::LoadImageW(nullptr, IDI_SHIELD, IMAGE_ICON, size, size, 0));
    if (!icon) icon = static_cast<HICON>(::LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, size, size, 0));
  }
  if (icon) {
    ::DrawIconEx(item->hDC, (client.right - size) / 2, (client.bottom - size) / 2, icon, size, size, 0, nullptr,
                 DI_NORMAL);
  }
  // The window handle guards against adding the tool twice; a failed creation is retried at the
  // next paint.
  if (!tooltip.m_hWnd && tooltip.Create(this, TTS_ALWAYSTIP)) {
    CString text;
    text.LoadStringW(AfxGetResourceHandle(), kTipText);
    tooltip.AddTool(this, text.GetString(), &client, 0);
  }
}

BOOL CShieldButton::PreTranslateMessage(MSG* msg) {
  if (tooltip.m_hWnd && msg->message >= WM_MOUSEFIRST && msg->message <= kLastMouseMessage) {
    tooltip.RelayEvent(msg);
    tooltip.Activate(TRUE);
  }
  return CButton::PreTranslateMessage(msg);
}
