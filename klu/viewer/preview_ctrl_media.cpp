// SPDX-License-Identifier: GPL-3.0-or-later
// Animations, sound and video in the preview control. Animated images and FLIC animations
// step their frames on a 25 ms timer by the frames' delays and are composed into a buffer of
// the animation's size; sound and video play through the record's player, whose position a
// 333 ms timer reports to the owner. No end notice is awaited: a finished record is noticed
// when play, pause or stop is next pressed, and then starts again from its beginning.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "kba/folder_api.h"
#include "kba/image_scaling.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "kba/kim_pages.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/preview_ctrl_painting.h"
#include "platform/gdi/blit.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/image_list.h"
#include "platform/ui/user.h"

namespace {

using preview_painting::FillArea;
using preview_painting::FillMargins;
using preview_painting::FittedRect;

constexpr UINT kFrameStep = 25;
constexpr UINT kPositionPoll = 333;
constexpr COLORREF kWhite = 0xFFFFFF;
// The player's state changes have taken effect when its calls return; the wait for the
// stopped state is bounded all the same.
constexpr int kStopWaits = 10;

// Delays are kept in hundredths of a second; very short ones are shown at a tenth.
unsigned DelayMs(unsigned hundredths) { return (hundredths < 5 ? 10 : hundredths) * 10; }

// The loop count of an animation record as frames are played: -1 endless (count 0 or no
// record), else how often the animation is played.
int LoopsLeft(HIMAGE image) {
  KimAnimateInfo info{};
  if (!KIMGetAnimateInfo(image, &info)) return -1;
  delete[] info.comment;
  return info.loop_count == 0 ? -1 : std::abs(info.loop_count);
}

}  // namespace

// ---- Records by kind ----

BOOL CKluPreviewCtrl::IsAnimation() const {
  return record && (record->kind == KDA_LOADED_FRAMES || record->kind == KDA_LOADED_ANIMATION) && frameDelays;
}

BOOL CKluPreviewCtrl::IsSoundOrVideo() const {
  return record && (record->kind == KDA_LOADED_AUDIO || record->kind == KDA_LOADED_VIDEO) && graph;
}

FLICFile* CKluPreviewCtrl::Flic() const {
  return record && record->kind == KDA_LOADED_ANIMATION ? static_cast<FLICFile*>(record->object) : nullptr;
}

int CKluPreviewCtrl::LoopsOfRecord() const {
  return record && record->kind == KDA_LOADED_FRAMES ? LoopsLeft(reinterpret_cast<HIMAGE>(record->object)) : -1;
}

// ---- Setting up ----

BOOL CKluPreviewCtrl::StartAnimation() {
  const auto image = reinterpret_cast<HIMAGE>(record->object);
  KimAnimateInfo info{};
  if (!image || !KIMGetAnimateInfo(image, &info)) return FALSE;
  delete[] info.comment;
  lastDrawnFrame = -1;
  currentFrame = 0;
  frameCount = static_cast<int>(info.frame_count);
  loopsLeft = info.loop_count == 0 ? -1 : std::abs(info.loop_count);
  if (frameCount > 1 && info.screen_width > 0 && info.screen_height > 0) {
    frameBuffer = KIMCreateImage(static_cast<int>(info.screen_width), static_cast<int>(info.screen_height), 24);
    frameDelays = new (std::nothrow) unsigned[frameCount]();
  }
  if (!frameBuffer || !frameDelays) {
    ResetAnimation();
    return FALSE;
  }
  KIMGetImageFramesDelay(image, frameDelays, frameCount);
  for (int i = 0; i < frameCount; ++i) frameDelays[i] = DelayMs(frameDelays[i]);
  StartFrameTimer();
  return TRUE;
}

BOOL CKluPreviewCtrl::StartFlic() {
  FLICFile* flic = Flic();
  if (!flic) return FALSE;
  currentFrame = 0;
  lastDrawnFrame = -1;
  loopsLeft = -1;
  frameCount = flic->frameCount;
  if (frameCount > 1) {
    frameBuffer = KIMCreateImage(flic->width, flic->height, 8);
    frameDelays = new (std::nothrow) unsigned[frameCount];
  }
  if (!frameBuffer || !frameDelays) {
    ResetAnimation();
    return FALSE;
  }
  std::fill(frameDelays, frameDelays + frameCount, static_cast<unsigned>(flic->speed));
  StartFrameTimer();
  return TRUE;
}

// The first frame is shown at once; the measurement of its delay starts at the first step.
void CKluPreviewCtrl::StartFrameTimer() {
  frameTick = 0;
  if (!m_hWnd) return;
  SetTimer(kAnimationTimer, kFrameStep, nullptr);
  Invalidate(TRUE);
}

BOOL CKluPreviewCtrl::PrepareSound() {
  auto* media = static_cast<IKdaMediaFile*>(record->object);
  graph.Reset();
  if (!media || FAILED(media->QueryInterface(IID_IKdaMediaPlayer, graph.PutVoid()))) {
    graph.Reset();
    return FALSE;
  }
  graph->PutCurrentPosition(0);
  if (m_hWnd) SetTimer(kMediaPollTimer, kPositionPoll, nullptr);
  if (m_hWnd) Invalidate(TRUE);
  return TRUE;
}

BOOL CKluPreviewCtrl::PrepareVideo() {
  if (!PrepareSound()) return FALSE;
  if (m_hWnd) {
    // The video window's clicks and keys reach the control as if made on it.
    graph->PutOwner(m_hWnd);
    graph->PutMessageDrain(m_hWnd);
  }
  graph->Pause();  // cues the first frame
  PlaceVideoWindow();
  graph->PutVisible(TRUE);
  customize->OnPositionChanged();
  return TRUE;
}

// The video window is hidden and handed to the main window, so that it is never left in a
// control about to let its player go.
void CKluPreviewCtrl::StopVideo() {
  if (!graph) return;
  graph->Stop();
  int32_t state = 0;
  for (int wait = 0; wait < kStopWaits && SUCCEEDED(graph->GetState(1000, &state)) && state != 0; ++wait) {
  }
  graph->PutVisible(FALSE);
  graph->PutMessageDrain(nullptr);
  CWnd* main = AfxGetMainWnd();
  graph->PutOwner(main ? main->m_hWnd : nullptr);
  graph.Reset();
}

// ---- Playing ----

void CKluPreviewCtrl::SetPlayState(int state) {
  playState = state;
  customize->OnPlayStateChanged();
}

void CKluPreviewCtrl::SetMediaPosition(double seconds) { graph->PutCurrentPosition(seconds); }

void CKluPreviewCtrl::CheckEnd() {
  if (IsAnimation()) CheckFinishedAnimation();
  if (IsSoundOrVideo()) CheckEndOfMedia();
}

void CKluPreviewCtrl::CheckFinishedAnimation() {
  if (loopsLeft != 0 || currentFrame != frameCount - 1) return;
  if (playState != 0) SetPlayState(0);
  GoToFrame(0);
  loopsLeft = LoopsOfRecord();
}

// A file whose length is unknown (0) never counts as played to its end.
void CKluPreviewCtrl::CheckEndOfMedia() {
  double position = 0, duration = 0;
  graph->GetCurrentPosition(&position);
  graph->GetDuration(&duration);
  if (duration <= 0 || position < duration) return;
  SetMediaPosition(0);
  customize->OnPositionChanged();
  graph->Pause();
  if (playState != 0) SetPlayState(0);
  SetMediaPosition(0);
}

void CKluPreviewCtrl::Play() {
  if (!record) return;
  CheckEnd();
  if (playState == 2 || (!IsAnimation() && !IsSoundOrVideo())) return;
  if (IsAnimation()) {
    frameTick = 0;
  } else {
    double position = 0, duration = 0;
    graph->GetCurrentPosition(&position);
    graph->GetDuration(&duration);
    if (position == duration) SetMediaPosition(0);
    graph->Run();
    PlaceVideoWindow();
  }
  SetPlayState(2);
}

void CKluPreviewCtrl::Pause() {
  if (!record) return;
  CheckEnd();
  if (playState == 1 || (!IsAnimation() && !IsSoundOrVideo())) return;
  if (IsSoundOrVideo()) graph->Pause();
  SetPlayState(1);
}

void CKluPreviewCtrl::Stop() {
  if (!record) return;
  CheckEnd();
  if (playState == 0 || (!IsAnimation() && !IsSoundOrVideo())) return;
  if (IsAnimation()) {
    lastDrawnFrame = -1;
    currentFrame = 0;
    customize->OnPositionChanged();
    if (m_hWnd) Invalidate(TRUE);
  } else {
    // The first frame stays on screen: the player is paused there, not stopped.
    SetMediaPosition(0);
    customize->OnPositionChanged();
    graph->Pause();
  }
  SetPlayState(0);
}

void CKluPreviewCtrl::TogglePlay() {
  if (!record) return;
  CheckEnd();
  if (playState == 2) {
    Pause();
  } else {
    Play();
  }
}

int CKluPreviewCtrl::GetPlayStateToKeep() const {
  return record && record->kind >= KDA_LOADED_FRAMES && record->kind <= KDA_LOADED_VIDEO ? playState : resumeState;
}

// ---- Position ----

BOOL CKluPreviewCtrl::GetDuration(float* out) {
  if (!out) return FALSE;
  *out = 0;
  if (!record || record->kind < KDA_LOADED_FRAMES || record->kind > KDA_LOADED_VIDEO) return FALSE;
  double seconds = 0;
  if (record->kind <= KDA_LOADED_ANIMATION) {
    *out = static_cast<float>(std::max(frameCount - 1, 0));
  } else if (graph && SUCCEEDED(graph->GetDuration(&seconds))) {
    *out = static_cast<float>(seconds);
  }
  return TRUE;
}

BOOL CKluPreviewCtrl::GetPosition(float* out) {
  if (!out) return FALSE;
  *out = 0;
  if (!record || record->kind < KDA_LOADED_FRAMES || record->kind > KDA_LOADED_VIDEO) return FALSE;
  double seconds = 0;
  if (record->kind <= KDA_LOADED_ANIMATION) {
    *out = static_cast<float>(currentFrame);
  } else if (graph && SUCCEEDED(graph->GetCurrentPosition(&seconds))) {
    *out = static_cast<float>(seconds);
  }
  return TRUE;
}

void CKluPreviewCtrl::Seek(float position) {
  if (IsAnimation()) {
    GoToFrame(position);
  } else if (IsSoundOrVideo()) {
    SetMediaPosition(position);
    customize->OnPositionChanged();
  }
}

void CKluPreviewCtrl::GoToFrame(float frame) {
  if (frameCount <= 0 || std::isnan(frame)) return;
  const float last = static_cast<float>(frameCount - 1);
  const int index = static_cast<int>(std::clamp(frame, 0.0f, last) + 0.5f);
  if (index == currentFrame) return;
  currentFrame = index;
  customize->OnPositionChanged();
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

// ---- Timers ----

void CKluPreviewCtrl::OnMediaTimer(UINT_PTR id) {
  if (playState != 2) return;
  if (id == kAnimationTimer && IsAnimation()) StepFrame();
  if (id == kMediaPollTimer && IsSoundOrVideo()) customize->OnPositionChanged();
}

// The timer message's time follows the window host's clock.
void CKluPreviewCtrl::StepFrame() {
  const auto now = static_cast<DWORD>(GetMessageTime());
  if (frameTick == 0) frameTick = now;
  int next = currentFrame;
  if (frameDelays[currentFrame] < now - frameTick) next = currentFrame + 1;
  if (next >= frameCount) {
    if (loopsLeft > 0) --loopsLeft;
    next = loopsLeft == -1 || loopsLeft > 0 ? 0 : frameCount - 1;
  }
  if (next == currentFrame) return;
  currentFrame = next;
  if (m_hWnd) {
    Invalidate(TRUE);
    UpdateWindow();
  }
  customize->OnPositionChanged();
  frameTick = now;
}

// ---- The video window ----

void CKluPreviewCtrl::PlaceVideoWindow() {
  int width = 0, height = 0;
  if (!graph || !record || record->kind != KDA_LOADED_VIDEO || !m_hWnd) return;
  if (FAILED(graph->GetVideoSize(&width, &height)) || width <= 0 || height <= 0) return;
  RECT client{};
  GetClientRect(&client);
  const RECT r = FittedRect(client, width, height);
  graph->SetWindowPosition(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// ---- Painting ----

void CKluPreviewCtrl::PaintMedia(HDC dc, const RECT& client) {
  switch (record->kind) {
    case KDA_LOADED_VIDEO:
      PaintVideoMargins(dc, client);
      break;
    case KDA_LOADED_AUDIO:
      PaintSound(dc, client);
      break;
    default:
      if (frameBuffer) {
        PaintFrame(dc, client);
      } else {
        FillArea(dc, client, Background());
      }
      break;
  }
}

void CKluPreviewCtrl::PaintFrame(HDC dc, const RECT& client) {
  if (record->kind == KDA_LOADED_FRAMES) {
    ComposeAnimationFrame();
  } else {
    DecodeFlicFrame();
  }
  lastDrawnFrame = currentFrame;
  const int width = KIMWidth(frameBuffer), height = KIMHeight(frameBuffer);
  RECT destination = FittedRect(client, width, height);
  const int fittedWidth = destination.right - destination.left, fittedHeight = destination.bottom - destination.top;
  HIMAGE shown = frameBuffer;
  HIMAGE made[2] = {};
  if (fittedWidth != width || fittedHeight != height) {
    HIMAGE source = frameBuffer;
    if (KIMbpp(source) != 24) source = made[0] = KimMakeTrueColor(source, -1);
    made[1] = source ? KIMCreateImage(fittedWidth, fittedHeight, 24) : 0;
    if (made[1] && IPLResize(source, made[1], fittedWidth, fittedHeight, 1, 1)) shown = made[1];
  }
  KIMStretchBlt(dc, &destination, shown, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  FillMargins(dc, client, destination, Background());
  for (HIMAGE image : made) {
    if (image) KIMDeleteImage(image);
  }
}

// The next frame is composed over the buffer; any other one is rendered from the first.
void CKluPreviewCtrl::ComposeAnimationFrame() {
  const auto image = reinterpret_cast<HIMAGE>(record->object);
  if (lastDrawnFrame != -1 && currentFrame == lastDrawnFrame + 1) {
    RECT whole{0, 0, KIMWidth(frameBuffer), KIMHeight(frameBuffer)};
    KIMStretchBltFrame(frameBuffer, &whole, image, currentFrame, &whole, 1, SRCCOPY, 0, kWhite, 0);
  } else if (currentFrame != lastDrawnFrame) {
    KIMFillImageByRGBColor(frameBuffer, kWhite);
    KIMRenderFrames(image, frameBuffer, 0, 0, 0, currentFrame, kWhite, 0, 1);
  }
}

// The decoder goes on by one frame when that is the one wanted, else it decodes from the start.
void CKluPreviewCtrl::DecodeFlicFrame() {
  FLICFile* flic = Flic();
  if (lastDrawnFrame != -1 && currentFrame == lastDrawnFrame + 1 && currentFrame == flic->currentFrame + 1) {
    FLICStreamGetNextFrame(flic);
    FLICStreamFillImage8(flic, frameBuffer, 1);
  } else if (currentFrame != lastDrawnFrame) {
    KIMFillImageByIndexColor(frameBuffer, 0);
    FLICStreamSetCurFrame(flic, 0);
    for (int frame = 0; frame <= currentFrame; ++frame) FLICStreamGetNextFrame(flic);
    FLICStreamFillImage8(flic, frameBuffer, 0);
  }
  flic->currentFrame = static_cast<uint16_t>(currentFrame);
}

// The video window paints itself; only the bands around it are the control's.
void CKluPreviewCtrl::PaintVideoMargins(HDC dc, const RECT& client) {
  int width = 0, height = 0;
  if (!graph || FAILED(graph->GetVideoSize(&width, &height)) || width <= 0 || height <= 0) {
    FillArea(dc, client, Background());
    return;
  }
  FillMargins(dc, client, FittedRect(client, width, height), Background());
}

void CKluPreviewCtrl::PaintSound(HDC dc, const RECT& client) {
  FillArea(dc, client, Background());
  const HIMAGELIST icons = iconIndex != -1 ? KdaFolderGetImageList(1) : nullptr;
  int width = 0, height = 0;
  if (!icons || !ImageList_GetIconSize(icons, &width, &height)) return;
  ImageList_SetBkColor(icons, WindowColour());
  ImageList_Draw(icons, iconIndex, dc, (client.left + client.right - width) / 2, (client.top + client.bottom - height) / 2,
                 ILD_TRANSPARENT);
}
