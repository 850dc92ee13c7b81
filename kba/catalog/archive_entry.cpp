// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/archive_entry.h"

#include "kba/catalog/archive_folders.h"
#include "kba/catalog/archive_manager.h"

namespace {

// A text of the row, absent when empty.
std::optional<std::wstring> TextOrAbsent(const wchar_t* text) {
  // `text` must not be null: its first character is read to tell an empty text.
  if (!text[0]) return std::nullopt;
  return std::wstring(text);
}

// Every value of the entry back to its default, the location released.
void ClearEntry(KdaArchiveEntry& entry) { entry = KdaArchiveEntry(); }

uint32_t PresenceBits(const ADOBImageRecord& row) {
  uint32_t bits = 0;
  if (row.compressionPresent) bits |= kArchiveEntryCompression;
  if (row.colorModelPresent) bits |= kArchiveEntryColorModel;
  if (row.flashTypePresent) bits |= kArchiveEntryFlash;
  if (row.exposureTimePresent) bits |= kArchiveEntryExposureTime;
  if (row.exposureAdjustmentPresent) bits |= kArchiveEntryExposureAdjustment;
  for (int i = 0; i < kArchiveCameraModes; ++i) {
    // Mode 0 sets 0x200, mode 2 sets 0x200 << 2 = 0x800.
    if (row.modePresent[i]) bits |= kArchiveEntryFirstMode << i;
  }
  return bits;
}

}  // namespace

HRESULT KdaArchiveFillImageEntry(KdaArchiveEntry& entry, CKdaArchiveManager* manager, const ADOBImageRecord& row,
                                 IKluPath* location) {
  if (!manager || !location) return E_INVALIDARG;
  // From here on the old contents are gone: a failure of MakeIdList leaves a blank entry, while
  // the argument check above leaves it untouched. `location` must therefore be kept alive by
  // someone other than this entry.
  ClearEntry(entry);
  PIDLIST_RELATIVE ownId = nullptr;
  if (const HRESULT made = CKdaArchiveManager::MakeIdList(row.imageId, &ownId); FAILED(made)) return made;
  // The entry takes over the id list and frees it with CoTaskMemFree.
  entry.ownId.reset(ownId);
  entry.imageId = row.imageId;
  entry.location = kp::ComPtr<IKluPath>(location);

  // The row's flags are added to this base: an image with audio on a mounted medium ends up with
  // 0x191 | 0x400 | 0x200 = 0x791.
  entry.itemFlags = 0x191;
  if (row.audioDataPresent) entry.itemFlags |= kArchiveItemAudio;
  if (row.cameraDataPresent) entry.itemFlags |= kArchiveItemCamera;
  if (row.textDataPresent) entry.itemFlags |= kArchiveItemText;
  // The mounted state is taken at the time of filling; a medium that comes or goes later shows
  // only after a refill.
  if (manager->IsPathIdMounted(row.pathId)) entry.itemFlags |= kArchiveItemMounted;

  entry.pathId = row.pathId;
  entry.name = row.fileName;
  entry.fileSize = row.fileSize;
  entry.createTime = row.createTime;
  entry.modifyTime = row.modifyTime;
  entry.imageType = row.imageType;
  entry.width = row.imageWidth;
  entry.height = row.imageHeight;
  entry.bitsPerPixel = row.imageBpp;
  entry.compression = row.imageCompression;
  entry.colorModel = row.imageColorModel;
  entry.resolution = row.imageDpi;
  entry.previewId = row.previewId;
  entry.largePreviewId = row.largePreviewId;
  entry.title = TextOrAbsent(row.textName);
  entry.authorId = row.textAuthorId;
  entry.editorCopyright = TextOrAbsent(row.editorCopyright);
  entry.photographCopyright = TextOrAbsent(row.photographCopyright);
  entry.flashType = row.flashType;
  entry.exposureTimeNum = row.exposureTimeNum;
  entry.exposureTimeDenom = row.exposureTimeDenom;
  entry.aperture = row.aperture;
  entry.maxAperture = row.maxAperture;
  entry.focalLength = row.focalLength;
  entry.focalLength35mm = row.focalLength35mm;
  entry.iso = row.iso;
  entry.digitalZoom = row.digitalZoom;
  entry.exposureAdjustment = row.exposureAdjustment;
  for (int i = 0; i < kArchiveCameraModes; ++i) entry.mode[i] = row.mode[i];
  entry.cameraMaker = TextOrAbsent(row.cameraMaker);
  entry.cameraModel = TextOrAbsent(row.cameraModel);
  // A refilled entry determines its keyword presence again.
  entry.entryFlags = PresenceBits(row) & 0xFFFFF;
  return S_OK;
}

HRESULT KdaArchiveFillFolderEntry(KdaArchiveEntry& entry, const ArchiveFolder* folder, IKluPath* location) {
  if (!folder || !location) return E_INVALIDARG;
  ClearEntry(entry);
  PIDLIST_RELATIVE ownId = nullptr;
  if (const HRESULT made = CKdaArchiveManager::MakeNameIdList(folder, &ownId); FAILED(made)) return made;
  entry.ownId.reset(ownId);
  entry.location = kp::ComPtr<IKluPath>(location);
  entry.itemFlags = 0x10;
  if (!folder->children().empty()) entry.itemFlags |= kArchiveItemHasChildFolders;
  if (folder->IsPathFolder()) entry.itemFlags |= kArchiveItemPathFolder;
  if (folder->IsMediumMounted()) entry.itemFlags |= kArchiveItemMounted;
  entry.name = folder->name();
  // Keywords count as known for a folder from the start, so KdaArchiveEntryCheckKeywords answers
  // S_FALSE for it without asking the manager.
  entry.entryFlags = kArchiveEntryFolder | kArchiveEntryKeywordsKnown;
  return S_OK;
}

HRESULT KdaArchiveEntryCheckKeywords(KdaArchiveEntry& entry, CKdaArchiveManager* manager) {
  // Tested before the manager, so a known entry may be passed with a null one.
  if (entry.entryFlags & kArchiveEntryKeywordsKnown) return S_FALSE;
  if (!manager) return E_INVALIDARG;
  if (entry.IsFolder()) return E_UNEXPECTED;
  // The flag is only ever added here; the fill functions leave it clear, so an image without
  // keywords keeps it clear.
  if (manager->ImageHasKeywords(entry.imageId)) entry.itemFlags |= kArchiveItemHasKeywords;
  entry.entryFlags |= kArchiveEntryKeywordsKnown;
  return S_OK;
}
