// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/preview_renderer.h"

#include <kba/kim.h>
#include <kba/kim_batch_steps.h>
#include <kba/kim_drawing.h>

#include <algorithm>
#include <cmath>

#include "platform/gdi/blit.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

// Shows frames in a window at their moments, on a thread of its own. A fixed set of buffers
// circles between two queues: the producer borrows an empty one and pushes it back filled, with
// its time; the thread scales it, waits until it is due, draws it and returns it as empty. In both
// queues a semaphore counts the buffers and a mutex guards the list. The stop event breaks off the
// waits, while m_bStop ends the thread once no filled frame arrives.
constexpr DWORD kFilledWait = 100;
constexpr LONG kMaximumCount = 64;
constexpr uint32_t kExactSize = 4;
constexpr uint32_t kLinear = 1;
constexpr WORD kCopyMode = KIM_DRAW_WHOLE;  // the whole frame in one device call
// The longest sleep of a wait for a frame's moment, so that a stop or a clock that jumps is
// seen soon.
constexpr uint64_t kWaitSlice = 10;

HANDLE Duplicate(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle) DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
  return copy;
}

bool IsSet(HANDLE event) { return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

}  // namespace

CSlideshowBuffersFIFO2::CSlideshowBuffersFIFO2(const SSlideshowFrameFormat* format, HANDLE stop)
    : CSlideshowObject(format),
      m_hStop(Duplicate(stop)),
      m_hEmptySemaphore(CreateSemaphoreW(nullptr, 0, kMaximumCount, nullptr)),
      m_hEmptyMutex(CreateMutexW(nullptr, FALSE, nullptr)),
      m_hFilledSemaphore(CreateSemaphoreW(nullptr, 0, kMaximumCount, nullptr)),
      m_hFilledMutex(CreateMutexW(nullptr, FALSE, nullptr)) {}

CSlideshowBuffersFIFO2::~CSlideshowBuffersFIFO2() {
  // Drain runs without the mutexes here, so no other thread may be using the queue any more. It
  // still waits on the semaphores, so the handles are closed after it.
  Drain();
  for (HANDLE handle : {m_hStop, m_hEmptySemaphore, m_hEmptyMutex, m_hFilledSemaphore, m_hFilledMutex})
    if (handle) CloseHandle(handle);
}

HRESULT CSlideshowBuffersFIFO2::OnOpen() {
  const HANDLE both[] = {m_hEmptyMutex, m_hFilledMutex};
  // Both mutexes are taken in a single wait, so this thread does not hold one while waiting for
  // the other.
  if (WaitForMultipleObjects(2, both, TRUE, INFINITE) > WAIT_OBJECT_0 + 1) return E_FAIL;
  m_bAcceptingEmpty = m_bAcceptingFilled = 1;
  for (int k = 0; k < kBuffers; ++k) m_Empty.push_back(new CSlideshowBuffer(GetFrameFormat()));
  ReleaseSemaphore(m_hEmptySemaphore, kBuffers, nullptr);
  ReleaseMutex(m_hFilledMutex);
  ReleaseMutex(m_hEmptyMutex);
  return S_OK;
}

void CSlideshowBuffersFIFO2::Drain() {
  for (CSlideshowBuffer* buffer : m_Empty) {
    // Takes one count off for each buffer dropped, so that list and semaphore agree when the queue
    // is opened again. Buffers out on loan are not touched; after a close PutEmpty and PutFilled
    // refuse them.
    WaitForSingleObject(m_hEmptySemaphore, 0);
    buffer->Release();
  }
  m_Empty.clear();
  for (const SFilled& filled : m_Filled) {
    WaitForSingleObject(m_hFilledSemaphore, 0);
    filled.buffer->Release();
  }
  m_Filled.clear();
}

HRESULT CSlideshowBuffersFIFO2::OnClose() {
  const HANDLE both[] = {m_hEmptyMutex, m_hFilledMutex};
  if (WaitForMultipleObjects(2, both, TRUE, INFINITE) > WAIT_OBJECT_0 + 1) return E_FAIL;
  m_bAcceptingEmpty = m_bAcceptingFilled = 0;
  Drain();
  ReleaseMutex(m_hFilledMutex);
  ReleaseMutex(m_hEmptyMutex);
  return S_OK;
}

HRESULT CSlideshowBuffersFIFO2::LockOrStop(HANDLE mutex, DWORD milliseconds) {
  // The stop handle comes first because the lowest signalled index is reported, so a stop wins
  // over a free mutex. Without a stop handle the single wait's result is raised by 1 to fit the
  // same tests. A timeout ends as E_FAIL.
  const HANDLE waits[] = {m_hStop, mutex};
  const DWORD got = m_hStop ? WaitForMultipleObjects(2, waits, FALSE, milliseconds)
                            : WaitForSingleObject(mutex, milliseconds) + 1;
  if (got == WAIT_OBJECT_0) return E_ABORT;
  return got == WAIT_OBJECT_0 + 1 ? S_OK : E_FAIL;
}

HRESULT CSlideshowBuffersFIFO2::Take(HANDLE semaphore, HANDLE mutex, DWORD milliseconds) {
  // The count is awaited before the mutex: holding the mutex here would keep out the very put that
  // raises the count. If the mutex cannot be had, the count is given back.
  const HRESULT counted = LockOrStop(semaphore, milliseconds);
  if (counted != S_OK) return counted;
  const HRESULT locked = LockOrStop(mutex, milliseconds);
  if (locked != S_OK) ReleaseSemaphore(semaphore, 1, nullptr);
  return locked;
}

HRESULT CSlideshowBuffersFIFO2::GetEmpty(CSlideshowBuffer** buffer, DWORD milliseconds) {
  if (!buffer) return E_INVALIDARG;
  *buffer = nullptr;
  const HRESULT taken = Take(m_hEmptySemaphore, m_hEmptyMutex, milliseconds);
  if (taken != S_OK) return taken;
  HRESULT result = E_FAIL;
  // A close can empty the list between the taken count and the mutex; the caller then gets E_FAIL
  // and no buffer.
  if (!m_Empty.empty()) {
    *buffer = m_Empty.front();
    m_Empty.pop_front();
    result = S_OK;
  }
  ReleaseMutex(m_hEmptyMutex);
  Sleep(0);
  return result;
}

HRESULT CSlideshowBuffersFIFO2::PutEmpty(CSlideshowBuffer* buffer, DWORD milliseconds) {
  if (!buffer) return E_INVALIDARG;
  const HRESULT locked = LockOrStop(m_hEmptyMutex, milliseconds);
  if (locked != S_OK) return locked;
  HRESULT result = E_ABORT;
  if (m_bAcceptingEmpty) {
    // The queue takes a reference of its own and the caller keeps its one; a refused buffer gains
    // none.
    buffer->AddRef();
    m_Empty.push_back(buffer);
    ReleaseSemaphore(m_hEmptySemaphore, 1, nullptr);
    result = S_OK;
  }
  ReleaseMutex(m_hEmptyMutex);
  return result;
}

HRESULT CSlideshowBuffersFIFO2::PutFilled(double t, CSlideshowBuffer* buffer, DWORD milliseconds) {
  if (!buffer) return E_INVALIDARG;
  const HRESULT locked = LockOrStop(m_hFilledMutex, milliseconds);
  if (locked != S_OK) return locked;
  HRESULT result = E_ABORT;
  if (m_bAcceptingFilled) {
    buffer->AddRef();
    m_Filled.push_back({buffer, t});
    ReleaseSemaphore(m_hFilledSemaphore, 1, nullptr);
    result = S_OK;
  }
  ReleaseMutex(m_hFilledMutex);
  Sleep(0);
  return result;
}

HRESULT CSlideshowBuffersFIFO2::GetFilled(CSlideshowBuffer** buffer, double* t) {
  if (!buffer || !t) return E_INVALIDARG;
  *buffer = nullptr;
  const HRESULT taken = Take(m_hFilledSemaphore, m_hFilledMutex, kFilledWait);
  if (taken != S_OK) return taken;
  HRESULT result = E_FAIL;
  if (!m_Filled.empty()) {
    *buffer = m_Filled.front().buffer;
    *t = m_Filled.front().t;
    m_Filled.pop_front();
    result = S_OK;
  }
  ReleaseMutex(m_hFilledMutex);
  Sleep(0);
  return result;
}

CSlideshowRenderer_Wnd::CSlideshowRenderer_Wnd(const SSlideshowFrameFormat* format, HANDLE stop)
    : CSlideshowRenderer(format), m_pQueue(new CSlideshowBuffersFIFO2(format, stop)), m_hStop(Duplicate(stop)) {}

CSlideshowRenderer_Wnd::~CSlideshowRenderer_Wnd() {
  m_bStop = true;
  if (m_Thread.joinable()) m_Thread.join();
  m_pQueue->Release();
  if (m_hStop) CloseHandle(m_hStop);
}

HRESULT CSlideshowRenderer_Wnd::OnOpen() {
  if (m_hTargetWnd && IsWindow(m_hTargetWnd)) m_hDC = GetDC(m_hTargetWnd);
  m_bTimeBaseSet = false;
  m_dShownTime = m_dWaitingFor = -1;
  m_pQueue->Open();
  // Cleared before the thread starts: a flag left set by an earlier close would end the loop the
  // first time GetFilled brings nothing.
  m_bStop = false;
  m_Thread = std::thread([this] { PreviewLoop(); });
  return S_OK;
}

HRESULT CSlideshowRenderer_Wnd::OnClose() {
  m_bStop = true;
  // The thread uses both the queue and the DC, so it is joined before either goes away. It looks
  // at m_bStop only when GetFilled brings nothing, so frames already queued are still shown unless
  // the stop event is set.
  if (m_Thread.joinable()) m_Thread.join();
  m_pQueue->Close();
  if (m_hDC) ReleaseDC(m_hTargetWnd, m_hDC);
  m_hDC = nullptr;
  return S_OK;
}

// Blocks until an empty buffer comes back or the stop event is set, which keeps the producer from
// running ahead by more than the fixed set of buffers.
HRESULT CSlideshowRenderer_Wnd::BorrowBuffer(CSlideshowBuffer** buffer) { return m_pQueue->GetEmpty(buffer, INFINITE); }

HRESULT CSlideshowRenderer_Wnd::PushBorrowedFrame(double t, CSlideshowBuffer* buffer) {
  return m_pQueue->PutFilled(t, buffer, INFINITE);
}

void CSlideshowRenderer_Wnd::Show(CSlideshowBuffer* buffer, double t) {
  RECT target = m_rcTarget;
  if (target.left == 0 && target.top == 0 && target.right == 0 && target.bottom == 0) GetClientRect(m_hTargetWnd, &target);
  uint32_t width = static_cast<uint32_t>(target.right - target.left);
  uint32_t height = static_cast<uint32_t>(target.bottom - target.top);
  HIMAGE image = width && height ? KIMCreateImageFast(static_cast<int>(width), static_cast<int>(height), 24, 0, nullptr)
                                 : 0;
  // Scaling comes before the wait, so that only the blit remains when the frame is due.
  if (image) KimConvertResize(buffer->GetImageForWrite(), image, width, height, kExactSize, kLinear, 0, 0);
  WaitForMoment(t);
  if (image) {
    KIMBitBlt(m_hDC, &target, image, nullptr, kCopyMode, SRCCOPY, 0);
    // The DC is held for the whole run: the frame reaches the screen now, not at the close.
    GdiFlush();
    KIMDeleteImage(image);
  }
  m_dShownTime = t;
}

void CSlideshowRenderer_Wnd::WaitForMoment(double t) {
  const auto at = static_cast<uint64_t>(std::trunc(t * 1000));
  if (!m_bTimeBaseSet) {
    // The first frame fixes the base and is due at once: at clock 10000 with t = 2 the base is
    // 8000, and a frame with t = 2.5 is due at 10500. A late frame is drawn without a wait, not
    // dropped.
    m_qwTimeBase = kp::ui::HostNowMs() - at;
    m_bTimeBaseSet = true;
  }
  const uint64_t due = m_qwTimeBase + at;
  m_dWaitingFor = t;
  for (uint64_t now = kp::ui::HostNowMs(); now < due && !IsSet(m_hStop); now = kp::ui::HostNowMs()) {
    Sleep(static_cast<DWORD>(std::min(due - now, kWaitSlice)));
  }
  m_dWaitingFor = -1;
}

void CSlideshowRenderer_Wnd::PreviewLoop() {
  // An exception that left the thread's function would end the whole process; caught, it ends only
  // this loop.
  try {
    while (!IsSet(m_hStop)) {
      CSlideshowBuffer* buffer = nullptr;
      double t = 0;
      if (m_pQueue->GetFilled(&buffer, &t) != S_OK || !buffer) {
        if (m_bStop) return;
        continue;
      }
      if (m_hDC) Show(buffer, t);
      buffer->Invalidate(TRUE, TRUE);
      m_pQueue->PutEmpty(buffer, INFINITE);
      // Gives back the reference that came with GetFilled; PutEmpty has added the queue's own.
      buffer->Release();
    }
  } catch (...) {
  }
}
