// SPDX-License-Identifier: GPL-3.0-or-later
// The folder a browser shows and what the browser keeps about it: binding a location to a folder
// object and letting it go, the navigation history, the folder's events, the sort order, and the
// selection engine with the focused, anchor and marked items.
//
// The browser window around it is its owner: it hears of focus changes, status refresh requests
// and a vanished location, and forwards the item changes to its view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kba/folder_filter.h"
#include "kba/folder_items.h"
#include "klu/browser/frame/folder_history.h"
#include "klu/browser/frame/selection_caps.h"
#include "platform/com/unknown.h"

struct tagKdaContext;
struct KdaNotify;
class CKLUPlugins_MenuItem;

// Open flags.
constexpr uint32_t kOpenQuiet = 1;          // the coordinator is not told
constexpr uint32_t kOpenMustExist = 2;      // refuse a folder whose own path is gone
constexpr uint32_t kOpenNoHistory = 4;      // the location is not recorded in the history
constexpr uint32_t kOpenFilterSwitch = 8;   // handed to the filter bar with a catalogue query

// The timer that lets a second click on the focused item start renaming it, the command that
// starts the in-place rename, and the browser's own message that brings the rename the timer
// asked for (its ticket in wParam).
constexpr uint32_t kPendingFocusTimer = 4;
constexpr uint32_t kPendingFocusDelay = 250;
constexpr uint32_t kRenameInPlaceCommand = 10434;
constexpr uint32_t kDeferredRenameMessage = 0x8145;
// The timer that starts the open folder's background thumbnails: a window's timer comes after
// its paint, so the page in view asks for its thumbnails first, and the timer waits again while
// the media worker serves them, a second at the most after the folder opened.
constexpr uint32_t kPrefetchTimer = 6;
constexpr uint32_t kPrefetchDelay = 10;
constexpr uint32_t kPrefetchPatience = 1000;

// The address combo's control id and its notification codes.
constexpr int kAddressComboId = 10126;
constexpr int kAddressOpen = 1;
constexpr int kAddressAskLocation = 2;
constexpr int kAddressLocationChanged = 3;
// The information input panel's control id and its notifications.
constexpr int kInfoInputPanelId = 3216;
constexpr int kInfoInputNext = 1;
constexpr int kInfoInputPrev = 2;

// Whether the folder's source offers a search.
bool HasSearchInterface(IKdaFolder* folder);

// Whether the item stands for a catalogue location: a folder item (flag 0x2) whose location
// text (`GetRuntimeText`) begins with "index://" in any letter case.
bool IsCatalogueItem(IKdaItem* item);

// What the folder asks of the browser window around it; the view calls do nothing by default.
class IBrowserFolderOwner {
 public:
  // Posts a status bar refresh (one refresh per burst).
  virtual void RequestStatusRefresh() = 0;
  // Posts the firing of the folder's change notification.
  virtual void RequestFireChanged() = 0;
  // The focused item changed (the focus timer restarts).
  virtual void OnFocusChanged() = 0;
  // The open folder's location vanished.
  virtual void OnLocationGone() = 0;
  // While true no folder is opened but the start folder (the window goes away or is disabled).
  virtual bool RefusesFolders() = 0;
  // The folder opened last in the walk up from a vanished location.
  virtual std::wstring GetDefaultFolder() = 0;

  virtual void ViewAttach(IUnknown* /*folder*/) {}
  virtual void ViewAddItem(KDAITEM /*item*/) {}
  virtual void ViewDropItem(KDAITEM /*item*/) {}
  virtual void ViewRefreshItem(KDAITEM /*item*/) {}
  // The item's thumbnail arrived: its cell is drawn again.
  virtual void ViewPictureReady(KDAITEM /*item*/) {}
  virtual void ViewRefreshSelection() {}
  virtual void ViewEnsureVisible(KDAITEM /*item*/) {}
  // The whole view is laid out and drawn again (the end of a reload, a new sort order).
  virtual void ViewRefreshAll() {}
  // An in-place rename of an item ends (the focus moves).
  virtual void ViewEndRename() {}

  // ---- The coordinator and the window's timers, bars and commands ----
  // The open flags the coordinator's active navigator adds to every opening.
  virtual uint32_t NavigatorOpenFlags() { return 0; }
  // The filter bar's catalogue step: the location to open instead (a new reference the caller
  // takes over), with the bar's conditions applied, or null to open the location as given.
  virtual IKluPath* FilterBarLocation(IKluPath* /*location*/, uint32_t /*flags*/) { return nullptr; }
  // The coordinator hears that this browser opened its folder (its navigator follows).
  virtual void NotifyFolderOpened(IKluPath* /*location*/) {}
  // The coordinator hears which item has the focus; null: none.
  virtual void NotifyFocusItem(KDAITEM /*item*/) {}
  // The coordinator hears that an item of the open folder went away.
  virtual void NotifyItemRemoved(KDAITEM /*item*/) {}
  // The module tab set and the coordinator hear that this browser is the active one, with its
  // folder or, when that folder's path is gone, with none.
  virtual void NotifyActivated(IUnknown* /*folder*/) {}
  // The address combo selects the location (null: none).
  virtual void UpdateAddressBar(IKluPath* /*location*/) {}
  // The main frame's location hand-over list takes the location.
  virtual void RememberPath(IKluPath* /*location*/) {}
  // A medium of the offline archive is asked for; runs the medium request dialog modally.
  virtual void RequestMedium(void* /*request*/) {}
  // The search bar follows a search object that came or went.
  virtual void OnSearchChanged() {}
  // The album bars follow the open folder's album attributes.
  virtual void OnAlbumBarsChanged() {}
  // Whether the coordinator prefetches thumbnails ("Prefetching" and "CacheEnabled").
  virtual bool PrefetchingOn() { return false; }
  // The coordinator's plug-in menu items; null without any.
  virtual const std::vector<CKLUPlugins_MenuItem>* PluginMenuItems() { return nullptr; }
  // One-shot window timers of the browser, and the posted request for the rename the pending
  // focus asked for, which comes back through TakeDeferredRename.
  virtual void StartTimer(uint32_t /*id*/, uint32_t /*milliseconds*/) {}
  virtual void StopTimer(uint32_t /*id*/) {}
  virtual void PostDeferredRename(uint32_t /*ticket*/) {}

 protected:
  ~IBrowserFolderOwner() = default;
};

// The counts and sizes the status bar shows.
struct BrowserFolderCounts {
  int items = 0;
  int selected = 0;
  uint64_t allSize = 0;
  uint64_t selectedSize = 0;
};

class CBrowserFolder {
 public:
  explicit CBrowserFolder(IBrowserFolderOwner* owner) : owner_(owner) {}
  ~CBrowserFolder();
  CBrowserFolder(const CBrowserFolder&) = delete;
  CBrowserFolder& operator=(const CBrowserFolder&) = delete;

  // Takes the media context of the user-interface thread and makes the event sink; FALSE when
  // the sink cannot be made (the browser then hears no folder events).
  BOOL Attach(tagKdaContext* context);

  // ---- Binding and navigation ----
  // Binds the location and opens it, focusing the item of that file name when given: TRUE on
  // success; FALSE leaves the open folder as it was.
  BOOL OpenPath(uint32_t flags, IKluPath* location, const wchar_t* focusName);
  // The same for a file-system path text; FALSE when it gives no location.
  BOOL OpenPathText(uint32_t flags, const wchar_t* path, const wchar_t* focusName);
  // Shows a bound folder object; takes over the reference on `folder` (closed when refused).
  BOOL OpenFolder(IKluPath* location, IUnknown* folder, const wchar_t* focusName, uint32_t flags);
  void CloseFolder();
  // `OpenPath` on the current location again, quietly and without history: the folder is bound
  // afresh even though the location is the open one (the filter bar may rewrite it).
  BOOL ReopenCurrentPath();
  // Opens the parent location; in test mode only answers whether there is one.
  BOOL OpenParentFolder(uint32_t flags, bool testOnly);
  // The n-th back or forward entry of the history becomes current and opens.
  BOOL GoBack(int n);
  BOOL GoForward(int n);
  // After the location vanished: the nearest existing ancestor of the last folder text, else the
  // owner's default folder, else the file system's root.
  void OpenNearestExistingFolder();
  // Opening the start folder: folders are opened even while the owner refuses them.
  void SetOpeningStartFolder(bool opening) { openingStartFolder_ = opening; }
  bool FolderOpenedSinceStart() const { return folderOpened_; }
  void ClearFolderOpened() { folderOpened_ = false; }

  bool HasFolder() const { return folder_ != nullptr; }
  IUnknown* GetFolderHandle() const { return folder_; }
  // The sink of the folder's events, which the items also ask for things they need (a medium).
  KdaNotify* GetNotify() const { return notify_; }
  IKdaFolder* GetFolder() const { return spFolder_.Get(); }
  // The media context the folder opens in; null before Attach.
  tagKdaContext* GetContext() const { return context_; }
  IKluPath* GetPath() const { return path_.Get(); }
  // The display path of the open folder (the file path of its own item); empty without one.
  const std::wstring& GetFolderText() const { return folderText_; }
  CKluFolderHistory& History() { return history_; }

  // ---- Sort order ----
  int GetSortOrder() const;
  void SetSortOrder(int mode);

  // ---- Selection and focus ----
  KDAITEM GetFocusItem() const { return focus_; }
  KDAITEM GetAnchorItem() const { return anchor_; }
  void SetFocusItem(KDAITEM item, uint32_t flagWord);
  void SelectByMouse(KDAITEM item, bool shift, bool control, bool notify);
  void SelectByKeyboard(KDAITEM item, bool shift, bool control, bool spaceKey);
  void FocusNextItem(bool shift, bool control);
  void FocusPrevItem(bool shift, bool control);
  void FocusFirstItem(bool shift, bool control);
  void FocusLastItem(bool shift, bool control);
  void SelectAll();
  void DeselectAll();
  void InvertSelection();
  // Makes the item of that file name the only selected and focused one; whether it was found.
  BOOL FocusItemByName(const wchar_t* name);
  // The first item in view order whose name (after its last separator) equals the name, ignoring
  // letter case; null when none.
  KDAITEM FindItemByFileName(const wchar_t* name) const;
  // The same over the whole name the item shows.
  KDAITEM FindItemByName(const wchar_t* name) const;
  bool HasSelection() const;
  bool IsSingleSelection() const;
  bool IsItemSelected(KDAITEM item) const;
  // The focused item's file path; FALSE when none or empty.
  BOOL GetFocusedFilePath(wchar_t* buffer, size_t size) const;
  // The focused item's location; null without a focused item.
  kp::ComPtr<IKluPath> GetFocusedPathObject() const;
  // The name the item is matched by; FALSE when the item has none.
  BOOL GetItemSecondText(KDAITEM item, wchar_t* buffer, size_t size) const;
  // The focused item's image type; 0 without one or for an item that is no image.
  int GetFocusedImageType() const;
  // The open folder's own item stands for a catalogue location.
  bool IsCatalogueLocation() const;
  // Fires the folder's change notification now (the posted request of a focus change).
  void FireChanged();
  BrowserFolderCounts GetCounts() const;

  // ---- Items for the commands ----
  // The item handles of the folder: KDA_LIST_ITEMS all visible items, KDA_LIST_SELECTION the
  // selected ones in selection order, KDA_LIST_SELECTION_ORDERED in view order; empty without
  // a folder.
  std::vector<KDAITEM> GetItemArray(int32_t which) const;
  // The selected items' file paths in selection order, each ended by a zero and the list by a
  // second one; empty without a selection. `dropEffects` receives the effects the files allow.
  std::vector<wchar_t> GetSelectionFileList(int* dropEffects) const;
  // The location of the open folder; null without one.
  kp::ComPtr<IKluPath> GetFolderPathObject() const;

  // ---- The selection record ----
  // The record of the open folder, evaluated again first when a change came since the last read
  // (one pass over the visible items per burst of changes, and none while nobody reads it).
  const SelectionCaps& GetSelectionCaps() const;
  // The record is out of date; posts a status refresh.
  void ReevaluateSelection();
  // A filter change starts: the folder's items are listed again, the view waits for the end.
  void BeginReload() { reloading_ = true; }
  // The end of a filter change: only while reloading, the view is drawn again and the record
  // evaluated.
  void FinishReload();
  bool IsReloading() const { return reloading_; }

  // ---- Marked item, pending focus and the coordinator lock ----
  KDAITEM GetMarkedItem() const { return marked_; }
  void SetMarkedItem(KDAITEM item) { marked_ = item; }
  // A second click on the focused item: after the pending-focus delay the item takes the focus
  // and its in-place rename starts. A null item only stops the timer.
  void SetPendingFocus(KDAITEM item);
  // Any mouse button going down (a double-click included) cancels it.
  void CancelPendingFocus();
  // The pending-focus timer fired: the item takes the focus and the owner is asked to post its
  // rename with a new ticket.
  void OnPendingFocusTimer();
  // The posted rename arrived: true (once) when it is the last one asked for and its item is
  // still the focused item of the folder it was asked in. Closing the folder (another folder
  // opening) and a new focus drop it, so a rename never opens on an item the user did not click.
  bool TakeDeferredRename(uint32_t ticket);
  // The prefetch timer fired: once the media worker has answered the view at two ticks in a row,
  // the folder opened last loads all its thumbnails in the background when the coordinator
  // prefetches.
  void OnPrefetchTimer();
  // While locked, the coordinator is not told of focus changes.
  void LockCoordinatorNotify(bool on);
  bool IsCoordinatorLocked() const { return coordinatorLock_ > 0; }
  // The focus timer fired: the coordinator hears of the focused item unless locked.
  void TellCoordinatorFocus();

  // ---- Filters and search ----
  // The browser filter, copied into every folder that opens; takes one reference.
  void SetFilter(IKdaFilter* filter) { filter_ = kp::ComPtr<IKdaFilter>(filter); }
  IKdaFilter* GetFilter() const { return filter_.Get(); }
  // A filter put aside (by a search) that becomes the browser filter again at the next opening.
  void SetSavedFilter(IKdaFilter* filter) { savedFilter_ = kp::ComPtr<IKdaFilter>(filter); }
  IKdaFilter* GetSavedFilter() const { return savedFilter_.Get(); }
  // The search object of the open folder's source; null when it offers none.
  IUnknown* GetSearch() const { return search_.Get(); }

  // ---- Album bars ----
  bool ShowsBurnBar() const { return burnBar_; }
  bool ShowsHtmlSiteBar() const { return htmlSiteBar_; }

  // ---- Coordinator, address bar and panels ----
  // The thumbnail control took the keyboard focus.
  void OnActivated();
  void UpdateAddressBar();
  void RememberPathInMainFrame();
  // A notification of the address combo carrying a location; the answer of the notification.
  // For kAddressAskLocation the open folder's location is handed out through `location` when
  // it holds none.
  int OnAddressComboNotify(int code, IKluPath** location);
  // A notification of the information input panel; 1 when handled.
  int OnInfoInputNotify(int code);

 private:
  static HRESULT OnNotify(void* self, tagKdaContext* context, int32_t code, KdaOperation* operation, void* data);
  void OnFolderEvent(int32_t code, KDAITEM item, uint32_t flags);
  void OnItemAdded(KDAITEM item, uint32_t flags);
  void OnItemRemoved(KDAITEM item);
  void OnItemChanged(KDAITEM item);
  void ForgetItem(KDAITEM item);
  void ApplySortOrder();
  void RecordVisit(IKluPath* location, std::wstring* historyName);
  void FocusByMovingKey(KDAITEM target, bool shift, bool control);
  // Focuses the item of the pending name: the added item when one is given, else any.
  void TryPendingFocusName(KDAITEM added = nullptr);
  // The items changed: the record walks them all again at its next read.
  void ForgetItemFacts();
  // What an item event changes of the record: the item itself, or all of them.
  void NoteItemFacts(int32_t code, KDAITEM item);
  void ReadAlbumAttributes();
  void CopyFilterIntoFolder();
  void TakeSearchObject();

  IBrowserFolderOwner* owner_;
  tagKdaContext* context_ = nullptr;
  KdaNotify* notify_ = nullptr;
  IUnknown* folder_ = nullptr;
  kp::ComPtr<IKdaFolder> spFolder_;
  kp::ComPtr<IKluPath> path_;
  std::wstring folderText_;
  CKluFolderHistory history_;
  int sortOrder_ = 2;
  bool folderOpened_ = false;
  bool openingStartFolder_ = false;
  // While the current location opens again: its new folder replaces the open one.
  bool reopening_ = false;
  bool reloading_ = false;
  bool selectionEvaluated_ = false;
  bool removedWasSelected_ = false;
  KDAITEM focus_ = nullptr;
  KDAITEM marked_ = nullptr;
  KDAITEM anchor_ = nullptr;
  // A name to focus that the folder had not listed yet when it opened.
  std::wstring pendingFocusName_;
  KDAITEM pendingFocus_ = nullptr;
  bool prefetchPending_ = false;  // the open folder's background thumbnails wait for the timer
  DWORD prefetchAsked_ = 0;       // when the folder opened (tick count)
  bool prefetchServed_ = false;   // the worker had answered the view at the timer's last tick
  // The item of the posted rename and the ticket it was posted with.
  KDAITEM deferredRename_ = nullptr;
  uint32_t renameTicket_ = 0;
  int coordinatorLock_ = 0;
  mutable SelectionCaps selection_;
  mutable CSelectionCapsEvaluator evaluator_;
  mutable bool selectionStale_ = false;
  kp::ComPtr<IKdaFilter> filter_;
  kp::ComPtr<IKdaFilter> savedFilter_;
  kp::ComPtr<IUnknown> search_;
  bool burnBar_ = false;
  bool htmlSiteBar_ = false;
};
