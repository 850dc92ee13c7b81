// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/voice/sound_thread.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "kba/kim_streams.h"
#include "kbadlgs/res/voice_ids.h"
#include "kbadlgs/voice/voice_files.h"
#include "platform/media/sound_server.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/win/file_ops.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// The name sound servers show for the voice notes' streams.
constexpr const char* kProgramName = "Kelvo voice notes";

// Atomic because UseDevice may store it on one thread while a sound thread reads it in
// OnSoundSetup; a window that is already set up keeps the device it has.
std::atomic<kp::media::Device*> given_device{nullptr};

}  // namespace

// Handlers can nest: while a play or record handler waits, the engine's waiter dispatches this
// window's messages, so a stop, a new request or a shutdown runs inside the handler still waiting.
BEGIN_MESSAGE_MAP(CDSWnd, CWnd)
  ON_MESSAGE(WM_SOUND_SETUP, OnSoundSetup)
  ON_MESSAGE(WM_SOUND_PLAY, OnSoundPlay)
  ON_MESSAGE(WM_SOUND_RECORD, OnSoundRecord)
  ON_MESSAGE(WM_SOUND_STOP, OnSoundStop)
  ON_MESSAGE(WM_SOUND_DELETETEMP, OnSoundDeleteTemp)
  ON_MESSAGE(WM_SOUND_SHUTDOWN, OnSoundShutdown)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDSWnd::CDSWnd() {
  // Runs inside the engine's streaming loop, so it posts and does not wait for the receiver. The
  // window is looked up at each call, so a later request redirects the progress.
  engine_.SetProgress([this](uint32_t bytes, uint32_t percent) {
    if (progress_window_) ::PostMessageW(progress_window_, WM_SOUND_PROGRESS, bytes, percent);
  });
}

CDSWnd::~CDSWnd() { Release(); }

void CDSWnd::UseDevice(kp::media::Device* device) { given_device = device; }

// Reached from shutdown, OnDestroy and the destructor, so it must bear repeating. The engine holds
// a plain pointer and has to drop it before `device_` frees the object.
void CDSWnd::Release() {
  engine_.Stop();
  engine_.SetDevice(nullptr);
  device_.reset();
}

void CDSWnd::ShowFormatRefused() {
  // The box is modal: the caller posts its answer only after the user closes it.
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), IDS_SOUND_FORMAT_REFUSED);
  ::MessageBoxW(m_hWnd, text, L"DirectSound", MB_OK | MB_ICONERROR);
}

LRESULT CDSWnd::OnSoundSetup(WPARAM, LPARAM lParam) {
  const auto* setup = reinterpret_cast<const tagSoundSetup*>(lParam);
  if (!setup) return 0;
  // Mono, 22050 Hz, 16 bits and 1000 ms give a buffer of 44100 bytes, handled in halves of 22050.
  engine_.SetFormat(setup->channels, setup->samples_per_second, setup->bits_per_sample, setup->buffer_milliseconds);
  progress_window_ = m_hWnd;
  // One connection serves both sides; without a server both stay missing.
  if (kp::media::Device* device = given_device) {
    engine_.SetDevice(device);
  } else if (!device_) {
    // A failed connection leaves `device_` null, so the next setup message tries again.
    kp::media::Status status = kp::media::Status::kOk;
    device_ = kp::media::ConnectSoundServer(kProgramName, &status);
    engine_.SetDevice(device_.get());
  }
  return 0;
}

LRESULT CDSWnd::OnSoundPlay(WPARAM, LPARAM lParam) {
  const auto* request = reinterpret_cast<const tagSoundRequest*>(lParam);
  if (!request) return 0;
  if (request->reply) progress_window_ = request->reply;
  // An older operation waiting further up the stack ends either way: a new Start clears this event
  // but raises the generation, and if no Start follows, the event itself ends it.
  engine_.Stop();
  if (request->format && !engine_.SetPlaybackFormat(request->format)) {
    ShowFormatRefused();
  } else {
    engine_.Play(request->data, request->length);
  }
  // Posted however the playback ended, even if it never started. The request is read again here,
  // after the wait, so its owner must keep it until this answer.
  if (request->reply) ::PostMessageW(request->reply, WM_SOUND_PLAYED, 0, 0);
  return 0;
}

LRESULT CDSWnd::OnSoundRecord(WPARAM, LPARAM lParam) {
  const auto* request = reinterpret_cast<const tagSoundRequest*>(lParam);
  if (!request) return 0;
  progress_window_ = request->reply;
  if (request->mode == 1) return RecordToFile(*request);
  engine_.Stop();
  if (request->format && !engine_.SetCaptureFormat(request->format)) {
    ShowFormatRefused();
  } else {
    // Returns once `length` bytes, cut to whole sample frames, are recorded, or earlier on a stop;
    // the answer does not tell how many arrived.
    engine_.CaptureToMemory(request->data, request->length);
  }
  ::PostMessageW(request->reply, WM_SOUND_RECORDED, 0, 0);
  return 0;
}

// Records into a new file of this user's private runtime folder (no other user can read the
// recording), created exclusively, until stopped.
LRESULT CDSWnd::RecordToFile(const tagSoundRequest& request) {
  const auto failed = [&] {
    ::PostMessageW(request.reply, WM_SOUND_RECORDED, static_cast<WPARAM>(-1), -1);
    return -1;
  };
  const std::optional<std::string> folder = kp::PrivateRuntimeFolder();
  // The answer carries a pointer to this member, so the name holds only until the next recording
  // overwrites it or the window object goes.
  if (!folder || !GetTempFileNameW(kp::Utf8ToWide(*folder).c_str(), L"kim", 0, temp_name_)) return failed();
  tagSTREAMCB file{};
  if (!OpenFileStreamW(temp_name_, L"wb", &file, TRUE)) return failed();
  engine_.Stop();
  if (request.format && !engine_.SetCaptureFormat(request.format)) {
    ShowFormatRefused();
    CloseFileStream(&file, TRUE);
    return failed();
  }
  // Also false when a newer operation replaced this one, which is then answered as failed.
  const BOOL written = engine_.CaptureToFile(&file);
  file.seek(&file, 0, SEEK_END);
  const uint32_t length = file.tell(&file);
  CloseFileStream(&file, TRUE);
  if (!written) return failed();
  ::PostMessageW(request.reply, WM_SOUND_RECORDED, reinterpret_cast<WPARAM>(temp_name_), static_cast<LPARAM>(length));
  return 0;
}

LRESULT CDSWnd::OnSoundStop(WPARAM, LPARAM) {
  engine_.Stop();
  return 0;
}

LRESULT CDSWnd::OnSoundDeleteTemp(WPARAM, LPARAM) {
  // Empty until a first recording has got its name.
  if (temp_name_[0]) DeleteFileW(temp_name_);
  return 0;
}

LRESULT CDSWnd::OnSoundShutdown(WPARAM wParam, LPARAM) {
  const auto reply = reinterpret_cast<HWND>(wParam);
  Release();
  // Runs OnDestroy, and so Release a second time, before the reply is posted.
  DestroyWindow();
  if (reply) ::PostMessageW(reply, WM_SOUND_CLOSED, 0, 0);
  return 0;
}

void CDSWnd::OnDestroy() {
  Release();
  CWnd::OnDestroy();
}

IMPLEMENT_DYNCREATE(CKamSoundThread, CWinThread)

BOOL CKamSoundThread::InitInstance() {
  CWinThread::InitInstance();
  window_ = new (std::nothrow) CDSWnd;
  if (!window_) return FALSE;
  if (window_->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 20, 20), CWnd::FromHandle(m_hOwner), 666))
    ::PostMessageW(m_hOwner, WM_SOUND_READY, reinterpret_cast<WPARAM>(window_->m_hWnd), 0);
  return TRUE;
}

int CKamSoundThread::ExitInstance() {
  if (window_) {
    // Null after a shutdown message has already destroyed the window. Otherwise it must be
    // destroyed here, since only the thread that created a window can destroy it.
    if (window_->m_hWnd) window_->DestroyWindow();
    delete window_;
    window_ = nullptr;
  }
  return CWinThread::ExitInstance();
}
