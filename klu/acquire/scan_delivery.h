// SPDX-License-Identifier: GPL-3.0-or-later
// What becomes of a scanned page: it is stamped with the scanner's colour profile, the scan
// time and the scanner's name, and, when the scan goes into files, saved under the next free
// name of the target's template, asking for a name when none is free or the save fails.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "platform/win/types.h"

// Where scanned pages go as files, and how they are named and saved.
struct ScanToFileTarget {
  std::wstring folder;        // ends in a separator
  std::wstring nameTemplate;  // {Y} {M} {D} {h} {m} {s} {C}
  std::wstring extension;     // with its dot
  tagKbaFormatInfo format{};
  int bitDepth = 24, dither = 0, palette = 0;
  // 0 keeps everything; 1 drops the special data; 2 that and the embedded thumbnail; any other
  // value drops the metadata and the special data.
  int metadataMode = 0;
  int counter = 1, step = 1, digits = 5;
};

constexpr UINT kNoFreeScanNameText = 31359;  // %s: the last path tried

// The scanner's colour profile, the current time as when the page was taken and digitised,
// the last chosen scanner's name as the camera model when there is one, and the resolution
// kept in the metadata too.
void PrepareScannedImage(HIMAGE image);

// The next name of the template that no file has: the counter moves on by the step after each
// try of a template with a counter; a template without one is tried at most 1001 times. Empty
// when none was found (the counter went negative too); `tried` is the last path tried.
std::wstring FindFreeScanPath(ScanToFileTarget& target, std::wstring& tried);

class CAcquireFromTWAINtoPDF;

// Where the pages of a running scan go, set by the scan command: into the open scan-to-PDF
// dialog, into files, or else (neither set) into the editor.
struct ScanDestination {
  CAcquireFromTWAINtoPDF* pdfDialog = nullptr;
  std::unique_ptr<ScanToFileTarget> files;
};

// The page file of the image-file message being answered. From another process: the file it
// named, opened for reading, when that process is the bridge process `bridgeProcess` and the
// name is a plain one of a regular file of this user in the bridge's page folder, else null
// (nothing is then opened or deleted). From this process: `file`, a handle of its own.
HANDLE ScannedPageHandle(WPARAM file, DWORD bridgeProcess);

// The page in the file whose handle the bridge gave: loaded (0 when it cannot be), then the
// file is deleted and the handle closed. 0 for no handle.
HIMAGE TakeScannedFile(HANDLE file);

class CTwainHelper;

// A page message of the scanner bridge at the notify window: the page of ScannedPageHandle
// taken and delivered. A scan that no PDF dialog collects ends with its page: the bridge has no
// window where the user would end it, so it is closed then.
void ReceiveScannedPage(HWND owner, WPARAM file, CTwainHelper& bridge, ScanDestination& destination,
                        const std::function<BOOL(HIMAGE)>& openInEditor);

// Delivers a page (0 for none) after stamping it: the PDF dialog adds it (and the page is
// freed, answering 0), the files take it, or `openInEditor` does (freed when it refuses). TRUE
// when the page was consumed.
BOOL DeliverScannedImage(HWND owner, HIMAGE image, ScanDestination& destination,
                         const std::function<BOOL(HIMAGE)>& openInEditor);

// Saves a converted copy of the page into the target and stores the next counter under
// "Dialogs\Scan"; without a free name, or when the save fails, asks whether to choose a name
// and offers a save dialog. The page and the copy are freed in every case.
void SaveScannedPage(HWND owner, HIMAGE image, ScanToFileTarget& target);
