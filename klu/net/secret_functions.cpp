// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/secret_functions.h"

#if KELVO_HAVE_LIBSECRET
// Defines the table of libsecret functions that Secret() hands out.
KP_FUNCTION_TABLE(SecretFunctions, Secret, KLU_SECRET_FUNCTIONS, L"" KLU_SECRET_FILE, L"" KLU_SECRET_GLIB_FILE)
#endif
