// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system item: a file or folder of a file-system path, with its names, size and
// times read once when it is made. Its metadata (an image without pixels, the information
// image) is loaded on demand, preferably from the disk cache; changes to it reach the file
// when committed or when the item is released. It loads its image through the disk cache and
// the media loader, requests it from the media worker, renames its file with the side files
// and copies the file into another folder.
#pragma once

#include <string>

#include "kba/kim.h"
#include "kba/media/item_base.h"
#include "kba/media/shell_path.h"
#include "platform/com/unknown.h"
#include "platform/shell/file_info.h"

struct IKluCacheManager;

// The medium kinds an item adds to those of the drives: a folder without a file-system path,
// and a folder standing for a medium of the offline archive.
constexpr int32_t KDA_MEDIUM_SHELL_FOLDER = 7;
constexpr int32_t KDA_MEDIUM_OFFLINE_ARCHIVE = 8;

class CKluShellItem : public CKluItem_Base {
 public:
  // Makes the item of the path (medium hint: the parent's drive type, 0 for none) and hands
  // it out with one reference: E_FAIL when nothing is known of the location, the information
  // load's error when the options ask for one, E_OUTOFMEMORY.
  static HRESULT Create(tagKdaContext* context, CKluPath_Shell* path, int32_t options, int32_t mediumHint,
                        IKdaItem** out);
  // The object of the first item made from a listed path, without a context, made ahead on the
  // thread that lists its folder (see CKluPath_Shell::MakeItemAhead). For a plain file it holds
  // what the listing tells (its status, its name and the flags they give), which the item made
  // from the path takes when the path still has the same listed attributes; null when memory
  // runs out.
  static kp::ComPtr<CKluShellItem> MakeAhead(const std::wstring& path, const WIN32_FILE_ATTRIBUTE_DATA& listed);
  ~CKluShellItem() override;

  BOOL IsAlive() override { return TRUE; }
  HRESULT Clone(IKdaItem** clone) override;
  HRESULT GetPath(IKluPath** path) override;
  HRESULT GetKind(int32_t* kind) override;
  HRESULT TestFlags(uint32_t mask, uint32_t* flags) override;
  HRESULT GetFilePath(wchar_t* buffer, size_t length) override;
  HRESULT GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) override;
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override;
  // The description of the file's type from the shared MIME database, settled on first use.
  HRESULT GetTypeName(wchar_t* buffer, size_t length) override;
  HRESULT GetFileSize(uint32_t* low, uint32_t* high) override;
  HRESULT GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) override;
  HRESULT GetDetailValue(void* buffer, InfoItemDetails* details) override;
  HRESULT SetDetailValue(const void* value, InfoItemDetails* details) override;
  HRESULT CommitChanges() override;
  HRESULT DiscardChanges() override;
  HRESULT RequestImage(tagKdaContext* context, int32_t loadKind, KdaNotify* notify, KdaOperation** operation) override;
  HRESULT LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* image) override;
  HRESULT GetRating(int32_t* rating, BOOL noRefresh) override;
  HRESULT GetLabel(wchar_t* buffer, size_t length, BOOL noRefresh) override;
  HRESULT GetDriveType(int32_t* driveType) override;
  // The media kind and its capabilities (KDA_CAN_PREVIEW: a thumbnail can be made), settled on
  // first use; the size and depth of raster files from the metadata or the file's information.
  HRESULT GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                       uint32_t* subtype) override;
  // A new item when the file or its side files changed since this one was made (S_OK), else
  // S_FALSE.
  HRESULT Reconcile(IKluPath* path, IKdaItem** replacement, IKdaItem* parent, uint32_t* changes) override;
  // Loads the information image: S_OK with one, S_FALSE when there is none to load,
  // 0xE0000487 when the file is gone, E_ACCESSDENIED when it cannot be read.
  HRESULT RefreshInfo() override;
  // Renames the file in its folder (never over another file) with its side files.
  HRESULT Rename(const wchar_t* newName, BOOL checkOnly) override;
  HRESULT CheckValid(uintptr_t reason) override;
  // Copies the file into the folder under its own name, or "name (n).ext" for the first n
  // from 1 to 999 that is free; the new path through *newPath (a BSTR).
  HRESULT CopyToFolder(uintptr_t reason, const wchar_t* folder, wchar_t** newPath) override;

  // Takes a copy of information another copy of this item read (its thumbnail's load) when the
  // item has none yet and may use cached information; the caller keeps the image.
  void AdoptInformation(HIMAGE information);
  // The item's information, null when none is loaded (the item keeps it).
  HIMAGE Information() const { return record_.information; }

 private:
  // What the item knows of its file, read when it is made.
  struct Record {
    kp::ComPtr<CKluPath_Shell> path;
    // The file a symbolic link finally names; empty for every other path, which is its own target.
    std::wstring resolved;
    std::wstring displayName;
    std::wstring typeName;
    bool typeNameSettled = false;
    bool subfoldersSettled = false;
    bool backupSettled = false;
    uint32_t flags = 0;
    uint64_t fileSize = 0;
    FILETIME modified{};  // the last write time, the disk cache's key
    FILETIME created{};
    int32_t medium = 0;
    int32_t icon = -1;
    int32_t openIcon = -1;
    int32_t imageType = -1;  // -1 until settled
    uint32_t subtype = 0;
    int32_t width = -1;
    int32_t height = -1;
    int32_t depth = -1;
    HIMAGE information = 0;  // owned: one reference
    int32_t rating = 0;
    std::wstring label;
    // The path's text, empty for a folder of the shell; the path object holds it.
    const std::wstring& PathString() const { return path->PathString(); }
    // The file the item shows: the link's final target, else the path itself.
    const std::wstring& Target() const { return resolved.empty() ? PathString() : resolved; }
  };

  CKluShellItem(tagKdaContext* context, int32_t options, Record record, IKluItemRuntimeInfoSource* info = nullptr)
      : CKluItem_Base(context, info), options_(options), record_(std::move(record)) {}
  static HRESULT Build(CKluPath_Shell* path, int32_t mediumHint, Record* record);
  // The item of the record: the path's item made ahead when it has one and can take the
  // context, else a new one; null when memory runs out.
  static kp::ComPtr<CKluShellItem> Made(tagKdaContext* context, CKluPath_Shell* path, int32_t options,
                                        Record record);
  static HRESULT BuildShellFolder(PCIDLIST_ABSOLUTE list, Record* record);
  // The flags, size and times of a status read from the disk or listed.
  static void TakeStatus(const WIN32_FILE_ATTRIBUTE_DATA& data, Record* record);
  // Takes the record built ahead for the path's listed attributes into `record`: false when the
  // item made ahead has none, or one of other attributes.
  static bool TakeBuiltAhead(CKluPath_Shell* path, const WIN32_FILE_ATTRIBUTE_DATA& listed, Record* record);
  DWORD_PTR AskShell(UINT flags, SHFILEINFOW* info) const;
  static void ApplyRawTable(Record* record);
  // A copy of the record for a clone: the metadata only when the options let them share it.
  Record CloneRecord() const;
  bool IsFile() const;
  // The information load; `handedIn` is an image the loader read that carries the metadata.
  HRESULT LoadInformation(HIMAGE handedIn);
  HRESULT GetCachedThumbnail(IKluCacheManager* cache, HIMAGE* thumbnail);
  void ReleaseInformation();
  void ReadBlockFlags();
  void SettleDimensions();
  HRESULT FolderDetailValue(void* buffer, InfoItemDetails* details);
  HRESULT FallbackDetailValue(InfoItemDetails* details);

  int32_t options_;
  Record record_;
  // Of an item made ahead with a record: the listed attributes it was built from, and its
  // flags while XMP data are read (the record has those for when they are not).
  bool builtAhead_ = false;
  WIN32_FILE_ATTRIBUTE_DATA aheadListing_{};
  uint32_t aheadFlagsReadingXmp_ = 0;
  bool albumTextsLoaded_ = false;
  std::wstring albumTitle_;
  std::wstring albumDescription_;
};

// The item flags of the record.
namespace kba::media::item_flags {
constexpr uint32_t kResolved = 0x1;
constexpr uint32_t kFolder = 0x2;
constexpr uint32_t kHasSubfolders = 0x4;
constexpr uint32_t kAlbum = 0x8;
constexpr uint32_t kOfflineArchive = 0x10;
constexpr uint32_t kMetadataWritable = 0x20;
constexpr uint32_t kMetadataReadable = 0x40;
constexpr uint32_t kBackupExists = 0x80;
constexpr uint32_t kHidden = 0x800;
constexpr uint32_t kHiddenAttribute = 0x1000;
constexpr uint32_t kSystemAttribute = 0x2000;
constexpr uint32_t kReadOnlyAttribute = 0x4000;
constexpr uint32_t kOverlayFailed = 0x10000;
constexpr uint32_t kDimensionsKnown = 0x20000;
constexpr uint32_t kChangesPending = 0x40000;
constexpr uint32_t kFromCache = 0x80000;
constexpr uint32_t kLoadable = 0x100000;
// The six metadata-block results, in KimDetectImageExtensionsNDAW's order.
constexpr uint32_t kText = 0x200000;
constexpr uint32_t kCamera = 0x400000;
constexpr uint32_t kAudio = 0x800000;
constexpr uint32_t kItem89 = 0x1000000;
constexpr uint32_t kItem92 = 0x2000000;
constexpr uint32_t kGps = 0x4000000;
constexpr uint32_t kBlocks = kText | kCamera | kAudio | kItem89 | kItem92 | kGps;
constexpr uint32_t kIndexed = 0x80000000;
}  // namespace kba::media::item_flags
