// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/src/pulse_functions.h"

namespace kp::media {

KP_FUNCTION_TABLE(PulseFunctions, Pulse, KP_PULSE_FUNCTIONS, L"" KP_PULSE_FILE)

}  // namespace kp::media
