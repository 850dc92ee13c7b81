// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's main window: a resizable dialog (template 3375, registry key "Dialogs\Kdrk")
// with the menu bar of menu 2043, the film strip of the photos handed over and the history list
// on the left, the preview in the middle, the histogram, the photo information, the adjustment
// panels and the buttons to the editor, to the queue and develop on the right. Either pane
// hides (its command, or a click on the window's edge strip) and the preview takes its room.
// The window keeps its panes, tab, crop, histogram and preview choices under its key, runs the
// media layer's events every 100 ms, owns the develop orchestrator and the photo's settings,
// and tells the main application when it is created.
#pragma once

#include <string>
#include <vector>

#include "kdrk/app/command_rules.h"
#include "kdrk/develop/architect.h"
#include "kdrk/settings/param_lib.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/themed/theme_button.h"

struct tagKdaContext;

namespace kdrk {

// Posted to the window once it is up: the photo to show first is selected.
constexpr UINT WM_KDRK_FIRST_SELECTION = 0x81FA;
// The converter's link message to the main application; code 1: the window was created.
constexpr UINT WM_KDRK_HOST_LINK = 0x8006;
constexpr WPARAM kHostWindowCreated = 1;

class CKdrkDlg : public CExtDialog {
 public:
  static constexpr UINT kTemplate = 3375;
  static constexpr UINT kMenu = 2043;
  static constexpr int kFilmStrip = 22855, kHistoryList = 22856, kHistoryCaption = 22860, kPreview = 22857;
  static constexpr int kHistogram = 22674, kMetadata = 22680, kPanels = 22859;
  static constexpr int kToEditor = 1, kToQueue = 22844, kDevelop = 22850;
  static constexpr int kTabCount = 5;
  // The converter's bit among the contexts of the command table's hot keys.
  static constexpr uint32_t kHotKeyContext = 128;

  CKdrkDlg();
  ~CKdrkDlg() override;

  // Before the window is made: the photos of the film strip in their order, the one to select
  // first, the media context and the main application's window (0 when running alone).
  void AddPhotos(const std::vector<std::wstring>& paths);
  void SetFocusPath(const std::wstring& path) { focus_path_ = path; }
  void SetMediaContext(tagKdaContext* context) { context_ = context; }
  void SetHostWindow(HWND host) {
    host_ = host;
    hosted_ = host != nullptr;
  }

  const std::vector<std::wstring>& Photos() const { return photos_; }
  int CurrentIndex() const { return current_; }
  const PaneFlags& Panes() const { return panes_; }
  int SelectedTab() const { return tab_; }

  BOOL OnInitDialog() override;
  // The user's hot keys of the converter's commands become their commands.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // The pane operations of the menu, the edge strips and the preview's middle click.
  void ShowLeftPane(BOOL redraw);
  void HideLeftPane(BOOL redraw);
  void ShowRightPane(BOOL redraw);
  void HideRightPane(BOOL redraw);
  void ToggleBothPanes(BOOL hide);
  BOOL IsAnyPaneVisible() const { return panes_.AnyVisible(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  CommandContext Context() const;
  void RunCommand(UINT id);
  void CreateMenuBar();
  void MakeThemedButtons();
  void FillFilmStrip();
  void Select(int index);
  void RegisterResizing();
  void MoveBelowMenuBar();
  void UpdateButtons();
  std::vector<HWND> LeftPaneWindows() const;
  std::vector<HWND> RightPaneWindows() const;
  // Hides or shows the windows and moves the preview's left or right edge by the pane's width.
  void SetPane(bool left, bool show, BOOL redraw);
  void PaintBackground(HDC dc);
  LRESULT ControlColour(HDC dc);
  BOOL OnEdgeStripPress(POINT point);
  void SaveState();
  void OnDestroyWindow();

  tagKdaContext* context_ = nullptr;
  HWND host_ = nullptr;
  BOOL hosted_ = FALSE;
  std::wstring base_title_;
  std::wstring focus_path_;
  std::vector<std::wstring> photos_;
  int current_ = -1;
  PaneFlags panes_;
  int left_width_ = 0, right_width_ = 0;
  int tab_ = 0;
  int aspect_x_ = 0, aspect_y_ = 0, crop_marks_ = 0, histogram_ = 1;
  BOOL full_quality_ = FALSE, prefetch_ = TRUE, hist_dark_ = TRUE, hist_exp_warn_ = TRUE;
  BOOL busy_ = FALSE;
  BOOL default_exists_ = FALSE;
  std::wstring default_path_;
  // The orchestrator's slot of the open photo, -1 when none is open.
  int open_slot_ = -1;
  CArchitect architect_;
  CParamLib params_;
  CExtMenuHost menu_host_;
  CExtMenuMaster menu_master_;
  CThemeButton to_editor_, to_queue_, develop_;
  HBRUSH brush_ = nullptr;
  UINT_PTR events_timer_ = 0;
};

}  // namespace kdrk
