// SPDX-License-Identifier: GPL-3.0-or-later
// The tab set's side of the RAW converter's windows: a converter window hosted in a RAW tab of
// its own, with its tool window on the main bar and its rebar among the module rebars, and the
// tab closing when the window goes away. A converter of another process is addressed through
// this process's handles for its windows, on which the window calls become its own.
#include <memory>

#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/main_rebar_panel.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/frame/raw_converter_link.h"
#include "klu/shell/panels/module_tab_bars.h"
#include "klu/shell/panels/panel_view.h"
#include "platform/ui/ipc.h"
#include "platform/ui/user.h"

namespace {

// The converter's answer to a question about one of its windows: the window, or null. A
// converter of another process answers with its own value for the window.
HWND AskConverterWindow(HWND converter, WPARAM code) {
  const LRESULT answer = ::SendMessageW(converter, WM_KLU_RAWCONVERTER, code, 0);
  if (kp::ui::ipc::IsPeerWindow(converter)) {
    return kp::ui::ipc::PeerWindowHandle(converter, static_cast<uint64_t>(answer));
  }
  return reinterpret_cast<HWND>(answer);
}

}  // namespace

BOOL CModuleTabSet::OpenRawTab(HWND converter) {
  if (m_pFrame == nullptr || !::IsWindow(converter) || FindRawTab(converter) >= 0) return FALSE;
  m_bLayoutBusy = TRUE;
  auto bar = std::make_unique<CRAWTabBar>();
  if (!bar->Create(m_pFrame, ModuleTab::kRaw)) {
    m_bLayoutBusy = FALSE;
    return FALSE;
  }
  const int index = AddTab(std::move(bar), ModuleTab::kRaw);
  ModuleTab& tab = *m_tabs[static_cast<size_t>(index)];
  const auto abandon = [this] {
    m_bLayoutBusy = FALSE;
    m_tabs.pop_back();
    m_order.pop_back();
    TabsChanged();
    return FALSE;
  };
  CTabPanel* node = static_cast<CRAWTabBar&>(*tab.pBar).CreateRAWPanel(converter);
  if (node == nullptr) return abandon();
  const LONG_PTR style = ::SetWindowLongPtrW(converter, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
  CPanelView* view = node->View();
  const auto place = [converter, view] {
    const RECT content = view->GetContentRect();
    ::SetWindowPos(converter, nullptr, content.left, content.top, content.right - content.left,
                   content.bottom - content.top, SWP_NOACTIVATE | SWP_NOZORDER);
  };
  // A window of another process takes its size before it goes in, so that it shows at that size
  // as soon as it is inside.
  if (kp::ui::ipc::IsPeerWindow(converter)) place();
  if (::SetParent(converter, view->GetSafeHwnd()) == nullptr) {
    // A window that cannot be embedded (a desktop without X windows) stays its program's own.
    ::SetWindowLongPtrW(converter, GWL_STYLE, style);
    ::SetParent(converter, nullptr);
    view->SetContent(nullptr);
    return abandon();
  }
  place();
  // A converter without a tool window or a rebar answers null: the tab then has none.
  const HWND tool = AskConverterWindow(converter, raw_converter::kToolWindow);
  if (tool != nullptr) {
    ::SetParent(tool, m_pMainBar->GetSafeHwnd());
    const RECT place = m_pMainBar->GetToolRect();
    ::SetWindowPos(tool, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                   SWP_NOACTIVATE | SWP_NOZORDER);
    ::ShowWindow(tool, SW_SHOW);
  }
  const HWND rebar = AskConverterWindow(converter, raw_converter::kRebarWindow);
  if (rebar != nullptr) ::SetParent(rebar, m_pReBarPanel->GetSafeHwnd());
  tab.hReBar = rebar;
  tab.hMainBarTool = tool;
  ShowNewTab(index);
  m_bRawPending = FALSE;
  return TRUE;
}

void CModuleTabSet::ReleaseRawBars(const ModuleTab& tab) {
  for (const HWND bar : {tab.hMainBarTool, tab.hReBar}) {
    if (kp::ui::ipc::IsPeerWindow(bar)) ::SetParent(bar, nullptr);
  }
}

BOOL CModuleTabSet::IsRawWindowCapturing() const {
  for (const auto& tab : m_tabs) {
    if (tab->nKind != ModuleTab::kRaw) continue;
    const HWND converter = tab->pBar->GetSinglePanelWindow();
    if (kp::ui::ipc::IsPeerWindow(converter)) {
      if (kp::ui::ipc::IsPeerWindowCapturing(converter)) return TRUE;
      continue;
    }
    if (!::IsWindow(converter)) continue;
    GUITHREADINFO input{};
    input.cbSize = sizeof(input);
    if (::GetGUIThreadInfo(::GetWindowThreadProcessId(converter, nullptr), &input) && input.hwndCapture != nullptr) {
      return TRUE;
    }
  }
  return FALSE;
}

void CModuleTabSet::DetachRawWindow(HWND converter) {
  if (converter == nullptr) {
    // A watched converter ended: every tab whose window went with it closes.
    for (int index = GetTabCount() - 1; index >= 0; --index) {
      const ModuleTab& tab = GetTab(index);
      if (tab.nKind == ModuleTab::kRaw && !::IsWindow(tab.pBar->GetSinglePanelWindow())) CloseTab(index);
    }
    m_bRawPending = FALSE;
    return;
  }
  const int index = FindRawTab(converter);
  if (index < 0) return;
  // The window is its own process's top-level window again before its panel goes.
  ::SetWindowLongPtrW(converter, GWL_STYLE, 0);
  ::SetParent(converter, nullptr);
  CloseTab(index);
  m_bRawPending = FALSE;
}
