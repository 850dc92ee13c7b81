// SPDX-License-Identifier: GPL-3.0-or-later
// The web image download: from a start URL the dialog crawls pages to a depth with four fetch
// workers, finds page and picture links with the pattern library, and saves the pictures of the
// checked types below a target folder by a naming scheme. A 100 ms timer drives the crawl on the
// user-interface thread; the workers only fetch. The login goes only to the origin of the start
// URL (the worker's rule); its password lives in the desktop's Secret Service. The proxy
// settings have a dialog of their own.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/float_spin.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/net/web_crawl.h"
#include "klu/net/web_file_fetch.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxlist.h"

class CWebdownDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3364;
  enum : int {
    kStartId = 22754,
    kProxyId = 22755,
    kBrowseId = 22756,
    kDomainCheckId = 22757,
    kGifId = 22758,
    kJpegId = 22759,
    kSizeCheckId = 22760,
    kLoginCheckId = 22761,
    kPngId = 22762,
    kDomainId = 22763,
    kNamingId = 22764,
    kLevelId = 22772,
    kMaxSizeId = 22773,
    kMinSizeId = 22774,
    kPasswordId = 22775,
    kFolderId = 22776,
    kUrlId = 22777,
    kUserId = 22778,
    kProgressId = 22779,
  };
  static constexpr UINT_PTR kTimerId = 4931;
  static constexpr wchar_t kSettingsKey[] = L"Dialogs\\Webdown";
  // The name of the login password's item in the Secret Service.
  static constexpr char kPasswordSecret[] = "web-download-login";

  // The threads list takes the workers when the dialog's window goes (null: the dialog waits
  // for them itself).
  CWebdownDlg(CWnd* parent, const std::wstring& initialFolder, CThreadList* threads);
  ~CWebdownDlg() override;

  // Creates the modeless dialog, which deletes itself when its window goes: centred, shown, the
  // focus in the URL field. Null when it cannot be created.
  static CWebdownDlg* Open(CWnd* parent, const std::wstring& initialFolder, CThreadList* threads);

  const CWebCrawl* Crawl() const { return m_crawl.get(); }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* message) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;

 private:
  void LoadSettings();
  void SaveSettings();
  void EnableDependents();
  void StartDownload();
  void OnTimer();
  void OnUrlKillFocus();
  void OnBrowse();
  void UpdateProgressList();
  // Handles the first worker that has finished or failed: at most one a tick.
  void TakeFinishedWorker();
  void StartIdleWorkers();
  void ProcessFetchedFile(const std::wstring& url, int32_t level, const std::wstring& localFile,
                          const std::wstring& type);
  void SaveImage(const std::wstring& url, const std::wstring& localFile, const std::wstring& type);
  void OnDestroy();
  void EndDownloadDialog();
  bool Checked(int id) const;
  std::wstring ItemText(int id) const;

  const std::wstring m_strInitialFolder;
  CThreadList* const m_threads;
  bool m_bSelfOwned = false;
  bool m_bEnterMark = false;
  bool m_bStarted = false;
  UINT_PTR m_nTimer = 0;
  std::array<std::unique_ptr<CGetWebFileThread>, 4> m_workers;
  std::unique_ptr<CWebCrawl> m_crawl;
  CPatternLibrary m_patterns;
  std::string m_strPagePatterns, m_strImagePatterns;
  std::wstring m_strAcceptList, m_strProxy, m_strTargetFolder;
  // The start URL's parts: the login goes only to its server.
  SUrlParts m_startParts;
  int m_nNaming = 0;

  CHistoryComboBox m_url, m_folder;
  CKBitmapButton m_browse;
  CSpinEdit m_level, m_minSize, m_maxSize;
  CListCtrl m_progress;
};

// The proxy of the web download: the system's settings, a direct connection or a named proxy.
class CWebdownConfigDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3365;
  enum : int { kPortId = 22766, kHostId = 22765, kDirectId = 22767, kSystemId = 22768, kNamedId = 22769 };

  CWebdownConfigDlg(CWnd* parent, const wchar_t* key) : CDialog(kTemplate, parent), m_strKey(key) {}

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void EnableNamed();
  const std::wstring m_strKey;
  CSpinEdit m_port;
};

// The proxy text of the fetch workers from the stored settings: empty for the system's
// settings, "*BYPASS*" for a direct connection, "host:port" for a named proxy.
std::wstring WebdownProxyText(const wchar_t* key);
