// SPDX-License-Identifier: GPL-3.0-or-later
// The camera part of the import engine: cameras that do not mount as a folder, reached over
// libgphoto2. It finds the connected cameras, lists the photos and videos of one camera with
// the camera's own previews as thumbnails into the import dialog's list, and transfers the
// ticked files with the naming options and the steps after the copy of a folder import.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

class CExtListCtrl;
struct DiskDeviceTransfer;

// A connected camera: its model name (the import's source text) and its port.
struct DetectedCamera {
  std::wstring name;
  std::wstring port;
};

class CWiaCamera {
 public:
  CWiaCamera() = default;
  CWiaCamera(const CWiaCamera&) = delete;
  CWiaCamera& operator=(const CWiaCamera&) = delete;

  // The connected cameras in the order they were found: those the ports report, then those
  // added with AddCamera.
  static std::vector<DetectedCamera> EnumerateCameras();
  // A camera that no port reports by itself, such as a folder browsed as a camera on a
  // "disk:" port; it counts as connected for the rest of the process. A camera of that name
  // added before is replaced.
  static void AddCamera(const std::wstring& name, const std::wstring& port);
  static BOOL CameraExists(const wchar_t* name);

  // Lists the file items of the named camera (the first connected one of that name that
  // answers) into the list; 0, or 2 when cancelled.
  int ListItems(HWND owner, CExtListCtrl* list, BOOL loadThumbnails, const wchar_t* name);
  // 0 done, 1 failed (no camera of the name answers), 3 nothing transferred.
  int TransferItems(DiskDeviceTransfer* request);

  wchar_t name[MAX_PATH] = {};
};
