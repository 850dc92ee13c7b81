// SPDX-License-Identifier: GPL-3.0-or-later
// The master folder tree: nodes of folder objects opened on demand below the desktop, their
// folder events turned into tree notifications, and deleted folders dropped.
#include "kba/folder_tree.h"

#include <new>
#include <vector>

#include "kba/directory_monitor.h"
#include "kba/folder_api.h"
#include "kba/media/media_context.h"
#include "kba/media/notify.h"
#include "kba/media/virtual_folder.h"
#include "kba/media/walk_list.h"
#include "kba/orv_unknown.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kFoldersOnly = 1;
constexpr int32_t kSortByName = 2;

}  // namespace

struct KdaTreeNode {
  class CKdaTree* tree = nullptr;
  KDAITEM key = nullptr;
  IUnknown* folder = nullptr;  // the caller's reference of the folder functions
  KdaNotify* events = nullptr;
  KdaTreeNode* parent = nullptr;
  KdaWalkList<KdaTreeNode*> children;
  KdaWalkList<KdaTreeNode*>::Node* entry = nullptr;
};

class CKdaTree final : public COrvUnknown<IKdaTree, IID_IKdaTree> {
 public:
  explicit CKdaTree(tagKdaContext* context) : context_(context) {}
  ~CKdaTree() override;

  // Opens the root on the desktop, lists it once and opens the change monitor.
  bool Initialise();

  HRESULT CheckForEvents() override;
  HRESULT GetNodeForPath(IKluPath* path, KdaTreeNode** node, KDAITEM* item) override;
  HRESULT BindItemToObject(KdaTreeNode* node, KDAITEM item, REFIID iid, void** object) override;
  HRESULT GetItem(KdaTreeNode* node, KDAITEM item, IKdaItem** object, uint32_t flags) override;
  HRESULT GetRoot(KdaTreeNode** root) override;
  HRESULT GetParent(KdaTreeNode* node, KdaTreeNode** parent, KDAITEM* parentKey) override;
  HRESULT GetFirstChild(KdaTreeNode* node, KdaTreeNode** child, KDAITEM* childKey) override;
  HRESULT GetNextSibling(KdaTreeNode* node, KdaTreeNode** sibling, KDAITEM* siblingKey) override;
  HRESULT GetOrCreateChild(KdaTreeNode* node, KDAITEM key, KdaTreeNode** child) override;
  HRESULT FindChild(KdaTreeNode* node, KDAITEM key, KdaTreeNode** child) override;
  HRESULT RemoveNode(KdaTreeNode* node) override;
  HRESULT GetFolder(KdaTreeNode* node, IKdaFolder** folder) override;
  HRESULT HasChildren(KdaTreeNode* node) override;
  HRESULT Advise(KdaNotify* listener) override;
  HRESULT Unadvise(KdaNotify* listener) override;
  HRESULT CreateNodeForPath(IKluPath* path, KdaTreeNode** node) override;

 private:
  // How a walk down to a path ends.
  enum class Walk { kCreate, kLookOnly };

  HRESULT CheckThread() const { return KdaContextCheckThread(context_); }
  bool OpenFolder(KdaTreeNode* node);
  static kp::ComPtr<IKdaFolder> FolderOf(KdaTreeNode* node);
  static void ListNow(KdaTreeNode* node);
  KdaTreeNode* ChildWithKey(KdaTreeNode* node, KDAITEM key);
  HRESULT MakeChild(KdaTreeNode* node, KDAITEM key, KdaTreeNode** child);
  HRESULT WalkDown(IKluPath* path, Walk walk, KdaTreeNode** node, KDAITEM* item, bool listLast);
  void Remove(KdaTreeNode* node);
  void Tell(int32_t code, void* data);
  void Tell(int32_t code, KdaTreeNode* node, KDAITEM key, KdaTreeNode* other, uint32_t flags) {
    KdaTreeChange change{node, key, other, flags};
    Tell(code, &change);
  }
  static HRESULT OnFolderEvent(void* node, tagKdaContext* context, int32_t code, KdaOperation* operation, void* data);

  tagKdaContext* context_;
  KdaWalkList<KdaNotify*> listeners_;
  KdaTreeNode* root_ = nullptr;
  KluJournalMonitor* monitor_ = nullptr;
};

// ---- Nodes and their folders ----

kp::ComPtr<IKdaFolder> CKdaTree::FolderOf(KdaTreeNode* node) {
  kp::ComPtr<IKdaFolder> folder;
  if (node && node->folder) node->folder->QueryInterface(IID_IKdaFolder, folder.PutVoid());
  return folder;
}

void CKdaTree::ListNow(KdaTreeNode* node) {
  if (const kp::ComPtr<IKdaFolder> folder = FolderOf(node)) folder->CheckForEvents();
}

bool CKdaTree::OpenFolder(KdaTreeNode* node) {
  node->folder = node->parent ? KdaFolderOpenFromItem(node->parent->folder, node->key, FALSE)
                              : KdaFolderOpenRoot(context_);
  if (!node->folder) return false;
  if (node->parent) {
    node->entry = node->parent->children.Append(node);
    if (!node->entry) {
      KdaFolderClose(std::exchange(node->folder, nullptr));
      return false;
    }
  }
  KdaFolderSetFilter(node->folder, kFoldersOnly);
  if (const kp::ComPtr<IKdaFolder> folder = FolderOf(node)) folder->SetSortMode(kSortByName);
  node->events = KdaNotifyCreateFromCallback(context_, &CKdaTree::OnFolderEvent, node);
  KdaFolderAdvise(node->folder, node->events);
  KdaFolderSetChangeScanning(node->folder, 1);
  return true;
}

bool CKdaTree::Initialise() {
  auto* root = new (std::nothrow) KdaTreeNode();
  if (!root) return false;
  root->tree = this;
  if (!OpenFolder(root)) {
    delete root;
    return false;
  }
  root_ = root;
  ListNow(root_);
  KluJournalOpenMonitor(L"file://", &monitor_, 0);
  return true;
}

CKdaTree::~CKdaTree() {
  if (root_) Remove(root_);
  listeners_.BeginWalk();
  for (auto* node = listeners_.First(); node; node = listeners_.Next(node)) {
    KdaNotifyRelease(node->value);
    listeners_.Remove(node);
  }
  listeners_.EndWalk();
  if (monitor_) KluJournalCloseMonitor(monitor_);
}

KdaTreeNode* CKdaTree::ChildWithKey(KdaTreeNode* node, KDAITEM key) {
  for (auto* entry = node->children.First(); entry; entry = node->children.Next(entry)) {
    if (entry->value->key == key) return entry->value;
  }
  return nullptr;
}

HRESULT CKdaTree::MakeChild(KdaTreeNode* node, KDAITEM key, KdaTreeNode** child) {
  auto* made = new (std::nothrow) KdaTreeNode();
  if (!made) return E_OUTOFMEMORY;
  made->tree = this;
  made->key = key;
  made->parent = node;
  if (!OpenFolder(made)) {
    delete made;
    return E_FAIL;
  }
  *child = made;
  Tell(KDA_TREE_NODE_CREATED, node, key, made, 0);
  return S_OK;
}

void CKdaTree::Remove(KdaTreeNode* node) {
  node->children.BeginWalk();
  for (auto* entry = node->children.First(); entry; entry = node->children.Next(entry)) Remove(entry->value);
  node->children.EndWalk();
  Tell(KDA_TREE_NODE_REMOVED, node->parent, node->key, node, 0);
  if (node->parent) node->parent->children.Remove(node->entry);
  if (node == root_) root_ = nullptr;
  KdaFolderAdvise(node->folder, nullptr);
  KdaFolderClose(node->folder);
  if (node->events) KdaNotifyClose(node->events);
  delete node;
}

void CKdaTree::Tell(int32_t code, void* data) {
  listeners_.BeginWalk();
  for (auto* node = listeners_.First(); node; node = listeners_.Next(node)) {
    KdaNotifyFire(node->value, code, nullptr, data);
  }
  listeners_.EndWalk();
}

HRESULT CKdaTree::OnFolderEvent(void* user, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
  auto* node = static_cast<KdaTreeNode*>(user);
  CKdaTree* tree = node->tree;
  const auto* change = static_cast<const KdaFolderItemChange*>(data);
  switch (code) {
    case KDA_FOLDER_ITEM_ADDED:
      tree->Tell(KDA_TREE_ITEM_ADDED, node, change->item, tree->ChildWithKey(node, change->item), change->flags & 1);
      break;
    case KDA_FOLDER_ITEM_REMOVED:
      if (KdaTreeNode* child = tree->ChildWithKey(node, change->item)) tree->Remove(child);
      tree->Tell(KDA_TREE_ITEM_REMOVED, node, change->item, nullptr, change->flags & 1);
      break;
    case KDA_FOLDER_ITEM_CHANGED:
      tree->Tell(KDA_TREE_ITEM_CHANGED, node, change->item, tree->ChildWithKey(node, change->item), 0);
      break;
    case KDA_FOLDER_CONTENT_CHANGED:
      if (node->parent) tree->Tell(KDA_TREE_ITEM_CHANGED, node->parent, node->key, node, 0);
      break;
    case KDA_FOLDER_ORDER_CHANGED:
      tree->Tell(KDA_TREE_ORDER_CHANGED, node);
      break;
    case KDA_FOLDER_LOCATION_GONE:
      if (node->parent && node->key) tree->Remove(node);
      break;
    default:
      break;
  }
  return S_OK;
}

// ---- Walking down to a path ----

HRESULT CKdaTree::WalkDown(IKluPath* path, Walk walk, KdaTreeNode** node, KDAITEM* item, bool listLast) {
  if (!root_) return E_UNEXPECTED;
  std::vector<kp::ComPtr<IKluPath>> chain{kp::ComPtr<IKluPath>(path)};
  for (;;) {
    kp::ComPtr<IKluPath> parent;
    if (chain.front()->GetParent(parent.Put()) != S_OK || !parent) break;
    chain.insert(chain.begin(), parent);
  }
  chain.erase(chain.begin());  // the desktop, which the root stands for
  KdaTreeNode* current = root_;
  bool created = false;
  for (size_t i = 0; i < chain.size(); ++i) {
    if (created) ListNow(current);
    const kp::ComPtr<IKdaFolder> folder = FolderOf(current);
    KDAITEM found = nullptr;
    if (folder) folder->FindItem(chain[i].Get(), &found);
    if (item && i + 1 == chain.size()) {
      *node = current;
      *item = found;
      return found ? S_OK : E_FAIL;
    }
    if (!found) return E_FAIL;
    KdaTreeNode* child = ChildWithKey(current, found);
    created = false;
    if (!child) {
      if (walk == Walk::kLookOnly) return E_FAIL;
      if (const HRESULT hr = MakeChild(current, found, &child); FAILED(hr)) return hr;
      created = true;
    }
    current = child;
  }
  if (created && listLast) ListNow(current);
  *node = current;
  return S_OK;
}

// ---- The interface ----

HRESULT CKdaTree::CheckForEvents() {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!monitor_) return S_FALSE;
  std::vector<tagKluJournalChange> changes;
  const HRESULT read = KluJournalReadMonitorChanges(monitor_, &changes);
  if (FAILED(read)) return read;
  for (const tagKluJournalChange& change : changes) {
    if (change.kind != KLU_CHANGE_REMOVED || !kp::EqualsNoCase(change.scheme, L"file://")) continue;
    kp::ComPtr<IKluPath> path;
    KdaTreeNode* node = nullptr;
    if (FAILED(KluCreateShellPathFromPath(change.path, path.Put()))) continue;
    if (SUCCEEDED(WalkDown(path.Get(), Walk::kLookOnly, &node, nullptr, false)) && node != root_) Remove(node);
  }
  return S_OK;
}

HRESULT CKdaTree::GetNodeForPath(IKluPath* path, KdaTreeNode** node, KDAITEM* item) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!path || !node) return E_INVALIDARG;
  *node = nullptr;
  if (item) *item = nullptr;
  return WalkDown(path, Walk::kCreate, node, item, false);
}

HRESULT CKdaTree::CreateNodeForPath(IKluPath* path, KdaTreeNode** node) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!path || !node) return E_INVALIDARG;
  *node = nullptr;
  return WalkDown(path, Walk::kCreate, node, nullptr, true);
}

HRESULT CKdaTree::BindItemToObject(KdaTreeNode* node, KDAITEM item, REFIID iid, void** object) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!node || !object || !IsEqualIID(iid, IID_IKdaFolder)) return E_INVALIDARG;
  *object = nullptr;
  const kp::ComPtr<IKdaFolder> folder = FolderOf(node);
  return folder ? folder->BindItemToObject(item, iid, object, FALSE) : E_FAIL;
}

HRESULT CKdaTree::GetItem(KdaTreeNode* node, KDAITEM item, IKdaItem** object, uint32_t flags) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!node || !object) return E_INVALIDARG;
  *object = nullptr;
  const kp::ComPtr<IKdaFolder> folder = FolderOf(node);
  return folder ? folder->GetItem(item, object, flags) : E_FAIL;
}

HRESULT CKdaTree::GetRoot(KdaTreeNode** root) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!root) return E_INVALIDARG;
  *root = root_;
  return root_ ? S_OK : E_UNEXPECTED;
}

HRESULT CKdaTree::GetParent(KdaTreeNode* node, KdaTreeNode** parent, KDAITEM* parentKey) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!node || !parent) return E_INVALIDARG;
  *parent = node->parent;
  if (parentKey) *parentKey = node->parent ? node->parent->key : nullptr;
  return node->parent ? S_OK : S_FALSE;
}

HRESULT CKdaTree::GetFirstChild(KdaTreeNode* node, KdaTreeNode** child, KDAITEM* childKey) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!node || !child) return E_INVALIDARG;
  auto* entry = node->children.First();
  *child = entry ? entry->value : nullptr;
  if (childKey) *childKey = entry ? entry->value->key : nullptr;
  return entry ? S_OK : S_FALSE;
}

HRESULT CKdaTree::GetNextSibling(KdaTreeNode* node, KdaTreeNode** sibling, KDAITEM* siblingKey) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!node || !sibling) return E_INVALIDARG;
  auto* entry = node->parent ? node->parent->children.Next(node->entry) : nullptr;
  *sibling = entry ? entry->value : nullptr;
  if (siblingKey) *siblingKey = entry ? entry->value->key : nullptr;
  return entry ? S_OK : S_FALSE;
}

HRESULT CKdaTree::GetOrCreateChild(KdaTreeNode* node, KDAITEM key, KdaTreeNode** child) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!node || !child) return E_INVALIDARG;
  *child = ChildWithKey(node, key);
  return *child ? S_OK : MakeChild(node, key, child);
}

HRESULT CKdaTree::FindChild(KdaTreeNode* node, KDAITEM key, KdaTreeNode** child) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!node || !child) return E_INVALIDARG;
  *child = ChildWithKey(node, key);
  return *child ? S_OK : S_FALSE;
}

HRESULT CKdaTree::RemoveNode(KdaTreeNode* node) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!node) return E_INVALIDARG;
  if (node == root_) return E_UNEXPECTED;
  Remove(node);
  return S_OK;
}

HRESULT CKdaTree::GetFolder(KdaTreeNode* node, IKdaFolder** folder) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!node || !folder) return E_INVALIDARG;
  *folder = FolderOf(node).Get();  // borrowed: the node keeps its reference
  return S_OK;
}

HRESULT CKdaTree::HasChildren(KdaTreeNode* node) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!node) return E_INVALIDARG;
  const bool has = node == root_ || !node->children.Empty() || !node->folder ||
                   KdaFolderGetNextItem(node->folder, nullptr) != nullptr;
  return has ? S_OK : S_FALSE;
}

HRESULT CKdaTree::Advise(KdaNotify* listener) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!listener) return E_INVALIDARG;
  if (!listeners_.Append(listener)) return E_OUTOFMEMORY;
  KdaNotifyAddRef(listener);
  return S_OK;
}

HRESULT CKdaTree::Unadvise(KdaNotify* listener) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!listener) return E_INVALIDARG;
  for (auto* node = listeners_.First(); node; node = listeners_.Next(node)) {
    if (node->value != listener) continue;
    listeners_.Remove(node);
    KdaNotifyRelease(listener);
    return S_OK;
  }
  return E_INVALIDARG;
}

// ---- The context's tree ----

IKdaTree* KdaContextGetMasterTree(tagKdaContext* context) {
  if (FAILED(KdaContextCheckThread(context))) return nullptr;
  if (context->masterTree) return context->masterTree;
  auto* tree = new (std::nothrow) CKdaTree(context);
  if (!tree) return nullptr;
  tree->AddRef();
  if (!tree->Initialise()) {
    tree->Release();
    return nullptr;
  }
  context->masterTree = tree;
  return tree;
}

void KdaContextReleaseMasterTree(tagKdaContext* context) {
  if (context->masterTree) std::exchange(context->masterTree, nullptr)->Release();
}

void KdaContextCheckMasterTree(tagKdaContext* context) {
  if (context->masterTree) context->masterTree->CheckForEvents();
}
