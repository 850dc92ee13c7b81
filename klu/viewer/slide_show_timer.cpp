// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's play state: the 100 ms timer that hides the idle cursor and advances the
// show once the shown image has stayed its time, the transitions while playing, and the sounds.
#include "klu/viewer/slide_show_wnd.h"

#include <cstdlib>

#include "klu/utils/path_helpers.h"
#include "klu/viewer/slide_show_transition.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace {

// Whether the cursor went further than the slack from where it was, in x or y.
bool MovedPastSlack(const POINT& from, const POINT& to) {
  return std::abs(to.x - from.x) > CKluSlideShow::kCursorSlack || std::abs(to.y - from.y) > CKluSlideShow::kCursorSlack;
}

}  // namespace

DWORD CKluSlideShow::Tick() { return static_cast<DWORD>(kp::ui::HostNowMs()); }

void CKluSlideShow::Play(BOOL startMusic) {
  playing = 1;
  if (settings && settings->UseEffects) {
    previewCtrl.ReleaseOpenGL();
    if (!transition) {
      transition = new CKluSlideShowTransition(settings->BgColor);
      transition->SetEnabledEffects(settings->Effect);
      transition->SetRect(ImageArea());
      transition->Init(previewCtrl.m_hWnd);
      previewCtrl.SetTransition(transition);
    }
  }
  if (settings && (!settings->ManualMode11 || settings->CursorDelay != 0)) {
    ::SetTimer(m_hWnd, kPlayTimer, kPlayTimerInterval, nullptr);
    if (imageReadyTick != 0) imageReadyTick = Tick();
  }
  if (startMusic) StartMusic();
}

void CKluSlideShow::StopPlaying(BOOL tearDown) {
  playing = 0;
  ::KillTimer(m_hWnd, kPlayTimer);
  if (!tearDown) return;
  PauseMediaPlayer(&musicPlayer, TRUE);
  if (transition) {
    transition->Stop();
    previewCtrl.SetTransition(nullptr);
    transition->Destroy();
    delete std::exchange(transition, nullptr);
  }
}

void CKluSlideShow::EndShow() {
  current = nullptr;
  if (playImageSound) ReleaseMediaPlayer(&imageSoundPlayer);
  if (playMusic) ReleaseMediaPlayer(&musicPlayer);
  if (playing) CloseViewer();
}

// The viewer's own closing comes with the viewer window; the show is its child, so closing the
// parent ends both.
void CKluSlideShow::CloseViewer() {
  HWND owner = viewer && viewer->m_hWnd ? viewer->m_hWnd : ::GetParent(m_hWnd);
  if (owner) ::PostMessageW(owner, WM_CLOSE, 0, 0);
}

CKluSlideShow::PauseGuard::PauseGuard(CKluSlideShow& show)
    : show_(show), wasPlaying_(show.playing), hadHiddenCursor_(!show.cursorVisible) {
  if (hadHiddenCursor_) show_.SetCursorShown(TRUE);
  if (wasPlaying_) {
    ::KillTimer(show_.m_hWnd, kPlayTimer);
    show_.playing = 0;
  }
}

CKluSlideShow::PauseGuard::~PauseGuard() {
  if (hadHiddenCursor_) show_.SetCursorShown(FALSE);
  if (wasPlaying_) show_.Play(FALSE);
}

void CKluSlideShow::SetCursorShown(BOOL shown) {
  if (cursorVisible == shown) return;
  ::ShowCursor(shown);
  cursorVisible = shown;
}

void CKluSlideShow::RevealCursor() {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  if (cursorVisible) return;
  if (MovedPastSlack(lastCursorPos, cursor)) {
    SetCursorShown(TRUE);
    lastCursorMoveTick = Tick();
  }
  lastCursorPos = cursor;
}

void CKluSlideShow::OnPlayTimer() {
  const DWORD now = Tick();
  if (playing && settings && settings->CursorDelay != 0) HideIdleCursor(now);
  if (playing && settings && !settings->ManualMode11) AdvanceWhenDue(now);
}

void CKluSlideShow::HideIdleCursor(DWORD now) {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  HWND under = ::WindowFromPoint(cursor);
  const bool overShow = under == m_hWnd || under == previewCtrl.m_hWnd;
  if (lastCursorMoveTick == 0) lastCursorMoveTick = now;
  const bool moved = MovedPastSlack(lastCursorPos, cursor);
  if (cursorVisible) {
    if (moved) {
      lastCursorMoveTick = now;
    } else if (now - lastCursorMoveTick >= static_cast<DWORD>(settings->CursorDelay) && overShow) {
      SetCursorShown(FALSE);
    }
  } else if (moved || !overShow) {
    SetCursorShown(TRUE);
    lastCursorMoveTick = now;
  }
  lastCursorPos = cursor;
}

// The shown image stays the interval from the moment it was ready; a transition holds the
// clock, an image's own sound holds it while it plays, and media entries stay longer.
void CKluSlideShow::AdvanceWhenDue(DWORD now) {
  const DWORD interval = static_cast<DWORD>(settings->Interval11);
  if (transition && transition->IsRunning()) {
    imageReadyTick = now;
    return;
  }
  if (imageSoundPlayer) {
    if (now - imageReadyTick > interval + kSoundHold) imageReadyTick = now - kSoundHold;
    return;
  }
  if (imageReadyTick == 0) return;
  Entry* entry = GetCurrentEntry();
  const DWORD wait = interval + (entry && entry->kind > KDA_LOADED_IMAGE ? kMediaExtraWait : 0);
  if (now - imageReadyTick <= wait || VideoStillPlaying(entry)) return;
  imageReadyTick = 0;
  DoAction(kNext);
}

// A video stays until its position reaches its duration.
BOOL CKluSlideShow::VideoStillPlaying(Entry* entry) {
  float duration = 0, position = 0;
  if (!entry || entry->kind != KDA_LOADED_VIDEO) return FALSE;
  return previewCtrl.GetDuration(&duration) && previewCtrl.GetPosition(&position) && duration > position;
}

void CKluSlideShow::StartMusic() {
  if (!playMusic || !playing) return;
  if (musicPlayer) {
    PauseMediaPlayer(&musicPlayer, FALSE);
  } else if (!musicFiles.empty() && FileExists(musicFiles.c_str())) {
    PlayMediaFile(this, musicFiles.c_str(), &musicPlayer, musicLoop, TRUE);
  }
}

void CKluSlideShow::StartImageSound(Entry* entry) {
  if (entry->kind != KDA_LOADED_IMAGE || !entry->completed || !entry->filePath[0]) return;
  ReleaseMediaPlayer(&imageSoundPlayer);
  PlayMediaFile(this, entry->filePath, &imageSoundPlayer, FALSE, FALSE);
}
