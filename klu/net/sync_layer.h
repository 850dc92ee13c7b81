// SPDX-License-Identifier: GPL-3.0-or-later
// The transport of one side of a folder synchronisation: connect, move through folders, list
// them, make and remove folders, delete files, and read or write one open file at a time. The
// disk layer works on a local folder, the FTP layer on a folder of an FTP server. What a layer
// has to tell (log lines, progress, polls for a cancel) goes to one callback as notifications.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "platform/win/types.h"

class CSyncCmd;

// The connection settings of one side.
struct SSyncSideSettings {
  int kind = 0;  // 0 disk folder, 1 FTP server
  std::wstring host;  // disk: the root folder; FTP: the server's host name or address
  int port = 21;
  std::wstring user;
  std::wstring password;
  std::wstring account;
  int proxyType = 0;     // the socket proxy: 0 none, 1 SOCKS4, 2 SOCKS4A, 3 SOCKS5, 4 HTTP CONNECT
  int firewallType = 0;  // the FTP firewall's login sequence, 0 to 8
  std::wstring proxyHost;
  int proxyPort = 0;
  std::wstring proxyUser;
  std::wstring proxyPassword;
  std::wstring startFolder;  // entered (and made) right after connecting; empty for none
};

// One entry of a folder listing.
struct SSyncFileEntry {
  std::wstring name;  // without a path
  int folder = 0;
  int file = 0;
  std::wstring checksum;  // the MD5 text; empty when none is known
  int64_t size = 0;
  SYSTEMTIME time{};  // last modification, as listed
  int action = 0;     // from the synchronisation's rules
  int recorded = 0;   // the state file names the entry, or the synchronisation confirmed it
};
using SSyncFileList = std::list<SSyncFileEntry>;

// A notification on its way to the window that follows a synchronisation.
struct CSyncNot {
  enum : int { kVoid = 0, kStatus = 1, kLog = 2, kPercent = 3, kResult = 4 };
  const wchar_t* text = nullptr;  // status and log
  int percent = 0;
  int result = 0;
  int kind = kVoid;
  CSyncCmd* command = nullptr;
};

// Receives the layer's notifications: non-zero asks to cancel.
using SyncNotifyCallback = int (*)(CSyncNot& notification, void* userData, int reserved);

class CSyncLayer {
 public:
  CSyncLayer() = default;
  CSyncLayer(const CSyncLayer&) = delete;
  CSyncLayer& operator=(const CSyncLayer&) = delete;
  virtual ~CSyncLayer();

  virtual bool Connect(const SSyncSideSettings& settings) = 0;
  virtual bool Disconnect() = 0;
  // A folder of the current one, or ".."; FTP takes absolute folders too.
  virtual bool ChangeDir(const std::wstring& name) = 0;
  virtual bool GetCurrentDir(std::wstring& folder, bool cachedAllowed) = 0;
  virtual bool MakeDir(const std::wstring& name) = 0;
  virtual bool RemoveDir(const std::wstring& name) = 0;
  // Appends the current folder's entries to the list.
  virtual bool GetFileList(SSyncFileList& list, bool withChecksums, bool includeStateFile) = 0;
  // Records the entries of the list whose recorded flag is set in the folder's state file.
  virtual bool SaveCRC(const std::wstring& folder, const SSyncFileList& list) = 0;
  virtual bool OpenFile(const std::wstring& name, bool forWriting) = 0;
  virtual bool ReadFile(void* buffer, int length, int& count) = 0;
  virtual bool WriteFile(const void* data, int length, int& count) = 0;
  virtual bool CloseFile() = 0;
  virtual bool DeleteFile(const std::wstring& name) = 0;
  virtual bool GetFileInfo(const std::wstring& name, SSyncFileEntry& entry) = 0;
  virtual bool IsConnected() = 0;
  virtual bool IsConnectionLost() = 0;

  // Pass a notification of their kind, without a command, to the callback: its answer, 0
  // without a callback.
  virtual int NotifyVoid();
  virtual int Notify(CSyncNot& notification);
  virtual int NotifyPerc(int percent);
  virtual int NotifyLog(const wchar_t* text);
  virtual int NotifyStatus(const wchar_t* text);

  void SetCallback(SyncNotifyCallback callback, void* userData);

 private:
  SyncNotifyCallback m_pCallback = nullptr;
  void* m_pUserData = nullptr;
  int m_nReserved = 0;
};

// The time of seconds since 1970-01-01 as a SYSTEMTIME, with its day of the week.
SYSTEMTIME SystemTimeFromSeconds(int64_t seconds);
