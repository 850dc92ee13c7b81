// SPDX-License-Identifier: GPL-3.0-or-later
// The update dialog: every result as a page in the embedded browser, a progress bar and the
// Download, Stop and Close buttons under it, the whole run (check, offer, message page,
// download, closing the main application, starting the installer) driven by one timer whose
// steps run the state machine under the shared record's lock. Automatic and message runs stay
// invisible until they have something to show; a forced run is visible from the start.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "helpers/autoupdate/update_context.h"
#include "klu/controls/dialogs/resize_stack.h"
#include "klu/publish/simple_browser.h"
#include "platform/ui/afx/afxdlg.h"

class CKluAutoupdateDlg : public CDialog {
 public:
  static constexpr UINT IDD = 3372;
  explicit CKluAutoupdateDlg(const CCmdParams& params);
  ~CKluAutoupdateDlg() override;

  // What the page area shows: the last HTML text written, or the address navigated to.
  std::wstring ShownPage() const { return m_page; }
  SUpdateContext& Context() { return m_context; }
  // The started installer's process (0 before one was started).
  pid_t InstallerProcess() const { return m_installer; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  void OnTimer(UINT_PTR nIDEvent);
  void OnSize(UINT nType, int cx, int cy);
  void OnDownloadButton();
  void OnStopButton();
  void OnCloseButton();
  DECLARE_MESSAGE_MAP()

 private:
  enum class Controls { Busy, Choice, Final, Closing };

  void ShowHtml(const std::wstring& text);
  void ShowText(UINT id);
  void NavigateTo(const std::wstring& url);
  void SetBrowserSize(int width, int height);
  void ShowControls(Controls set);
  void MakeDefault(int id);
  void ShowDialog();
  void LeaveHiddenMode();
  // One step of the state machine; the delay until the next step.
  UINT Step();
  UINT StepStart();
  UINT StepChecking();
  void StepOffer();
  void StepShowMessage();
  void StepUpToDate();
  void StepCheckFailed();
  UINT StepDownloadRequested();
  void StepDownloading();
  UINT StepCloseApplication();
  UINT StepWaitApplication();
  void StepRunInstaller();
  // Shows the busy controls and the page and starts the worker in the state `running`
  // (`failed` when no thread can be started); `m_workerDone` is set when it has ended.
  void StartWorker(unsigned (*work)(SUpdateContext*), UINT page, int running, int failed);
  bool WorkerRunning() const { return m_worker.joinable() && !m_workerDone; }
  void JoinWorker();

  CResizeStack m_stack;
  HICON m_icon = nullptr;
  bool m_hidden = false;
  RECT m_hiddenRect{};
  SUpdateContext m_context;
  float m_fraction = 0;
  std::thread m_worker;
  std::atomic<bool> m_workerDone{false};
  pid_t m_installer = 0;
  SimpleBrowser m_browser;
  std::wstring m_page;
};

// The question when the user closes an offer: IDCANCEL to be reminded at the next start (also
// Escape and the close box), IDOK to skip the offered build.
class CKluAutoupdateDlgDefer : public CDialog {
 public:
  static constexpr UINT IDD = 3373;
  explicit CKluAutoupdateDlgDefer(CWnd* parent) : CDialog(IDD, parent) {}

 protected:
  BOOL OnInitDialog() override;
  void OnRemind() { EndDialog(IDCANCEL); }
  void OnSkip() { EndDialog(IDOK); }
  DECLARE_MESSAGE_MAP()
};

// The update dialog's window while one runs, for the instance window to show it.
extern HWND g_updateDialogWindow;

// The worker threads' entries.
unsigned DownloadThreadProc(SUpdateContext* context);
