// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/kmo_stated_object.h"

#include <cmath>
#include <thread>

#include "platform/ui/queue.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

constexpr int kStateCount = 8;

// For each state, the states it may be entered from, as a bit set.
constexpr unsigned kEnteredFrom[kStateCount] = {
    (1u << ST_FINISHED) | (1u << ST_STOPPED),                                      // idle
    1u << ST_IDLE,                                                                 // starting paused
    1u << ST_IDLE,                                                                 // starting
    (1u << ST_STARTING_PAUSED) | (1u << ST_RUNNING),                               // paused
    (1u << ST_STARTING) | (1u << ST_PAUSED),                                       // running
    1u << ST_RUNNING,                                                              // finished
    (1u << ST_STARTING_PAUSED) | (1u << ST_STARTING) | (1u << ST_PAUSED) | (1u << ST_RUNNING),  // stopping
    1u << ST_STOPPING,                                                             // stopped
};

bool Allowed(int from, int to) {
  if (from < 0 || from >= kStateCount || to < 0 || to >= kStateCount) return false;
  return (kEnteredFrom[to] & (1u << from)) != 0;
}

bool IsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

void Put(HANDLE event, bool set) {
  if (set) {
    SetEvent(event);
  } else {
    ResetEvent(event);
  }
}

}  // namespace

CKmoMutexLock::CKmoMutexLock(HANDLE mutex) : m_hMutex(mutex) {
  if (m_hMutex != nullptr) WaitForSingleObject(m_hMutex, INFINITE);
}

CKmoMutexLock::~CKmoMutexLock() {
  if (m_hMutex != nullptr) ReleaseMutex(m_hMutex);
}

CKmoStatedObject::CKmoStatedObject()
    : m_hRunLock(CreateMutexW(nullptr, FALSE, nullptr)),
      m_hStateLock(CreateMutexW(nullptr, FALSE, nullptr)),
      m_hStarted(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hRunning(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hStopRequest(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hFinished(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CKmoStatedObject::~CKmoStatedObject() {
  for (HANDLE handle : {m_hRunLock, m_hStateLock, m_hStarted, m_hRunning, m_hStopRequest, m_hFinished}) {
    if (handle != nullptr) CloseHandle(handle);
  }
}

HRESULT CKmoStatedObject::Cleanup() { return E_NOTIMPL; }

void CKmoStatedObject::EnterState(int state) {
  switch (state) {
    case ST_IDLE:
    case ST_STARTING_PAUSED:
      for (HANDLE event : {m_hStarted, m_hRunning, m_hStopRequest, m_hFinished}) ResetEvent(event);
      break;
    case ST_STARTING:
      Put(m_hStarted, false);
      Put(m_hRunning, true);
      Put(m_hStopRequest, false);
      Put(m_hFinished, false);
      break;
    case ST_PAUSED:
      Put(m_hStarted, true);
      Put(m_hRunning, false);
      break;
    case ST_RUNNING:
      Put(m_hStarted, true);
      Put(m_hRunning, true);
      break;
    case ST_FINISHED:
      Put(m_hStarted, false);
      Put(m_hRunning, false);
      Put(m_hFinished, true);
      break;
    case ST_STOPPING:
      Put(m_hRunning, false);
      Put(m_hStopRequest, true);
      break;
    case ST_STOPPED:
      Put(m_hStarted, false);
      Put(m_hFinished, true);
      break;
  }
  m_nState = state;
}

HRESULT CKmoStatedObject::SetState(int state) {
  {
    CKmoMutexLock lock(m_hStateLock);
    if (state == m_nState) return S_OK;
    if (!Allowed(m_nState, state)) return E_ABORT;
    EnterState(state);
    if (state == ST_STARTING_PAUSED || state == ST_STARTING) StartWorker();
  }
  Notify(NC_STATE, static_cast<UINT_PTR>(state));
  return S_OK;
}

int CKmoStatedObject::GetState() const {
  CKmoMutexLock lock(m_hStateLock);
  return m_nState;
}

HRESULT CKmoStatedObject::Start(BOOL paused) { return SetState(paused ? ST_STARTING_PAUSED : ST_STARTING); }

HRESULT CKmoStatedObject::Stop() {
  {
    CKmoMutexLock lock(m_hStateLock);
    if (m_nState == ST_STOPPING) return S_OK;
    if (!Allowed(m_nState, ST_STOPPING)) return E_ABORT;
    EnterState(ST_STOPPING);
  }
  Notify(NC_STATE, ST_STOPPING);
  return S_OK;
}

// The thread gets its reference before it exists, so that an owner releasing the object
// right after the start cannot free it under the thread. Threads begin with the process's
// locale, the system default. A thread that cannot be made goes unreported; the state has
// changed all the same.
void CKmoStatedObject::StartWorker() {
  AddRef();
  try {
    std::thread(ThreadProc, this).detach();
  } catch (...) {
    Release();
  }
}

void CKmoStatedObject::ThreadProc(CKmoStatedObject* object) {
  Sleep(10);
  try {
    object->Run();
  } catch (...) {
    // A worker's failure ends its run; the state stays where the worker left it.
  }
  object->Release();
}

// The owner may have paused or resumed the object before its thread got here: the run goes on
// in that state. A start overtaken by a stop ends the run at once, stopped, so that its end is
// signalled like any other.
HRESULT CKmoStatedObject::BeginRun() {
  for (;;) {
    const int state = GetState();
    if (state == ST_PAUSED || state == ST_RUNNING) return S_OK;
    if (state == ST_STARTING_PAUSED && SetState(ST_PAUSED) == S_OK) return S_OK;
    if (state == ST_STARTING && SetState(ST_RUNNING) == S_OK) return S_OK;
    if (state != ST_STARTING_PAUSED && state != ST_STARTING) break;
  }
  if (Stop() == S_OK) EndRun();
  return E_ABORT;
}

// Only a running object finishes: one paused as its work ended waits at the pause point until
// it is resumed or stopped, instead of staying paused with its end never signalled.
HRESULT CKmoStatedObject::EndRun() {
  for (;;) {
    if (IsSet(m_hStopRequest)) {
      SetState(ST_STOPPED);
      return E_ABORT;
    }
    if (CheckRunning() == S_OK && SetState(ST_FINISHED) == S_OK) return S_OK;
  }
}

HRESULT CKmoStatedObject::CheckRunning() {
  Sleep(0);
  for (;;) {
    if (IsSet(m_hRunning)) return S_OK;
    if (IsSet(m_hStopRequest)) return E_ABORT;
    const HANDLE events[] = {m_hStopRequest, m_hRunning};
    WaitForMultipleObjects(2, events, FALSE, 10);
  }
}

BOOL CKmoStatedObject::WaitStarted(DWORD milliseconds) {
  return WaitForSingleObject(m_hStarted, milliseconds) == WAIT_OBJECT_0;
}

BOOL CKmoStatedObject::WaitStartedOrEnded(DWORD milliseconds) {
  const HANDLE events[] = {m_hStarted, m_hFinished};
  return WaitForMultipleObjects(2, events, FALSE, milliseconds) < WAIT_OBJECT_0 + 2;
}

BOOL CKmoStatedObject::WaitFinished(DWORD milliseconds) {
  return WaitForSingleObject(m_hFinished, milliseconds) == WAIT_OBJECT_0;
}

HRESULT CKmoStatedObject::WaitAndCleanup() {
  WaitForSingleObject(m_hFinished, INFINITE);
  return Cleanup();
}

bool CKmoStatedObject::PostToWindow(UINT code, UINT_PTR value) {
  if (m_hNotifyWnd == nullptr) return false;
  return PostMessageW(m_hNotifyWnd, m_nNotifyMsg, code, static_cast<LPARAM>(value)) != FALSE;
}

void CKmoStatedObject::Notify(UINT code, UINT_PTR value) {
  PostToWindow(code, value);
  if (m_pfnNotify != nullptr) m_pfnNotify(code, value, m_nNotifyUserData);
}

// Each receiver owns one reference: the window the one the text is made with, the callback
// one of its own. A reference that no receiver took (no receiver, or a window that is gone)
// is released here instead of being lost.
void CKmoStatedObject::NotifyText(const wchar_t* text) {
  auto* string = new CKmoCallbackString(text);
  const auto value = reinterpret_cast<UINT_PTR>(string);
  const bool posted = PostToWindow(NC_TEXT, value);
  if (m_pfnNotify != nullptr) {
    if (posted) string->AddRef();
    m_pfnNotify(NC_TEXT, value, m_nNotifyUserData);
  } else if (!posted) {
    string->Release();
  }
}

void CKmoStatedObject::SetProgress(double value) {
  {
    CKmoMutexLock lock(m_hStateLock);
    const bool same = !std::isnan(value) && !std::isnan(m_dProgress) && value == m_dProgress;
    if (same) return;
    m_dProgress = value;
  }
  Notify(NC_PROGRESS, 0);
}

double CKmoStatedObject::GetProgress() const {
  CKmoMutexLock lock(m_hStateLock);
  return m_dProgress;
}
