// SPDX-License-Identifier: GPL-3.0-or-later
// A navigator shown as a tree: every item holds a node with the location it stands for (none
// for plain nodes), the tree takes the colour scheme and themed scroll bars, selecting a node
// tells the host, and the host's path is found again among the nodes. Taking the focus never
// selects a node by itself, so it never moves the browser.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "kba/directory_monitor.h"
#include "klu/browser/navigators/navigator_base.h"
#include "platform/ui/afx/afxtree.h"

class CKluNavigatorTreeBase : public CTreeCtrl, public CKluNavigatorBase {
 public:
  // While active a tree may follow a location of the journal: its timer reads the changes.
  static constexpr UINT_PTR kWatchTimer = 1;
  static constexpr UINT kWatchInterval = 500;

  ~CKluNavigatorTreeBase() override;

  // The item data of every tree item; deleted with its item.
  struct NavigatorNodeBase {
    // Takes a reference to the path (none for plain nodes) and its comparison key.
    explicit NavigatorNodeBase(IKluPath* path);
    virtual ~NavigatorNodeBase() = default;

    kp::ComPtr<IKluPath> path;
    uint64_t kindData = 0;
  };

  // A child window of the parent: the style without a border, with buttons and lines at the
  // root, hot tracking and the selection always shown; colours, bars and folder images set up.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Enters the host's busy state around SelectPathInTree and tells the host of the path, once,
  // when a node was selected.
  bool SelectPath(IKluPath* path) override;
  // Empties the tree; each deleted item deletes its node.
  void Deactivate() override;

  // Inserts the node under the parent after the given item; a node of a location takes its
  // display name when no text is given and its icons. Null when nothing was inserted: a node
  // without location or text, or a failed insertion (the node is then deleted).
  HTREEITEM InsertNode(std::unique_ptr<NavigatorNodeBase> node, const wchar_t* text, HTREEITEM parent,
                       HTREEITEM after);
  HTREEITEM InsertPlainNode(const wchar_t* text, HTREEITEM parent, HTREEITEM after);
  // Null for a null path.
  HTREEITEM InsertPathNode(IKluPath* path, const wchar_t* text, HTREEITEM parent, HTREEITEM after);
  NavigatorNodeBase* NodeOf(HTREEITEM item) const;

  // The handlers every tree navigator shares, also for trees that base the tree control
  // directly. The colour scheme's window colours on the tree:
  static void ApplyColors(CTreeCtrl& tree);
  // Focus, Tab, Tab characters and colour changes: TRUE with the result when the message was
  // handled here; `control` runs the tree control's own handling of the message.
  static bool OnCommonMessage(CTreeCtrl& tree, CKluNavigator* owner, UINT message, WPARAM wParam,
                              const std::function<LRESULT()>& control, LRESULT* result);
  // Custom drawing and the right click turned into a context menu: TRUE with the answer when
  // the notification was handled here.
  static bool OnCommonNotify(CTreeCtrl& tree, LPARAM lParam, LRESULT* answer);
  // The context menu at the screen point, (-1, -1) from the keyboard: then on the label of the
  // drop target or the selected item. From the mouse the item under the pointer, unless it is
  // `unmarked`, is the drop target while the menu is open, so that the commands act on it.
  // The command chosen in the menu `track` shows is sent to the tree.
  static void RunContextMenu(CTreeCtrl& tree, POINT screen, HTREEITEM unmarked,
                             const std::function<UINT(POINT)>& track);
  // Shows the first popup of the menu resource with its commands updated by the tree, `removed`
  // (0: none) taken out; the chosen command, 0 for none.
  static UINT TrackTreeMenu(CTreeCtrl& tree, UINT menuId, uint32_t hotkeyContext, UINT removed, POINT screen);

 protected:
  // Selects the first node below the first root (depth first, in item order) whose location
  // equals the path, or clears the selection when none does.
  virtual bool SelectPathInTree(IKluPath* path);
  // Activation of a tree that follows the journal location: unless active, fills the tree under
  // a wait cursor, opens the location's monitor (none when it cannot be opened) and starts the
  // watch timer.
  void ActivateWatching(const wchar_t* location, const std::function<void()>& fill);
  // Stops the timer, closes the monitor and empties the tree; nothing when inactive.
  void DeactivateWatching();

  KluJournalMonitor* m_pMonitor = nullptr;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The host's browser commands go to the current browser first.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  int m_nClosedFolderIcon = -1;
  int m_nOpenFolderIcon = -1;

 private:
  HTREEITEM FindPathNode(HTREEITEM first, IKluPath* path, uint64_t kindData) const;
  static LRESULT OnCustomDraw(const CTreeCtrl& tree, NMTVCUSTOMDRAW& draw);
  void OnSelectionChanged(HTREEITEM item);
  static LRESULT OnSetFocus(CTreeCtrl& tree, CKluNavigator* owner, const std::function<LRESULT()>& control);
  static void OnKeyDown(WPARAM key);

  bool m_bSelectingPath = false;
};
