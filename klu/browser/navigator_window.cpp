// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigator_window.h"

#include "klu/browser/browser_frame.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kClassName[] = L"KLU_WND_NAVIGATOR";
constexpr int32_t kCaptionItemKind = 5;

}  // namespace

CKluNavigator::CKluNavigator() { RegisterControlClass(kClassName, CS_HREDRAW | CS_VREDRAW); }

BOOL CKluNavigator::CreateIn(CWnd* parent, UINT id) {
  return CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void CKluNavigator::SetMode(int mode) {
  if (mode >= 1 && mode <= 9) m_nMode = mode;
}

void CKluNavigator::ShowPathCaption(IKluPath* path) {
  m_strCaption.clear();
  kp::ComPtr<IKdaItem> item;
  if (!path || FAILED(path->CreateItem(GetAppMediaContext(), item.Put(), kCaptionItemKind, nullptr)) || !item) return;
  wchar_t name[MAX_PATH] = {};
  if (SUCCEEDED(item->GetDisplayName(name, MAX_PATH))) m_strCaption = name;
}

BOOL CKluNavigator::OnNavigatorPathSelected(IKluPath* path) {
  m_selectedPath = kp::ComPtr<IKluPath>(path);
  if (m_nBusy != 0) return FALSE;
  const CKluCoordinator* coordinator = GetCoordinator();
  auto* browser = coordinator ? dynamic_cast<CKluBrowser*>(coordinator->GetMainOrFirstBrowser()) : nullptr;
  if (!browser) return FALSE;
  browser->BrowseToFolder(path);
  return TRUE;
}

LRESULT CKluNavigator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  const auto paint = [this](HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    FillSolidRectInclusive(dc, client, theThemeManager.GetColorScheme(TRUE)->clrWindow);
  };
  if (PaintControlMessage(m_hWnd, message, wParam, paint)) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}
