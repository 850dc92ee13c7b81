// SPDX-License-Identifier: GPL-3.0-or-later
// The browser module window: a child frame that shows one folder of the folder model as cells
// of its thumbnail control, keeps its status bar up to date, goes back, forward and up on its
// commands and keys, follows the folder's events, keeps its view mode, sort order and panels in
// the registry, and keeps its current location over a rebuild of the Manager's layout (see
// pane_paths.h). Without the application's media context (the shell's own tests) it keeps the
// location unbound.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kba/folder_items.h"
#include "kba/folder_search.h"
#include "klu/browser/bars/browser_bar.h"
#include "klu/browser/bars/burn_cd_bar.h"
#include "klu/browser/bars/filter_bar.h"
#include "klu/browser/bars/html_site_bar.h"
#include "klu/browser/browser_rebar.h"
#include "klu/browser/commands/browser_menus.h"
#include "klu/browser/frame/browser_folder.h"
#include "klu/browser/keyword_splitter.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/controls/drive_combo/drive_combo_box.h"
#include "klu/controls/themed/theme_status_bar.h"
#include "klu/dialogs/info_input/info_input_panel.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxframe.h"

class CBrowseProgress;
class CDlgPlayer;
class CKwgKeywords;
struct IKdaArchive;
struct ItemPathCriteria;
struct OwnDrag;

class CKluBrowser : public CFrameWnd,
                    private IBrowserFolderOwner,
                    public CToolBarLayoutsClient,
                    public CKluCoordinator::FocusedItemSource {
 public:
  // Commands and private messages the browser answers itself.
  static constexpr UINT kBackCommand = 10364;
  static constexpr UINT kForwardCommand = 10366;
  static constexpr UINT kUpCommand = 10367;
  static constexpr UINT kFavoritesCommand = 10365;
  static constexpr UINT kStartFolderCommand = 1003;
  static constexpr UINT kSelectAllCommand = 10087;
  static constexpr UINT kDeselectAllCommand = 10088;
  static constexpr UINT kStatusRefreshMessage = 0x806D;
  static constexpr UINT kFireChangedMessage = 0x806E;
  static constexpr UINT kStatusBarId = 59393;
  static constexpr UINT kThumbsId = 44900;
  // Timers: the focus settles, the busy cursor, the folder becomes ready, the hidden bars are made.
  static constexpr UINT_PTR kFocusTimer = 2;
  static constexpr UINT_PTR kBusyTimer = 3;
  static constexpr UINT_PTR kReadyTimer = 5;
  static constexpr UINT_PTR kHiddenBarsTimer = 7;

  CKluBrowser();
  ~CKluBrowser() override;

  // A visible child of the parent with the id; FALSE when the window cannot be made.
  BOOL CreateIn(CWnd* parent, UINT id);

  // Takes the media context of the user-interface thread; FALSE when the folder events cannot
  // be heard.
  BOOL Attach(tagKdaContext* context);
  // Goes to the folder given as a path text; a file's path opens its folder with the file focused.
  void BrowseToPath(const wchar_t* path);
  // Goes to the folder; null leaves the current one.
  void BrowseToFolder(IKluPath* folder);
  // The display path of the current folder; FALSE when there is none.
  BOOL GetCurrentFolderText(wchar_t* buffer, size_t size) const;
  IKluPath* GetCurrentFolder() const;
  CBrowserFolder& Folder() { return m_folder; }
  const CBrowserFolder& Folder() const { return m_folder; }
  CKluBrowserThumbCtrl& Thumbs() { return m_wndThumbs; }
  // Hands the photos the RAW converter takes to it through the main frame: the selected ones
  // when several are selected, else all of the folder's, naming the focused one (one selected
  // photo must be taken, or the user is told so). FALSE when nothing was started: no folder,
  // no photo (the user is told so), archived items not copied out, or no main frame.
  BOOL OpenInRawConverter();

  // ---- Materialising archived items (bodies in klu/browser/archive/browser_materialize.cpp) ----
  // Copies the archived items shown (the selection, else all) into a folder the user chooses
  // and shows that folder with exactly the copies selected; FALSE when no folder is open, the
  // user cancelled or anything failed.
  BOOL MaterializeView();

  // Fills the three panes: the focused item's status text, the item count, and the selection's
  // (or else every item's) count and size.
  void UpdateStatusBar();
  // Expands the status template for the focused item and asks for a status bar refresh.
  void UpdateStatusText();
  CString GetStatusPaneText(int pane) const;

  // ---- Settings and view ----
  // The view mode, its item size, the sort order, the panels and the open location under the
  // key; values out of range are brought into it. `path` names the same key relative to the
  // registry root: the details columns keep their layout there (null: the columns stay as they are).
  void SaveSettings(HKEY key, const wchar_t* path = nullptr);
  void LoadSettings(HKEY key, const wchar_t* path = nullptr);
  // A new tab's browser: takes the view and the panels of the other browser (or the defaults)
  // and opens the location, else the other browser's, else the default folder.
  void InitFrom(CKluBrowser* other, IKluPath* location);
  int GetListMode() const { return m_nListMode; }
  int GetVariableSize() const { return m_nVariableSize; }
  // View modes 0-7; 6 and 7 have the variable item size of the thumbnail size options.
  void SetListMode(int mode);
  int NextListMode(int mode) const;
  // ---- The view's selection calls and wheel steps (browser_view_selection.cpp) ----
  // A click on the item (null: on empty space, which clears the selection): Shift extends from
  // the anchor, Ctrl toggles, neither makes it the only selected item; `commit` tells the
  // folder's listeners now.
  void ClickItem(KDAITEM item, BOOL shift, BOOL control, BOOL commit);
  // Moves the focus to the item, keeping the selection, and tells the listeners.
  void SelectItem(KDAITEM item);
  void ClearSelection();
  // Adds the item to the selection without moving the focus.
  void AddToSelection(KDAITEM item);
  // Stops the pending click on the focused item (its rename) before another press.
  void CancelPendingOpen();
  // Renames the item once the short delay has passed without another press (a double click
  // wins over the rename).
  void BeginDelayedRename(KDAITEM item) { m_folder.SetPendingFocus(item); }
  // The view mode Ctrl + wheel steps to from `mode`, away from the user (up) or toward the user
  // (down); `extraLarge` whether the 256-pixel image list is offered.
  static int ViewModeForWheelUp(int mode, bool extraLarge);
  static int ViewModeForWheelDown(int mode, bool extraLarge);
  // A key selects the item (null: the focused one): the space key selects, toggles (Ctrl) or
  // extends (Shift) without clearing; a moving key extends (Shift, with Ctrl keeping the rest),
  // moves only the focus (Ctrl) or makes the item the only selected one.
  void KeySelectItem(KDAITEM item, bool shift, bool control, bool spaceKey) {
    m_folder.SelectByKeyboard(item, shift, control, spaceKey);
  }
  // The item's name as the view matches it; FALSE when it has none.
  BOOL GetItemName(KDAITEM item, wchar_t* buffer, size_t size) const {
    return m_folder.GetItemSecondText(item, buffer, size);
  }
  // ---- End of the view's selection calls.
  int GetSortOrder() const;
  void SetSortOrder(int mode);
  BOOL GetKeywordPanel() const { return m_bKeywordPanel; }
  int GetKeywordPanelWidth() const { return m_nKeywordPanelWidth; }
  BOOL GetInfoInputPanel() const { return m_bInfoInputPanel; }
  void SetKeywordPanel(BOOL shown);
  void SetKeywordPanelWidth(int width);
  void SetInfoInputPanel(BOOL shown);
  // Sets the start paths (the command line's path, a file's folder with the file focused; the
  // location kept from the last run) and posts the start-folder command.
  void ScheduleStartFolder(const wchar_t* commandLinePath, IKluPath* kept);
  // Places the child windows; a client area of 0 by 0 leaves them where they are.
  void RecalcLayout(BOOL bNotify = TRUE) override;

  // While background file operations run, brings their progress window to the front and
  // answers FALSE (the browser stays); TRUE when none runs.
  BOOL ActivateRunningFileOperation();

  // ---- Menus, sort, view and navigation commands and command states (browser_menu_commands.cpp) ----
  // The context menu of the thumbnail area at the screen point; nothing without a folder.
  void ShowContextMenu(POINT screen);
  // Completes the pop-up (sort rows, filter presets, colour labels, plug-in items, workspaces)
  // before the update handlers run over it; system menus are left alone.
  void OnInitMenuPopup(HMENU hPopupMenu, UINT nIndex, BOOL bSysMenu) override;
  // The drop-downs of the view (10502), sort (10655), back and forward buttons, at the button's
  // screen rectangle; whether something was chosen. The favourites button's drop-down is
  // RunFavoritesDropDown's.
  BOOL OnViewDropDown(const RECT& button);
  BOOL OnSortDropDown(const RECT& button);
  BOOL OnHistoryDropDown(bool back, const RECT& button);
  // A tool bar's drop-down notification for one of those buttons runs its drop-down, the answer
  // whether something was chosen; FALSE for other notifications.
  BOOL OnToolBarDropDown(const NMHDR* header, LRESULT* result);
  // Sort, view-mode and column-header commands; update requests answered by the enabling rules.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  POINT m_ptContextMenu{};
  // The item the context menu was asked on (null from the keyboard or over empty space), set
  // while the menu runs.
  void SetContextItem(KDAITEM item) { m_contextItem = item; }
  KDAITEM GetContextItem() const { return m_contextItem; }

  // ---- Item operations on the selection and the focused item (bodies in
  // klu/browser/operations/browser_operations.cpp). Each answers its command's enabling with
  // `test` set and does the work without it.
  BOOL DeleteSelection(BOOL test, BOOL permanent);
  BOOL CopySelectionTo(BOOL test, const wchar_t* folder);
  BOOL MoveSelectionTo(BOOL test, const wchar_t* folder);
  // In test mode whether the focused item can be renamed; the in-place edit itself is the
  // thumbnail control's (CItemRenameSession).
  BOOL BeginRenameFocused(BOOL test, BOOL newFolder);
  // Renames the focused item; a refused name answers FALSE and *retry true (the edit opens again).
  BOOL RenameFocused(const wchar_t* newName, bool* retry = nullptr);
  BOOL ShellExecuteItem(IKdaItem* item, int verb, BOOL test);
  BOOL CopyFocusedImage(BOOL test);
  BOOL CutSelection(BOOL test);
  BOOL CopySelection(BOOL test);
  BOOL PasteIntoFolder(BOOL asLinks, BOOL test);
  // Drags the selection; `own` receives the marker of the browser's own block and, while the
  // drag runs, its data object.
  BOOL BeginDrag(OwnDrag* own);
  // A drag enters (up) or leaves (down) one of the browser's drop targets.
  void CountDragOver(BOOL enter) { m_nDragOverCount += enter ? 1 : -1; }
  int DragOverCount() const { return m_nDragOverCount; }
  // Tells the site bar (code 0x101) when the open folder belongs to a publishing site.
  void NotifySiteBar();
  // ---- End of the item operations.

  // ---- Opening items in a module or in the other browser, keywords to the selection (bodies in
  // klu/browser/browser_module_opening.cpp). Each answers its command's enabling with `test` set.
  // A photo the editor can show opens in a module: with `viaTab` and the option
  // "BrowseViewerType" 0 in a viewer tab, else in the editor (`module` 1 reuses a window, 0 opens
  // a new tab); another file opens with the desktop's default application unless `fileOnly` is
  // set. A folder opens in this browser or in the Manager tab's other browser, made when missing.
  BOOL OpenItem(IKdaItem* item, BOOL inThisBrowser, BOOL fileOnly, BOOL test, BOOL viaTab);
  BOOL OpenFocusedItem(BOOL inThisBrowser, BOOL fileOnly, BOOL test);
  BOOL OpenFocusedInModule(int module, BOOL test);
  BOOL OpenItemInModule(IKdaItem* item, int module, BOOL viaTab);
  // The focused item's file path; empty without one.
  std::wstring GetFocusedFilePath() const;
  // Merges the keywords (a double-zero list) into every selected photo whose metadata can be
  // written, asking abort, retry or ignore for a photo that cannot take them; with a progress
  // window for more than one photo, whose Cancel ends the run.
  BOOL AddKeywordsToSelection(BOOL test, const wchar_t* keywords);
  // The programs of the user's applications list offered for the first selected file, in the
  // list's order; none without a selection.
  std::vector<FileApplication> UserApplicationsOfSelection() const;
  // Makes a new folder of the kind (0 plain, 3 offline archive) in the open folder, or an album
  // (1 album, 5 disc album, 6 web site) in the options' folder of its kind; it is focused with
  // its name open for editing, or, when the view does not show it (a filter hides it), named in
  // the rename dialog, whose cancel deletes it again.
  BOOL CreateNewFolder(BOOL test, int kind);

 private:
  // The new folder at the path, listed and focused when the view shows it, is named.
  void NameNewFolder(const std::wstring& path);
  // The rename dialog for a new folder the view does not show.
  void NameHiddenNewFolder(const std::wstring& path);
  // The edit, edit-in-a-new-tab, open-through-a-tab and slide-show commands; FALSE for others.
  BOOL OnModuleCommand(UINT id);
  // The full-screen slide show of the open folder from its focused photo (see
  // IBrowserModuleHost::ShowFullScreenViewer); FALSE without an open folder or a main frame.
  BOOL StartSlideShow(BOOL allKinds, BOOL showSettings);

 public:
  // The page-publishing wizard of the publish type (-1: the wizard asks for it), with the wait
  // cursor while it is built.
  void StartPublishWizard(int type);
  // ---- End of opening items.

  // ---- Item, selection, turn, layout and workspace commands (bodies in
  // browser_selection_commands.cpp, browser_rename_commands.cpp and browser_layout_commands.cpp) ----
  // The pattern dialog with the select type (0 select, 1 add, 2 deselect), then the folder's
  // selection by its choices; FALSE without a folder or when the dialog was not confirmed.
  BOOL SelectByWildcard(int selectType);
  // Asks for a target folder, creates it and copies (or moves) the selected files into it; a
  // folder that cannot be made or written is reported and nothing is copied.
  void CopyOrMoveSelectionToChosenFolder(bool copy);
  // Shows the focused item in its own folder (a shortcut's target in the target's folder),
  // focused and selected; in test mode whether it would go anywhere.
  BOOL GoToFocusedItemFolder(BOOL test);
  // The thumbnail control's rename of the focused item: the in-place edit over its name, or the
  // rename dialog where the cells show no name (captioned for a new folder with the flag); FALSE
  // when it cannot be renamed.
  BOOL BeginRenameInPlace(BOOL newFolder = FALSE);
  bool IsRenaming() const { return m_wndThumbs.IsRenaming(); }
  CItemRenameSession* RenameSession() const { return m_wndThumbs.RenameSession(); }
  // ---- The offline archive's commands (browser_archive_commands.cpp) ----
  // The archive of the single selected item, else of the open folder; away from an archive the
  // options' archive folder is opened and asked. FALSE when none answers.
  BOOL GetArchiveObject(IKdaArchive** archive);
  // Asks, then records the archive's database for compaction at the next start.
  void ScheduleArchiveCompaction();
  // The medium holding the single selected item, else the open folder (-1: none, or more than
  // one item selected); `archive` (may be null) receives its archive when there is one.
  int32_t FindShownMedium(IKdaArchive** archive);
  // Asks, leaves the medium for the archive's root and removes the medium from the archive.
  void RemoveShownMedium();
  // The catalogue folders dialog for the marked (else the focused) folder item, else for the
  // open folder.
  void ShowCatalogueFolders();
  // The archive the open folder or its single selected item binds to.
  BOOL BindShownArchive(IKdaArchive** archive);
  // The archive's search dialog over a copy of the browser's filter; on OK the other browser of
  // the Manager shows the archive's photos under it.
  void RunArchiveSearchDialog(IKdaArchive* archive);
  // Appends the paths of the items a command works on (the criteria's own materialise step is
  // replaced): with `materialize`, when those items hold archived ones, they are first copied to
  // a restore folder, which the browser then shows, and the paths are the copies'.
  uint32_t CollectItemPaths(std::vector<std::wstring>& paths, bool materialize, const ItemPathCriteria& criteria);

  // ---- The batch filter commands (browser_filter_commands.cpp) ----
  // Hands the photos a command works on (the selection, else all, archived ones first copied to
  // disk) with their shown names to a filter dialog: page id above 0 the filter dialog on that
  // filter's page, 0 the filter dialog without a chosen filter, below 0 the small filter dialog
  // running the preset (key name and display name), which may hand over to the full one. With
  // allFiles any file goes, a side file chosen with its main file only once, as the main file.
  // Nothing happens without a folder or a file to hand over.
  void RunFilterOnFiles(int pageId, const wchar_t* presetKey, const wchar_t* presetName, BOOL allFiles);

  // Opens the image properties pages at the page (-1: the remembered one) for the selected
  // photos and documents, else for all of them; says so when none of them is one.
  void ShowImageProperties(int startPage);
  // Counts or collects the raster photos of the folder's list (see klu::browser::
  // CollectImageItems), their questions asked over the browser's parent window; -1 when the
  // user cancelled.
  int CollectImageItems(int32_t kind, kp::ComPtr<IKdaFolder> folder, int* direct, BOOL recurse, IKdaItem** items,
                        int capacity, CBrowseProgress* progress);

 private:
  // The select, copy-to, move-to, go-to-folder and turn commands; FALSE for others.
  BOOL OnSelectionCommand(UINT id);
  BOOL OnTurnCommand(UINT id);
  // The archive and plug-in commands; FALSE for others.
  BOOL OnArchiveCommand(UINT id);
  // The filter, multi-filter and filter preset commands; FALSE for others.
  BOOL OnFilterCommand(UINT id);
  // A filter preset command: the last used chain, or the preset list's entry.
  void RunFilterPreset(UINT command);
  // The application's plug-in items, which the menus and the enabling rules read.
  const std::vector<CKLUPlugins_MenuItem>* PluginMenuItems() override;
  // The panel, split, viewer and workspace commands; FALSE for others.
  BOOL OnLayoutCommand(UINT id);

 public:
  // ---- End of the item, selection, turn, layout and workspace commands.

  bool IsDestroying() const { return m_bDestroying; }
  // True while a text field of the browser has the keyboard: hot keys then stay with it.
  bool IsTextInputActive() const;
  // The browser's hot keys while no text is edited; the back and forward keys and mouse buttons
  // always.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The panel view that made the browser deletes it.
  void PostNcDestroy() override {}

 private:
  // IBrowserFolderOwner
  void RequestStatusRefresh() override;
  void RequestFireChanged() override;
  void OnFocusChanged() override;
  void OnLocationGone() override;
  bool RefusesFolders() override;
  std::wstring GetDefaultFolder() override;
  void ViewAttach(IUnknown* folder) override;
  void ViewAddItem(KDAITEM item) override;
  void ViewDropItem(KDAITEM item) override;
  void ViewRefreshItem(KDAITEM item) override;
  void ViewPictureReady(KDAITEM item) override;
  void ViewRefreshSelection() override;
  void ViewEnsureVisible(KDAITEM item) override;
  // The focus moves: an open rename edit closes first.
  void ViewEndRename() override { m_wndThumbs.EndRename(); }

  int OnCreate();
  void OnDestroy();
  BOOL OnCommand(UINT id);
  // The rating commands and the colour-label range on the selected photos; FALSE for others.
  BOOL OnPhotoEditCommand(UINT id);
  // The text assignment on the photos concerned; FALSE for other commands.
  BOOL OnAssignCommand(UINT id);
  void OnAssignText();
  // Find and replace (10047) and the statistics (10106) of the photos concerned.
  BOOL OnMetadataCommand(UINT id);
  // The desktop wallpaper commands: the focused photo in a placement, and the wallpaper removed
  // after a question; a failure is told.
  BOOL OnWallpaperCommand(UINT id);
  BOOL OnExifBackupCommand(UINT id);
  // The conversion of the RAW files concerned to DNG; FALSE for other commands.
  BOOL OnDngCommand(UINT id);
  BOOL OnRawConverterCommand(UINT id);
  // The GPS commands (browser_gps_commands.cpp); FALSE for other commands.
  BOOL OnGpsCommand(UINT id);
  void OnRemoveGps();
  // The GPS import dialog for the items concerned whose metadata can be written.
  void OnImportGps();
  // The positions of the items concerned whose metadata can be read, to a KML or KMZ file.
  void ExportGpsList(BOOL withDialog);
  // The joining of the selected photos into a multipage TIFF file and the split of the focused
  // one; FALSE for other commands.
  BOOL OnTiffCommand(UINT id);
  // The video slide show handed to the slideshow program and the PDF slide show written here
  // (browser_slideshow_commands.cpp); FALSE for other commands.
  BOOL OnSlideshowCommand(UINT id);
  void RunPdfSlideshow(const std::vector<std::wstring>& photos);
  // Images out of PDF files and JPEG streams out of any file, the import from a camera or card
  // (browser_acquire_commands.cpp).
  BOOL OnAcquireCommand(UINT id);
  void ImportFromDevice(const wchar_t* folder);
  // The customisation of the chosen folders and the favourites' organiser
  // (browser_folder_dialogs.cpp); FALSE for other commands.
  BOOL OnFolderDialogCommand(UINT id);
  // Command 10050: the FTP upload dialog for the collected files and folders.
  BOOL OnFtpUploadCommand(UINT id);
  // Commands 10012 and 10094: the web image download and sending by e-mail
  // (browser_web_commands.cpp); FALSE for other commands.
  BOOL OnWebCommand(UINT id);
 public:
  // The full paths of the selected files of the view, in view order, appended to the list, and
  // their sizes added to the total.
  void GetSelectedFiles(std::vector<std::wstring>& files, DWORD switches, uint64_t& totalSize);
 private:
  BOOL OnProfileSignatureCommand(UINT id);
  // The metadata repairs of the selected photos; FALSE for other commands.
  BOOL OnRepairCommand(UINT id);
  void RepairEachPhoto(UINT questionId, UINT captionId, bool withProgress, bool (*takesPart)(const std::wstring&),
                       const std::function<bool(const std::wstring&)>& repair);
  void RemoveChosenBlocks();
  void SetFileTimesFromExif();
  // The selected raster images' paths (a shortcut's target's); kCollectedShortcuts among them.
  uint32_t CollectSelectedPhotos(std::vector<std::wstring>& photos);
  // The archive submission dialog on the selected photos.
  BOOL OnArchiveSubmissionCommand(UINT id);
  void OnProfileCommand(bool assign);
  void OnSignPhotos();
  void OnRemoveSignatures();
  void OnFindAndReplace();
  void OnStatistics();
  void OnSignatureCheck();
  // The file list generator (10044), the export (10042) and import (10054) of description
  // files and the import of a catalogue (10053) over the open folder; FALSE for other commands.
  BOOL OnListCommand(UINT id);
  // Fills the keyword panel with the keywords of photos or of the archive (10081); FALSE for
  // other commands.
  BOOL OnImportKeywordsCommand(UINT id);
  // The clipboard, delete, open, new-folder and invert-selection commands; FALSE for others.
  BOOL OnItemCommand(UINT id);
  // The image properties commands, each opening the pages at its own page; FALSE for others.
  BOOL OnPropertiesCommand(UINT id);
  // The task wizard and publishing commands: each row's wizard gets the row's key, flag word
  // and arguments (task_wizard_launch.h); FALSE for other commands.
  BOOL OnTaskWizardCommand(UINT id);
  // The data disc of the chosen items (or of the whole disc album); FALSE for other commands.
  BOOL OnDiscCommand(UINT id);
  // The comparison of the chosen photos (two or more); FALSE for other commands.
  BOOL OnCompareCommand(UINT id);
  void OnBurnDataDisc();
  void OnTimer(UINT_PTR id);
  void UpdateBusyCursor();
  // The coordinator reloaded the options: the view, the thumbnails, the address bar, the type
  // filter and the status text follow what changed, and the bars hear of it; 0.
  LRESULT OnOptionsChanged(WPARAM wParam, LPARAM lParam);
  // The busy arrow while the folder is not ready; FALSE leaves the cursor to the default.
  BOOL OnSetCursor();
  void OnFolderReady();
  // The item size of the variable view modes: the larger thumbnail side of the options.
  int VariableItemSize() const;
  // The pictures folder of the options, else the root of the file system, opened with the flags.
  void OpenDefaultFolder(uint32_t flags = 0);
  // The start folder: unless a folder opened meanwhile, the command line's location, else the
  // start-up folder of the options, else the kept location walked up, else the default folder.
  void OpenStartFolder();
  bool OpenCommandLineLocation(uint32_t flags);
  bool OpenStartupOption(uint32_t flags);
  void OpenKeptLocation(uint32_t flags);
  void DropStartPaths();
  // While the main frame restores carried folders, a new pane takes the front one.
  void TakeCarriedFolder();
  // While the main frame collects them, a destroyed pane adds its folder.
  void OnPaneDestroyed();

  // ---- The address combo of the navigation bar: the open folder's location, which the user can
  // choose from the drives and the folders opened before (bodies in browser_address_bar.cpp) ----
  // The address combo selects the location (it is added when not listed yet).
  void UpdateAddressBar(IKluPath* location) override;
  // True while the address combo or one of its parts has the keyboard.
  bool AddressComboHasKeyboard() const;
  // ---- End of the address combo.

  // ---- Notices to the coordinator, which the shell's windows follow (bodies in browser_notices.cpp) ----
  void NotifyFolderOpened(IKluPath* location) override;
  // The browse flags of the coordinator's navigator window's active navigator.
  uint32_t NavigatorOpenFlags() override;
  void NotifyFocusItem(KDAITEM item) override;
  KDAITEM GetFocusedItem(IUnknown** folder) override;
  void NotifyItemRemoved(KDAITEM item) override;
  void NotifyActivated(IUnknown* folder) override;
  // ---- End of the notices to the coordinator.

  // ---- Timers, notifications and folder hooks of the window (bodies in browser_wiring.cpp) ----
  void StartTimer(uint32_t id, uint32_t milliseconds) override;
  void StopTimer(uint32_t id) override;
  void PostDeferredRename(uint32_t ticket) override;
  bool PrefetchingOn() override;
  // The main frame's hand-over list takes the location while it collects the panes' folders.
  void RememberPath(IKluPath* location) override;
  // An archived medium the open folder needs: the medium request dialog, modal for the browser.
  void RequestMedium(void* request) override;
  // The address combo's and the information input panel's notifications; FALSE for others.
  BOOL OnWiringNotify(const NMHDR* header, LRESULT* result);
  // The focus timer ran out: the coordinator hears of the focused item and the status text follows.
  void OnFocusTimer();

  CBrowserFolder m_folder{this};
  // The location without a media context to bind it.
  kp::ComPtr<IKluPath> m_unboundPath;
  kp::ComPtr<IKluPath> m_pStartPath;
  kp::ComPtr<IKluPath> m_pCmdLinePath;
  std::wstring m_strCmdLineSelect;
  // The start-folder command is posted once however often the start is scheduled before it runs.
  bool m_bStartFolderPosted = false;
  CKluBrowserThumbCtrl m_wndThumbs;
  CThemeStatusBar m_wndStatusBar;
  CString m_strStatusText;
  int m_nStatusBarHeight = 20;
  int m_nDragOverCount = 0;
  int m_nListMode = -1;
  int m_nVariableSize = 128;
  BOOL m_bKeywordPanel = FALSE;
  int m_nKeywordPanelWidth = 200;
  BOOL m_bInfoInputPanel = FALSE;
  BOOL m_bUseTheme = TRUE;
  BOOL m_bCreated = FALSE;
  bool m_bDestroying = false;
  // The bars and the panels that are hidden at the start (the filter info and search bars, the
  // album bars, the filter bar, the information input panel, the keyword panel) are made once
  // the window has first shown, or earlier by the first call that needs one of them; FALSE when
  // one cannot be made or the browser has no window.
  BOOL CreateHiddenBars();
  // Whether one of those is to show now.
  bool HiddenBarShown() const;
  bool m_bHiddenBarsMade = false;
  KDAITEM m_contextItem = nullptr;
  bool m_bBusyCursor = false;

  // ---- The filter info bar and the search bar (bodies in klu/browser/bars/browser_notice_bars.cpp) ----
 public:
  static constexpr UINT kFilterInfoBarId = 46900;
  static constexpr UINT kSearchBarId = 46901;
  // Each bar, made first when it was not yet.
  CKluBrowserBar& FilterInfoBar();
  CKluBrowserBar& SearchBar();

 private:
  // Makes both bars, hidden, with their buttons and texts; FALSE when one cannot be made.
  BOOL CreateNoticeBars();
  // Shows the filter info bar while the user's conditions hold, then the search bar while its
  // search is shown, each at the top of `rest`, whose top moves below them; hides the others.
  void LayoutNoticeBars(RECT& rest);
  // The search bar takes the text and the button of the search's state.
  void ShowSearchBarState();
  // Hands the options-changed message on to the bars.
  void PassOptionsToNoticeBars(WPARAM wParam, LPARAM lParam);
  // A button of one of the bars: its command runs as the browser's own; FALSE for other senders.
  BOOL OnNoticeBarCommand(WPARAM wParam, LPARAM lParam);
  CKluBrowserBar m_wndFilterInfoBar;
  CKluBrowserBar m_wndSearchBar;
  // ---- End of the filter info bar and the search bar.

  // ---- Albums: new albums, disc albums and web sites (bodies in klu/browser/browser_albums.cpp)
  // and the bars of disc albums and web sites (klu/browser/bars/browser_album_bars.cpp) ----
 public:
  static constexpr UINT kBurnBarId = 47102;
  static constexpr UINT kHtmlSiteBarId = 47103;
  static bool IsAlbumKind(int kind);
  // Each bar, made first when it was not yet.
  CKluBrowserBurnCDBar& BurnBar();
  CKluBrowserHtmlSiteBar& HtmlSiteBar();

 private:
  // Makes the album in the options' folder of its kind. Unless that folder is open here, it
  // opens in the Manager's other browser (here with Shift held, or without the module tabs),
  // which takes the focus; the navigator turns to the kind's view, and the new album is focused
  // with its name open for editing.
  BOOL CreateNewAlbum(BOOL test, int kind);
  // The browser that shows the kind's folder: this one with Shift held or without the module
  // tabs, else the other browser; null when none can be had.
  CKluBrowser* BrowserForAlbumFolder();
  // Both bars, hidden: the disc album bar with its two buttons, told its size once; the web
  // site bar from its template. FALSE when one cannot be made.
  BOOL CreateAlbumBars();
  void DestroyAlbumBars();
  // From the bottom of `rest` up: the disc album bar while the open folder lies in a disc
  // album, then the web site bar while it lies in a web site, each as high as it asks; `rest`'s
  // bottom moves above them. The bars not shown are hidden.
  void LayoutAlbumBars(RECT& rest);
  // A folder opened or the open one changed: the bars the album asks for refresh, and the
  // layout follows when a bar comes or goes. The disc album bar's buttons run their commands
  // through WM_COMMAND like the notice bars'.
  void OnAlbumBarsChanged() override;
  // The disc album bar shows the album's stored size again while it is shown.
  void RefreshBurnBar();
  // Hands the options-changed message on to both bars.
  void PassOptionsToAlbumBars(WPARAM wParam, LPARAM lParam);
  CKluBrowserBurnCDBar m_wndBurnBar;
  CKluBrowserHtmlSiteBar m_wndHtmlSiteBar;
  // ---- End of the albums.

  // ---- The catalogue's filter bar (bodies in klu/browser/bars/browser_filter_bar.cpp) ----
 public:
  // The bar, made first when it was not yet.
  CKluBrowserFilterBar& FilterBar();
  // Opens the current location again with the filter bar's conditions, without loading the
  // bar's panels from it; FALSE when nothing was opened.
  BOOL ReapplyFilter();

 private:
  // Every location opened passes the bar: a catalogue query comes back with the panels'
  // conditions. The panels load from it unless the open flags hold kOpenNoHistory, and clear
  // the kinds it lacks when they hold kOpenFilterSwitch.
  IKluPath* FilterBarLocation(IKluPath* location, uint32_t flags) override;
  // Escape: while the bar is shown, its condition panels close; FALSE when it is hidden.
  BOOL CloseFilterPanels();
  // Makes the bar, hidden; FALSE when it cannot be made.
  BOOL CreateFilterBar();
  // Shows the bar at the top of `rest` while a catalogue location is open, as high as its
  // panels, and moves the top of `rest` below it; hides it otherwise.
  void PlaceFilterBar(RECT& rest);
  // The bar's notice that its height changed lays the browser out again and answers 1; FALSE
  // for other notifications.
  BOOL OnFilterBarNotify(const NMHDR* header, LRESULT* answer);
  // A folder opened (whether it is a catalogue location) or closed (false): the layout follows
  // when the bar is to come or go.
  void FollowCatalogueLocation(bool catalogue);
  void DestroyFilterBar();
  CKluBrowserFilterBar m_wndFilterBar;
  // Whether the open folder is a catalogue location, worked out once as it opens.
  bool m_bCatalogueLocation = false;
  // ---- End of the catalogue's filter bar.

  // ---- The information input panel (bodies in klu/browser/browser_info_panel.cpp) ----
 public:
  // With a folder open, the panel shown and an item, the panel shows the item's file; otherwise
  // the panel is cleared.
  void ShowItemInInfoPanel(KDAITEM item);
  // Writes the panel's pending edits and empties it.
  void ClearInfoInputPanel();
  // Gives the panel the keyboard while it is shown and no text of the browser is edited.
  void FocusInfoInputPanel();
  // The panel, made first when it was not yet.
  CInformationInputPanel& InfoInputPanel();

 private:
  BOOL CreateInfoInputPanel();
  // Places the panel at the bottom of the rectangle, as high as it asks, and moves the
  // rectangle's bottom above it while the panel is shown; hides it otherwise.
  void LayoutInfoInputPanel(RECT& rest);
  // True while one of the panel's controls has the keyboard.
  bool InfoInputPanelHasKeyboard() const;
  CInformationInputPanel m_wndInfoInputPanel;
  // ---- End of the information input panel.

  // ---- The browser's rebar with its navigation tool bar (bodies in browser_rebar_frame.cpp) ----
 public:
  // Band 2 (or -1), the navigation bar's band, shown or hidden; other bands only redraw.
  void ShowToolBarBand(int bandId, BOOL show);
  // Band 2 (or -1) rebuilt from its stored layout (with the icon size mode when `rebuild` is
  // set), then widened; other bands only redraw.
  void UpdateToolBarBand(int bandId, BOOL rebuild, int setting);
  CKluBrowserReBar& GetReBar() { return m_wndReBar; }
  // The stored layouts tell the browser of its navigation bar's changes.
  void RefreshToolBar(int bar, int argument1, int argument2) override;
  void ShowToolBar(int bar, BOOL show) override;

 private:
  CKluBrowserReBar m_wndReBar;
  // ---- End of the rebar.

  // ---- The caption of the hosting panel, which follows the focus (bodies in browser_panel_caption.cpp) ----
 public:
  // The host's way to repaint its panel around a window of the browser; none outside a panel.
  void SetPanelRedraw(void (*redraw)(HWND window)) { m_pfnRedrawPanel = redraw; }
  // The thumbnail control gained or lost the focus: the panel's caption is repainted.
  void OnThumbCtrlFocus();

 private:
  void (*m_pfnRedrawPanel)(HWND window) = nullptr;
  // ---- End of the hosting panel's caption.

  // ---- Search and filter (bodies in klu/browser/search/browser_search.cpp) ----
 public:
  static constexpr UINT kEscapeCommand = 10033;
  static constexpr UINT kFilterDialogCommand = 10045;
  static constexpr UINT kClearFilterCommand = 10046;
  static constexpr UINT kSearchDialogCommand = 10082;
  static constexpr UINT kStartSearchCommand = 10083;
  static constexpr UINT kStopSearchCommand = 10084;
  static constexpr UINT kToggleSearchCommand = 10085;
  // Polls a started search until it is done.
  static constexpr UINT_PTR kSearchTimer = 1;
  static constexpr UINT kSearchPollMs = 500;
  // What the search bar shows: its text and its button's text and command; no text: no bar.
  struct SearchBarState {
    UINT text = 0;
    UINT buttonText = 0;
    UINT buttonCommand = 0;
  };

  // The image types and extensions the formats options let through; null extensions: any.
  void SetTypeFilter(uint32_t imageTypes, const KdaExtFilter* extensions);
  // The keyword panel's browse filter: mode 0 none, 1 all of, 2 any of, 3 none of the keywords
  // (a double-zero list), 4 photos without keywords. Modes 1-3 without keywords answer FALSE;
  // in test mode the answer is TRUE without a change.
  BOOL SetQuickFilter(BOOL test, const wchar_t* keywords, int mode);
  // The quick-filter mode of a browse-filter command of the keyword panel; -1 for another id.
  static int QuickFilterModeOf(UINT command);
  // Searches the folders with the condition: a running search stops, the browser's types and
  // extensions join the condition, and the result location opens and its search starts.
  // FALSE when no result location can be made or opened (the folder shown stays).
  BOOL SearchInFolder(const std::vector<kp::ComPtr<IKluPath>>& locations, int includeSubfolders,
                      IKdaFilter* condition);
  // Shows an archive query's location with its filter as the browser filter; the browser
  // filter is put aside until another location opens. FALSE when the location does not open.
  BOOL OpenQuery(IKluPath* queryLocation, IKdaFilter* filter);
  void StopSearch();
  // A search exists and has not been started.
  bool IsSearchPending() const;
  // No browser filter, or none of the user's conditions in it.
  bool IsFilterEmpty() const;
  void UpdateSearchBar();
  const SearchBarState& GetSearchBar() const { return m_searchBar; }
  // The search bar shows while a search exists, unless it has started and is done.
  bool IsSearchBarShown() const;
  // Enables and checks the commands of this block; FALSE for another command.
  BOOL UpdateSearchCommand(CCmdUI* state);
  // The browser's filter (made on first use).
  IKdaFilter* BrowserFilter();

 private:
  void OnSearchChanged() override;
  // The end of a filter change's reload: the thumbnails are laid out and drawn again once.
  void ViewRefreshAll() override;
  // Runs a command of this block; FALSE for another command.
  BOOL OnSearchCommand(UINT id);
  void OnSearchTimer();
  // Lays the thumbnails out again when the search brought items since the last time.
  void ShowNewSearchResults();
  void RunFilterDialog();
  void ClearFilter();
  void RunSearchDialog();
  void StartSearch();
  // Copies the groups of the browser filter (or, with `clear`, empties them in both filters) into
  // the open folder's filter, then lists the folder again through it.
  void ApplyFilterChange(uint32_t groups, bool clear, bool relayout);

  kp::ComPtr<IKdaSearch> m_spSearch;
  SearchBarState m_searchBar;
  // The folder's item count when the thumbnails were last laid out for a search.
  int32_t m_nLaidOutResults = -1;
  // ---- End of search and filter.

  // ---- The keyword panel and its splitter (bodies in klu/browser/browser_keyword_panel.cpp) ----
 public:
  static constexpr UINT kKeywordPanelId = 46850;
  static constexpr UINT kKeywordSplitterId = 46851;
  // Points the keyword panel at the options' keywords data folder again.
  void RefreshKeywordStorage();
  // The panel control, null only when memory ran out. Its window and store are made with the
  // bars hidden at the start, or earlier when the layout first shows the panel.
  CKwgKeywords* KeywordPanel() const { return m_pKeywords.get(); }
  // The expansion of the panel's categories below the settings key (a path under the
  // application's registry root).
  void SaveKeywordPanelState(const wchar_t* key) const;
  void LoadKeywordPanelState(const wchar_t* key);
  // The keywords selected in the panel as a double-zero list; empty without a selection.
  std::wstring SelectedKeywords() const;
  // In test mode, the keyword panel's command to the selection (10488) or to the browse filter.
  BOOL TestKeywordCommand(UINT id);

 private:
  struct KeywordPanelFree {
    void operator()(CKwgKeywords* panel) const;
  };
  using KeywordPanelPtr = std::unique_ptr<CKwgKeywords, KeywordPanelFree>;
  // The panel control with the browser's options and its six commands; no window yet.
  static KeywordPanelPtr MakeKeywordPanel(BOOL themed);
  // The panel's window at the left edge and the splitter beside it, visible as the setting says;
  // FALSE when the panel's window cannot be made.
  BOOL CreateKeywordPanel();
  // Makes the panel's window once, points it at the keywords data folder and gives it the
  // expansion last loaded; FALSE when the browser has no window or the panel's cannot be made.
  BOOL EnsureKeywordPanel();
  void DestroyKeywordPanel();
  // While the panel is shown it takes the left of `rest`, the splitter the next pixels, and
  // `rest` begins right of both; otherwise both are hidden.
  void PlaceKeywordPanel(RECT& rest);
  // 10488 puts the selected keywords into the selected photos, the browse-filter commands filter
  // by them; FALSE for other commands.
  BOOL OnKeywordCommand(UINT id);
  // The panel's edit field has the keyboard.
  bool IsKeywordEditorActive() const;
  // The window a WM_COMMAND names is the panel's.
  bool IsKeywordPanelWindow(LPARAM window) const;

  KeywordPanelPtr m_pKeywords{MakeKeywordPanel(m_bUseTheme)};
  bool m_bKeywordPanelMade = false;
  // The settings key whose expansion the panel takes when it is made.
  std::wstring m_keywordPanelKey;
  CKluBrowserKeywordSplitter m_wndKeywordSplitter;
  // ---- End of the keyword panel.

 public:
  // ---- The sound commands (browser_voice_commands.cpp) ----
  // With exactly one item selected, the first selected raster photo of the file system that has
  // a voice note; its path goes to `path` (may be null).
  bool FindVoiceNotePhoto(std::wstring* path);
  // Stops the browser's sound, then plays the voice note of that photo.
  void PlaySelectedVoiceNote();
  // The player of the sound played from the browser, or null.
  CDlgPlayer* MediaPlayer() const { return m_pMediaPlayer; }

 private:
  BOOL OnVoiceCommand(UINT id);
  CDlgPlayer* m_pMediaPlayer = nullptr;
};
