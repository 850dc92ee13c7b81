// SPDX-License-Identifier: GPL-3.0-or-later
// The record behind an archive item: one archived image filled from its Images row, or one
// archive folder. It owns its texts, its own item id and a reference to its location.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kba/catalog/archive_records.h"
#include "kba/folder_items.h"
#include "platform/com/malloc.h"
#include "platform/com/unknown.h"
#include "platform/shell/idlist.h"

class ArchiveFolder;
class CKdaArchiveManager;

// Item flags of an entry.
constexpr uint32_t kArchiveItemHasChildFolders = 0x4;
constexpr uint32_t kArchiveItemPathFolder = 0x100;
constexpr uint32_t kArchiveItemMounted = 0x200;
constexpr uint32_t kArchiveItemAudio = 0x400;
constexpr uint32_t kArchiveItemCamera = 0x800;
constexpr uint32_t kArchiveItemText = 0x1000;
constexpr uint32_t kArchiveItemHasKeywords = 0x2000;

// Entry flags: a folder entry, the keyword presence known, then one bit per present value.
constexpr uint32_t kArchiveEntryFolder = 0x1;
constexpr uint32_t kArchiveEntryKeywordsKnown = 0x8;
constexpr uint32_t kArchiveEntryCompression = 0x10;
constexpr uint32_t kArchiveEntryColorModel = 0x20;
constexpr uint32_t kArchiveEntryFlash = 0x40;
constexpr uint32_t kArchiveEntryExposureTime = 0x80;
constexpr uint32_t kArchiveEntryExposureAdjustment = 0x100;
constexpr uint32_t kArchiveEntryFirstMode = 0x200;  // then one bit up per camera mode

struct ArchiveIdListFree {
  void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};

struct KdaArchiveEntry {
  int32_t imageId = -1;
  std::unique_ptr<ITEMIDLIST, ArchiveIdListFree> ownId;
  kp::ComPtr<IKluPath> location;
  uint32_t itemFlags = 0;
  int32_t pathId = -1;
  std::wstring name;
  int64_t fileSize = 0;
  FILETIME createTime = {};
  FILETIME modifyTime = {};
  int32_t imageType = -1;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t compression = 0;
  int32_t colorModel = 0;
  float resolution = 0;
  int32_t previewId = -1;
  int32_t largePreviewId = -1;
  std::optional<std::wstring> title;
  int32_t authorId = -1;
  std::optional<std::wstring> editorCopyright;
  std::optional<std::wstring> photographCopyright;
  int32_t flashType = 0;
  int32_t exposureTimeNum = 0;
  int32_t exposureTimeDenom = 0;
  float aperture = 0;
  float maxAperture = 0;
  float focalLength = 0;
  float focalLength35mm = 0;
  int32_t iso = 0;
  float digitalZoom = 0;
  float exposureAdjustment = 0;
  int32_t mode[kArchiveCameraModes] = {};  // in the order of the row's camera modes
  std::optional<std::wstring> cameraMaker;
  std::optional<std::wstring> cameraModel;
  uint32_t entryFlags = 0;

  bool IsFolder() const { return (entryFlags & kArchiveEntryFolder) != 0; }
};

// Fills the entry of an archived image from its row; the location gets a reference. The keyword
// presence is to be determined again. E_INVALIDARG without manager or location.
HRESULT KdaArchiveFillImageEntry(KdaArchiveEntry& entry, CKdaArchiveManager* manager, const ADOBImageRecord& row,
                                 IKluPath* location);
// Fills the entry of an archive folder (its own id is the folder's name element).
HRESULT KdaArchiveFillFolderEntry(KdaArchiveEntry& entry, const ArchiveFolder* folder, IKluPath* location);
// Determines once whether the image has keywords (item flag 0x2000): S_FALSE when already known,
// E_UNEXPECTED for a folder entry.
HRESULT KdaArchiveEntryCheckKeywords(KdaArchiveEntry& entry, CKdaArchiveManager* manager);
