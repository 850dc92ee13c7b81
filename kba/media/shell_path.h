// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system path: the location of a disk file or folder by its path string, or a shell
// folder by its item identifier list (the desktop keeps both: its empty list and the desktop
// folder's string; the computer folder only its list). It saves itself as kind 1 (the list)
// or kind 2 (the UTF-16LE string with its terminator), compares and hashes itself, names its
// parent (the computer folder above "/", the desktop above that) and creates the file-system
// item of its location.
#pragma once

#include <atomic>

#include "platform/win/file_ops.h"

#include <string>

#include "kba/media/item_base.h"
#include "platform/com/unknown.h"

class CKluShellItem;

// Answered by BindToObject when the folder to bind does not exist.
constexpr HRESULT KDA_E_FOLDER_MISSING = static_cast<HRESULT>(0xE0000487);

// Whether a failed status or listing of a path means that nothing is there.
bool KluIsMissingError(DWORD error);
// S_OK when the folder's entries can be read (an empty folder too), else the system's reason,
// such as E_ACCESSDENIED for a folder without read rights.
HRESULT KluFolderReadError(const std::wstring& folder);

class CKluPath_Shell : public CKluPath_Base {
 public:
  // An empty path, filled by Load.
  CKluPath_Shell();
  // One trailing separator dropped unless it is the root (the caller keeps it under 260 UTF-16
  // units).
  explicit CKluPath_Shell(std::wstring_view path, IKluItemRuntimeInfoSource* info = nullptr);
  // From a list: takes it over (freeing it when not kept) or, with `copy`, clones what it keeps.
  CKluPath_Shell(PIDLIST_ABSOLUTE list, bool copy);
  ~CKluPath_Shell() override;

  const std::wstring& PathString() const { return path_; }
  // The attributes the folder listing read for this path, and whether the listed folder lies in
  // an album, handed to the first item made from it (or reconciled with it) in place of reading
  // them again; later items read the disk.
  void SetListedAttributes(const WIN32_FILE_ATTRIBUTE_DATA& data, bool parentInAlbum);
  bool TakeListedAttributes(WIN32_FILE_ATTRIBUTE_DATA* data, bool* parentInAlbum);
  // Makes the object of the first item made from this path ahead of time, from its listed
  // attributes, on a thread that lists the folder ahead: the thread that opens the folder then
  // takes it in place of making one, with the record of a plain file built, and a large
  // folder's items no longer take their memory, their first touches and the work on their
  // names on that thread.
  void MakeItemAhead(const WIN32_FILE_ATTRIBUTE_DATA& listed);
  // The item made ahead, still the path's; null when there is none.
  CKluShellItem* ItemAhead() const { return itemAhead_.Get(); }
  // Asks for the memory that the thread taking the listed entry touches, which the listing's
  // worker wrote: the path's text, and the item made ahead, which the taker writes.
  void PrefetchListed() const;
  // The item made ahead, now the caller's; null when there is none.
  kp::ComPtr<CKluShellItem> TakeItemAhead();
  // The kept list, or null.
  PCIDLIST_ABSOLUTE IdList() const { return list_; }
  // The run-time information source handed to every item made from this path, or null.
  IKluItemRuntimeInfoSource* InfoSource() const { return info_.Get(); }

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT GetHash(uint64_t* hash) override;
  HRESULT IsEqual(IKluPath* other) override;
  HRESULT GetParent(IKluPath** parent) override;
  HRESULT CreateItem(tagKdaContext* context, IKdaItem** item, int32_t creationFlags, IKdaItem* parent) override;
  HRESULT BindToObject(tagKdaContext* context, REFIID iid, void** object) override;

 private:
  void SetPath(std::wstring_view path);
  HRESULT LoadFrom(IStream* stream);
  bool SavesList() const;
  HRESULT BindShellFolder(tagKdaContext* context, REFIID iid, void** object);
  HRESULT BindArchive(tagKdaContext* context, REFIID iid, void** object);
  // The path string of a list (empty for the computer folder or a list of another system).
  static std::wstring PathOfList(PCIDLIST_ABSOLUTE list);
  void Clear();

  PIDLIST_ABSOLUTE list_ = nullptr;
  std::wstring path_;
  uint64_t hash_ = 0;
  kp::ComPtr<IKluItemRuntimeInfoSource> info_;
  WIN32_FILE_ATTRIBUTE_DATA listed_{};
  bool listedInAlbum_ = false;
  std::atomic<bool> hasListed_{false};
  kp::ComPtr<CKluShellItem> itemAhead_;
};

// Where a path string's folder is bound: "." and ".." taken out, a link to a folder followed.
std::wstring KluBoundLocation(const std::wstring& path);

// The file-system path behind an IKluPath, or null when it is another kind.
CKluPath_Shell* KluShellPathOf(IKluPath* path);

// A new, empty file-system path for the component engine (no reference); null when memory
// runs out.
IUnknown* KluConstructShellPath(int unused);
