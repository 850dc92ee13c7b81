// SPDX-License-Identifier: GPL-3.0-or-later
// The worker-thread base of the main application: a thread started and stopped from the
// user-interface thread, a simple access lock, a queue of command numbers and named
// synchronicity tags (threads of one tag name share one counted critical section).
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/afx/afxobj.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/types.h"

class CThread;

// Raised by pointer from Start and Terminate; the catcher calls Delete.
class CThreadException {
 public:
  enum Code : int { kCreateFailed = 1, kAlreadyStarted = 2, kTerminateFailed = 3, kEventFailed = 4, kPostFailed = 5 };

  CThreadException(CThread* thread, std::wstring text, int code) : thread(thread), text(std::move(text)), code(code) {}
  virtual ~CThreadException() = default;
  void Delete() { delete this; }
  // Shows the text (or the language module's string messageId when nonzero) in a message box
  // of the style type; the box's answer.
  virtual int ReportError(UINT type, UINT messageId);

  CThread* thread;
  std::wstring text;
  int code;
};

class CThread : public CObject {
  DECLARE_DYNAMIC(CThread)

 public:
  static constexpr UINT kStartCommand = 2;
  static constexpr DWORD kExitCodeNone = static_cast<DWORD>(-2);

  // One entry of the process-wide tag list.
  struct _THREAD_SYNCHRONICITY_TAG {
    std::wstring name;
    std::unique_ptr<CRITICAL_SECTION> section;
    UINT count = 0;
  };

  CThread(void* owner, void* userValue);
  // Stops a thread that still runs (quietly) before the object goes. A derived class whose Run
  // uses its own members stops the thread in its own destructor, before they are gone.
  ~CThread() override;

  // Starts the thread; raises CThreadException codes 1, 2, 4 and 5.
  void Start();
  BOOL IsRunning();
  // Stops the thread: sets the stop request and waits until the thread body has returned,
  // then stores exitCode and calls OnTerminate. Code 3 when the wait fails and quiet is FALSE.
  void Terminate(DWORD exitCode, BOOL quiet);
  BOOL PostCommand(UINT command, std::wstring& errorText);
  BOOL Lock(DWORD timeoutMs);
  void Unlock();

  // The number of threads holding the named tag; 0 when no entry has the name.
  static UINT TagCount(const std::wstring& name);
  static size_t TagListSize();

  volatile LONG m_bStopRequest = 0;
  BOOL m_bCommandsEnabled = FALSE;
  BOOL m_bSynchronized = FALSE;
  std::wstring m_strTagName;
  HANDLE m_hAccessEvent = nullptr;
  _THREAD_SYNCHRONICITY_TAG* m_pTag = nullptr;
  LPSECURITY_ATTRIBUTES m_pSecurity = nullptr;
  HANDLE m_hThread = nullptr;
  HANDLE m_hCommandEvent = nullptr;
  DWORD m_dwThreadId = 0;
  DWORD m_dwStackSize = 0;
  DWORD m_dwExitCode = kExitCodeNone;
  BOOL m_bNotRunning = TRUE;
  void* m_pOwner;
  void* m_pUserValue;
  std::vector<UINT> m_commands;

 protected:
  virtual DWORD Run() = 0;
  virtual void OnTerminate() {}

 private:
  static DWORD ThreadProc(LPVOID self);
  void ResetThreadFields();
  void AcquireTag();
  void ReleaseTag();
  bool ThreadActive() const;

  // Set while Terminate waits for the thread, so that the thread's own clean-up leaves the
  // handle and fields to Terminate.
  bool m_bTerminating = false;
};
