// SPDX-License-Identifier: GPL-3.0-or-later
// The only page of the gallery wizard when it publishes a web site: a second after it opens it
// brings the site's local copy up to date and uploads the site's output folder to the site's
// stored FTP connection through the synchronisation engine, showing the engine's reports in a
// log and two bars until the upload ends. A successful upload closes the wizard; after errors
// the page stays open with Publish enabled again.
//
// The engine's threads hand their reports to the page's window one at a time and wait for the
// answer, so that everything the page shows changes on the user-interface thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "klu/net/sync_engine.h"
#include "klu/publish/html/html_progress_sink.h"
#include "klu/wizards/ext_wizard/ext_property_page.h"

class CHtmlPublishWizard;

class CHtmlPublishSitePublish : public CExtPropertyPage, public CVirtHtmlProgressDlg, public CSyncEng {
 public:
  static constexpr UINT kTemplate = 3206;
  enum : int {
    kStopId = 21430,
    kCopyLogId = 21431,
    kPublishId = 21432,
    kLogId = 21433,
    kStepBarId = 21434,
    kOverallBarId = 21435,
    kStepTextId = 21436,
    kOverallTextId = 21437,
  };
  enum : UINT_PTR { kDispatchTimer = 4931, kStartTimer = 4932, kCloseTimer = 4933 };
  // The value under Dialogs\ShowOnce that hides the warning before an upload.
  static constexpr wchar_t kHideWarningValue[] = L"HideSyncWarning";

  // The pass that brings the site's output up to date before the upload: it adds the server
  // rules of the site's templates to the engine's rules and answers whether it completed (a
  // failure has been reported by then). Without one the output is uploaded as it stands.
  using RegenerationPass = std::function<bool(CHtmlPublishSitePublish& page)>;
  // The check of the names the pass found, after the warning: false when the user refused one.
  using NameCheck = std::function<bool(CHtmlPublishSitePublish& page)>;

  CHtmlPublishSitePublish();
  ~CHtmlPublishSitePublish() override;
  void SetWizard(CHtmlPublishWizard* wizard) { m_wizard = wizard; }
  void SetRegenerationPass(RegenerationPass pass) { m_pass = std::move(pass); }
  void SetNameCheck(NameCheck check) { m_nameCheck = std::move(check); }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

  void OnPublish();
  void OnStop();
  void OnCopyLog();
  // A report of the engine (message 4931): shown, then handed to the engine; non-zero asks
  // the engine to stop.
  int OnSyncNotify(CSyncNot& notification);
  // Busy while a side connects, is connected or has work, or the synchronisation runs:
  // Publish disabled, Stop and the wizard's Cancel the other way round.
  void UpdateButtons();
  bool IsBusy();

  // What a generation reports to while this page is its display.
  HWND GetWindow() override { return m_hWnd; }
  BOOL IsClosed() override { return TRUE; }
  void Begin(JSEngine* engine, HWND owner, BOOL showLog) override;
  void Finish() override {}
  void Close() override {}
  void AddLog(const wchar_t* text) override;
  void SetStatus(const wchar_t* text) override;
  void SetRange(int low, int high) override;
  void SetProgressEx(int position, int low, int high) override;
  void InitProgress(int count) override;
  void SetProgress(int position) override;

  // The engine's side of the page.
  void OnStateChanged() override;
  void DispatchNow();
  HWND GetNotifyWindow() override { return m_hWnd; }

  // The log's entries, each followed by "\r\n".
  std::wstring LogText() const;
  bool StopPressed() const { return m_bStop != 0; }
  // The overall bar: the gallery at work of the count.
  void ShowOverall(int position, int count) { SetBar(kOverallBarId, 0, count, position); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnTimer(UINT_PTR id);
  // The script host of the last generation shown here was cancelled; cancel it.
  bool GenerationCancelled() const;
  void CancelGeneration();
  // The warning before an upload, unless it was hidden: true to go on.
  bool ConfirmUpload();
  // Sets both sides of the engine from the output folder and the site's stored connection and
  // starts the synchronisation: false, after saying why, when nothing was started.
  bool StartUpload();
  // The upload ended (the server's side disconnected): says so, and closes the wizard unless
  // a side failed.
  void OnUploadEnded();
  void SetItemText(int id, const std::wstring& text);
  void SetBar(int id, int low, int high, int position);
  HWND Item(int id) const { return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr; }
  HWND WizardButton(int id) const;

  CHtmlPublishWizard* m_wizard = nullptr;
  RegenerationPass m_pass;
  NameCheck m_nameCheck;
  int m_bStop = 0;
  int m_bUploading = 0;
  JSEngine* m_pGenerationHost = nullptr;
  BOOL m_bShowLog = FALSE;
  int m_bFixedRange = 0;
  DWORD m_uiThread = 0;
};
