// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/message_callback.h"

namespace {
KimMessageCallback g_message_callback = nullptr;
}

KimMessageCallback KimGetMessageCallback() { return g_message_callback; }
