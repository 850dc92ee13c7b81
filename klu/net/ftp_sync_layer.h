// SPDX-License-Identifier: GPL-3.0-or-later
// The synchronisation's layer over a folder of an FTP server. Each folder the synchronisation
// wrote into holds a state file, "klufiles.md5": for every entry the synchronisation put there,
// the time and size the server listed after the last write and the MD5 of the local file it
// came from, so that the server's files are compared by checksum without downloading them. A
// listed checksum is trusted only while the server still lists the same time and size.
#pragma once

#include <string>
#include <string_view>

#include "klu/net/ftp_client.h"
#include "klu/net/sync_layer.h"

// Marks the entries of the list that the state file's text names as recorded, and gives them
// the recorded checksum where the recorded time and size are still the listed ones.
void ApplyStateFile(const std::wstring& text, SSyncFileList& list);

class CFTPSyncLayer : public CSyncLayer {
 public:
  static constexpr wchar_t kStateFile[] = L"klufiles.md5";

  CFTPSyncLayer();
  ~CFTPSyncLayer() override;

  bool Connect(const SSyncSideSettings& settings) override;
  bool Disconnect() override;
  bool ChangeDir(const std::wstring& name) override;
  bool GetCurrentDir(std::wstring& folder, bool cachedAllowed) override;
  bool MakeDir(const std::wstring& name) override;
  bool RemoveDir(const std::wstring& name) override;
  bool GetFileList(SSyncFileList& list, bool withChecksums, bool includeStateFile) override;
  bool SaveCRC(const std::wstring& folder, const SSyncFileList& list) override;
  bool OpenFile(const std::wstring& name, bool forWriting) override;
  bool ReadFile(void* buffer, int length, int& count) override;
  bool WriteFile(const void* data, int length, int& count) override;
  bool CloseFile() override;
  bool DeleteFile(const std::wstring& name) override;
  bool GetFileInfo(const std::wstring& name, SSyncFileEntry& entry) override;
  bool IsConnected() override { return m_client.IsConnected(); }
  bool IsConnectionLost() override { return m_client.IsConnectionLost(); }

 private:
  // The client's reports as the layer's notifications.
  static int Bridge(int code, const char* text, void* layer);
  // Sends the command with the name: true on 2xx; false for a name too long to send.
  bool NameCommand(std::string_view verb, const std::wstring& name);
  // PWD: the folder between the reply's first and last double quote.
  bool QueryCurrentDir(std::wstring& folder);
  // LIST with the argument, parsed into the list.
  bool ListFolder(const std::wstring& argument, bool skipStateFile, SSyncFileList& list);
  // All the server sends for the verb (RETR, LIST) and its argument; false when the transfer
  // failed.
  bool Fetch(std::string_view verb, const std::wstring& argument, std::string& bytes);
  void ReadStateFile(SSyncFileList& list);

  CFTPClient2 m_client;
  std::wstring m_strCurrentDir;
  bool m_bCacheValid = false;
};
