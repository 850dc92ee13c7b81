// SPDX-License-Identifier: GPL-3.0-or-later
// The synchronisation's layer over a local folder: the root is the side's host field, folders
// are walked by name from there, files are read and written with the C runtime, and every
// file listed can carry the MD5 of its contents. A disk folder keeps no state file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "klu/net/sync_layer.h"

// Cleans a folder path: with `trailingSlash` a "/" is appended first; runs of "/" become one;
// each "/../" after the start goes together with the folder name before it; without
// `trailingSlash` one trailing "/" is removed.
std::wstring NormalizeFolderPath(std::wstring path, bool trailingSlash);

class CDiskSyncLayer : public CSyncLayer {
 public:
  CDiskSyncLayer();
  ~CDiskSyncLayer() override;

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
  bool IsConnected() override { return m_bConnected; }
  bool IsConnectionLost() override { return false; }

 private:
  // The item of the current folder, as a file-system path.
  std::string ItemPath(const std::wstring& name) const;

  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  bool m_bConnected = false;
  SSyncSideSettings m_settings;
  std::wstring m_strCurrentDir;  // always ends in "/"
  std::unique_ptr<std::FILE, FileCloser> m_pFile;
};
