// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of PulseAudio's client library that the sound device calls, loaded on the first
// connection to a sound server: a process that never plays or records never maps the library
// (and the D-Bus and sound file libraries under it).
#pragma once

#include <pulse/pulseaudio.h>

#include "platform/win/library_functions.h"

#define KP_PULSE_FUNCTIONS(X)                                                                                   \
  X(pa_context_connect) X(pa_context_disconnect) X(pa_context_get_state) X(pa_context_new)                      \
  X(pa_context_rttime_new) X(pa_context_rttime_restart) X(pa_context_set_state_callback) X(pa_context_unref)     \
  X(pa_operation_cancel) X(pa_operation_get_state) X(pa_operation_unref) X(pa_rtclock_now)                      \
  X(pa_stream_connect_playback) X(pa_stream_connect_record) X(pa_stream_cork) X(pa_stream_disconnect)           \
  X(pa_stream_drain) X(pa_stream_drop) X(pa_stream_flush) X(pa_stream_get_state) X(pa_stream_get_time)          \
  X(pa_stream_get_timing_info) X(pa_stream_new) X(pa_stream_peek) X(pa_stream_readable_size)                    \
  X(pa_stream_set_read_callback) X(pa_stream_set_state_callback) X(pa_stream_set_write_callback)                \
  X(pa_stream_unref) X(pa_stream_update_timing_info) X(pa_stream_writable_size) X(pa_stream_write)              \
  X(pa_threaded_mainloop_free) X(pa_threaded_mainloop_get_api) X(pa_threaded_mainloop_lock)                     \
  X(pa_threaded_mainloop_new) X(pa_threaded_mainloop_signal) X(pa_threaded_mainloop_start)                      \
  X(pa_threaded_mainloop_stop) X(pa_threaded_mainloop_unlock) X(pa_threaded_mainloop_wait)

namespace kp::media {

struct PulseFunctions {
  KP_PULSE_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when the client library is not present; then no sound server answers.
const PulseFunctions* Pulse();

}  // namespace kp::media
