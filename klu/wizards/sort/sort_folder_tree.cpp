// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/sort/sort_folder_tree.h"

#include <algorithm>
#include <cwctype>
#include <new>

#include "kba/media_formats.h"
#include "platform/com/hresult.h"
#include "platform/shell/special_folders.h"
#include "platform/win/files.h"
#include "klu/utils/path_helpers.h"

namespace {

// The depth down to which the scan reports its folders to the progress callback.
constexpr int kProgressDepth = 3;
// A success code, so it does not stop the walk; a parent counts a child as included only when the
// result is exactly S_OK.
constexpr int kNotIncluded = 1;

// No doubled "/" arises, which matters because excluded folders are found by comparing whole path
// strings.
std::wstring JoinPath(const std::wstring& folder, const wchar_t* name) {
  std::wstring path = folder;
  if (path.empty() || path.back() != L'/') path += L'/';
  return path + name;
}

// The root folder "/" keeps its only character.
std::wstring WithoutClosingSlash(std::wstring path) {
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

bool IsFolder(const WIN32_FIND_DATAW& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// The listing of a folder, "." and ".." left out.
template <typename Visit>
bool ListFolder(const std::wstring& folder, Visit visit) {
  WIN32_FIND_DATAW entry{};
  const std::wstring pattern = JoinPath(folder, L"*.*");
  HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
  // An unreadable folder is never visited. Both callers ignore the result, so it counts as a
  // folder without files.
  if (find == INVALID_HANDLE_VALUE) return false;
  bool going = true;
  do {
    const std::wstring_view name(entry.cFileName);
    // A visitor that returns false ends the listing; the search handle is closed either way.
    if (name != L"." && name != L"..") going = visit(entry);
  } while (going && FindNextFileW(find, &entry));
  FindClose(find);
  return true;
}

ULONGLONG EntrySize(const WIN32_FIND_DATAW& entry) {
  return (static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

// A candidate sub-folder: not hidden by its name, not excluded, neither a symbolic link nor
// the mount point of another file system (which also keeps the walk free of cycles).
bool IsCandidateFolder(const WIN32_FIND_DATAW& entry, const std::wstring& path,
                       const std::vector<std::wstring>& excluded) {
  if (!IsFolder(entry) || entry.cFileName[0] == L'.') return false;
  if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
  return !IsExcludedSortFolder(excluded, path, entry.cFileName);
}

// The copy includes the closing null and belongs to the node: FreeSortFolderNode releases it with
// delete[]. Null when memory runs out.
wchar_t* CopyName(const std::wstring& name) {
  auto* copy = new (std::nothrow) wchar_t[name.size() + 1];
  if (copy != nullptr) std::copy(name.c_str(), name.c_str() + name.size() + 1, copy);
  return copy;
}

// One record is shared by the whole walk, so the counters add up over all folders. `callback` must
// point to a function object, though that object may be empty. The recount uses neither the depth
// limit nor the excluded folders, as it walks a tree already built.
struct ScanState {
  BOOL prune = FALSE;
  int depthLimit = 0;
  std::vector<std::wstring> excluded;
  const SortScanCallback* callback = nullptr;
  int folders = 0;
  int files = 0;
};

// Pruning, the counters and the progress report that end the scan and the count of a folder.
HRESULT FinishFolder(SortFolderNode* node, int includedChildren, ScanState& state, int depth, bool report) {
  // A folder with no files but one included child is unchecked and stays included, because it is
  // the way to that child. Without such a child it is excluded as well.
  if (state.prune && node->fileCount == 0) {
    node->checked = FALSE;
    if (includedChildren == 0) node->included = FALSE;
  }
  // Comes after the pruning, which may just have unchecked the folder.
  if (node->checked) state.files += node->fileCount;
  if (!node->included) return kNotIncluded;
  ++state.folders;
  // The children are finished first, so the callback hears of a folder after those below it.
  if (report && *state.callback && depth <= kProgressDepth && (*state.callback)(node->name)) return E_ABORT;
  return S_OK;
}

HRESULT ScanSortFolder(const std::wstring& path, const std::wstring& name, SortFolderNode* node, ScanState& state,
                       int depth) {
  *node = SortFolderNode{};
  node->included = TRUE;
  node->checked = TRUE;
  // The source has depth 0, so a limit of 1 scans it and its direct sub-folders; 0 sets no limit.
  if (state.depthLimit >= 1 && depth > state.depthLimit) return kNotIncluded;
  node->name = CopyName(name);
  if (node->name == nullptr) return E_OUTOFMEMORY;
  // The children lie in one array, so their number must be known before it is made. This also
  // closes the search before the scan goes deeper.
  std::vector<std::wstring> candidates;
  ListFolder(path, [&](const WIN32_FIND_DATAW& entry) {
    if (!IsFolder(entry)) {
      // Every file counts here; the types and sizes come in with ApplySortFilter.
      ++node->fileCount;
    } else if (IsCandidateFolder(entry, path, state.excluded)) {
      candidates.emplace_back(entry.cFileName);
    }
    return true;
  });
  if (!candidates.empty()) {
    node->children = new (std::nothrow) SortFolderNode[candidates.size()];
    if (node->children == nullptr) {
      FreeSortFolderNode(node);
      return E_OUTOFMEMORY;
    }
    // Set only once the array exists, so that freeing the node never walks a missing one.
    node->childCount = static_cast<int>(candidates.size());
  }
  int included = 0;
  HRESULT failure = S_OK;
  for (int k = 0; k < node->childCount; ++k) {
    const HRESULT result = ScanSortFolder(JoinPath(path, candidates[k].c_str()), candidates[k], &node->children[k],
                                          state, depth + 1);
    // The half-built tree is left standing here; BuildSortFolderTree frees it from the root.
    if (result == E_ABORT) return E_ABORT;
    if (result == S_OK) ++included;
    // Other failures are remembered while the remaining sub-folders are still scanned, and the
    // node is freed after the loop.
    if (FAILED(result)) failure = result == E_OUTOFMEMORY ? E_OUTOFMEMORY : E_FAIL;
  }
  if (FAILED(failure)) {
    FreeSortFolderNode(node);
    return failure;
  }
  return FinishFolder(node, included, state, depth, true);
}

// Undoes earlier pruning and earlier choices, so a new filter is counted over the full tree and
// not over what the last one left.
void MarkIncludedAndChecked(SortFolderNode* node) {
  node->included = TRUE;
  node->checked = TRUE;
  for (int k = 0; k < node->childCount; ++k) MarkIncludedAndChecked(&node->children[k]);
}

// Recounts the files from the disk but takes the sub-folders from the tree, so folders created
// since the scan are not entered.
HRESULT CountSortFolder(const std::wstring& path, SortFolderNode* node, const SortFilter& filter, ScanState& state) {
  node->fileCount = 0;
  if (!node->included) return kNotIncluded;
  if (node->checked) {
    bool cancelled = false;
    ListFolder(path, [&](const WIN32_FIND_DATAW& entry) {
      if (IsFolder(entry)) {
        // The callback is asked for each sub-folder met in the listing, save those starting with a
        // dot. Files do not ask it.
        cancelled = entry.cFileName[0] != L'.' && *state.callback && (*state.callback)(entry.cFileName);
        return !cancelled;
      }
      if (MatchesSortExtension(entry.cFileName, filter.extensions) &&
          PassesSortLimits(entry.dwFileAttributes, EntrySize(entry), filter)) {
        ++node->fileCount;
      }
      return true;
    });
    if (cancelled) return E_ABORT;
  }
  int included = 0;
  for (int k = 0; k < node->childCount; ++k) {
    SortFolderNode& child = node->children[k];
    const HRESULT result = CountSortFolder(JoinPath(path, child.name), &child, filter, state);
    // Any failure ends the count at once; the tree stays and belongs to the caller.
    if (FAILED(result)) return result;
    if (result == S_OK) ++included;
  }
  // Reports nothing, as the callback was already asked during the listing.
  return FinishFolder(node, included, state, 0, false);
}

}  // namespace

bool MatchesSortExtension(const wchar_t* name, const KdaExtFilter* extensions) {
  if (extensions == nullptr) return true;
  const wchar_t* text = KdaFormatGetExtString(extensions);
  const wchar_t* dot = std::wcsrchr(name, L'.');
  if (text == nullptr || dot == nullptr) return false;
  // "IMG.JPG" becomes "*.jpg;" and is looked for in the filter's text. The "*" and ";" make it
  // match a whole element: "*.jp;" is not found in "*.jpg;". Only the name is lowered, so the list
  // must be in lower case.
  std::wstring element = L"*";
  for (const wchar_t* c = dot; *c != 0; ++c) element += static_cast<wchar_t>(std::towlower(*c));
  element += L';';
  return std::wstring_view(text).find(element) != std::wstring_view::npos;
}

bool PassesSortLimits(DWORD attributes, ULONGLONG size, const SortFilter& filter) {
  constexpr DWORD kSystemHidden = FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN;
  // Both bits are needed: a file that is only hidden passes.
  if ((attributes & kSystemHidden) == kSystemHidden) return false;
  // The minimum itself passes: 100000 bytes are enough for a minimum of 100000.
  return !filter.sizeLimited || size >= filter.minimumSize;
}

std::vector<std::wstring> SortExcludedFolders(const std::wstring& target) {
  std::vector<std::wstring> excluded{kp::shell::CacheHomeFolder(), JoinPath(kp::shell::DataHomeFolder(), L"Trash")};
  wchar_t normal[MAX_PATH] = {};
  // A target that is too long or cannot be normalised is left out of the list; the cache and trash
  // folders remain.
  if (target.size() < MAX_PATH) {
    std::copy(target.begin(), target.end(), normal);
    if (NormalizePath(normal, MAX_PATH, FALSE, TRUE, FALSE, TRUE)) excluded.emplace_back(normal);
  }
  for (std::wstring& path : excluded) path = WithoutClosingSlash(path);
  return excluded;
}

// Compares full paths exactly. The folders below an excluded one need no test, since the scan
// never gets to them; the source itself is not tested.
bool IsExcludedSortFolder(const std::vector<std::wstring>& excluded, const std::wstring& parent, const wchar_t* child) {
  const std::wstring path = JoinPath(parent, child);
  return std::find(excluded.begin(), excluded.end(), path) != excluded.end();
}

HRESULT BuildSortFolderTree(const std::wstring& source, const std::wstring& target, BOOL prune, int depthLimit,
                            const SortScanCallback& callback, SortFolderTree* tree, int* folders) {
  // The tree must be initialised before the first call, since what it holds is freed.
  FreeSortFolderTree(tree);
  auto* root = new (std::nothrow) SortFolderNode{};
  if (root == nullptr) return E_OUTOFMEMORY;
  ScanState state{.prune = prune, .depthLimit = depthLimit, .excluded = SortExcludedFolders(target),
                  .callback = &callback, .folders = 0, .files = 0};
  const HRESULT result = ScanSortFolder(source, source, root, state, 0);
  // Handed over before the result is looked at, so one call frees a partly scanned tree too.
  tree->root = root;
  if (FAILED(result)) {
    FreeSortFolderTree(tree);
    return result;
  }
  // On failure `folders` is not written. A result of 1 keeps the tree and its totals.
  tree->includedFolders = state.folders;
  tree->checkedFiles = state.files;
  if (folders != nullptr) *folders = state.folders;
  return result;
}

HRESULT ApplySortFilter(SortFolderTree* tree, const SortFilter& filter, const SortScanCallback& callback) {
  tree->includedFolders = 0;
  tree->checkedFiles = 0;
  if (tree->root == nullptr) return kNotIncluded;
  MarkIncludedAndChecked(tree->root);
  ScanState state{.prune = TRUE, .depthLimit = 0, .excluded = {}, .callback = &callback, .folders = 0, .files = 0};
  const HRESULT result = CountSortFolder(tree->root->name, tree->root, filter, state);
  // Written after a cancelled count as well: the totals then cover only the folders finished so
  // far.
  tree->includedFolders = state.folders;
  tree->checkedFiles = state.files;
  return result;
}

// Frees what the node owns but not the node, because a child lies inside its parent's array. The
// pointers are cleared, so freeing it again through the parent does nothing.
void FreeSortFolderNode(SortFolderNode* node) {
  if (node == nullptr) return;
  for (int k = 0; k < node->childCount; ++k) FreeSortFolderNode(&node->children[k]);
  delete[] node->children;
  delete[] node->name;
  node->children = nullptr;
  node->name = nullptr;
  node->childCount = 0;
}

void FreeSortFolderTree(SortFolderTree* tree) {
  if (tree == nullptr) return;
  FreeSortFolderNode(tree->root);
  // The root was allocated on its own, so it is deleted here after its contents.
  delete tree->root;
  *tree = SortFolderTree{};
}
