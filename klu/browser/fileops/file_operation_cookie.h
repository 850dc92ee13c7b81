// SPDX-License-Identifier: GPL-3.0-or-later
// The cookie that travels with every file operation of the browser: whoever performs the
// operation tells it when the work begins, pauses, resumes and ends, and the cookie passes
// each event to its handlers twice, on the performing thread and on the thread that made the
// cookie (the only one that may touch windows and the media context).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ole.h"
#include "platform/win/types.h"

// The operations the browser runs.
enum FileOperationType {
  FileOperationCopy = 0,
  FileOperationMove = 1,
  FileOperationDelete = 2,
  FileOperationRename = 3,
  FileOperationDeletePermanently = 4,
  FileOperationCreateLinks = 5,
  FileOperationCopyFiles = 6,
  FileOperationMoveFiles = 7,
};

// The base of every handler; all of its hooks do nothing. The UI hooks run on the cookie's
// owner thread, the thread hooks on the thread that raised the event.
class CFileOperationCookieHandler {
 public:
  virtual ~CFileOperationCookieHandler() = default;
  virtual void OnUIBegin() {}
  virtual void OnUIEnd(BOOL /*success*/) {}
  virtual void OnUIPause() {}
  virtual void OnUIResume() {}
  virtual void OnThreadBegin() {}
  virtual void OnThreadEnd(BOOL /*success*/) {}
  virtual void OnThreadPause() {}
  virtual void OnThreadResume() {}
};

class CFileOperationCookieImpl {
 public:
  virtual ULONG AddRef();
  virtual ULONG Release();
  virtual void OnOperationBegin();
  virtual void OnOperationEnd(BOOL success);
  virtual void OnOperationPause();
  virtual void OnOperationResume();
  virtual ~CFileOperationCookieImpl();

  // Attached after creation and before the first event; the cookie owns it.
  void AddHandler(CFileOperationCookieHandler* handler);
  // Runs the owner-thread part of an event code (1 begin ... 5 resume) that another thread
  // handed off, then lets that thread go on; the hand-off window's procedure calls it.
  void RunHandedOffPart(WPARAM code);

 private:
  void RunOwnerPart(WPARAM code);
  friend CFileOperationCookieImpl* CreateFileOperationCookie();
  CFileOperationCookieImpl();
  void HandOff(WPARAM code);

  std::atomic<LONG> references_{0};
  DWORD ownerThread_;
  HWND handOffWindow_ = nullptr;
  HANDLE handOffEvent_ = nullptr;
  std::vector<CFileOperationCookieHandler*> handlers_;
};

// A cookie owned by the calling thread with one reference, or null.
CFileOperationCookieImpl* CreateFileOperationCookie();
void AddCookieHandler(CFileOperationCookieImpl* cookie, CFileOperationCookieHandler* handler);

// Asks the folder model to look at the folders an operation touched again when it ends.
class CFOCH_ForceRescanFromPath : public CFileOperationCookieHandler {
 public:
  CFOCH_ForceRescanFromPath(std::wstring first, std::wstring second)
      : first_(std::move(first)), second_(std::move(second)) {}
  void OnUIEnd(BOOL success) override;

 private:
  std::wstring first_, second_;  // empty: none
};

// Keeps the stored content size of a disc-burn album right when files leave it.
class CFOCH_SetCDBurnSize : public CFileOperationCookieHandler {
 public:
  CFOCH_SetCDBurnSize(std::wstring root, std::vector<std::wstring> files, uint64_t storedSize)
      : root_(std::move(root)), files_(std::move(files)), storedSize_(storedSize) {}
  void OnUIEnd(BOOL success) override;

 private:
  std::wstring root_;
  std::vector<std::wstring> files_;
  uint64_t storedSize_;
};

// Tells the clipboard's data object what a paste did; a paste after a cut empties it.
class CFOCH_PasteFromClipboard : public CFileOperationCookieHandler {
 public:
  CFOCH_PasteFromClipboard(IDataObject* data, DWORD effect);
  ~CFOCH_PasteFromClipboard() override;
  void OnUIEnd(BOOL success) override;

 private:
  IDataObject* data_;
  DWORD effect_;
};

// The parent folder of a path with its separator kept ("/a/b.jpg" gives "/a/"); empty for
// a root.
std::wstring ParentFolderOf(const std::wstring& path);
// The entries of a double-zero-terminated list.
std::vector<std::wstring> SplitFileList(const wchar_t* files);
// Bytes of what the listed paths hold now (folders with all they contain).
uint64_t SumFileSizes(const std::vector<std::wstring>& files);

// Null when the handler is not needed.
CFileOperationCookieHandler* CreateForceRescanHandler(int type, const wchar_t* target, const wchar_t* files);
CFileOperationCookieHandler* CreateCDBurnSizeHandler(int type, const wchar_t* files, BOOL inAlbum);
CFileOperationCookieHandler* CreatePasteHandler(IDataObject* data, DWORD effect);
