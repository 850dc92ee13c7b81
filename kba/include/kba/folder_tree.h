// SPDX-License-Identifier: GPL-3.0-or-later
// The master folder tree of a media context: one tree of folder objects, each listing only the
// subfolders of its location, shared by the navigation views of a user-interface thread. Nodes
// open when a view asks for them, follow their folders' events, disappear with deleted folders,
// and every change reaches the tree's listeners as codes 300 to 305.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/folder_items.h"
#include "platform/com/unknown.h"

inline constexpr IID IID_IKdaTree = {0xECB67388, 0x86E7, 0x43F4, {0xBF, 0x5C, 0x55, 0x0F, 0xD5, 0x93, 0x9A, 0xD7}};

// A node of the tree (opaque).
struct KdaTreeNode;

// Notification codes of the tree.
constexpr int32_t KDA_TREE_ITEM_ADDED = 300;
constexpr int32_t KDA_TREE_ITEM_REMOVED = 301;
constexpr int32_t KDA_TREE_ITEM_CHANGED = 302;
constexpr int32_t KDA_TREE_ORDER_CHANGED = 303;  // data: the node
constexpr int32_t KDA_TREE_NODE_CREATED = 304;
constexpr int32_t KDA_TREE_NODE_REMOVED = 305;

// The data of the tree notifications other than 303 (valid during the call).
struct KdaTreeChange {
  KdaTreeNode* node;
  KDAITEM key;
  KdaTreeNode* other;
  uint32_t flags;  // bit 0: one half of a rename
};

// Every operation runs on the context's owning thread (0xE0000488 elsewhere); null arguments
// give E_INVALIDARG.
struct IKdaTree : IUnknown {
  // Drops the nodes of folders deleted on disk: S_FALSE without a change monitor.
  virtual HRESULT CheckForEvents() = 0;
  // The node of the path (made on the way down); with `item`, the node of the path's parent
  // and the path's item handle in its folder (E_FAIL when the folder lacks it).
  virtual HRESULT GetNodeForPath(IKluPath* path, KdaTreeNode** node, KDAITEM* item) = 0;
  // Only IKdaFolder: a new folder object on the item of the node's folder.
  virtual HRESULT BindItemToObject(KdaTreeNode* node, KDAITEM item, REFIID iid, void** object) = 0;
  virtual HRESULT GetItem(KdaTreeNode* node, KDAITEM item, IKdaItem** object, uint32_t flags) = 0;
  virtual HRESULT GetRoot(KdaTreeNode** root) = 0;
  // S_FALSE with nulls for the root.
  virtual HRESULT GetParent(KdaTreeNode* node, KdaTreeNode** parent, KDAITEM* parentKey) = 0;
  virtual HRESULT GetFirstChild(KdaTreeNode* node, KdaTreeNode** child, KDAITEM* childKey) = 0;
  virtual HRESULT GetNextSibling(KdaTreeNode* node, KdaTreeNode** sibling, KDAITEM* siblingKey) = 0;
  virtual HRESULT GetOrCreateChild(KdaTreeNode* node, KDAITEM key, KdaTreeNode** child) = 0;
  virtual HRESULT FindChild(KdaTreeNode* node, KDAITEM key, KdaTreeNode** child) = 0;
  // The node and everything below it; E_UNEXPECTED for the root.
  virtual HRESULT RemoveNode(KdaTreeNode* node) = 0;
  // The node's folder, without a reference.
  virtual HRESULT GetFolder(KdaTreeNode* node, IKdaFolder** folder) = 0;
  virtual HRESULT HasChildren(KdaTreeNode* node) = 0;
  virtual HRESULT Advise(KdaNotify* listener) = 0;
  virtual HRESULT Unadvise(KdaNotify* listener) = 0;
  // GetNodeForPath that also lists a node made last at once.
  virtual HRESULT CreateNodeForPath(IKluPath* path, KdaTreeNode** node) = 0;

 protected:
  ~IKdaTree() = default;
};

// Owning thread only (else null): the context's tree, made on first use; null when the desktop
// cannot be opened (a later call tries again). Borrowed: the context keeps the reference.
extern "C" KBA_API IKdaTree* KdaContextGetMasterTree(tagKdaContext* context);
