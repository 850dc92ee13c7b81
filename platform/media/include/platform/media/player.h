// SPDX-License-Identifier: GPL-3.0-or-later
// Playing a sound or video file through FFmpeg's libraries: the sound goes to a device's
// playback stream and leads the clock; video frames are converted to 32-bit BGRA with
// libswscale and handed to a target when their time on that clock comes. A file without
// sound, or a player without a device, keeps its video on the system clock.
//
// The player runs its own threads (reading and decoding, sound, video); its calls come from
// one controlling thread. Frames are never dropped: a late frame is shown late and counted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/device.h"
#include "platform/media/export.h"
#include "platform/media/sound.h"

namespace kp::media {

// A converted frame, valid during the call only: top-down rows of BGRA pixels.
struct VideoFrame {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  int64_t position_ms = 0;  // from the file's start
};

// Receives frames on the player's video thread; copies what it keeps and returns soon.
class VideoTarget {
 public:
  virtual ~VideoTarget() = default;
  virtual void OnFrame(const VideoFrame& frame) = 0;
};

enum class PlayState { kStopped, kPaused, kRunning };

struct PlayerCounts {
  uint64_t frames_shown = 0;
  uint64_t frames_late = 0;  // shown more than one frame's time after theirs
};

class KPLATFORM_MEDIA_API Player {
 public:
  // `device` (not owned, may be null: the file plays without sound) outlives the player.
  explicit Player(Device* device);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Opens the file stopped at its start; kCannotOpen for a missing or unknown file,
  // kNoSound when it has neither a sound nor a video stream that decodes.
  Status Open(const std::string& path);
  bool HasVideo() const;
  bool HasSound() const;
  int VideoWidth() const;
  int VideoHeight() const;
  // The playing time the file states, in milliseconds (0 when it does not tell).
  int64_t DurationMs() const;

  // The target (not owned, may be null) of the frames from now on.
  void SetTarget(VideoTarget* target);

  // Plays from the position.
  void Run();
  // Holds the position; from stopped, shows the frame there.
  void Pause();
  // Halts and rewinds to the start, showing the first frame.
  void Stop();
  PlayState state() const;

  // The time played, in milliseconds, within 0 ... the duration.
  int64_t PositionMs() const;
  // Moves to the time (clamped to the file); the frame there is shown, playing goes on when
  // it played.
  void Seek(int64_t milliseconds);
  // Whether everything up to the end of the file was played, or the sound server dropped the
  // sound of a file without video (failure() tells which).
  bool Ended() const;
  // kStreamFailed once the sound server dropped the sound stream, else kOk. A file without video
  // then ends, paused where its sound stopped; a video plays on, silent, on the system clock.
  // Run after a pause plays on with a new stream; a seek or a stop clears the failure.
  Status failure() const;

  PlayerCounts counts() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kp::media
