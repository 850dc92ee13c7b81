// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the folder tree's items again from master-tree nodes, entries and paths.
#include <vector>

#include "klu/browser/navigators/shell_navigator.h"

HTREEITEM CKluNavigatorShell::FindItemOfNode(KdaTreeNode* node) const {
  const HTREEITEM root = GetRootItem();
  if (!node || !root || !m_pRootNode || !m_pTree) return nullptr;
  // The node's ancestors up to the root node, innermost first.
  std::vector<KdaTreeNode*> chain;
  for (KdaTreeNode* up = node; up != m_pRootNode;) {
    chain.push_back(up);
    KdaTreeNode* parent = nullptr;
    KDAITEM key = nullptr;
    if (m_pTree->GetParent(up, &parent, &key) != S_OK || !parent) return nullptr;
    up = parent;
  }
  HTREEITEM item = root;
  for (auto level = chain.rbegin(); level != chain.rend() && item; ++level) {
    HTREEITEM child = GetChildItem(item);
    while (child && (!RecordOf(child) || RecordOf(child)->node != *level)) child = GetNextSiblingItem(child);
    item = child;
  }
  return item;
}

HTREEITEM CKluNavigatorShell::FindItemOfChild(KdaTreeNode* node, KDAITEM entry) const {
  const HTREEITEM parent = FindItemOfNode(node);
  if (!parent || !entry) return nullptr;
  for (HTREEITEM child = GetChildItem(parent); child; child = GetNextSiblingItem(child)) {
    const ItemRecord* record = RecordOf(child);
    if (record && record->entry == entry) return child;
  }
  return nullptr;
}

HTREEITEM CKluNavigatorShell::FindItemOfPath(IKluPath* path) {
  KdaTreeNode* node = nullptr;
  if (!path || !m_pTree || FAILED(m_pTree->CreateNodeForPath(path, &node))) return nullptr;
  const HTREEITEM item = FindItemOfNode(node);
  if (const HTREEITEM parent = item ? GetParentItem(item) : nullptr) ExpandAncestors(parent);
  return item;
}
