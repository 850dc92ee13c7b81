// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/charls_functions.h"

KP_FUNCTION_TABLE(CharlsFunctions, Charls, KBA_CHARLS_FUNCTIONS, L"" KBA_CHARLS_FILE)
