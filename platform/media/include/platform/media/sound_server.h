// SPDX-License-Identifier: GPL-3.0-or-later
// The real sound device: a connection to the user's sound server (see sound.h).
#pragma once

#include <memory>
#include <string>

#include "platform/media/device.h"
#include "platform/media/export.h"

namespace kp::media {

// Connects to the user's sound server (PulseAudio, or PipeWire through its PulseAudio
// service), found as its client library finds it: PULSE_SERVER, then the user's runtime
// folder; a server is never started. Streams play to the default sink and record from the
// default source. Null, with kNoServer in `status`, when none answers within five seconds.
KPLATFORM_MEDIA_API std::unique_ptr<Device> ConnectSoundServer(const std::string& program, Status* status);

}  // namespace kp::media
