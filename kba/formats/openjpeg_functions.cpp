// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/openjpeg_functions.h"

KP_FUNCTION_TABLE(OpenJpegFunctions, OpenJpeg, KBA_OPENJPEG_FUNCTIONS, L"" KBA_OPENJPEG_FILE)
