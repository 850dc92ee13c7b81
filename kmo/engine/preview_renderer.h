// SPDX-License-Identifier: GPL-3.0-or-later
// The preview of a slideshow in a window at its real speed. A pool of 32 buffers goes round a
// queue of two lists: the slideshow's worker takes an empty buffer, draws a frame into it and
// queues it filled with its time; the renderer's preview thread takes the filled buffers in
// order, scales each to the target rectangle, waits for the frame's time on the window host's
// clock (the desktop's, or a headless host's own), draws it and gives the buffer back. Drawing runs up to 32 frames ahead of display; a stop of
// the slideshow wakes every party and makes every queue operation refuse (E_ABORT).
#pragma once

#include <atomic>
#include <list>
#include <thread>

#include "kmo/engine/slideshow_renderer.h"

class CSlideshowBuffersFIFO2 : public CSlideshowObject {
 public:
  static constexpr int kBuffers = 32;

  // Of the slideshow's format, woken by its stop event (a duplicate is kept).
  CSlideshowBuffersFIFO2(const SSlideshowFrameFormat* format, HANDLE stop);
  ~CSlideshowBuffersFIFO2() override;

  // An empty buffer with its reference: E_ABORT on a stop, E_FAIL on a time-out or an empty
  // list.
  HRESULT GetEmpty(CSlideshowBuffer** buffer, DWORD milliseconds);
  // Back into the empty list (a reference of its own): E_ABORT on a stop or once closed.
  HRESULT PutEmpty(CSlideshowBuffer* buffer, DWORD milliseconds);
  HRESULT PutFilled(double t, CSlideshowBuffer* buffer, DWORD milliseconds);
  // The oldest filled buffer and its time, waiting 100 ms at most.
  HRESULT GetFilled(CSlideshowBuffer** buffer, double* t);

 protected:
  // The pool of new buffers in the empty list, both lists accepting.
  HRESULT OnOpen() override;
  // Both lists emptied and refusing.
  HRESULT OnClose() override;

 private:
  struct SFilled {
    CSlideshowBuffer* buffer;
    double t;
  };
  // Waits for the list's count and its mutex, each with the stop event.
  HRESULT Take(HANDLE semaphore, HANDLE mutex, DWORD milliseconds);
  HRESULT LockOrStop(HANDLE mutex, DWORD milliseconds);
  void Drain();

  HANDLE m_hStop = nullptr;
  HANDLE m_hEmptySemaphore, m_hEmptyMutex;
  std::list<CSlideshowBuffer*> m_Empty;
  BOOL m_bAcceptingEmpty = 0;
  HANDLE m_hFilledSemaphore, m_hFilledMutex;
  std::list<SFilled> m_Filled;
  BOOL m_bAcceptingFilled = 0;
};

class CSlideshowRenderer_Wnd : public CSlideshowRenderer {
 public:
  CSlideshowRenderer_Wnd(const SSlideshowFrameFormat* format, HANDLE stop);
  ~CSlideshowRenderer_Wnd() override;

  // Set by the owner before the run; an all-zero rectangle is the whole client area.
  HWND m_hTargetWnd = nullptr;
  RECT m_rcTarget{};

  int LendsBuffers() override { return 1; }
  HRESULT BorrowBuffer(CSlideshowBuffer** buffer) override;
  HRESULT PushBorrowedFrame(double t, CSlideshowBuffer* buffer) override;
  // The queue, for the owner's checks.
  CSlideshowBuffersFIFO2* GetQueue() const { return m_pQueue; }
  // The time of the frame last drawn, and of the frame waiting for its moment; -1 for none.
  double ShownTime() const { return m_dShownTime; }
  double WaitingFor() const { return m_dWaitingFor; }

 protected:
  HRESULT OnOpen() override;
  // Waits until the preview thread has shown what is queued, then lets the buffers go.
  HRESULT OnClose() override;

 private:
  void PreviewLoop();
  void Show(CSlideshowBuffer* buffer, double t);
  // Waits for the frame's moment, the first frame's moment being now; a stop of the slideshow
  // ends the wait, its end does not.
  void WaitForMoment(double t);

  CSlideshowBuffersFIFO2* m_pQueue;
  HANDLE m_hStop = nullptr;
  HDC m_hDC = nullptr;
  std::thread m_Thread;
  uint64_t m_qwTimeBase = 0;
  bool m_bTimeBaseSet = false;
  std::atomic<bool> m_bStop{false};
  std::atomic<double> m_dShownTime{-1}, m_dWaitingFor{-1};
};
