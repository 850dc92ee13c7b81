// SPDX-License-Identifier: GPL-3.0-or-later
// A small sound player for the voice notes of images and the music of the slide show: an
// invisible child dialog that decodes one file at a time and streams it to the sound layer's
// playback stream; at the end of a sound it moves on to the next file of its list, starts
// again, or closes itself. Callers keep the player in a holder (a pointer the functions below
// write and clear with atomic exchanges): a caller that finds its holder empty knows that no
// sound plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/decoder.h"
#include "platform/media/device.h"
#include "platform/ui/afx/afxdlg.h"

// The private message the player's streams post to its window: wParam is the event
// (kPlayerPeriodPlayed, kPlayerCompleted), lParam the stream it came from.
constexpr UINT WM_PLAYER_GRAPH_EVENT = WM_USER + 172;
constexpr WPARAM kPlayerPeriodPlayed = 1;
constexpr WPARAM kPlayerCompleted = 2;

class CDlgPlayer : public CDialog {
 public:
  // `source` is one file, or in list mode a list of files, each ended by a zero character and
  // the list by an empty entry. A temporary source file is deleted with the player.
  CDlgPlayer(std::wstring source, BOOL temporary, BOOL loop, BOOL listMode);
  ~CDlgPlayer() override;

  // Makes the invisible window under `parent`, ready to play the file.
  BOOL Start(CWnd* parent, CDlgPlayer** holder);
  // Plays from where the sound stands, from its beginning when it stands at the end.
  BOOL Play();
  void Pause();

  // The entry of the list being played.
  int ListIndex() const { return listIndex_; }
  const std::wstring& CurrentFile() const { return current_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  struct Graph;

  BOOL OpenFile(const std::wstring& path);
  void Fill();
  void OnGraphEvent(WPARAM event, LPARAM stream);
  void OnCompleted();
  std::wstring ListEntry(int index) const;

  std::unique_ptr<Graph> graph_;
  CDlgPlayer** holder_ = nullptr;
  std::wstring source_;
  BOOL temporary_ = FALSE;
  BOOL loop_ = FALSE;
  BOOL listMode_ = FALSE;
  int listIndex_ = 0;
  std::wstring current_;
  uint32_t streams_ = 0;
};

// The device players open their streams on. Null (the start): the user's sound server,
// connected when a player first needs it.
void UseSoundPlayerDevice(kp::media::Device* device);

// Plays `source` under `parent` and puts the player into `holder`. In list mode `source` is a
// list of files played one after another (back to the first with `loop`); otherwise it is an
// image whose sound is played (its sound file, or its embedded voice note in a temporary file).
// FALSE, with the holder unchanged, when nothing can be played. Callers release a previous
// player of the same holder first.
BOOL PlayMediaFile(CWnd* parent, const wchar_t* source, CDlgPlayer** holder, BOOL loop, BOOL listMode);
// The browser's command: plays the voice note of one image.
inline BOOL PlayVoiceNote(CWnd* parent, const wchar_t* imagePath, CDlgPlayer** holder, BOOL loop = FALSE,
                          BOOL listMode = FALSE) {
  return PlayMediaFile(parent, imagePath, holder, loop, listMode);
}
// Pauses (`pause`) or resumes the player in the holder; nothing when it is empty. TRUE.
BOOL PauseMediaPlayer(CDlgPlayer** holder, BOOL pause);
// Takes the player out of the holder, stops it and deletes it. TRUE.
BOOL ReleaseMediaPlayer(CDlgPlayer** holder);
