// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the engine's long-running objects: a worker thread of its own, eight states that
// the user interface drives (start running or paused, pause, resume, stop) and notifications of
// state changes, progress and texts to a window, a callback or both.
#pragma once

#include "kmo/engine/kmo_object.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

enum KmoState : int {
  ST_IDLE = 0,
  ST_STARTING_PAUSED = 1,
  ST_STARTING = 2,
  ST_PAUSED = 3,
  ST_RUNNING = 4,
  ST_FINISHED = 5,
  ST_STOPPING = 6,
  ST_STOPPED = 7,
};

// The first value of a notification; the second is the new state, a CKmoCallbackString that
// the receiver releases, or 0 (the receiver reads the progress itself).
enum KmoNotifyCode : UINT {
  NC_STATE = 1,
  NC_TEXT = 2,
  NC_PROGRESS = 3,
};

using KmoNotifyCallback = void (*)(UINT code, UINT_PTR value, UINT_PTR user_data);

// Holds a mutex for its scope; a null handle makes both steps do nothing.
class CKmoMutexLock {
 public:
  explicit CKmoMutexLock(HANDLE mutex);
  ~CKmoMutexLock();
  CKmoMutexLock(const CKmoMutexLock&) = delete;
  CKmoMutexLock& operator=(const CKmoMutexLock&) = delete;

 private:
  HANDLE m_hMutex;
};

class CKmoStatedObject : public CKmoObject {
 public:
  CKmoStatedObject();
  ~CKmoStatedObject() override;

  // From states 1 to 4: stopping, notified; already stopping: S_OK silently; else E_ABORT.
  virtual HRESULT Stop();
  // The worker's body (on the worker thread); it follows BeginRun, CheckRunning, EndRun.
  virtual HRESULT Run() = 0;
  // Releases what a run left behind; E_NOTIMPL unless a worker has something to release.
  virtual HRESULT Cleanup();

  // A change the state table allows (E_ABORT otherwise; the current state: S_OK silently);
  // states 1 and 2 start the worker thread.
  HRESULT SetState(int state);
  int GetState() const;
  HRESULT Start(BOOL paused);
  // The worker's pause point: S_OK to go on, E_ABORT when a stop was requested; blocks while
  // paused.
  HRESULT CheckRunning();
  BOOL WaitStarted(DWORD milliseconds);
  // Started, or already ended: a run that ends at once is never seen started.
  BOOL WaitStartedOrEnded(DWORD milliseconds);
  BOOL WaitFinished(DWORD milliseconds);
  HRESULT WaitAndCleanup();

  void Notify(UINT code, UINT_PTR value);
  void NotifyText(const wchar_t* text);
  void SetProgress(double value);
  double GetProgress() const;

  // Receivers, set by the owner before the start.
  HWND m_hNotifyWnd = nullptr;
  UINT m_nNotifyMsg = 0;
  KmoNotifyCallback m_pfnNotify = nullptr;
  UINT_PTR m_nNotifyUserData = 0;

 protected:
  // First step of a run: a start becomes paused or running; a start that a stop overtook
  // ends the run stopped and gives E_ABORT.
  HRESULT BeginRun();
  // Last step of a run: stopped after a stop request (E_ABORT), else finished (S_OK).
  HRESULT EndRun();

  int m_nState = ST_IDLE;
  double m_dProgress = 0;
  HANDLE m_hRunLock;    // held by a worker for the whole of a run
  HANDLE m_hStateLock;  // guards state, progress and the events
  HANDLE m_hStarted;
  HANDLE m_hRunning;
  HANDLE m_hStopRequest;
  HANDLE m_hFinished;

 private:
  static void ThreadProc(CKmoStatedObject* object);
  void EnterState(int state);
  void StartWorker();
  bool PostToWindow(UINT code, UINT_PTR value);
};
