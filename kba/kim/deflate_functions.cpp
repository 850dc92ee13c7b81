// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/deflate_functions.h"

KP_FUNCTION_TABLE(DeflateFunctions, Deflate, KBA_DEFLATE_FUNCTIONS, L"" KBA_DEFLATE_FILE)
