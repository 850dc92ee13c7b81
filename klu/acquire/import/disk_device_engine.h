// SPDX-License-Identifier: GPL-3.0-or-later
// The working part of the photo import from cards, folders and cameras: it knows the current
// source, fills the import dialog's list with the photos and videos found there and transfers
// the ticked ones into a destination folder named from a template and each photo's date.
#pragma once

#include <string>
#include <vector>

#include "klu/acquire/import/wia_camera.h"
#include "platform/win/types.h"

class CExtListCtrl;

enum SourceKind : int {
  kNoSource = 0,
  kFolderSource = 1,  // an absolute path
  kCameraSource = 2,  // the name of a connected camera: any other text
};

// Results of listing and transfer.
enum ImportResult : int { kImportDone = 0, kImportFailed = 1, kImportCancelled = 2, kImportNothing = 3 };

enum ImportNameCase : int { kKeepNameCase = 0, kLowerNameCase = 1, kUpperNameCase = 2 };

// One transfer request, filled by the import dialog for every press of Transfer.
struct DiskDeviceTransfer {
  HWND owner = nullptr;
  int operation = 6;  // 6 copy, 7 move
  const wchar_t* source = nullptr;
  // The destination root, with "/", the subfolder template and "/" when a date subfolder is
  // chosen; may hold date tokens.
  const wchar_t* destination = nullptr;
  CExtListCtrl* list = nullptr;  // its ticked items are transferred
  BOOL excludeExisting = FALSE;
  BOOL subfolderByTransferDate = FALSE;
  BOOL subfolderByPhotoDate = FALSE;
  BOOL rotate = FALSE;
  BOOL readOnly = FALSE;
  BOOL authorOn = FALSE;
  const wchar_t* authorText = nullptr;
  BOOL copyrightOn = FALSE;
  const wchar_t* copyrightText = nullptr;
  int nameCase = kKeepNameCase;
  wchar_t reportedFolder[MAX_PATH] = {};  // written: the folder the browser shows afterwards
};

// The planned pairs of one transfer: sources and, at the same positions, their destinations.
struct ImportTransferLists {
  std::vector<std::wstring> sources;
  std::vector<std::wstring> destinations;
};

class CDiskDeviceEngine {
 public:
  CDiskDeviceEngine() = default;
  CDiskDeviceEngine(const CDiskDeviceEngine&) = delete;
  CDiskDeviceEngine& operator=(const CDiskDeviceEngine&) = delete;

  int SetSource(const wchar_t* text);
  // Copies the folder path or camera name into the buffer (size characters; cleared without a
  // source); with no buffer it only answers the kind.
  int GetSource(wchar_t* buffer, size_t size) const;
  void SetKind(int kind) { kind_ = kind; }
  int GetKind() const { return kind_; }
  static int ClassifySource(const wchar_t* text);
  BOOL SourceExists(const wchar_t* text) const;
  // The names and ports of the connected cameras, in the order they were found.
  BOOL ListCameras(std::vector<std::wstring>* names, std::vector<std::wstring>* ids) const;
  int LoadList(HWND owner, CExtListCtrl* list, const wchar_t* source, BOOL loadThumbnails, BOOL recursive);
  int Transfer(DiskDeviceTransfer* request);

  CWiaCamera& Camera() { return camera_; }

  // Plans the transfer of the ticked items of the request's list (exposed for its tests).
  void BuildTransferLists(DiskDeviceTransfer* request, ImportTransferLists* lists) const;
  // The next name of a candidate that collides inside one transfer: "IMG (1).JPG" from
  // "IMG.JPG", "IMG (3).JPG" from "IMG (2).JPG".
  static std::wstring MakeBatchUniqueName(const std::wstring& candidate);

 private:
  static BOOL FolderExists(const wchar_t* path);
  int LoadFolderList(HWND owner, CExtListCtrl* list, BOOL loadThumbnails, BOOL recursive);
  int TransferFolder(DiskDeviceTransfer* request);
  BOOL AddTransferPair(const std::wstring& source, const std::wstring& name, const std::wstring& folder,
                       BOOL excludeExisting, ImportTransferLists* lists, std::wstring* finalName) const;
  BOOL CopyAndFinish(DiskDeviceTransfer* request, const ImportTransferLists& lists) const;

  std::wstring folder_;
  CWiaCamera camera_;
  int kind_ = kNoSource;
};

// Searches root, and with recursive its subfolders depth first, for the first folder that
// directly holds a file matching one of the masks ("*.jpg|*.tif": tried in turn, case-insensitive);
// result (MAX_PATH characters) gets that folder. Links to folders are never entered.
BOOL FindPhotoFolder(wchar_t* result, const wchar_t* root, const wchar_t* masks, BOOL recursive);

// The mask lists of the import dialog and of its source dialog.
extern const wchar_t* const kImportPhotoMasks;
extern const wchar_t* const kImportShortPhotoMasks;
