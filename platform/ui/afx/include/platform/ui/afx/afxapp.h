// SPDX-License-Identifier: GPL-3.0-or-later
// The thread and application objects: CWinThread runs a thread's message pump with idle
// processing, CWinApp is the one application object of the process (a global the program
// defines, as "theApp"). Commands that no window takes end at the application's message map.
//
// The pump reads with GetMessageW; each message is first offered to PreTranslateMessage (the
// thread messages of the map, then the windows from the message's window up to the main
// window), then translated and dispatched. When the queue is empty, OnIdle runs with a count
// that rises while it answers TRUE; when it answers FALSE the pump blocks in GetMessageW. A
// message for which IsIdleMessage answers TRUE starts idle processing again at count 0.
//
// AfxBeginThread starts a thread object on a thread of its own: a worker function, or a
// class derived from CWinThread whose InitInstance and pump run there.
#pragma once

#include <memory>

#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/user.h"
#include "platform/win/export.h"
#include "platform/win/process.h"

// A worker function: its answer is the thread's exit code.
using AFX_THREADPROC = UINT (*)(LPVOID);

class KPLATFORM_API CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  // The window whose destruction ends the pump (WM_QUIT with code 0), and where the
  // pre-translation walk of the windows stops.
  CWnd* m_pMainWnd = nullptr;
  // Set by AfxBeginThread: the thread's handle (closed with the object) and id.
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  // The object deletes itself when its thread ends. A caller that waits on m_hThread for
  // the end clears it before resuming the thread and deletes the object after the wait.
  BOOL m_bAutoDelete = TRUE;
  // The worker form: the function and its argument.
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

  CWinThread() = default;
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  // Starts the thread (suspended with CREATE_SUSPENDED); FALSE when it cannot be made.
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
  // Counts the suspension down (the previous count, or (DWORD)-1). When the thread starts
  // running it has its message queue before this returns, so thread messages can be posted.
  DWORD ResumeThread();
  BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
  int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

  virtual CWnd* GetMainWnd();
  // Start-up of the thread's work; FALSE ends it before the pump runs.
  virtual BOOL InitInstance();
  // Clean-up after the pump; answers the exit code (the WM_QUIT code here).
  virtual int ExitInstance();
  // The message pump; answers ExitInstance's code once WM_QUIT arrives.
  virtual int Run();
  // Reads one message and handles it; FALSE for WM_QUIT (or a failed read).
  virtual BOOL PumpMessage();
  // TRUE when the message is handled and must not be dispatched: thread messages (null
  // window) with an ON_THREAD_MESSAGE entry, then WalkPreTranslateTree up to the main
  // window, then the main window itself for windows the walk does not lead to.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Count 0: WM_IDLEUPDATECMDUI to the main window and its descendants that have objects,
  // then to every other frame the thread made and its descendants, each only while visible.
  // Count 1: the temporary window and drawing-object wrappers are deleted. Answers TRUE while
  // more idle work remains (after count 0).
  virtual BOOL OnIdle(LONG lCount);
  // FALSE for messages that come often and change nothing worth an update: a mouse move
  // (or non-client one) at the point of the last one, WM_PAINT, the caret's blink timer.
  virtual BOOL IsIdleMessage(MSG* pMsg);

 protected:
  // The message being handled by the pump.
  MSG m_msgCur{};

 private:
  BOOL DispatchThreadMessage(MSG* pMsg);
  // WM_IDLEUPDATECMDUI to a visible window and its descendants.
  static void IdleUpdate(CWnd* window);

  static DWORD ThreadEntry(LPVOID object);

  POINT m_ptCursorLast{-1, -1};
  UINT m_nMsgLast = 0;
  struct Start;
  std::shared_ptr<Start> m_start;  // tells a resumer that the thread has its queue
};

class KPLATFORM_API CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

 public:
  // The first application object made becomes the process's application and the current
  // thread object of the thread that made it; it stops being so when destroyed.
  CWinApp();
  ~CWinApp() override;
};

// Starts a worker thread that runs pfnThreadProc(pParam), or a thread object of the class
// (DYNCREATE, derived from CWinThread) whose InitInstance, then Run or (when InitInstance
// fails) ExitInstance, run on the new thread, with AfxGetThread answering the object there.
// The thread has the priority given and its message queue when it starts running; with
// CREATE_SUSPENDED it waits for ResumeThread. Null when the object or the thread cannot be
// made.
KPLATFORM_API CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                                         int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                                         DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
KPLATFORM_API CWinThread* AfxBeginThread(const CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                                         UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                         LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

// The process's application object, or null.
KPLATFORM_API CWinApp* AfxGetApp();
// The thread object of the calling thread (the application on its thread), or null.
KPLATFORM_API CWinThread* AfxGetThread();
// The calling thread's main window, or null.
KPLATFORM_API CWnd* AfxGetMainWnd();
// Ends the calling thread's pump with the code.
KPLATFORM_API void AfxPostQuitMessage(int nExitCode);

// Module states have no meaning here: there is one class library per process. The switch
// compiles and does nothing.
struct AFX_MODULE_STATE;
KPLATFORM_API AFX_MODULE_STATE* AfxGetStaticModuleState();
#define AFX_MANAGE_STATE(p) static_cast<void>(p)
