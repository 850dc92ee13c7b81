// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/print/src/cups_functions.h"

namespace kp::print {

KP_FUNCTION_TABLE(CupsFunctions, Cups, KP_CUPS_FUNCTIONS, L"" KP_LIBCUPS_FILE)

}  // namespace kp::print
