// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/app/kdrk_dlg.h"

#include "kdrk/app/host_link.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <filesystem>

#include "kba/media_events.h"
#include "kba/registry.h"
#include "kdrk/app/host_link.h"
#include "kdrk/settings/default_settings_lock.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/dialogs/command_table/command_table.h"
#include "platform/ui/cursor.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/process.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace kdrk {

namespace {

// Runs the converter's main window: a film strip of photos, the preview of the open one, and the
// panes and bars around it. The application hands over photos, media context and host before
// DoModal; OnInitDialog builds the parts and posts a message that opens the first photo. Menus,
// buttons and hot keys meet in RunCommand, which checks the command against the state gathered by
// Context. The pane flags, the stored pane widths and the resizing rules have to change together.
// OnDestroyWindow saves the state while the child windows still exist.
constexpr wchar_t kKey[] = L"Dialogs\\Kdrk";
constexpr wchar_t kGeneral[] = L"Preferences\\General";
constexpr UINT_PTR kEventsTimer = 1;
constexpr UINT kEventsPeriodMs = 100;
// The menu bar's strip above the window's parts, and the menu bar inside it.
constexpr RECT kMenuBarRect{0, 2, 500, 23};
// The edge strips that toggle the panes: 8 pixels wide; the right one ends 20 pixels above the
// bottom, beside the size grip. Their arrows take 12 pixels reaching 2 beyond the edge.
constexpr int kEdgeStrip = 8;
constexpr int kRightStripGap = 20;
constexpr int kArrowWidth = 12;

// The child's rectangle in the dialog's client coordinates.
RECT ChildRect(HWND dialog, HWND child) {
  RECT rect{};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

int LoadInt(const wchar_t* name, int def, int low = INT_MIN, int high = INT_MAX) {
  return KbaLoadRegIntW(kKey, name, def, low, high, 0);
}

BOOL LoadBool(const wchar_t* name, BOOL def) { return KbaLoadRegBOOLW(kKey, name, def, 0); }

// A small arrow pointing left or right, in the colour, centred in the area.
void DrawArrow(HDC dc, const RECT& area, bool pointsLeft, COLORREF colour) {
  const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
  const int half = 4;
  // In the left strip, which spans -2 to 10, cx is 4: the left arrow has its tip at x = 2 and its
  // base at x = 6.
  const POINT left[3] = {{cx - 2, cy}, {cx + 2, cy - half}, {cx + 2, cy + half}};
  const POINT right[3] = {{cx + 2, cy}, {cx - 2, cy - half}, {cx - 2, cy + half}};
  const HBRUSH brush = CreateSolidBrush(colour);
  const HPEN pen = CreatePen(PS_SOLID, 1, colour);
  const HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  Polygon(dc, pointsLeft ? left : right, 3);
  // The old brush and pen go back into the device context first, because a GDI object must not be
  // deleted while it is selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

}  // namespace

CKdrkDlg::CKdrkDlg() : CExtDialog(kTemplate) {
  strRegistryKey = kKey;
  // The flags are just remembered here; OnInitDialog hides the panes once their windows exist.
  panes_.left = LoadBool(L"LeftPaneVisible", TRUE);
  panes_.right = LoadBool(L"RightPaneVisible", TRUE);
  panes_.restore_left = LoadBool(L"RestoreLeftPane", TRUE);
  panes_.restore_right = LoadBool(L"RestoreRightPane", TRUE);
}

CKdrkDlg::~CKdrkDlg() {
  if (brush_) DeleteObject(brush_);
}

void CKdrkDlg::SetHostWindow(HWND host) {
  host_ = host;
  hosted_ = host != nullptr;
}

void CKdrkDlg::AddPhotos(const std::vector<std::wstring>& paths) {
  photos_.insert(photos_.end(), paths.begin(), paths.end());
  // Before the window exists the paths wait in photos_, and OnInitDialog moves them into the
  // strip.
  if (m_hWnd) FillFilmStrip();
}

std::vector<std::wstring> CKdrkDlg::Photos() const {
  std::vector<std::wstring> paths;
  for (int i = 0; i < strip_.GetItemCount(); ++i) paths.emplace_back(strip_.GetItemText(i));
  // Paths still waiting follow those in the strip. FillFilmStrip empties photos_ after the move,
  // so no handed-over path is counted twice.
  paths.insert(paths.end(), photos_.begin(), photos_.end());
  return paths;
}

BOOL CKdrkDlg::OnInitDialog() {
  CExtDialog::OnInitDialog();
  default_path_ = GetDefaultSettingsPath();
  {
    // The block keeps the lock no longer than the existence check needs it.
    const DefaultSettingsLock lock;
    default_exists_ = std::filesystem::exists(kp::WideToUtf8(default_path_));
  }
  params_.SetNotifyWindow(m_hWnd);
  params_.InitPreferences();
  architect_.Create(m_hWnd);
  CreateMenuBar();
  MakeRebar();
  MakeThemedButtons();
  wchar_t title[256] = {};
  ::GetWindowTextW(m_hWnd, title, 256);
  base_title_ = title;
  aspect_x_ = LoadInt(L"AspectX", 0, 0, INT_MAX);
  aspect_y_ = LoadInt(L"AspectY", 0, 0, INT_MAX);
  crop_marks_ = LoadInt(L"CropMarks", 0);
  full_quality_ = LoadBool(L"FQPreview", FALSE);
  prefetch_ = LoadBool(L"CanPrefetch", TRUE);
  tab_ = LoadInt(L"Tab", 0, 0, 100);
  // The range given to LoadInt is wider than the number of tabs, so a stored index at or beyond
  // kTabCount falls back to the first tab.
  if (tab_ >= kTabCount) tab_ = 0;
  strip_.CreateFilmStrip(this, kFilmStrip);
  strip_.SetOwners(&architect_, &params_, &history_, this);
  FillFilmStrip();
  history_list_.useScheme = TRUE;
  history_list_.Create(this, kHistoryList);
  MakePreview();
  preview_.SetParamLib(&params_);
  preview_.SetAspectRatio(aspect_x_, aspect_y_, FALSE);
  preview_.SetGuideMode(crop_marks_, FALSE);
  // The preview fills the rebar's aspect list and keeps it showing the ratio locked.
  preview_.SetAspectCombo(rebar_.FindCombo(ID_ASPECT_COMBO));
  preview_.SyncAspectCombo();
  MakeSidePanel();
  MakeHistogramAndMetadata();
  const RECT strip = ChildRect(m_hWnd, ::GetDlgItem(m_hWnd, kFilmStrip));
  const RECT preview = ChildRect(m_hWnd, ::GetDlgItem(m_hWnd, kPreview));
  const RECT panels = ChildRect(m_hWnd, ::GetDlgItem(m_hWnd, kPanels));
  // Measured while both panes are shown, since these are the distances SetPane later moves the
  // preview's edges by. With the strip at x = 10 and the preview at x = 170, left_width_ is 160.
  left_width_ = preview.left - strip.left;
  right_width_ = panels.right - preview.right;
  // A hosted window keeps the template's layout, without room for the menu strip and the rebar;
  // BecomeStandAlone makes that room if the host declines. The resizing rules are registered after
  // the move so that they start from the final places.
  if (!hosted_) MoveBelowMenuBar();
  RegisterResizing();
  // The panes start all shown; those stored hidden are hidden now, as their commands do.
  const PaneFlags stored = panes_;
  // Both flags must say shown first: HideLeftPane and HideRightPane return at once when their flag
  // is already false, and a pane stored as hidden would stay on screen.
  panes_.left = panes_.right = true;
  if (!stored.left) HideLeftPane(FALSE);
  if (!stored.right) HideRightPane(FALSE);
  UpdateQueueCount();
  FillPresets();
  UpdateButtons();
  ::SetFocus(::GetDlgItem(m_hWnd, kPreview));
  RestoreWindowPlacement();
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  // Only a host that answers it took the window counts: one that cannot embed it leaves the
  // converter working on its own.
  if (host_ && !::SendMessageW(host_, WM_KDRK_HOST_LINK, kHostWindowCreated, reinterpret_cast<LPARAM>(m_hWnd))) {
    BecomeStandAlone();
  }
  // If the window has just become stand-alone, host_ is null here and no keyboard hook is
  // installed.
  OfferKeysTo(host_);
  events_timer_ = SetTimer(kEventsTimer, kEventsPeriodMs, nullptr);
  // Posted, so that opening the first photo is work for the message loop and not part of this
  // set-up.
  PostMessage(WM_KDRK_FIRST_SELECTION, 0, 0);
  ::UpdateWindow(m_hWnd);
  // FALSE keeps the focus given to the preview above; TRUE would let the dialog manager choose a
  // control.
  return FALSE;
}

void CKdrkDlg::CreateMenuBar() {
  menu_master_.bUseScheme = TRUE;
  menu_master_.CreateBar(this, kMenu, 0, 0, TRUE);
  menu_host_.Create(this, kMenuBarRect);
  menu_host_.pMaster = &menu_master_;
  menu_master_.SetBarWindow(menu_host_.m_hWnd);
  menu_master_.SetOwner(m_hWnd);
  if (!hosted_) menu_host_.ShowWindow(SW_SHOW);
  // Registered for the whole module, so OnDestroyWindow has to withdraw it before this object
  // goes.
  CExtMenuMaster::SetModuleBarMaster(&menu_master_);
}

// The template's three buttons become the suite's themed buttons in their places.
void CKdrkDlg::MakeThemedButtons() {
  const struct {
    CThemeButton* button;
    int id;
  } buttons[] = {{&to_editor_, kToEditor}, {&develop_, kDevelop}, {&to_queue_, kToQueue}};
  for (const auto& [button, id] : buttons) {
    const HWND placeholder = ::GetDlgItem(m_hWnd, id);
    if (!placeholder) continue;
    // Place and text are read before the placeholder is destroyed. The new button takes over its
    // id, so lookups by id and WM_COMMAND work as before.
    const RECT place = ChildRect(m_hWnd, placeholder);
    wchar_t text[128] = {};
    ::GetWindowTextW(placeholder, text, 128);
    ::DestroyWindow(placeholder);
    button->useScheme = 1;
    button->Create(this, CString(text), place, static_cast<UINT>(id), TRUE);
  }
}

// The photos handed over move into the film strip, which asks for their thumbnails through
// media notifications registered anew (the list asks again for those on their way).
void CKdrkDlg::FillFilmStrip() {
  // Without a strip window the paths stay in photos_ for a later call.
  if (!strip_.m_hWnd) return;
  strip_.AddPhotos(photos_);
  photos_.clear();
  if (context_) strip_.EnableMediaNotifications(context_, TRUE);
  RedrawWnd(&strip_);
}

void CKdrkDlg::Select(int index) {
  // Next on the last photo arrives with PhotoCount() and Previous on the first with -1; both end
  // here, so the selection does not wrap round.
  if (index < 0 || index >= PhotoCount()) return;
  strip_.SetCurSel(index, TRUE, TRUE);
  strip_.EnsureVisible(index);
  strip_.UpdateWindow();
}

void CKdrkDlg::SelectAndOpen(int index) {
  // With an empty strip even index 0 is refused, so the first-selection message opens nothing.
  if (index < 0 || index >= PhotoCount()) return;
  strip_.SetCurSel(index, FALSE, FALSE);
  strip_.EnsureVisible(index);
  RedrawWnd(&strip_);
  strip_.SetCurrent(index, TRUE, TRUE, FALSE);
}

// A new current photo opens, unless several are selected.
void CKdrkDlg::OnFilmStripNotice(int code) {
  if (code == kExtListCurrentChanged && strip_.GetSelectedCount() <= 1) OpenCurrentPhoto();
}

// True when the one selected row is also the current one and shows the open photo. The paths are
// compared without regard to case.
bool CKdrkDlg::OnlyOpenPhotoSelected() {
  return strip_.GetSelectedCount() == 1 && strip_.IsItemSelected(strip_.GetCurSel()) &&
         kp::EqualsNoCase(strip_.GetItemText(strip_.GetCurSel()), open_path_);
}

void CKdrkDlg::OnSelectionCommand(UINT strip_command, UINT own) {
  // When the selection is just the open photo, the command for the open photo runs instead of the
  // strip's. It passes through RunCommand and so through its own enabled test. An own of 0 means
  // there is no such counterpart, and the strip gets the command.
  if (own && !open_path_.empty() && OnlyOpenPhotoSelected()) return RunCommand(own);
  strip_.OnMenuCommand(strip_command, -1);
}

// Below the menu bar's strip: the window's parts move down and the window grows by as much.
void CKdrkDlg::BecomeStandAlone() {
  host_ = nullptr;
  hosted_ = FALSE;
  rebar_.SetLargeIcons(FALSE);
  UpdateButtons();
  menu_host_.ShowWindow(SW_SHOW);
  rebar_.ShowWindow(SW_SHOW);
  // The resizing rules would put the controls back where they were registered.
  resizeStack.RemoveAll();
  MoveBelowMenuBar();
  RegisterResizing();
}

// Every call adds the offset again, so it may run just once for a window: OnInitDialog calls it
// when there is no host, BecomeStandAlone when a host has turned the window down.
void CKdrkDlg::MoveBelowMenuBar() {
  for (const int id : {kPreview, kToEditor, kToQueue, kDevelop, kPanels, kFilmStrip, kHistoryList, kHistogram, kMetadata,
                       kHistoryCaption}) {
    MoveDlgItemBy(m_hWnd, id, 0, kMenuStripHeight + RebarHeight());
  }
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left,
                 window.bottom - window.top + kMenuStripHeight + RebarHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKdrkDlg::RegisterResizing() {
  // Starting from an empty list lets the method be called again without registering a control
  // twice.
  resizeStack.RemoveAll();
  const HWND dialog = m_hWnd;
  // The preview is tied to all four edges and takes up the change in width. The panes stay beside
  // their own edge at a constant width, and the film strip and the panels grow in height.
  resizeStack.AddDlgItem(dialog, kPreview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  if (rebar_.m_hWnd) resizeStack.AddDlgItem(dialog, CKdrkReBar::kControlId, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  for (const int id : {kToEditor, kToQueue, kDevelop}) resizeStack.AddDlgItem(dialog, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddDlgItem(dialog, kPanels, RS_RIGHT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddDlgItem(dialog, kFilmStrip, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  for (const int id : {kHistoryList, kHistoryCaption}) resizeStack.AddDlgItem(dialog, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  for (const int id : {kHistogram, kMetadata}) resizeStack.AddDlgItem(dialog, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
}

std::vector<HWND> CKdrkDlg::LeftPaneWindows() const {
  return {::GetDlgItem(m_hWnd, kFilmStrip), ::GetDlgItem(m_hWnd, kHistoryList), ::GetDlgItem(m_hWnd, kHistoryCaption)};
}

std::vector<HWND> CKdrkDlg::RightPaneWindows() const {
  return {::GetDlgItem(m_hWnd, kHistogram), ::GetDlgItem(m_hWnd, kMetadata), ::GetDlgItem(m_hWnd, kPanels),
          to_editor_.m_hWnd, to_queue_.m_hWnd, develop_.m_hWnd};
}

// Shows or hides one pane's windows and gives its width to the preview or takes it back. The
// preview is moved relative to where it is, so the caller must make sure that the pane really
// changes state.
void CKdrkDlg::SetPane(bool left, bool show, BOOL redraw) {
  if (redraw) ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
  for (const HWND window : left ? LeftPaneWindows() : RightPaneWindows()) {
    if (window) ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
  }
  const HWND preview = ::GetDlgItem(m_hWnd, kPreview);
  RECT place = ChildRect(m_hWnd, preview);
  // Hiding gives 1 and showing -1. With left_width_ 160 and the preview's left edge at 170, hiding
  // moves the edge to 170 - 160 = 10 and showing moves it back to 10 + 160 = 170. The right edge
  // goes the opposite way.
  const int by = show ? -1 : 1;
  if (left) {
    place.left -= by * left_width_;
  } else {
    place.right += by * right_width_;
  }
  ::SetWindowPos(preview, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // The rule still holds the preview's old place and would bring it back at the next resize, so it
  // is dropped and registered anew from the new place.
  resizeStack.RemoveWindow(CWnd::FromHandle(preview));
  resizeStack.AddDlgItem(m_hWnd, kPreview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  if (redraw) {
    ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

void CKdrkDlg::ShowLeftPane(BOOL redraw) {
  // A second call must not reach SetPane, which would move the preview's edge by the pane's width
  // once more. The other three methods test their flag for the same reason.
  if (panes_.left) return;
  panes_.left = true;
  SetPane(true, true, redraw);
}

void CKdrkDlg::HideLeftPane(BOOL redraw) {
  if (!panes_.left) return;
  panes_.left = false;
  SetPane(true, false, redraw);
}

void CKdrkDlg::ShowRightPane(BOOL redraw) {
  if (panes_.right) return;
  panes_.right = true;
  SetPane(false, true, redraw);
}

void CKdrkDlg::HideRightPane(BOOL redraw) {
  if (!panes_.right) return;
  panes_.right = false;
  SetPane(false, false, redraw);
}

void CKdrkDlg::ToggleBothPanes(BOOL hide) {
  const PaneFlags before = panes_;
  // The copy works out the target, and just its restore flags are taken over at once. The visible
  // flags are left to the show and hide methods, which compare against them.
  PaneFlags after = panes_;
  after.ToggleBoth(hide != FALSE);
  panes_.restore_left = after.restore_left;
  panes_.restore_right = after.restore_right;
  if (hide) {
    // The left pane redraws only if the right one will not follow, so hiding both repaints the
    // window once.
    if (before.left) HideLeftPane(!before.right);
    if (before.right) HideRightPane(TRUE);
    return;
  }
  // Showing follows the same rule: the pane that comes last does the redraw.
  const bool rightComes = after.right && !before.right;
  if (after.left && !before.left) ShowLeftPane(!rightComes);
  if (rightComes) ShowRightPane(TRUE);
}

// Gathers the state that decides whether a command is enabled or checked. Menu updates, RunCommand
// and the buttons all start from it, so they agree; it is built anew for each question and not
// kept.
CommandContext CKdrkDlg::Context() const {
  CommandContext c;
  c.open = open_slot_ != -1;
  c.busy = busy_ != FALSE;
  c.hosted = hosted_ != FALSE;
  c.photo_path_set = !open_path_.empty();
  c.current_index = strip_.GetCurSel();
  c.count = strip_.GetItemCount();
  c.clipboard_exists = !history_.IsClipboardEmpty();
  c.guide_mode = crop_marks_;
  c.crop_mode = preview_.IsCropMode() != FALSE;
  c.blowout = preview_.ShowsBlowouts() != FALSE;
  c.full_quality = full_quality_ != FALSE;
  c.queue_running = !const_cast<CArchitect&>(architect_).IsQueuePaused();
  c.default_exists = default_exists_ != FALSE;
  c.preset_selection = PresetSelection();
  c.left_visible = panes_.left;
  c.right_visible = panes_.right;
  return c;
}

BOOL CKdrkDlg::PreTranslateMessage(MSG* pMsg) {
  // Hot keys are tried before the base class, so its key handling sees only the keys that no
  // command took.
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) &&
      CCommandTable::TranslateHotkey(m_hWnd, pMsg, kHotKeyContext)) {
    return TRUE;
  }
  return CExtDialog::PreTranslateMessage(pMsg);
}

BOOL CKdrkDlg::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (nCode == CN_UPDATE_COMMAND_UI && pExtra) {
    const CommandUpdate update = UpdateOf(nID, Context());
    // A command UpdateOf does not know goes on to the base class. A negative check leaves the
    // item's mark untouched.
    if (update.known) {
      auto* ui = static_cast<CCmdUI*>(pExtra);
      ui->Enable(update.enabled);
      if (update.check >= 0) ui->SetCheck(update.check);
      return TRUE;
    }
  }
  return CExtDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The commands whose work this window does itself; a disabled one does nothing.
void CKdrkDlg::RunCommand(UINT id) {
  if (!UpdateOf(id, Context()).enabled) return;
  switch (id) {
    case IDM_RAW_CLOSE: OnCancel(); break;
    case IDM_RAW_PANEL_LEFT: {
      // Toggled on a copy, because ShowLeftPane and HideLeftPane do nothing when panes_.left
      // already has the new value; they set it themselves.
      PaneFlags flags = panes_;
      flags.ToggleLeft();
      panes_.restore_left = flags.restore_left;
      panes_.restore_right = flags.restore_right;
      flags.left ? ShowLeftPane(TRUE) : HideLeftPane(TRUE);
      break;
    }
    case IDM_RAW_PANEL_RIGHT: {
      PaneFlags flags = panes_;
      flags.ToggleRight();
      panes_.restore_left = flags.restore_left;
      panes_.restore_right = flags.restore_right;
      flags.right ? ShowRightPane(TRUE) : HideRightPane(TRUE);
      break;
    }
    // With no current photo Next goes to the first one. Select turns away an index past either
    // end.
    case IDM_RAW_FILE_NEXT: Select(strip_.GetCurSel() < 0 ? 0 : strip_.GetCurSel() + 1); break;
    case IDM_RAW_FILE_PREV: Select(strip_.GetCurSel() - 1); break;
    case IDM_RAW_ADDSELECTEDTOQUEUE: strip_.OnMenuCommand(kStripDevelop, -1); break;
    case IDM_RAW_ADDALLTOQUEUE: strip_.OnMenuCommand(kStripDevelopAll, -1); break;
    case IDM_RAW_REMOVESELECTEDFROMQUEUE: strip_.OnMenuCommand(kStripCancelDevelop, -1); break;
    case IDM_RAW_SETTINGS_PASTEFORSELECTED: OnSelectionCommand(kStripPasteSettings, IDM_RAW_SETTINGS_PASTE); break;
    case IDM_RAW_SETTINGS_RESETFORSELECTED: OnSelectionCommand(kStripResetToDefaults, IDM_RAW_SETTINGS_DEFAULT); break;
    case IDM_RAW_SETTINGS_SETCURRENTFORALLSELECTED: OnSelectionCommand(kStripCopyCurrentSettings, 0); break;
    case IDM_RAW_SETTINGS_PASTE:
      // The settings are announced as replaced only when the paste succeeded; the preset selection
      // is cleared in both cases.
      if (history_.PasteFromClipboard(params_)) SettingsReplaced();
      ClearPresetSelection();
      break;
    case IDM_RAW_SETTINGS_DEFAULT:
      params_.LoadDefaults(kAllGroups);
      SettingsReplaced();
      ClearPresetSelection();
      break;
    case IDM_RAW_SETTINGS_COPY: CopySettings(); break;
    case IDM_RAW_SETTINGS_SETCURRENTASDEFAULT: StoreCurrentAsDefaults(); break;
    case IDM_RAW_SETTINGS_RESETDEFAULT: ForgetDefaults(); break;
    case IDM_KDRK_PRESET_SAVE: SavePresetAs(); break;
    case IDM_KDRK_PRESET_REMOVE: RemoveSelectedPreset(); break;
    case IDM_RAW_FILE_DELETE: DeleteOpenPhoto(); break;
    case IDM_RAW_IMAGE_TOQUEUE: QueueOpenPhoto(); break;
    case IDM_RAW_IMAGE_DEVELOP: ForegroundDevelop(); break;
    case IDM_RAW_IMAGE_TOEDITOR: HandBack(); break;
    case IDM_RAW_FILE_BROWSEFORMORE: BrowseForMore(); break;
    case IDM_RAW_BLOWOUT:
    case IDM_RAW_CROP:
    case IDM_RAW_ROTATE_LEFT:
    case IDM_RAW_ROTATE_RIGHT:
    case IDM_RAW_ZOOM_100:
    case IDM_RAW_ZOOM_FIT: preview_.ExecuteCommand(id); break;
    // A paused queue is told to run and a running one to stop, so one command does both.
    case IDM_RAW_QUEUECONTROL: architect_.RunQueue(architect_.IsQueuePaused()); break;
    case IDM_RAW_FULLQUALITY_PREVIEW: full_quality_ = !full_quality_; break;
    case IDM_KDRK_CROPMODE_GOLDENRATIO:
    case IDM_KDRK_CROPMODE_NORMAL:
    case IDM_KDRK_CROPMODE_QUARTERS:
    case IDM_KDRK_CROPMODE_THIRDS:
      // The mode is kept here as well as in the preview, because Context reads it for the menu's
      // check marks and SaveState stores it.
      crop_marks_ = GuideModeOf(id);
      preview_.SetGuideMode(crop_marks_, TRUE);
      break;
    default: break;
  }
}

std::wstring CKdrkDlg::LoadText(UINT id) {
  // At most 511 characters fit. A string that cannot be loaded leaves the buffer zeroed and gives
  // an empty text.
  wchar_t text[512] = {};
  LoadStringW(AfxGetResourceHandle(), id, text, 512);
  return text;
}

void CKdrkDlg::UpdateButtons() {
  const CommandContext c = Context();
  // Handing back needs a main application to receive the image, so this button asks for a host as
  // well as an open photo.
  if (to_editor_.m_hWnd) to_editor_.EnableWindow(c.open && c.hosted);
  if (to_queue_.m_hWnd) to_queue_.EnableWindow(c.open);
  if (develop_.m_hWnd) develop_.EnableWindow(c.open);
}

void CKdrkDlg::PaintBackground(HDC dc) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const HBRUSH face = CreateSolidBrush(scheme->clrFace);
  FillRect(dc, &client, face);
  DeleteObject(face);
  const HPEN edge = CreatePen(PS_SOLID, 1, scheme->clrLight);
  const HGDIOBJ old = SelectObject(dc, edge);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, client.right, 0);
  SelectObject(dc, old);
  DeleteObject(edge);
  // In a window 800 pixels wide the left arrow's area runs from -2 to 10 and the right one's from
  // 790 to 802.
  const RECT left{-2, client.top, kArrowWidth - 2, client.bottom};
  const RECT right{client.right - kArrowWidth + 2, client.top, client.right + 2, client.bottom - kRightStripGap};
  // Each arrow points the way its pane will move: a shown left pane points left and a hidden one
  // right. The right side is the mirror image, hence the negation.
  DrawArrow(dc, left, panes_.left, scheme->clrGrayText);
  DrawArrow(dc, right, !panes_.right, scheme->clrGrayText);
}

LRESULT CKdrkDlg::ControlColour(HDC dc) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  SetTextColor(dc, scheme->clrButtonText);
  SetBkColor(dc, scheme->clrFace);
  // The system paints with the returned brush after this call, so it is kept in the object instead
  // of being made and deleted each time. A scheme change drops it, and the next request makes one
  // in the new colour.
  if (!brush_) brush_ = CreateSolidBrush(scheme->clrFace);
  return reinterpret_cast<LRESULT>(brush_);
}

BOOL CKdrkDlg::OnEdgeStripPress(POINT point) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (point.x < kEdgeStrip) {
    RunCommand(IDM_RAW_PANEL_LEFT);
    return TRUE;
  }
  // With a client width of 800 the right strip starts at x = 792. Its lowest 20 pixels are left
  // out, so a press beside the size grip toggles nothing.
  if (point.x >= client.right - kEdgeStrip && point.y < client.bottom - kRightStripGap) {
    RunCommand(IDM_RAW_PANEL_RIGHT);
    return TRUE;
  }
  return FALSE;
}

LRESULT CKdrkDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Photo messages are offered first; one that is handled there reaches neither the switch nor the
  // base class.
  if (OnPhotoMessage(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_ERASEBKGND:
      PaintBackground(reinterpret_cast<HDC>(wParam));
      return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return ControlColour(reinterpret_cast<HDC>(wParam));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // a quick second press toggles the pane back
      if (OnEdgeStripPress(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) return 0;
      break;
    case WM_SETCURSOR:
      // While busy_ is set the wait cursor is forced, and TRUE stops further handling that would
      // replace it.
      if (busy_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_TIMER:
      if (wParam == kEventsTimer) {
        // The media layer's events are collected from this timer, about ten times a second at a
        // period of 100 ms.
        KdaCheckForEvents(1);
        return 0;
      }
      break;
    case WM_KDRK_TOGGLE_PANES:
      // If at least one pane is visible this hides what is shown; with both hidden it brings back
      // those the restore flags name.
      ToggleBothPanes(IsAnyPaneVisible());
      return 1;
    case WM_KDRK_FIRST_SELECTION:
      KdaCheckForEvents(1);
      // A negative result, when the focus path is not in the strip, is raised to 0 and the first
      // photo opens.
      SelectAndOpen(std::max(0, strip_.FindItemByPath(focus_path_.c_str())));
      return 0;
    case WM_EXTLIST_NOTIFY:
      if (LOWORD(wParam) == kHistoryList) {
        // Filling the list anew also changes its current row; refilling_history_ keeps that from
        // being taken for a step the user chose.
        if (HIWORD(wParam) == kExtListCurrentChanged && !refilling_history_) OnHistoryRow(history_list_.GetCurSel());
        return 0;
      }
      if (LOWORD(wParam) != kFilmStrip) break;
      OnFilmStripNotice(HIWORD(wParam));
      return 0;
    case WM_KLU_SCHEMECHANGED:
      theThemeManager.SetScheme(static_cast<int>(wParam));
      theThemeManager.SetIconColorAdjustment(KbaLoadRegIntW(kGeneral, L"ToolBarSaturation", 100, INT_MIN, INT_MAX, 0),
                                             KbaLoadRegIntW(kGeneral, L"ToolBarContrast", 0, INT_MIN, INT_MAX, 0));
      // The cached brush has the old face colour; ControlColour makes a new one when the redraw
      // below asks for it.
      if (brush_) DeleteObject(brush_);
      brush_ = nullptr;
      ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return 1;
    case WM_KICKIDLE:
    case WM_IDLEUPDATECMDUI: UpdateButtons(); break;
    case WM_DEVELOP_OUTPUT_PROGRESS:
      OnOutputProgress(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      if (id == ID_PRESET_COMBO || id == ID_ASPECT_COMBO) {
        // Other notices of the two lists are swallowed as well; nothing but a changed selection
        // has an effect.
        if (HIWORD(wParam) == CBN_SELCHANGE) id == ID_PRESET_COMBO ? ApplySelectedPreset() : ApplySelectedAspect();
        return 0;
      }
      // The queue and develop buttons do what their commands do.
      const UINT command = id == kToQueue ? IDM_RAW_IMAGE_TOQUEUE : id == kDevelop ? IDM_RAW_IMAGE_DEVELOP : id;
      // A known command ends here even when it is disabled, since RunCommand then does nothing.
      // Unknown ones go to the base class.
      if (UpdateOf(command, Context()).known) {
        RunCommand(command);
        return 0;
      }
      break;
    }
    case WM_NOTIFY: OnRebarNotice(*reinterpret_cast<const NMHDR*>(lParam)); break;
    case WM_KDRK_HOST_LINK: return AnswerHost(wParam);
    case WM_DESTROY: OnDestroyWindow(); break;
    default: break;
  }
  return CExtDialog::WindowProc(message, wParam, lParam);
}

// The base class is not called, so OK does not close the dialog by itself; what happens is up to
// HandBack.
void CKdrkDlg::OnOK() { HandBack(); }

void CKdrkDlg::ApplySelectedAspect() {
  CComboBox* list = rebar_.FindCombo(ID_ASPECT_COMBO);
  const int index = list != nullptr ? list->GetCurSel() : CB_ERR;
  // Covers a missing list and one with no selection, as CB_ERR is negative.
  if (index < 0) return;
  int width = 0, height = 0;
  // Row 0 keeps 0 by 0, which locks no ratio. Other rows are read from their text: "3:2" gives
  // width 3 and height 2, and a text without two numbers leaves the preview as it is.
  if (index > 0) {
    CString text;
    list->GetLBText(index, text);
    if (std::swscanf(text.GetString(), L"%d:%d", &width, &height) != 2) return;
  }
  preview_.SetAspectRatio(width, height, TRUE);
}

void CKdrkDlg::OnCancel() {
  // Closing is refused while a job has set busy_.
  if (busy_) return;
  DropHandBackFiles();
  // Posted, so a slow host cannot hold up closing. It goes out before EndDialog, while the handle
  // it carries still names this window.
  if (host_) ::PostMessageW(host_, WM_KDRK_HOST_LINK, kHostClosing, reinterpret_cast<LPARAM>(m_hWnd));
  EndDialog(IDCANCEL);
}

LRESULT CKdrkDlg::AnswerHost(WPARAM code) {
  switch (code) {
    case kHostStateQuery:
      // The two states are separate bits that can be set together; 0 says that neither kind of
      // work is going on.
      return (architect_.IsIdle(open_slot_) ? 0 : kStateOtherWork) | (busy_ ? kStateBusy : 0);
    // A host of another process that makes one of them a child of its own gets it as a window
    // of its own, outside this one.
    case kHostMenuBar: return reinterpret_cast<LRESULT>(menu_host_.GetSafeHwnd());
    case kHostRebar: return reinterpret_cast<LRESULT>(rebar_.GetSafeHwnd());
    default: return 0;
  }
}

void CKdrkDlg::MakeHistogramAndMetadata() {
  if (const HWND frame = ::GetDlgItem(m_hWnd, kHistogram)) {
    // The wrapper borrows the template's own control as the histogram's parent; OnDestroyWindow
    // detaches it again.
    histogram_frame_.Attach(frame);
    histogram_.Create(&histogram_frame_);
    histogram_.SetOptions(LoadInt(L"Histogram", 1), 1, LoadBool(L"HistDark", TRUE), LoadBool(L"HistExpWarn", TRUE));
    histogram_.ShowWindow(SW_SHOW);
  }
  if (CMetadataView::CreateFromPlaceholder(metadata_, this, kMetadata)) metadata_.ShowWindow(SW_SHOW);
}

void CKdrkDlg::SaveState() {
  // Without a selected tab the index loaded at the start is stored again instead of a negative
  // one.
  if (side_panel_.Tabs().GetSelectedTab() >= 0) tab_ = side_panel_.Tabs().GetSelectedTab();
  KbaSaveRegIntW(kKey, L"Tab", tab_, 0);
  // The preview's ratio is the current one: ApplySelectedAspect passes a new choice to the preview
  // and leaves these two fields alone.
  preview_.GetAspectRatio(&aspect_x_, &aspect_y_);
  KbaSaveRegIntW(kKey, L"AspectX", aspect_x_, 0);
  KbaSaveRegIntW(kKey, L"AspectY", aspect_y_, 0);
  KbaSaveRegBOOLW(kKey, L"FQPreview", full_quality_, 0);
  KbaSaveRegBOOLW(kKey, L"HistDark", histogram_.dark_background, 0);
  KbaSaveRegBOOLW(kKey, L"HistExpWarn", histogram_.exposure_warning, 0);
  KbaSaveRegIntW(kKey, L"Histogram", histogram_.display_type, 0);
  KbaSaveRegIntW(kKey, L"CropMarks", crop_marks_, 0);
  KbaSaveRegBOOLW(kKey, L"LeftPaneVisible", panes_.left, 0);
  KbaSaveRegBOOLW(kKey, L"RightPaneVisible", panes_.right, 0);
  KbaSaveRegBOOLW(kKey, L"RestoreLeftPane", panes_.restore_left, 0);
  KbaSaveRegBOOLW(kKey, L"RestoreRightPane", panes_.restore_right, 0);
}

// The order matters: the state is read from the child windows while they exist, and the photo's
// settings are saved while its slot is still open. The engine is waited for before the slots are
// closed.
void CKdrkDlg::OnDestroyWindow() {
  // Removes the keyboard hook first, so that no key is offered to the host while the window is
  // coming down.
  OfferKeysTo(nullptr);
  // A host may have made either bar a child of its own window, and it would then not go down with
  // this dialog, so both are destroyed by hand.
  if (menu_host_.m_hWnd) menu_host_.DestroyWindow();
  if (rebar_.m_hWnd) rebar_.DestroyWindow();
  // Withdrawn only if this window's menu is still the registered one, so another master set since
  // then stays.
  if (CExtMenuMaster::ModuleBarMaster() == &menu_master_) CExtMenuMaster::SetModuleBarMaster(nullptr);
  if (events_timer_) KillTimer(events_timer_);
  events_timer_ = 0;
  SaveState();
  KillTimers();
  SaveSettingsToPhoto();
  params_.SavePreferences();
  if (open_slot_ != -1) {
    // The flag is raised before the wait so that the running work can stop early; the slot counts
    // as open until the engine has finished with it.
    abort_ = TRUE;
    architect_.WaitForEngine(open_slot_);
    open_slot_ = -1;
  }
  architect_.CloseAll();
  if (histogram_.m_hWnd) histogram_.DestroyWindow();
  // The frame is a control of the dialog, which destroys it along with its other children, so the
  // wrapper just lets go of the handle.
  histogram_frame_.Detach();
}

}  // namespace kdrk
