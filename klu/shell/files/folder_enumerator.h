// SPDX-License-Identifier: GPL-3.0-or-later
// Stepping from the file a window shows to the next, previous, first or last file of its
// folder, in the folder's order and with the browser's filter, without the browser: the
// enumerator keeps a folder object open and follows its changes, so that files added or
// removed meanwhile count. The folder is only scanned once a step needs it, so that opening one
// file does not list its folder.
#pragma once

#include <cstdint>

#include "kba/folder_items.h"
#include "platform/win/types.h"

struct tagKdaContext;
struct KdaNotify;

class CFolderEnumerator {
 public:
  CFolderEnumerator() = default;
  virtual ~CFolderEnumerator();
  CFolderEnumerator(const CFolderEnumerator&) = delete;
  CFolderEnumerator& operator=(const CFolderEnumerator&) = delete;

  // The owner of the dialogs the enumerator shows.
  virtual HWND GetOwnerWindow() = 0;
  // Whether the item may be opened; every item by default.
  virtual BOOL AcceptItem(IUnknown* folder, KDAITEM item);
  // Opens the file; on FALSE, *stop set means that stepping must not go on to the next file.
  virtual BOOL OpenFile(const wchar_t* path, BOOL* stop) = 0;

  // Opens the folder of the path (or a new view of the browser's folder) with the filter mask
  // added to the folder's own; FALSE for an empty path or a folder that cannot be opened.
  BOOL Open(tagKdaContext* context, const wchar_t* path, IUnknown* browserFolder, uint32_t filterMask);
  void Close();
  // Whether a step can go that way (TRUE while the folder is not scanned yet).
  BOOL HasPrevious();
  BOOL HasNext();
  // The window now shows this file (after a save under another name).
  void SetCurrentPath(const wchar_t* path);
  // The current item's path, else the path stored; TRUE when not empty.
  BOOL GetCurrentPath(wchar_t* buffer, int size);
  // Each TRUE when a file was opened.
  BOOL First();
  BOOL Last();
  BOOL Next();
  BOOL Previous();

  // The folder's notifications, on the user-interface thread; a request for an archived medium
  // that is away asks the user for it (owned by GetOwnerWindow).
  HRESULT OnFolderEvent(int32_t event, void* data);

 private:
  enum class Step { kFirst, kLast, kNext, kPrevious };

  void Attach(tagKdaContext* context, uint32_t filterMask);
  void EnsureScanned();
  void Locate(bool refresh);
  BOOL StepTo(Step step);

  wchar_t currentPath[MAX_PATH] = {};
  IUnknown* folder = nullptr;
  KDAITEM currentItem = nullptr;
  KdaNotify* notify = nullptr;
  BOOL rescan = TRUE;
  BOOL hasPrevious = FALSE;
  BOOL hasNext = FALSE;
};
