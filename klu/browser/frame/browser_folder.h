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

#include "kba/folder_items.h"
#include "klu/browser/frame/navigation_history.h"
#include "platform/com/unknown.h"

struct tagKdaContext;
struct KdaNotify;

// Open flags.
constexpr uint32_t kOpenQuiet = 1;          // the coordinator is not told
constexpr uint32_t kOpenMustExist = 2;      // refuse a folder whose own path is gone
constexpr uint32_t kOpenNoHistory = 4;      // the location is not recorded in the history
constexpr uint32_t kOpenFilterSwitch = 8;   // handed to the filter bar with a catalogue query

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
  virtual void ViewRefreshSelection() {}
  virtual void ViewEnsureVisible(KDAITEM /*item*/) {}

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
  // `OpenPath` on the current location again, without history.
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
  IKdaFolder* GetFolder() const { return spFolder_.Get(); }
  IKluPath* GetPath() const { return path_.Get(); }
  // The display path of the open folder (the file path of its own item); empty without one.
  const std::wstring& GetFolderText() const { return folderText_; }
  CKluNavigationHistory& History() { return history_; }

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
  bool HasSelection() const;
  bool IsSingleSelection() const;
  bool IsItemSelected(KDAITEM item) const;
  // The focused item's file path; FALSE when none or empty.
  BOOL GetFocusedFilePath(wchar_t* buffer, size_t size) const;
  // Fires the folder's change notification now (the posted request of a focus change).
  void FireChanged();
  BrowserFolderCounts GetCounts() const;

 private:
  static HRESULT OnNotify(void* self, tagKdaContext* context, int32_t code, KdaOperation* operation, void* data);
  void OnFolderEvent(int32_t code, KDAITEM item, uint32_t flags);
  void OnItemAdded(KDAITEM item, uint32_t flags);
  void OnItemRemoved(KDAITEM item);
  void ForgetItem(KDAITEM item);
  void ApplySortOrder();
  void RecordVisit(IKluPath* location, std::wstring* historyName);
  void FocusByMovingKey(KDAITEM target, bool shift, bool control);
  void TryPendingFocusName();

  IBrowserFolderOwner* owner_;
  tagKdaContext* context_ = nullptr;
  KdaNotify* notify_ = nullptr;
  IUnknown* folder_ = nullptr;
  kp::ComPtr<IKdaFolder> spFolder_;
  kp::ComPtr<IKluPath> path_;
  std::wstring folderText_;
  CKluNavigationHistory history_;
  int sortOrder_ = 2;
  bool folderOpened_ = false;
  bool openingStartFolder_ = false;
  bool reloading_ = false;
  bool selectionEvaluated_ = false;
  bool removedWasSelected_ = false;
  KDAITEM focus_ = nullptr;
  KDAITEM marked_ = nullptr;
  KDAITEM anchor_ = nullptr;
  // A name to focus that the folder had not listed yet when it opened.
  std::wstring pendingFocusName_;
};
