// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP upload dialog: the stored connections with a summary of the chosen one, the files
// and folders to send with their count and size, a progress bar and the log of the FTP
// conversation. Upload logs in with the chosen connection, makes and enters its folder on the
// server and sends the entries one by one, rebuilding the local folders below the base folder.
// Sent entries leave the list, so that an Upload after a failure sends only what is left.
#pragma once

#include <string>
#include <vector>

#include "klu/net/ftp_client.h"
#include "klu/net/ftp_connections.h"
#include "platform/ui/afx/afxdlg.h"

class CFTPDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3173;
  enum : int {
    kUploadId = 21277,
    kAddId = 21278,
    kDeleteId = 21279,
    kCopyId = 21280,
    kEditId = 21281,
    kRecursiveId = 21282,
    kLogId = 21283,
    kConnectionsId = 21284,
    kFilesId = 21285,
    kProgressId = 21286,
    kSummaryId = 21288,
    kTotalsId = 21289,
  };
  static constexpr wchar_t kSettingsKey[] = L"Dialogs\\FTP";

  // One entry of an upload list: a folder is its path followed by "/.", with size 0.
  struct SFTPFile {
    std::wstring path;
    uint32_t size = 0;
  };

  // The lists are built from the paths (files and folders) at once; the base folder gets a
  // trailing "/".
  CFTPDlg(CWnd* parent, const std::vector<std::wstring>& paths, const std::wstring& baseFolder,
          BOOL forceRecursive);

  // The client's report callback: shows progress, appends log lines; answers the stop request.
  static int OnProgress(int value, const char* text, void* dialog);

  const std::vector<SFTPFile>& FlatList() const { return m_flat; }
  const std::vector<SFTPFile>& RecursiveList() const { return m_recursive; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;

 private:
  static void CollectFiles(const std::wstring& path, bool recursive, std::vector<SFTPFile>& list);
  void FillFileList();
  void UpdateTotals();
  void OnConnectionSelChange();
  void EnableControls(BOOL enable);
  void Upload();
  // Sends the entries of the file list until it is empty: throws the client's errors that end
  // the upload.
  void SendEntries();
  // The name of the entry below the base folder, empty when it lies outside it.
  std::wstring MakeRelativePath(const std::wstring& path) const;
  void ReportError(int code);
  void Finish();

  CFtpConnMan m_connections;
  std::wstring m_strBaseFolder;
  std::vector<SFTPFile> m_flat;
  std::vector<SFTPFile> m_recursive;
  CFTPClient m_client;
  const BOOL m_bForceRecursive;
  int m_nStopRequest = 0;
};
