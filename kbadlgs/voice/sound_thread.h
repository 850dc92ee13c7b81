// SPDX-License-Identifier: GPL-3.0-or-later
// The sound thread of the voice-note views: a thread with a hidden window of its own under the
// caller's window. The caller posts requests to that window (records it owns and keeps
// unchanged until the answer arrives); the window plays and records through its engine and
// answers with messages to the request's reply window.
#pragma once

#include <memory>
#include <string>

#include "kbadlgs/voice/sound_engine.h"
#include "platform/media/device.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/wave_format.h"

constexpr UINT WM_SOUND_PLAY = WM_USER + 20;        // request pointer: play its data
constexpr UINT WM_SOUND_RECORD = WM_USER + 21;      // request pointer: record (mode 0 into its data, 1 into a file)
constexpr UINT WM_SOUND_RECORDED = WM_USER + 22;    // file name and length, -1 and -1, or 0 and 0
constexpr UINT WM_SOUND_PLAYED = WM_USER + 23;      // playback ended
constexpr UINT WM_SOUND_STOP = WM_USER + 24;        // stop what runs
constexpr UINT WM_SOUND_DELETETEMP = WM_USER + 26;  // delete the temporary recording
constexpr UINT WM_SOUND_SETUP = WM_USER + 27;       // setup pointer: open the sound device
constexpr UINT WM_SOUND_READY = WM_USER + 28;       // to the owner: the sound window's handle
constexpr UINT WM_SOUND_SHUTDOWN = WM_USER + 29;    // reply window: release everything, destroy the window
constexpr UINT WM_SOUND_CLOSED = WM_USER + 30;      // the sound window is gone
constexpr UINT WM_SOUND_PROGRESS = WM_USER + 31;    // bytes done, percentage 0 to 100

struct tagSoundSetup {
  HWND reply;
  const void* playback_device;  // null: the default device (the only one offered)
  const void* capture_device;
  int32_t samples_per_second;
  int32_t bits_per_sample;
  int32_t channels;
  int32_t buffer_milliseconds;
};

struct tagSoundRequest {
  int32_t mode;  // 0: the data in memory, 1: a temporary file
  BYTE* data;    // null for mode 1
  int32_t length;
  const WAVEFORMATEX* format;  // the data's format; null keeps the engine's
  HWND reply;
};

// The sound window: its engine on the sound server's default devices.
class CDSWnd : public CWnd {
 public:
  CDSWnd();
  ~CDSWnd() override;

  // The name of the last temporary recording (UTF-16, at most 260 characters).
  const wchar_t* TempFileName() const { return temp_name_; }
  // The device every sound window set up from now on plays and records on, in place of the
  // sound server (not owned; null: the sound server again). Tests give a fake device.
  static void UseDevice(kp::media::Device* device);

 protected:
  LRESULT OnSoundSetup(WPARAM, LPARAM);
  LRESULT OnSoundPlay(WPARAM, LPARAM);
  LRESULT OnSoundRecord(WPARAM, LPARAM);
  LRESULT OnSoundStop(WPARAM, LPARAM);
  LRESULT OnSoundDeleteTemp(WPARAM, LPARAM);
  LRESULT OnSoundShutdown(WPARAM, LPARAM);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowFormatRefused();
  void Release();
  LRESULT RecordToFile(const tagSoundRequest& request);

  CDirectSoundEngine engine_;
  std::unique_ptr<kp::media::Device> device_;
  HWND progress_window_ = nullptr;
  wchar_t temp_name_[260] = {};
};

class CKamSoundThread : public CWinThread {
  DECLARE_DYNCREATE(CKamSoundThread)

 public:
  // The window the thread reports to; set before the thread is resumed.
  HWND m_hOwner = nullptr;

  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  CDSWnd* window_ = nullptr;
};
