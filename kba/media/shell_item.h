// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system item: a file or folder of a file-system path, with its names, size and
// times read once when it is made, that loads its image through the disk cache and the media
// loader and requests it from the media worker.
#pragma once

#include <string>

#include "kba/media/item_base.h"
#include "platform/com/unknown.h"

class CKluPath_Shell;

// Creation options of a file-system item.
constexpr int32_t KDA_ITEM_CACHED_INFO_OK = 0x1;
constexpr int32_t KDA_ITEM_NEVER_CACHE = 0x10;
// The options of the items a folder lists.
constexpr int32_t KDA_ITEM_OPTIONS_FOLDER = 5;

class CKluShellItem : public CKluItem_Base {
 public:
  // Makes the item of the path (medium hint: the parent's drive type, 0 for none) and hands
  // it out with one reference; E_OUTOFMEMORY.
  static HRESULT Create(tagKdaContext* context, CKluPath_Shell* path, int32_t options, int32_t mediumHint,
                        IKdaItem** out);

  BOOL IsAlive() override { return TRUE; }
  HRESULT Clone(IKdaItem** clone) override;
  HRESULT GetPath(IKluPath** path) override;
  HRESULT GetKind(int32_t* kind) override;
  HRESULT TestFlags(uint32_t mask, uint32_t* flags) override;
  HRESULT GetFilePath(wchar_t* buffer, size_t length) override;
  HRESULT GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) override;
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override;
  HRESULT GetTypeName(wchar_t* buffer, size_t length) override;
  HRESULT GetFileSize(uint32_t* low, uint32_t* high) override;
  HRESULT GetDetailValue(void* buffer, InfoItemDetails* details) override;
  HRESULT RequestImage(tagKdaContext* context, int32_t loadKind, KdaNotify* notify, KdaOperation** operation) override;
  HRESULT LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* image) override;
  HRESULT GetDriveType(int32_t* driveType) override;
  // The media kind and its capabilities (KDA_CAN_PREVIEW: a thumbnail can be made), settled on
  // first use; the size and depth of raster files from the file's information.
  HRESULT GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                       uint32_t* subtype) override;
  // A new item when the file changed since this one was made (S_OK), else S_FALSE.
  HRESULT Reconcile(IKluPath* path, IKdaItem** replacement, IKdaItem* parent, uint32_t* changes) override;

 private:
  // What the item knows of its file, read when it is made.
  struct Record {
    kp::ComPtr<IKluPath> path;
    std::wstring pathString;
    std::wstring target;
    std::wstring displayName;
    std::wstring typeName;
    uint32_t flags = 0;
    uint64_t fileSize = 0;
    FILETIME modified{};  // the last write time, the disk cache's key
    FILETIME created{};
    int32_t medium = 0;
    int32_t imageType = -1;  // -1 until settled
    uint32_t subtype = 0;
    bool sizeKnown = false;
    int32_t width = -1;
    int32_t height = -1;
    int32_t depth = -1;
  };

  CKluShellItem(tagKdaContext* context, int32_t options, Record record)
      : CKluItem_Base(context), options_(options), record_(std::move(record)) {}
  static Record Build(CKluPath_Shell* path, int32_t mediumHint);
  static Record BuildShellFolder(Record record, PCIDLIST_ABSOLUTE list);

  int32_t options_;
  Record record_;
};
