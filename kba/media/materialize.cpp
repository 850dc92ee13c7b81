// SPDX-License-Identifier: GPL-3.0-or-later
// The materialize object: collects the files of a folder (and of its subfolders, each bound
// to a folder object of its own) with their target folders, orders them by archived medium,
// and lets each item copy its file.
#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "kba/archive.h"
#include "kba/folder_items.h"
#include "kba/materialize.h"
#include "kba/media_util.h"
#include "kba/orv_unknown.h"
#include "platform/com/malloc.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

constexpr size_t kMaxPath = 259;  // UTF-16 units of a target folder, without the terminator
constexpr uint32_t kItemOptions = 5;
// The medium key of a file outside the offline archive: such files are copied first.
constexpr int32_t kOutsideArchive = -1;

// One file to copy: its folder (one reference), its handle there, its medium and target.
struct FileRecord {
  kp::ComPtr<IKdaFolder> folder;
  KDAITEM item;
  int32_t medium;  // the archived medium, -1 outside the offline archive
  size_t target;   // index into the run's target folders
};

struct Run {
  tagKdaContext* context;
  BOOL intoSubfolders;
  std::vector<std::wstring> targets;
  std::vector<FileRecord> files;
};

// The name of a folder item's subfolder in the target: the last element of its target path,
// or its display name for a root ("/").
std::wstring SubfolderName(IKdaItem* item) {
  wchar_t buffer[kMaxPath + 1] = {};
  std::wstring path = SUCCEEDED(item->GetTargetPath(buffer, std::size(buffer), nullptr)) ? buffer : L"";
  while (!path.empty() && path.back() == L'/') path.pop_back();
  if (!path.empty()) return path.substr(path.find_last_of(L'/') + 1);
  buffer[0] = L'\0';
  item->GetDisplayName(buffer, std::size(buffer));
  return buffer;
}

// The archived medium of an item of the offline archive, asked of its archive once; -1 for
// an item elsewhere or one whose medium the archive does not know.
int32_t MediumOf(tagKdaContext* context, IKdaFolder* folder, KDAITEM item) {
  kp::ComPtr<IKluPath> path;
  CLSID kind{};
  if (FAILED(folder->GetItemPath(item, path.Put())) || !path || FAILED(path->GetClassID(&kind)) ||
      !IsEqualCLSID(kind, CLSID_KluPath_OfflineArchive)) {
    return kOutsideArchive;
  }
  kp::ComPtr<IKdaArchive> archive;
  int32_t medium = kOutsideArchive;
  if (FAILED(path->BindToObject(context, IID_IKdaArchive, archive.PutVoid())) ||
      FAILED(archive->FindMediumOfPath(path.Get(), &medium))) {
    return kOutsideArchive;
  }
  return medium;
}

HRESULT Collect(Run& run, IKdaFolder* folder, BOOL selectedOnly, const std::wstring& target) {
  kp::ComPtr<IKdaFolderEnum> items;
  HRESULT hr = folder->EnumItems(selectedOnly ? KDA_LIST_SELECTION_ORDERED : KDA_LIST_ITEMS, TRUE, items.Put());
  if (FAILED(hr)) return hr;
  // A longer target is refused, not cut: a cut path names another folder.
  if (kp::Utf16Length(target) > kMaxPath) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  std::error_code error;
  if (!std::filesystem::is_directory(kp::WideToUtf8(target), error) &&
      !KdaUtilCreateDirectoryRecursiveW(nullptr, target.c_str(), FALSE, FALSE)) {
    return E_FAIL;
  }
  run.targets.push_back(target);
  const size_t targetIndex = run.targets.size() - 1;
  KDAITEM item = nullptr;
  while (items->Next(&item) == S_OK) {
    kp::ComPtr<IKdaItem> object;
    int32_t kind = 0;
    if (run.intoSubfolders && SUCCEEDED(folder->GetItem(item, object.Put(), kItemOptions)) &&
        SUCCEEDED(object->GetKind(&kind)) && kind == KDA_KIND_FOLDER) {
      kp::ComPtr<IKdaFolder> subfolder;
      hr = folder->BindItemToObject(item, IID_IKdaFolder, subfolder.PutVoid(), TRUE);
      if (SUCCEEDED(hr)) hr = subfolder->CheckForEvents();
      if (SUCCEEDED(hr)) hr = Collect(run, subfolder.Get(), FALSE, target + L"/" + SubfolderName(object.Get()));
      if (FAILED(hr)) return hr;
      continue;
    }
    run.files.push_back(FileRecord{kp::ComPtr<IKdaFolder>(folder), item, MediumOf(run.context, folder, item), targetIndex});
  }
  return S_OK;
}

// Copies the records in order until an error or a stop; the result of the last copy.
HRESULT CopyFiles(Run& run, uintptr_t copyOwner, KdaMaterializeProgress callback, void* user) {
  const auto total = static_cast<uint32_t>(run.files.size());
  HRESULT result = S_OK;
  uint32_t done = 0;
  for (const FileRecord& file : run.files) {
    if (FAILED(result) || result == KDA_S_MATERIALIZE_STOPPED) break;
    kp::ComPtr<IKdaItem> object;
    result = file.folder->GetItem(file.item, object.Put(), kItemOptions);
    // An archived item whose medium is away asks the copy's owner for it first.
    if (SUCCEEDED(result)) result = object->CheckValid(copyOwner);
    if (SUCCEEDED(result)) {
      wchar_t* newPath = nullptr;
      result = object->CopyToFolder(copyOwner, run.targets[file.target].c_str(), &newPath);
      CoTaskMemFree(newPath);
    }
    ++done;
    if (callback && callback(done, total, user) != 0) result = KDA_S_MATERIALIZE_STOPPED;
  }
  return result;
}

class CKdaMaterialize final : public COrvUnknown<IKdaMaterialize, IID_IKdaMaterialize> {
 public:
  HRESULT Materialize(tagKdaContext* context, uintptr_t copyOwner, IKdaFolder* folder, BOOL selectedOnly,
                      BOOL intoSubfolders, const wchar_t* target, KdaMaterializeProgress callback,
                      void* user) override {
    if (!folder || !target) return E_INVALIDARG;
    try {
      Run run{context, intoSubfolders, {}, {}};
      const HRESULT hr = Collect(run, folder, selectedOnly, target);
      if (FAILED(hr)) return hr;
      if (callback) callback(0, static_cast<uint32_t>(run.files.size()), user);
      std::stable_sort(run.files.begin(), run.files.end(),
                       [](const FileRecord& a, const FileRecord& b) { return a.medium < b.medium; });
      return CopyFiles(run, copyOwner, callback, user);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
};

}  // namespace

IKdaMaterialize* KdaCreateMaterialize() {
  auto* materialize = new (std::nothrow) CKdaMaterialize;
  if (materialize) materialize->AddRef();
  return materialize;
}
