// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree of the disks, the user's special folders and the offline archive. It lists
// nothing itself: it mirrors the media context's master folder tree. Every item stands for an
// entry of its parent node's folder; a folder gets a node of its own when it is first expanded,
// and the master tree's events insert, remove, refresh and reorder the items. The host roots
// the tree for its shell mode, asks it to select the folder the browser shows and hears of
// every selection the user makes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "kba/folder_tree.h"
#include "klu/browser/navigators/navigator_base.h"
#include "platform/ui/afx/afxtree.h"

struct KdaNotify;
struct tagKdaContext;
class CRenameFileEdit;

// The hot-key context of the folder tree.
constexpr uint32_t kShellTreeHotkeyContext = 32;

class CKluNavigatorShell : public CTreeCtrl, public CKluNavigatorBase {
 public:
  // The shell modes: the whole computer, then one folder of the coordinator each.
  static constexpr int kComputerMode = 1;
  static constexpr int kArchiveMode = 5;
  static constexpr int kLastMode = 7;

  // The item data of every tree item, freed with its item.
  struct ItemRecord {
    KdaTreeNode* node = nullptr;    // the folder's own node; null until it is expanded
    KDAITEM entry = nullptr;        // the folder's entry in its parent node; null for the root
    // Whether the node goes when the item collapses: -1 until first asked (the volume kind
    // reads the mount table, too slow to ask for every item of a large folder).
    int releaseOnCollapse = -1;
  };

  CKluNavigatorShell();
  ~CKluNavigatorShell() override;

  // A child window without a border, with buttons, label editing, the selection always shown
  // and hot tracking (lines only before the newer window look); the scheme's colours and
  // themed scroll bars.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Takes the master tree, the small system images and a notification handle that hears the
  // tree's and the media's events; FALSE when any of them is missing.
  bool SetOwner(CKluNavigator* owner) override;
  // Shell paths and offline-archive paths.
  bool CanShowPath(IKluPath* path) override;
  bool SelectPath(IKluPath* path) override;
  // Mode 1: the Computer folder; the other modes: their coordinator folder (unchecked).
  void GetDefaultPath(kp::ComPtr<IKluPath>* out) override;
  bool IsEditing() const override;
  BOOL PreTranslateMessage(MSG* message) override;

  // Empties the tree and roots it for the mode; FALSE when the root could not be shown, TRUE
  // with an empty tree for a mode outside 1 to 7.
  bool SetRoot(int mode);
  int GetMode() const { return m_nMode; }

  // The master tree's events (300-305) and the media's (401-403).
  void OnFolderTreeEvent(int32_t code, void* data);

  HTREEITEM FindItemOfNode(KdaTreeNode* node) const;
  HTREEITEM FindItemOfChild(KdaTreeNode* node, KDAITEM entry) const;
  // Makes the nodes down to the path and opens the item's ancestors.
  HTREEITEM FindItemOfPath(IKluPath* path);
  // Selects the item (null clears the selection) unless a left-button press on the tree lasts;
  // the first item found is expanded once. TRUE when an item was selected.
  bool SelectItem(HTREEITEM item);
  HRESULT GetItemPath(HTREEITEM item, IKluPath** out) const;
  HRESULT GetItemObject(HTREEITEM item, IKdaItem** out, uint32_t kind) const;
  // Items without a file-system folder; in the archive mode every item.
  bool IsVirtualItem(HTREEITEM item) const;

  ItemRecord* RecordOf(HTREEITEM item) const;
  // Whether the item's folder drops its node when collapsed, from its volume kind.
  bool ReleasesOnCollapse(HTREEITEM item) const;

  // ---- Commands, renaming and drag and drop ----
  class XDropTarget;
  // The menu of the tree's items and the name a new folder starts with.
  static constexpr UINT kContextMenu = 2040;
  static constexpr UINT kNewFolderName = 30922;
  // Auto-expansion of a collapsed folder that a drag rests on for longer than this.
  static constexpr DWORD kHoverExpandMs = 800;
  // The verbs of InvokeItem.
  static constexpr int kVerbOpen = 0;
  static constexpr int kVerbProperties = 1;

  // The item every command acts on: the drop-highlighted one, else the selected one.
  HTREEITEM GetTargetItem() const;
  // The item's folder on disk; empty when it has none.
  std::wstring FileSystemPathOf(HTREEITEM item) const;
  bool CopyToClipboard();
  bool CutToClipboard();
  bool PasteFromClipboard(bool test);
  void CopyOrMoveTo(bool copy);
  // The target to the recycle bin, or removed for good; the roots of the system's volumes and
  // the home folder are never deleted.
  bool DeleteItem(bool test, bool forGood);
  using CTreeCtrl::DeleteItem;
  // A uniquely named folder in the target, then opened for its name.
  bool CreateNewFolder(bool test);
  bool BeginRename(HTREEITEM item, bool test);
  bool InvokeItem(HTREEITEM item, int verb, bool test);
  // Whether the command of the tree's menu can run now.
  bool IsCommandEnabled(UINT id);
  // The point the last context menu opened at, in screen coordinates.
  POINT ContextMenuPoint() const { return m_contextPoint; }
  XDropTarget* DropTarget() const { return m_pDropTarget; }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  static HRESULT OnNotify(void* self, tagKdaContext* context, int32_t code, KdaOperation* operation, void* data);

  // Building.
  bool InsertRootItem();
  bool InsertChildren(HTREEITEM parent, KdaTreeNode* node);
  HTREEITEM InsertEntry(HTREEITEM parent, HTREEITEM after, KdaTreeNode* parentNode, KDAITEM entry,
                        KdaTreeNode* node);
  void ExpandInitial();
  void RefreshItem(HTREEITEM item);
  IKdaFolder* FolderOf(KdaTreeNode* node) const;
  IKdaFolder* ParentFolderOf(HTREEITEM item) const;

  // Expanding and collapsing.
  bool OnItemExpanding(HTREEITEM item, UINT action);
  void OnItemExpanded(HTREEITEM item, UINT action);
  void CollapseReset(HTREEITEM item);
  void DeleteChildren(HTREEITEM item);
  void ReleaseCollapsedNode(HTREEITEM item);
  void ExpandAncestors(HTREEITEM item);
  void SortChildren(HTREEITEM item, bool recursive);

  // Events.
  void OnEntryAdded(const KdaTreeChange& change);
  void OnEntryRemoved(const KdaTreeChange& change);
  void OnEntryChanged(const KdaTreeChange& change);
  void OnNodeCreated(const KdaTreeChange& change);
  void OnNodeReleased(const KdaTreeChange& change);
  void OnMediumRemoved(const wchar_t* root);
  void OnMediumChanged(const wchar_t* root);

  void OnSelectionChanged(HTREEITEM item);
  // The control asks whether an item shows a children button: the item object's sub-folder
  // flag, kept by the control until the item is refreshed.
  void OnGetChildren(TVITEMW& item) const;
  void OnDeleteItem(HTREEITEM item, LPARAM data);
  // Frees the item's record and clears its data, so that deleting it later frees nothing.
  void FreeRecord(HTREEITEM item);
  // The child of the parent item that stands for the entry.
  HTREEITEM ItemOfEntry(HTREEITEM parent, KDAITEM entry) const;
  // The item's record takes the node (null: forgets its node).
  void SetItemNode(HTREEITEM item, KdaTreeNode* node);

  // ---- Commands, renaming and drag and drop ----
  static bool HandlesCommand(UINT id);
  void RunCommand(UINT id);
  void OnContextMenu(POINT screen);
  bool HasParentAndIsReal(HTREEITEM item) const;
  // The item object of the target made through the folder tree (kind 0).
  kp::ComPtr<IKdaItem> TargetObject(HTREEITEM item) const;
  // The item's folder as a double-zero-terminated list and its allowed drop effects.
  std::wstring FileListOf(HTREEITEM item, int* effects) const;
  bool OnBeginLabelEdit(HTREEITEM item);
  void OnEndLabelEdit(const TVITEMW& item);
  bool AllowsRename(HTREEITEM item) const;
  void OnBeginDrag(HTREEITEM item);
  void RegisterDropTarget();
  void RevokeDropTarget();
  void SelectRenamedItem(HTREEITEM item);

  POINT m_contextPoint{-1, -1};
  std::unique_ptr<CRenameFileEdit> m_pRenameEdit;
  // The edit of the rename that ended last, detached from its window.
  std::unique_ptr<CRenameFileEdit> m_pEndedRenameEdit;
  // Set while a rename of the selected folder (or of one above it) runs: the selection follows
  // the folder under its new name.
  bool m_bRenameKeepsSelection = false;
  bool m_bRenamedSelectionLost = false;
  XDropTarget* m_pDropTarget = nullptr;

  tagKdaContext* m_pContext = nullptr;
  IKdaTree* m_pTree = nullptr;
  KdaTreeNode* m_pRootNode = nullptr;
  KdaNotify* m_pNotify = nullptr;
  int m_nMode = 0;
  bool m_bSuppressSelection = false;
  bool m_bButtonDown = false;
  bool m_bReleasingButton = false;
  bool m_bExpandOnce = true;
  // The item of every entry shown, so that events find their item without walking siblings.
  std::unordered_map<KDAITEM, HTREEITEM> m_entryItems;
  std::unordered_map<KdaTreeNode*, HTREEITEM> m_nodeItems;
};
