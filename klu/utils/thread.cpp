// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/thread.h"

#include <algorithm>

#include "platform/ui/afx/afxstr.h"
#include "platform/ui/dialog.h"
#include "platform/win/errors.h"

// Runs one worker body on a Windows thread and guards its life cycle with one process-wide lock.
// Start creates the thread under that lock; ThreadProc calls Run without it, then takes it to
// clean up. Terminate raises the stop request, leaves the lock while it waits for the thread, and
// then cleans up itself. m_bTerminating decides which side closes the handle and releases the tag,
// so the two do not both do it. Failures are thrown as CThreadException pointers.
IMPLEMENT_DYNAMIC(CThread, CObject)

namespace {

constexpr wchar_t kAlreadyStarted[] = L"Thread is already started!";

// The class lock and the tag list, made before any thread object exists and kept until the
// process ends; tags still listed then are deleted with it.
struct ClassState {
  kp::CriticalSection lock;
  std::list<CThread::_THREAD_SYNCHRONICITY_TAG> tags;
  ~ClassState() {
    // This body runs before the members go, so the sections are deleted while their memory is
    // still owned.
    for (auto& tag : tags) DeleteCriticalSection(tag.section.get());
  }
};

ClassState& State() {
  static ClassState state;
  return state;
}
// Made during static initialisation, so no first use races between threads.
[[maybe_unused]] const ClassState& g_state = State();

// The system's text for an error; there is no message table here, so the text names the number.
std::wstring SystemMessage(DWORD error) { return error ? L"System error " + std::to_wstring(error) : L""; }

[[noreturn]] void Raise(CThread* thread, std::wstring text, int code) {
  throw new CThreadException(thread, std::move(text), code);
}

}  // namespace

int CThreadException::ReportError(UINT type, UINT messageId) {
  CString message(text.c_str());
  if (messageId != 0) message.LoadStringW(messageId);
  return MessageBoxW(nullptr, message, nullptr, type);
}

CThread::CThread(void* owner, void* userValue) : m_pOwner(owner), m_pUserValue(userValue) {
  // Auto-reset and signalled from the start, so the first Lock passes at once and the next waits
  // until Unlock. No owner is remembered: a second Lock by the same thread waits too.
  m_hAccessEvent = CreateEventW(nullptr, FALSE, TRUE, nullptr);
}

CThread::~CThread() {
  if (IsRunning()) {
    try {
      // Called before the lock is taken below, because Terminate takes and leaves it itself. The
      // derived part is already gone, so OnTerminate resolves to the empty one of CThread.
      Terminate(0, TRUE);
    } catch (CThreadException* error) {
      error->Delete();
    }
  }
  kp::ScopedLock lock(State().lock);
  if (m_hCommandEvent) CloseHandle(m_hCommandEvent);
  m_hCommandEvent = nullptr;
  if (m_hThread) CloseHandle(m_hThread);
  ResetThreadFields();
  if (m_hAccessEvent) CloseHandle(m_hAccessEvent);
  m_hAccessEvent = nullptr;
}

bool CThread::ThreadActive() const {
  DWORD code = 0;
  return m_hThread && GetExitCodeThread(m_hThread, &code) && code == STILL_ACTIVE;
}

BOOL CThread::IsRunning() {
  kp::ScopedLock lock(State().lock);
  if (!m_hThread) return FALSE;
  DWORD code = 0;
  if (!GetExitCodeThread(m_hThread, &code)) return FALSE;
  if (code != STILL_ACTIVE) m_dwExitCode = code;
  return code == STILL_ACTIVE;
}

void CThread::ResetThreadFields() {
  m_hThread = nullptr;
  m_dwThreadId = 0;
  m_bNotRunning = TRUE;
  m_pTag = nullptr;
  m_commands.clear();
}

void CThread::AcquireTag() {
  if (!m_bSynchronized) return;
  auto& tags = State().tags;
  auto found = std::find_if(tags.begin(), tags.end(), [&](const auto& tag) { return tag.name == m_strTagName; });
  if (found == tags.end()) {
    // List nodes do not move, so m_pTag stays valid while other tags come and go. The first thread
    // of a name makes the entry with count 0 and raises it to 1; a second makes it 2.
    found = tags.insert(tags.end(), _THREAD_SYNCHRONICITY_TAG{m_strTagName, std::make_unique<CRITICAL_SECTION>(), 0});
    InitializeCriticalSection(found->section.get());
  }
  ++found->count;
  m_pTag = &*found;
}

void CThread::ReleaseTag() {
  if (!m_pTag) return;
  // With two holders the first release takes the count from 2 to 1; the next sees 1 and drops the
  // entry. The section is deleted first, as removing the entry frees its memory.
  if (m_pTag->count < 2) {
    DeleteCriticalSection(m_pTag->section.get());
    State().tags.remove_if([&](const auto& tag) { return &tag == m_pTag; });
  } else {
    --m_pTag->count;
  }
  m_pTag = nullptr;
}

UINT CThread::TagCount(const std::wstring& name) {
  kp::ScopedLock lock(State().lock);
  for (const auto& tag : State().tags)
    if (tag.name == name) return tag.count;
  return 0;
}

size_t CThread::TagListSize() {
  kp::ScopedLock lock(State().lock);
  return State().tags.size();
}

void CThread::Start() {
  kp::ScopedLock lock(State().lock);
  if (ThreadActive()) Raise(this, kAlreadyStarted, CThreadException::kAlreadyStarted);
  ResetThreadFields();
  if (m_bCommandsEnabled && !m_hCommandEvent) {
    m_hCommandEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_hCommandEvent) Raise(this, SystemMessage(GetLastError()), CThreadException::kEventFailed);
  }
  // Taken after the event exists, so a failed event leaves no tag count behind.
  AcquireTag();
  m_bStopRequest = 0;
  m_hThread = CreateThread(m_pSecurity, m_dwStackSize, &CThread::ThreadProc, this, 0, &m_dwThreadId);
  if (!m_hThread) {
    // Read before the clean-up, whose calls could replace the error.
    const DWORD error = GetLastError();
    ReleaseTag();
    ResetThreadFields();
    Raise(this, SystemMessage(error), CThreadException::kCreateFailed);
  }
  std::wstring errorText;
  if (!PostCommand(kStartCommand, errorText)) {
    // The body may already run; ask it to stop and wait before the object is reset.
    m_bTerminating = true;
    m_bStopRequest = 1;
    const HANDLE thread = m_hThread;
    {
      // ThreadProc needs the lock to finish, so waiting with it held would never end.
      State().lock.Leave();
      WaitForSingleObject(thread, INFINITE);
      State().lock.Enter();
    }
    m_bTerminating = false;
    CloseHandle(thread);
    m_dwExitCode = static_cast<DWORD>(-1);
    ReleaseTag();
    ResetThreadFields();
    Raise(this, errorText, CThreadException::kPostFailed);
  }
  // Still under the lock: a body that has already returned is held at its clean-up, so its reset
  // to TRUE comes after this line.
  m_bNotRunning = FALSE;
}

DWORD CThread::ThreadProc(LPVOID parameter) {
  auto* self = static_cast<CThread*>(parameter);
  const DWORD result = self->Run();
  kp::ScopedLock lock(State().lock);
  if (self->m_bTerminating) return result;  // Terminate cleans up once the thread has ended
  self->ReleaseTag();
  if (self->m_hThread) CloseHandle(self->m_hThread);
  self->ResetThreadFields();
  self->m_dwExitCode = result;
  return result;
}

void CThread::Terminate(DWORD exitCode, BOOL quiet) {
  kp::ScopedLock lock(State().lock);
  if (!m_hThread) {
    m_dwExitCode = exitCode;
    ResetThreadFields();
    return;
  }
  // A thread cannot be killed safely: its locks and memory would be lost. The body is asked
  // to stop through the stop request it polls, and the call waits until it has returned.
  m_bTerminating = true;
  m_bStopRequest = 1;
  const HANDLE thread = m_hThread;
  // The caller must not hold the lock itself: it is left once here, and ThreadProc must get it
  // before the thread can end. The handle stays open meanwhile because m_bTerminating is set.
  State().lock.Leave();
  const DWORD waited = WaitForSingleObject(thread, INFINITE);
  State().lock.Enter();
  m_bTerminating = false;
  if (waited != WAIT_OBJECT_0 && !quiet) Raise(this, SystemMessage(GetLastError()), CThreadException::kTerminateFailed);
  m_dwExitCode = exitCode;
  CloseHandle(thread);
  ReleaseTag();
  ResetThreadFields();
  OnTerminate();
}

BOOL CThread::PostCommand(UINT command, std::wstring& errorText) {
  errorText.clear();
  // With commands switched off this reports success without queuing, which lets Start pass for
  // threads that take no commands.
  if (!m_bCommandsEnabled || !m_hCommandEvent || command == 0) return TRUE;
  // Only the last entry is compared: 2, 2 is kept as one 2, while 2, 3, 2 stays three entries.
  if (!m_commands.empty() && m_commands.back() == command) return TRUE;
  try {
    m_commands.push_back(command);
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  if (!SetEvent(m_hCommandEvent)) {
    errorText = SystemMessage(GetLastError());
    return FALSE;
  }
  return TRUE;
}

BOOL CThread::Lock(DWORD timeoutMs) { return WaitForSingleObject(m_hAccessEvent, timeoutMs) == WAIT_OBJECT_0; }

void CThread::Unlock() { SetEvent(m_hAccessEvent); }
