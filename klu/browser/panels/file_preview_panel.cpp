// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/panels/file_preview_panel.h"

#include <cwchar>

#include "kba/registry.h"
#include "klu/browser/panels/file_panel_holder.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxmsg.h"

// Shows the current photo in a child preview window and builds the caption text for it. The panel
// passes cache notifications, sizes and option changes down; the preview asks back through
// ownerPanel for the current entry, for reloads and for title updates. That pointer comes from the
// parent window in OnCreate, so the preview can only be created under a CKluFilePanelBase. The
// play state is read from the registry on creation and written back on destruction.
IMPLEMENT_DYNCREATE(CKluFilePreviewPanel, CKluFilePanelBase)

namespace {

constexpr wchar_t kMediaStateKey[] = L"Preferences";
constexpr wchar_t kMediaStateValue[] = L"FilePreviewPanel_MediaState";
constexpr int kPlaying = 2;
constexpr wchar_t kPreviewClass[] = L"KluFilePreview";
constexpr int kSecondsPerHour = 3600;
constexpr size_t kMaxSuffix = 260;

}  // namespace

std::wstring PlayPositionSuffix(int kind, float duration, float position) {
  wchar_t suffix[kMaxSuffix] = {};
  if (kind == KDA_LOADED_FRAMES || kind == KDA_LOADED_ANIMATION) {
    // Both values count from zero, with duration as the last frame: position 2 and duration 11
    // give " (3/12)".
    std::swprintf(suffix, kMaxSuffix, L" (%i/%i)", static_cast<int>(position) + 1, static_cast<int>(duration) + 1);
  } else if (kind == KDA_LOADED_AUDIO || kind == KDA_LOADED_VIDEO) {
    const int seconds = static_cast<int>(position);
    const int minutes = seconds / 60;
    const int hours = minutes / 60;
    // The length picks the format, not the position, so it stays the same during play. At 3725
    // seconds of a two-hour film, minutes is 62 and hours 1, which gives " (1:02:05)"; media of
    // exactly 3600 seconds still ends at " (60:00)".
    if (duration > kSecondsPerHour) {
      std::swprintf(suffix, kMaxSuffix, L" (%i:%.2i:%.2i)", hours, minutes - 60 * hours, seconds - 60 * minutes);
    } else {
      std::swprintf(suffix, kMaxSuffix, L" (%.2i:%.2i)", minutes, seconds - 60 * minutes);
    }
  }
  return suffix;
}

// ---------------------------------------------------------------------------------------------
// The preview window.

CKluFilePreviewPanel_Preview::CKluFilePreviewPanel_Preview() {
  informationBar.owner = this;
  previewCtrl.SetFitQuality(3);
  previewCtrl.SetRegistryKey(L"Histogram\\Preview");
}

int CKluFilePreviewPanel_Preview::ShowBars() {
  if (Entry* entry = GetCurrentEntry(); informationBar.CanShow(entry)) {
    // The bar gets the entry before it is shown, so it does not appear with the previous photo's
    // details.
    informationBar.SetEntry(entry);
    ::SetWindowPos(informationBar.m_hWnd, HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  return CKluPreviewRenderingBase::ShowBars();
}

void CKluFilePreviewPanel_Preview::HideBars() {
  // The bar has no window before OnCreate has made it or after OnDestroy.
  if (informationBar.m_hWnd) ::ShowWindow(informationBar.m_hWnd, SW_HIDE);
  CKluPreviewRenderingBase::HideBars();
}

void CKluFilePreviewPanel_Preview::RecalcLayout(BOOL redraw) {
  if (BarApplies()) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    int toggleWidth = 0, toggleHeight = 0;
    const int height = informationBar.GetHeight(&toggleWidth, &toggleHeight);
    // A height of 0 leaves only the toggle in the bottom right corner. In a client area of 400 by
    // 300, a height of 40 gives the band from (0, 260) to (400, 300); height 0 with a toggle of 16
    // by 12 gives (384, 288) to (400, 300).
    const RECT band = height ? RECT{0, client.bottom - height, client.right, client.bottom}
                             : RECT{client.right - toggleWidth, client.bottom - toggleHeight, client.right, client.bottom};
    ::SetWindowPos(informationBar.m_hWnd, nullptr, band.left, band.top, band.right - band.left, band.bottom - band.top,
                   SWP_NOACTIVATE | SWP_NOZORDER);
  }
  CKluPreviewRenderingBase::RecalcLayout(redraw);
}

void CKluFilePreviewPanel_Preview::AdjustRect(RECT* rect) {
  // Takes the bar's height off the bottom before the base class adjusts the rest. A bar reduced to
  // its toggle has height 0 and so takes no room from the image.
  if (BarApplies()) rect->bottom -= informationBar.GetHeight(nullptr, nullptr);
  CKluPreviewRenderingBase::AdjustRect(rect);
}

void CKluFilePreviewPanel_Preview::OnEntrySelected(Entry* entry) {
  previewCtrl.ScheduleRepaint();
  CKluPreviewRenderingBase::OnEntrySelected(entry);
}

void CKluFilePreviewPanel_Preview::Reload() {
  if (ownerPanel) ownerPanel->ReloadCurrent();
}

void CKluFilePreviewPanel_Preview::OnPositionChanged() {
  if (ownerPanel) ownerPanel->TitleChanged();
}

CKluFilePreviewPanel_Preview::Entry* CKluFilePreviewPanel_Preview::GetCurrentEntry() {
  return ownerPanel ? ownerPanel->GetCurrentEntry() : nullptr;
}

BOOL CKluFilePreviewPanel_Preview::OnCreate() {
  if (!CKluPreviewRenderingBase::OnCreate()) return FALSE;
  CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  // The kind test guards the cast below; under another parent the creation fails.
  if (!parent || !parent->IsKindOf(RUNTIME_CLASS(CKluFilePanelBase))) return FALSE;
  ownerPanel = static_cast<CKluFilePanelBase*>(parent);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const RECT band{client.left, client.bottom - informationBar.GetHeight(nullptr, nullptr), client.right, client.bottom};
  // Created without WS_VISIBLE: ShowBars brings the bar up once an entry suits it.
  if (!informationBar.Create(nullptr, nullptr, WS_CHILD | WS_CLIPCHILDREN, band, this, 0)) return FALSE;
  previewCtrl.SetMouseTarget(m_hWnd);
  // Handed over before an entry is selected below, so that the first one already meets the kept
  // state.
  previewCtrl.SetResumePlayState(KbaLoadRegIntW(kMediaStateKey, kMediaStateValue, kPlaying, 0, kPlaying, 0));
  // The cache may have announced its photo before this window existed, so the missed notifications
  // are made up here. A pending entry gets only the selection; its image is announced when it is
  // ready.
  if (Entry* entry = GetCurrentEntry()) {
    OnEntrySelected(entry);
    if (!entry->pending) OnImageReady(entry);
  }
  return TRUE;
}

void CKluFilePreviewPanel_Preview::OnDestroy() {
  KbaSaveRegIntW(kMediaStateKey, kMediaStateValue, previewCtrl.GetPlayStateToKeep(), 0);
  // The control must not keep a window that is about to go as its mouse target.
  previewCtrl.SetMouseTarget(nullptr);
  if (informationBar.m_hWnd) informationBar.DestroyWindow();
  CKluPreviewRenderingBase::OnDestroy();
}

void CKluFilePreviewPanel_Preview::ShowContextMenu() {
  const HMENU menu = CCommandTable::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu), nullptr, nullptr,
                                             kContextBrowser, 0);
  if (const HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    UpdateMenuCommands(popup, m_hWnd);
    ExtTrackPopupMenu(popup, 0, cursor.x, cursor.y, 0, m_hWnd, nullptr, TRUE);
  }
  // The popup belongs to the loaded menu, so destroying that one frees both.
  if (menu) ::DestroyMenu(menu);
}

BOOL CKluFilePreviewPanel_Preview::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  const bool ours = nID == kExposureWarningCommand || nID == kHistogramCommand;
  if (!ours || (nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI)) {
    return CKluPreviewRenderingBase::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  // Only the existence of a handler is asked here, so nothing is toggled.
  if (pHandlerInfo) return TRUE;
  const bool warning = nID == kExposureWarningCommand;
  if (nCode == CN_COMMAND) {
    if (warning) {
      previewCtrl.ToggleExposureWarning();
    } else {
      previewCtrl.ToggleHistogram();
    }
  } else if (auto* ui = static_cast<CCmdUI*>(pExtra)) {
    // Both switches are open only for still images, while the check mark shows the control's own
    // state.
    ui->Enable(StillImageShown());
    ui->SetCheck(warning ? previewCtrl.IsExposureWarningShown() : previewCtrl.IsHistogramVisible());
  }
  return TRUE;
}

LRESULT CKluFilePreviewPanel_Preview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      previewCtrl.TogglePlay();
      break;
    case WM_LBUTTONDBLCLK:
      // Windows sends WM_LBUTTONDOWN before the double click, so play has already been toggled
      // once when the photo is opened.
      if (CWnd* main = AfxGetMainWnd(); main && GetCurrentEntry()) {
        ::SendMessageW(main->m_hWnd, WM_COMMAND, kOpenCommand, 0);
      }
      break;
    case WM_RBUTTONDOWN:
      ShowContextMenu();
      return 0;
    default:
      break;
  }
  return CKluPreviewRenderingBase::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// The panel.

void CKluFilePreviewPanel::OnSelect(Entry* entry) {
  // Notifications that come before the preview window exists are dropped; its OnCreate fetches the
  // current entry itself.
  if (preview.m_hWnd) preview.OnEntrySelected(entry);
}

void CKluFilePreviewPanel::OnImageReady(Entry* entry) {
  if (preview.m_hWnd) preview.OnImageReady(entry);
}

void CKluFilePreviewPanel::OnClear(BOOL redraw) {
  if (preview.m_hWnd) preview.OnClear(redraw);
}

BOOL CKluFilePreviewPanel::GetTitle(wchar_t* buffer, int size) {
  if (!buffer || size <= 0) return FALSE;
  const size_t capacity = static_cast<size_t>(size);
  // The text for no photo goes in first and is the answer when there is no item.
  std::swprintf(buffer, capacity, L"%ls", LoadText(kTitleText).c_str());
  const Entry* entry = GetCurrentEntry();
  IKdaItem* item = entry ? entry->item.Get() : nullptr;
  if (!item) return buffer[0] != 0;
  buffer[0] = 0;
  // FALSE makes the holder try the item's name itself instead of showing the text for no photo.
  if (FAILED(item->GetDisplayName(buffer, capacity)) || buffer[0] == 0) return FALSE;
  CKluPreviewCtrl& control = preview.GetPreviewCtrl();
  float duration = 0, position = 0;
  if (control.GetDuration(&duration) && control.GetPosition(&position)) {
    const std::wstring suffix = PlayPositionSuffix(entry->kind, duration, position);
    const size_t used = std::wcslen(buffer);
    std::swprintf(buffer + used, capacity - used, L"%ls", suffix.c_str());
  }
  return TRUE;
}

LRESULT CKluFilePreviewPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      if (CKluFilePanelBase::WindowProc(message, wParam, lParam) == -1) return -1;
      CKluCoordinator* coordinator = GetCoordinator();
      // Attached before the window is created, because the preview's OnCreate may select and show
      // a photo right away.
      if (!coordinator || !preview.Attach(coordinator->GetMediaContext(), coordinator)) return -1;
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      return preview.Create(kPreviewClass, WS_CHILD | WS_VISIBLE, client, this, 0) ? 0 : -1;
    }
    case WM_SIZE: {
      const LRESULT result = CKluFilePanelBase::WindowProc(message, wParam, lParam);
      if (preview.m_hWnd) FillClientArea(m_hWnd, preview.m_hWnd);
      return result;
    }
    case WM_DESTROY:
      // A parent gets WM_DESTROY before its children, so the preview can still save its play state
      // while the panel is whole.
      if (preview.m_hWnd) preview.DestroyWindow();
      break;
    case WM_KLU_OPTIONSCHANGED:
      if (preview.m_hWnd) ::SendMessageW(preview.m_hWnd, message, wParam, lParam);
      return 0;
    default:
      break;
  }
  return CKluFilePanelBase::WindowProc(message, wParam, lParam);
}
