// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/bars/filter_bar.h"

#include <algorithm>
#include <vector>

#include "kba/catalog.h"
#include "kba/folder_items.h"
#include "klu/browser/browser_frame.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/control_window.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/ui/user.h"

namespace {

// Hosts a stack of filter panels and keeps them in step with the index query behind the open
// location. When the browser opens a query, the panels either take their state from it or write
// their conditions into it, and a new path is made from the result. In the other direction, a
// change in a panel starts a timer that makes the browser reopen its location, which passes
// through the bar again. A depth counter breaks that circle while panels are loading.
constexpr wchar_t kClassName[] = L"KLU_WND_BROWSERFILTERBAR";

// A slot can hold a panel whose window is not made yet or is already gone, so both are checked.
bool Exists(const CWnd* panel) { return panel != nullptr && panel->GetSafeHwnd() != nullptr; }

// Raises the depth for its life, so that a panel failing while it loads cannot leave the bar
// ignoring every refilter from then on.
class SyncScope {
 public:
  explicit SyncScope(int& depth) : depth_(depth) { ++depth_; }
  ~SyncScope() { --depth_; }
  SyncScope(const SyncScope&) = delete;
  SyncScope& operator=(const SyncScope&) = delete;

 private:
  int& depth_;
};

int HeightOf(const CWnd* panel) {
  RECT place{};
  ::GetWindowRect(panel->GetSafeHwnd(), &place);
  return place.bottom - place.top;
}

}  // namespace

CKluBrowserFilterBar::CKluBrowserFilterBar() {
  RegisterControlClass(kClassName, CS_HREDRAW | CS_VREDRAW);
  // No window exists yet, so these calls just fill the slots; OnCreate makes the panels' windows.
  AddPanel(kMainPanel, &main_);
  AddPanel(kTextPanel, &text_);
  AddPanel(kAttrPanel, &attr_);
  AddPanel(kGpsPanel, &gps_);
}

CKluBrowserFilterBar::~CKluBrowserFilterBar() {
  // Done here because the panels are members and must still exist while WM_DESTROY takes down
  // their windows.
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL CKluBrowserFilterBar::CreateIn(CWnd* parent) {
  return parent != nullptr &&
         CreateEx(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kControlId)));
}

// The slot keeps a bare pointer. A replaced panel loses its window but is not deleted, so its
// owner must keep it alive while it is in a slot. A null panel empties the slot.
void CKluBrowserFilterBar::AddPanel(PanelSlot slot, CKluBrowserFilterBar_PanelBase* panel) {
  CKluBrowserFilterBar_PanelBase* before = panels_[slot];
  if (before == panel) return;
  if (Exists(before)) before->DestroyWindow();
  panels_[slot] = panel;
  if (panel != nullptr && GetSafeHwnd() != nullptr && !Exists(panel)) panel->CreatePanel(this);
}

CKluBrowserFilterBar* CKluBrowserFilterBar::FromPanel(const CWnd* panel) {
  if (!Exists(panel)) return nullptr;
  return dynamic_cast<CKluBrowserFilterBar*>(CWnd::FromHandlePermanent(::GetParent(panel->GetSafeHwnd())));
}

// Reads the panel's own style bit. IsWindowVisible would also be false while the bar is hidden,
// yet the browser asks for the panels' height before it shows the bar.
bool CKluBrowserFilterBar::IsPanelShown(const CWnd* panel) {
  return Exists(panel) && (::GetWindowLongW(panel->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
}

// Visits in slot order, which makes that order the stacking order from top to bottom.
template <typename Visit>
void CKluBrowserFilterBar::ForEachPanel(Visit visit) const {
  for (CKluBrowserFilterBar_PanelBase* panel : panels_) {
    if (Exists(panel)) visit(panel);
  }
}

// ---- Queries ----

bool CKluBrowserFilterBar::IsQueryPath(IKluPath* path) {
  CLSID kind{};
  return path != nullptr && SUCCEEDED(path->GetClassID(&kind)) && IsEqualCLSID(kind, CLSID_KluPath_IndexQuery);
}

// The result is cleared first, so every early return after that leaves null: a location that is no
// query, or one that cannot be bound.
void CKluBrowserFilterBar::ApplyToPath(IKluPath* source, IKluPath** out, BOOL load, BOOL reset) {
  if (out == nullptr) return;
  *out = nullptr;
  if (!IsQueryPath(source)) return;
  kp::ComPtr<IKluIndexQuery> query;
  if (FAILED(source->BindToObject(GetAppMediaContext(), IID_IKluIndexQuery, query.PutVoid())) || !query) return;
  SyncWithQuery(query.Get(), load, reset);
  query->CreatePath(out);
}

void CKluBrowserFilterBar::SyncWithQuery(IKluIndexQuery* query, BOOL load, BOOL reset) {
  if (GetSafeHwnd() == nullptr || query == nullptr) return;
  // A panel that has just taken its state from the query writes nothing back into it: its
  // conditions are already there, and those it cannot show (shown disabled) must keep
  // filtering until the user's next refilter rewrites them.
  std::vector<const CKluBrowserFilterBar_PanelBase*> loaded;
  if (load) {
    bool shown = false;
    {
      // Panels changing their controls while they load may call ScheduleRefilter, which returns at
      // once while the depth is above 0. The scope closes before the layout below.
      const SyncScope loading(syncDepth_);
      ForEachPanel([&](CKluBrowserFilterBar_PanelBase* panel) {
        if (!panel->LoadFromQuery(query, reset)) return;
        loaded.push_back(panel);
        if (!IsPanelShown(panel)) {
          panel->ShowWindow(SW_SHOW);
          shown = true;
        }
      });
    }
    if (shown) {
      RecalcLayout();
      main_.UpdateButtons(FALSE);
    }
  }
  // A shown panel that loaded nothing writes its conditions even on a load. A hidden panel's
  // conditions are removed only without a load; on a load they stay in the query.
  ForEachPanel([&](CKluBrowserFilterBar_PanelBase* panel) {
    if (std::find(loaded.begin(), loaded.end(), panel) != loaded.end()) return;
    if (IsPanelShown(panel)) {
      panel->ApplyToQuery(query);
    } else if (!load) {
      panel->RemoveFromQuery(query);
    }
  });
}

// ---- Refiltering ----

void CKluBrowserFilterBar::ScheduleRefilter(const CWnd* panel, UINT delay) {
  CKluBrowserFilterBar* bar = FromPanel(panel);
  if (bar == nullptr || bar->IsSyncing()) return;
  // Restarting the timer joins quick changes into one refilter: with a delay of 500 ms, changes at
  // 0 and 300 ms refilter once, at about 800 ms.
  bar->StopRefilterTimer();
  bar->SetTimer(kRefilterTimer, delay, nullptr);
  bar->refilterPending_ = 1;
}

void CKluBrowserFilterBar::StopRefilterTimer() {
  if (refilterPending_) KillTimer(kRefilterTimer);
  refilterPending_ = 0;
}

void CKluBrowserFilterBar::RefilterNow() {
  if (IsSyncing()) return;
  // Drops a waiting refilter, which would otherwise open the same location a second time.
  StopRefilterTimer();
  ReapplyInBrowser();
}

void CKluBrowserFilterBar::ReapplyInBrowser() {
  if (GetSafeHwnd() == nullptr) return;
  if (auto* browser = dynamic_cast<CKluBrowser*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)))) {
    browser->ReapplyFilter();
  }
}

void CKluBrowserFilterBar::OnTimer(UINT_PTR id) {
  if (id != kRefilterTimer) return;
  // A window timer repeats until it is killed, and one refilter is wanted.
  KillTimer(kRefilterTimer);
  const bool pending = refilterPending_ != 0;
  // Cleared before the reopening, which comes back through this bar and must find no refilter
  // pending. A timer message still queued after StopRefilterTimer finds 0 here and does nothing.
  refilterPending_ = 0;
  if (pending) ReapplyInBrowser();
}

// ---- Layout ----

void CKluBrowserFilterBar::RecalcLayout() {
  RECT client{};
  if (GetSafeHwnd() == nullptr || !::GetClientRect(m_hWnd, &client)) return;
  const int width = client.right - client.left;
  // A bar without area, as it is when just created, has nothing to place; WM_SIZE calls again
  // later.
  if (width == 0 || client.bottom - client.top == 0) return;
  int top = client.top;
  ForEachPanel([&](CKluBrowserFilterBar_PanelBase* panel) {
    if (!IsPanelShown(panel)) return;
    // Panels keep their own height and take the bar's width. Heights of 30 and 45 give tops of 0
    // and 30, and GetPanelsHeight then answers 75.
    const int height = HeightOf(panel);
    panel->SetWindowPos(nullptr, client.left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    panel->UpdateWindow();
    top += height;
  });
}

int CKluBrowserFilterBar::GetPanelsHeight() const {
  int height = 0;
  ForEachPanel([&](const CKluBrowserFilterBar_PanelBase* panel) {
    if (IsPanelShown(panel)) height += HeightOf(panel);
  });
  return height;
}

void CKluBrowserFilterBar::UpdatePanelStates() {
  ForEachPanel([](CKluBrowserFilterBar_PanelBase* panel) { panel->UpdateState(); });
}

// True only when the parent answers 1, as the browser does after laying itself out again with the
// new panel height.
bool CKluBrowserFilterBar::RequestLayout() {
  const HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return false;
  NMHDR header{m_hWnd, kControlId, kLayoutNotify};
  return ::SendMessageW(parent, WM_NOTIFY, kControlId, reinterpret_cast<LPARAM>(&header)) == 1;
}

// ---- Messages ----

int CKluBrowserFilterBar::OnCreate() {
  for (CKluBrowserFilterBar_PanelBase* panel : panels_) {
    if (panel != nullptr) panel->CreatePanel(this);
  }
  // The other panels get their windows too, but this method shows just the main one; SyncWithQuery
  // shows another when it loads conditions from a query.
  if (Exists(&main_)) main_.ShowWindow(SW_SHOW);
  RecalcLayout();
  return 0;
}

void CKluBrowserFilterBar::OnDestroy() {
  // The timer and the panels go while the bar's handle is still valid.
  StopRefilterTimer();
  ForEachPanel([](CKluBrowserFilterBar_PanelBase* panel) { panel->DestroyWindow(); });
}

LRESULT CKluBrowserFilterBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      return result == -1 ? -1 : OnCreate();
    }
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      RecalcLayout();
      return result;
    }
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); return 0;
    case kOptionsChangedMessage:
      ForEachPanel([&](CKluBrowserFilterBar_PanelBase* panel) { panel->SendMessage(message, wParam, lParam); });
      return 0;
    case WM_DESTROY: OnDestroy(); return CWnd::WindowProc(message, wParam, lParam);
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}
