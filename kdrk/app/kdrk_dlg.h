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

#include <atomic>
#include <string>
#include <vector>

#include "kdrk/app/command_rules.h"
#include "kdrk/app/kdrk_rebar.h"
#include "kdrk/app/preview_schedule.h"
#include "kdrk/develop/architect.h"
#include "kdrk/panels/history_list_ctrl.h"
#include "kdrk/panels/raw_list_ctrl.h"
#include "kdrk/panels/raw_panel_ctrl.h"
#include "kdrk/preview/histogram_wnd.h"
#include "kdrk/preview/metadata_view.h"
#include "kdrk/preview/raw_preview.h"
#include "kdrk/settings/develop_history.h"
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
constexpr WPARAM kHostImageReady = 2;
constexpr WPARAM kHostClosing = 3;
constexpr WPARAM kHostTitleChanged = 4;
constexpr WPARAM kHostRebarHeightChanged = 8;
// The host's questions on the same message: the state bits, the menu bar's and the rebar's window.
constexpr WPARAM kHostStateQuery = 5;
constexpr WPARAM kHostMenuBar = 6;
constexpr WPARAM kHostRebar = 7;
// The state query's bits: work besides the open photo; a foreground develop or a deletion runs.
constexpr LRESULT kStateOtherWork = 1, kStateBusy = 2;

class CKdrkDlg : public CExtDialog, public CRawListOwner {
 public:
  static constexpr UINT kTemplate = 3375;
  static constexpr UINT kMenu = 2043;
  static constexpr int kFilmStrip = 22855, kHistoryList = 22856, kHistoryCaption = 22860, kPreview = 22857;
  static constexpr int kHistogram = 22674, kMetadata = 22680, kPanels = 22859;
  static constexpr int kToEditor = 1, kToQueue = 22844, kDevelop = 22850;
  static constexpr int kTabCount = 5;
  // The menu bar's strip at the top of the window, above the rebar.
  static constexpr int kMenuStripHeight = 25;
  // The converter's bit among the contexts of the command table's hot keys.
  static constexpr uint32_t kHotKeyContext = 128;

  CKdrkDlg();
  ~CKdrkDlg() override;

  // Before the window is made: the photos of the film strip in their order, the one to select
  // first, the media context and the main application's window (0 when running alone).
  void AddPhotos(const std::vector<std::wstring>& paths);
  void SetFocusPath(const std::wstring& path) { focus_path_ = path; }
  void SetMediaContext(tagKdaContext* context) { context_ = context; }
  void SetHostWindow(HWND host);

  // The film strip's photos, then those handed over before the window was made.
  std::vector<std::wstring> Photos() const;
  int CurrentIndex() const { return strip_.GetCurSel(); }
  CRawListCtrl& FilmStrip() { return strip_; }
  CDevelopHistory& History() { return history_; }
  CHistoryListCtrl& HistoryList() { return history_list_; }
  const PaneFlags& Panes() const { return panes_; }
  int SelectedTab() const { return tab_; }
  const std::wstring& OpenPath() const { return open_path_; }
  int OpenSlot() const { return open_slot_; }
  const PreviewState& Previews() const { return previews_; }
  CRawPreview& Preview() { return preview_; }
  CExtHistogramWnd& Histogram() { return histogram_; }
  CMetadataView& Metadata() { return metadata_; }
  CKdrkReBar& Rebar() { return rebar_; }
  // The preset list's current entry (0 the default entry), -1 for none.
  int PresetSelection() const;
  std::wstring PresetText(int index) const;
  BOOL DefaultFileExists() const { return default_exists_; }
  CParamLib& Params() { return params_; }
  CArchitect& Architect() { return architect_; }
  CRawPanelMaster& SidePanel() { return side_panel_; }
  // The preview tool that a pick in the preview serves: the white-point picker, colour
  // picking, or none (0).
  UINT ActivePicker() const { return active_picker_; }

  // Asks for a preview at the quality; not immediate, it waits for the worker's turn, and a
  // newer request before then only replaces the quality.
  void ScheduleDevelop(int quality, BOOL immediate);
  // Asks again at the quality the zoom needs, as after a change of the whole image.
  void RedevelopForZoom();
  // Drops a waiting request and stops the running preview develop.
  void CancelPreviewDevelop();
  // Stores the open photo's settings in the photo (its side file for a camera RAW).
  void SaveSettingsToPhoto() override;
  std::wstring OpenPhotoPath() const override { return open_path_; }
  // The open photo's settings become the defaults and it develops again.
  void ResetToDefaults() override;
  // Closes the open photo; the preview keeps its last picture.
  void ClosePhoto();
  // Moves the open photo with its side files to the trash and opens the photo at its place in
  // the film strip; a failure opens it again and says so.
  void DeleteOpenPhoto();
  // Queues the open photo's develop to a file with its settings and opens the next photo.
  void QueueOpenPhoto();
  // Develops the open photo to a file now, the window disabled until it ends.
  void ForegroundDevelop();
  // The same into a TIFF for the host's editor, with a note naming the photo; the host hears
  // when it is whole. Only hosted, with a photo open and nothing running.
  void HandBack();
  // The host's question of the link message, answered.
  LRESULT AnswerHost(WPARAM code);
  // Appends the camera RAW photos of the folder (not its subfolders) that the film strip does
  // not hold yet, by name; with none selected the first photo opens.
  void AddFolder(const std::wstring& folder);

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
  // The rebar below the menu bar; hidden while a host shows its own bars.
  void MakeRebar();
  int RebarHeight() const;
  // A host that took the rebar out of this window into its bars lays them out again when the
  // rebar's height changes.
  void OnRebarNotice(const NMHDR& notice);
  void UpdateQueueCount();
  CComboBox* PresetList() const;
  // The default entry, then the presets folder's files; none selected.
  void FillPresets();
  void ClearPresetSelection();
  // The selected entry applied to the open photo; a vanished preset loses the selection.
  void ApplySelectedPreset();
  // The aspect list's entry locks the crop to its ratio ("w:h"); the first entry frees it.
  void ApplySelectedAspect();
  // Asks a name and the groups, saves them and selects the preset's entry.
  void SavePresetAs();
  void RemoveSelectedPreset();
  void CopySettings();
  void StoreCurrentAsDefaults();
  // Removes the default file; settings that equalled it and have no other step start again
  // from the built-in defaults.
  void ForgetDefaults();
  void MakeThemedButtons();
  void FillFilmStrip();
  int PhotoCount() const { return strip_.GetItemCount(); }
  // The item becomes the only one selected, with notice (which opens it), scrolled into view.
  void Select(int index);
  // The same without the notice, then made current with a forced one: it opens even when open.
  void SelectAndOpen(int index);
  void OnFilmStripNotice(int code);
  // The film strip's command on the selection, or the open photo's own when it is the only
  // photo selected and `own` is given.
  void OnSelectionCommand(UINT strip_command, UINT own);
  // The settings were replaced as a whole: output choices again, stored later, developed again.
  void SettingsReplaced();
  void MakePreview();
  // The side panel over its placeholder, with its tabs, its panels and the stored tab.
  void MakeSidePanel();
  // A picker of the panels switched on or off; the other one goes off.
  void OnPickerState(UINT picker, BOOL on);
  // A pick in the preview (source pixel) for the active picker.
  void OnPick(int x, int y);
  // The histogram inside its frame with the stored options, and the shooting data view, shown.
  void MakeHistogramAndMetadata();
  // Opens the film strip's current photo unless it is open already (or `forced`).
  void OpenCurrentPhoto();
  void InitPhotoState(int slot);
  bool SameAsLastStep(const std::wstring& source);
  void CloseSlot();
  // The folder browser, from the folder chosen last, for AddFolder.
  void BrowseForMore();
  static std::wstring LoadText(UINT id);
  void EnableWhileDeleting(BOOL enable);
  // The item becomes selected and current without notice, and opens even when it is open.
  void Reopen(int index);
  bool OnlyOpenPhotoSelected();
  void KillTimers();
  void SetTitle();
  void SetProgress(int done, int total);
  // The visible part's region for a request, stored as the requested rectangle.
  void RequestRegion(float region[4]);
  void OnDevelopTurn();
  void OnPreviewReady(int quality, int index);
  void OnViewSettled();
  void UpdateHistogram(HIMAGE developed);
  void OnParamChanged(UINT id, const ParamChange* change);
  void HistoryChanged();
  // A row of the history list became current: its step's settings come back, shown at once
  // from the step's cached preview when it has one.
  void OnHistoryRow(int row);
  static int PreviewProgress(int done, int total, void* self);
  BOOL OnPhotoMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnQueueProgress(int slot, int percent);
  // The foreground develop's progress and end.
  void OnOutputProgress(int slot, int percent);
  bool PassSettingsThroughFile();
  void StartForegroundDevelop(bool hand_back);
  // The hand-back files' paths, the note written and the TIFF kind chosen; false without the
  // main application's folder.
  bool PrepareHandBack();
  // Removes the hand-back files that exist and forgets their paths.
  void DropHandBackFiles();
  void RegisterResizing();
  void MoveBelowMenuBar();
  // The host did not take the window: the menu bar and rebar show and the controls move below.
  void BecomeStandAlone();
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
  PaneFlags panes_;
  int left_width_ = 0, right_width_ = 0;
  int tab_ = 0;
  int aspect_x_ = 0, aspect_y_ = 0, crop_marks_ = 0;
  BOOL full_quality_ = FALSE, prefetch_ = TRUE;
  BOOL busy_ = FALSE;
  BOOL default_exists_ = FALSE;
  std::wstring default_path_;
  // The orchestrator's slot of the open photo, -1 when none is open.
  int open_slot_ = -1;
  std::wstring open_path_, prefetch_path_;
  // The files of a hand-back while its develop runs, else empty.
  std::wstring hand_back_image_, hand_back_note_;
  PreviewState previews_;
  int quality_at_last_result_ = 0;
  int pending_quality_ = 0;
  bool pending_ = false;
  // Read by the develop's progress on the worker thread.
  std::atomic<BOOL> abort_{FALSE};
  CArchitect architect_;
  CParamLib params_;
  CDevelopHistory history_;
  CRawListCtrl strip_;
  CHistoryListCtrl history_list_;
  BOOL refilling_history_ = FALSE;
  // The row whose step the settings hold, -1 for none.
  int history_row_ = -1;
  CRawPreview preview_;
  CRawPanelMaster side_panel_;
  UINT active_picker_ = 0;
  // The histogram inside its static frame, and the shooting data view.
  CWnd histogram_frame_;
  CExtHistogramWnd histogram_;
  CMetadataView metadata_;
  CExtMenuHost menu_host_;
  CKdrkReBar rebar_;
  std::wstring presets_folder_;
  CExtMenuMaster menu_master_;
  CThemeButton to_editor_, to_queue_, develop_;
  HBRUSH brush_ = nullptr;
  UINT_PTR events_timer_ = 0;
};

}  // namespace kdrk
