// SPDX-License-Identifier: GPL-3.0-or-later
// The voice-note panel: the record-and-play strip a page embeds as a child dialog. It owns
// one sound and one sound thread; its buttons play, stop, record a new note, record over the
// note, delete it, edit it in an outside sound editor and change its format, and its waveform
// view shows the sound with a moving marker while it plays.
#pragma once

#include <memory>
#include <string>

#include "kbadlgs/voice/sound_thread.h"
#include "kbadlgs/voice/wave_file_text.h"
#include "kbadlgs/voice/wave_view.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "platform/ui/afx/afxdlg.h"

class CAudioDlg : public CDialog {
 public:
  CAudioDlg();
  ~CAudioDlg() override;

  BOOL OnInitDialog() override;

  // Stops, then waits (dispatching messages) until the sound is no longer busy.
  void StopAndWait();
  void EnableButtons(BOOL play, BOOL record, BOOL stop, BOOL stop2);
  // Takes the sound (may be null) in place of the current one, which is deleted.
  void SetSound(CWaveFileText* sound);
  CWaveFileText* Sound() const { return sound_.get(); }
  void SetReadOnly(BOOL readOnly) { editable_ = !readOnly; }
  void RedrawWaveform();
  // Ends the sound thread and hides the panel (also the panel's cancel).
  void Close();

  // The outside sound editor's command: the program and its own arguments, split by the
  // Windows command-line rules; the sound's file is added as one more argument.
  std::wstring m_editor;
  // The sound thread's window: null until it is ready, and again once it is gone.
  HWND SoundWindow() const { return sound_window_; }
  CWaveView& WaveView() { return wave_view_; }

 protected:
  void OnCancel() override;
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  void OnPlay();
  void OnStop();
  void OnRecordOver();
  void OnRecordNew();
  void OnDelete();
  void OnFormat();
  void OnEditOutside();
  LRESULT OnSoundReady(WPARAM, LPARAM);
  LRESULT OnSoundRecorded(WPARAM, LPARAM);
  LRESULT OnSoundPlayed(WPARAM, LPARAM);
  LRESULT OnSoundProgress(WPARAM, LPARAM);
  LRESULT OnSoundClosed(WPARAM, LPARAM);
  LRESULT OnWaveViewRedraw(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void StartSoundThread();
  void EndSoundThread();
  void KillMarkerTimer();
  void EnableForNoSound();
  void EnableWhileBusy();
  // Hands the sound to the sound window with the message (a new recording: no samples) and
  // leaves only the stop buttons enabled.
  void PostRequest(UINT message, bool newRecording);
  void UpdatePositionText(int32_t bytes = 0);
  // A new empty note in the format the user chooses; false on cancel or failure.
  bool MakeNewSound();
  void TakeRecordedFile(const wchar_t* name, int32_t length);
  // Runs the outside editor on the file and waits for it; false when it cannot start.
  bool RunEditor(const std::string& file);
  void AskForEditedSound(const std::string& file);
  int Ask(UINT textId, UINT type);
  HWND WindowToDisable() const;

  CKBitmapButton play_, stop_, stop2_, record_;
  CWaveView wave_view_;
  std::unique_ptr<CWaveFileText> sound_;
  CKamSoundThread* thread_ = nullptr;
  HWND sound_window_ = nullptr;
  tagSoundSetup setup_{};
  tagSoundRequest request_{};
  UINT_PTR timer_ = 0;
  double step_ = 0;
  double marker_ = 0;
  bool skip_tick_ = false;
  bool editable_ = true;
};
