// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of a folder synchronisation: each does one thing on one side's layer (connect,
// list, change or make a folder, delete, save the state file, read or write one half of a file
// copy, disconnect) on that side's thread, reports its progress and status as notifications
// to one window (message 4931, the notification as WPARAM; a non-zero answer cancels), and
// tells its end by a result notification and its done event.
#pragma once

#include <memory>
#include <string>

#include "klu/net/file_copy_synchronizer.h"
#include "klu/net/sync_layer.h"
#include "platform/win/sync.h"
#include "platform/win/types.h"

// The message that carries a notification.
constexpr UINT kSyncNotifyMessage = 4931;

class CSyncCmd {
 public:
  enum : int {
    kConnect = 0,
    kGetFileList = 2,
    kChangeDir = 3,
    kMakeDir = 5,
    kReadFile = 6,
    kWriteFile = 7,
    kDelete = 8,
    kSaveCRC = 9,
    kSynchronize = 10,
    kDisconnect = 11,
  };

  CSyncCmd(int side, int operation, HWND notifyWindow, CSyncLayer* layer);
  CSyncCmd(const CSyncCmd&) = delete;
  CSyncCmd& operator=(const CSyncCmd&) = delete;
  virtual ~CSyncCmd();

  // Points the layer's notifications at this command.
  virtual bool Attach();
  virtual bool Execute();
  // Sends the result notification (whose receiver may delete the command), then signals the
  // done event.
  virtual bool Finish();
  virtual int Notify(CSyncNot& notification);
  virtual int NotifyVoid();
  virtual int NotifyPerc(int percent);
  virtual int NotifyLog(const wchar_t* text);
  // Formats the language text (printf-style) with the arguments and sends it as a status; an
  // error status also becomes the first (when none yet) and the last error text.
  virtual int NotifyStatus(bool isError, UINT textId, ...);
  virtual int NotifyStatusText(bool isError, const wchar_t* format, ...);
  virtual int NotifyResult(int result);

  int side;
  int operation;
  HWND notifyWindow;
  CSyncLayer* layer;
  int result = 0;
  // Shared, so that a waiter still holds it when the result's receiver deletes the command.
  std::shared_ptr<kp::Event> doneEvent;
  std::wstring statusText;
  std::wstring firstErrorText;
  std::wstring lastErrorText;

 protected:
  int SendStatus(bool isError, std::wstring text);
  // Enters each folder of the path in turn (making it first when `create` is set), adding a
  // "../" to the way back for each folder entered: false at the first that cannot be entered.
  bool WalkInto(const std::wstring& path, bool create, std::wstring& wayBack);
};

class CSyncConnectCmd : public CSyncCmd {
 public:
  CSyncConnectCmd(int side, HWND notifyWindow, CSyncLayer* layer, const SSyncSideSettings* settings);
  // Creates the layer of the side's kind when there is none; the caller keeps it (in `layer`)
  // once the connect succeeded, and deletes it otherwise.
  bool Execute() override;

  const SSyncSideSettings* settings;
  std::unique_ptr<CSyncLayer> createdLayer;
};

class CSyncDisconnectCmd : public CSyncCmd {
 public:
  CSyncDisconnectCmd(int side, HWND notifyWindow, CSyncLayer* layer);
  bool Execute() override;
};

class CSyncGetFileListCmd : public CSyncCmd {
 public:
  CSyncGetFileListCmd(int side, HWND notifyWindow, CSyncLayer* layer, SSyncFileList* list);
  bool Execute() override;

  SSyncFileList* list;
  int withChecksums = 1;
};

class CSyncChDirCmd : public CSyncCmd {
 public:
  CSyncChDirCmd(int side, HWND notifyWindow, CSyncLayer* layer, std::wstring path, bool create);
  bool Execute() override;

  std::wstring path;
  std::wstring wayBack;
  int create;
};

class CSyncMkDirCmd : public CSyncCmd {
 public:
  CSyncMkDirCmd(int side, HWND notifyWindow, CSyncLayer* layer, std::wstring path);
  bool Execute() override;

  std::wstring path;
};

class CSyncDeleteCmd : public CSyncCmd {
 public:
  CSyncDeleteCmd(int side, HWND notifyWindow, CSyncLayer* layer, std::wstring name);
  bool Execute() override;

  std::wstring name;

 private:
  bool DeleteTree(const std::wstring& folder);
};

class CSyncSaveCRCCmd : public CSyncCmd {
 public:
  CSyncSaveCRCCmd(int side, HWND notifyWindow, CSyncLayer* layer, std::wstring folder, const SSyncFileList* list);
  bool Execute() override;

  std::wstring folder;
  const SSyncFileList* list;
};

// The two halves of a file copy, on the source's and on the target's thread.
class CSyncReadFileCmd : public CSyncCmd {
 public:
  CSyncReadFileCmd(int side, HWND notifyWindow, CSyncLayer* layer, CFileCopySynchronizer* synchronizer);
  bool Execute() override;
  bool Finish() override;

  CFileCopySynchronizer* synchronizer;
};

class CSyncWriteFileCmd : public CSyncCmd {
 public:
  CSyncWriteFileCmd(int side, HWND notifyWindow, CSyncLayer* layer, CFileCopySynchronizer* synchronizer);
  bool Execute() override;
  bool Finish() override;

  CFileCopySynchronizer* synchronizer;
};
