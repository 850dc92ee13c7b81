// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/media_player.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "kba/kim.h"
#include "kba/media/media_video_surface.h"
#include "kba/orv_unknown.h"
#include "platform/media/player.h"
#include "platform/media/sound_server.h"

namespace {

// One connection to the user's sound server for every player of the process, made at the
// first player: a missing server costs its wait once, and later players play without sound.
// The connection is made in the static's own initialisation, so that the sound library's
// function table, made during it, is still there when the connection ends at the exit.
kp::media::Device* SharedSoundDevice() {
  static const std::unique_ptr<kp::media::Device> device = [] {
    kp::media::Status status = kp::media::Status::kOk;
    return kp::media::ConnectSoundServer("Kelvo", &status);
  }();
  return device.get();
}

class CKdaMediaPlayer : public COrvUnknown<IKdaMediaPlayer, IID_IKdaMediaPlayer> {
 public:
  CKdaMediaPlayer() : player_(SharedSoundDevice()) { player_.SetTarget(&surface_); }
  ~CKdaMediaPlayer() override { player_.SetTarget(nullptr); }

  bool Open(const std::string& path) { return player_.Open(path) == kp::media::Status::kOk; }

  HRESULT Run() override {
    player_.Run();
    return S_OK;
  }
  HRESULT Pause() override {
    player_.Pause();
    return S_OK;
  }
  HRESULT Stop() override {
    player_.Stop();
    return S_OK;
  }
  HRESULT GetState(int32_t, int32_t* state) override {
    if (!state) return E_POINTER;
    *state = static_cast<int32_t>(player_.state());
    return player_.failure() == kp::media::Status::kOk ? S_OK : KDA_E_MEDIA_SOUND_LOST;
  }
  HRESULT GetDuration(double* seconds) override {
    if (!seconds) return E_POINTER;
    *seconds = double(player_.DurationMs()) / 1000;
    return S_OK;
  }
  HRESULT GetCurrentPosition(double* seconds) override {
    if (!seconds) return E_POINTER;
    *seconds = double(player_.PositionMs()) / 1000;
    return S_OK;
  }
  HRESULT PutCurrentPosition(double seconds) override {
    if (!std::isfinite(seconds)) return E_INVALIDARG;
    player_.Seek(std::llround(std::clamp(seconds, 0.0, 1e9) * 1000));
    return S_OK;
  }
  HRESULT GetVideoSize(int* width, int* height) override {
    if (!width || !height) return E_POINTER;
    if (!player_.HasVideo()) return E_NOINTERFACE;
    *width = player_.VideoWidth();
    *height = player_.VideoHeight();
    return S_OK;
  }
  HRESULT GetCurrentImage(HIMAGE* image) override {
    if (!image) return E_POINTER;
    *image = 0;
    if (!player_.HasVideo()) return E_NOINTERFACE;
    *image = surface_.Image();
    return *image ? S_OK : E_FAIL;
  }
  HRESULT PutOwner(HWND owner) override {
    if (!player_.HasVideo()) return E_NOINTERFACE;
    return surface_.SetOwner(owner) ? S_OK : E_FAIL;
  }
  HRESULT SetWindowPosition(int left, int top, int width, int height) override {
    if (!player_.HasVideo()) return E_NOINTERFACE;
    return surface_.Place(left, top, width, height) ? S_OK : E_FAIL;
  }
  HRESULT PutVisible(BOOL visible) override {
    if (!player_.HasVideo()) return E_NOINTERFACE;
    return surface_.Show(visible != FALSE) ? S_OK : E_FAIL;
  }
  HRESULT PutMessageDrain(HWND drain) override {
    if (!player_.HasVideo()) return E_NOINTERFACE;
    surface_.SetDrain(drain);
    return S_OK;
  }

 private:
  CKdaVideoSurface surface_;  // outlives the player's threads
  kp::media::Player player_;
};

}  // namespace

IKdaMediaPlayer* KdaCreateMediaPlayer(const std::string& path) {
  auto* player = new (std::nothrow) CKdaMediaPlayer();
  if (!player) return nullptr;
  player->AddRef();
  if (!player->Open(path)) {
    player->Release();
    return nullptr;
  }
  return player;
}
