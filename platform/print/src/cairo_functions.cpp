// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/print/src/cairo_functions.h"

namespace kp::print {

KP_FUNCTION_TABLE(CairoFunctions, Cairo, KP_CAIRO_FUNCTIONS, L"" KP_LIBCAIRO_FILE)

}  // namespace kp::print
