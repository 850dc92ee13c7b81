// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the folder tree's items again from master-tree nodes, entries and paths.
#include "klu/browser/navigators/shell_navigator.h"

HTREEITEM CKluNavigatorShell::ItemOfEntry(HTREEITEM parent, KDAITEM entry) const {
  const auto known = entry && parent ? m_entryItems.find(entry) : m_entryItems.end();
  if (known == m_entryItems.end() || GetParentItem(known->second) != parent) return nullptr;
  return known->second;
}

// Only items below the root item hold nodes, so a node that does not lead to the root node has
// no item.
HTREEITEM CKluNavigatorShell::FindItemOfNode(KdaTreeNode* node) const {
  const auto known = node && m_pRootNode ? m_nodeItems.find(node) : m_nodeItems.end();
  return known == m_nodeItems.end() ? nullptr : known->second;
}

HTREEITEM CKluNavigatorShell::FindItemOfChild(KdaTreeNode* node, KDAITEM entry) const {
  return ItemOfEntry(FindItemOfNode(node), entry);
}

HTREEITEM CKluNavigatorShell::FindItemOfPath(IKluPath* path) {
  KdaTreeNode* node = nullptr;
  if (!path || !m_pTree || FAILED(m_pTree->CreateNodeForPath(path, &node))) return nullptr;
  const HTREEITEM item = FindItemOfNode(node);
  if (const HTREEITEM parent = item ? GetParentItem(item) : nullptr) ExpandAncestors(parent);
  return item;
}
