// SPDX-License-Identifier: GPL-3.0-or-later
// How many temporary wrappers (FromHandle objects for handles without one of their own) the
// calling thread holds; the idle loop deletes them, and tests check that it does.
#pragma once

#include <cstddef>

#include "platform/win/export.h"

namespace kp::afx {

KPLATFORM_API size_t TemporaryWindowCount();
// Drawing objects and DCs together.
KPLATFORM_API size_t TemporaryGdiWrapperCount();

}  // namespace kp::afx
