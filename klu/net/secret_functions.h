// SPDX-License-Identifier: GPL-3.0-or-later
// libsecret, loaded on the first password or text that the desktop's Secret Service keeps, so a
// start that asks for none maps neither it nor GIO and the libraries under them.
#pragma once

#if KELVO_HAVE_LIBSECRET
#include <libsecret/secret.h>

#include "platform/win/library_functions.h"

#define KLU_SECRET_FUNCTIONS(X)                                                                           \
  X(secret_password_lookup_sync) X(secret_password_store_sync) X(secret_password_clear_sync) \
  X(secret_password_free) X(g_error_free)
struct SecretFunctions {
  KLU_SECRET_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when libsecret is not present: then no service is ever reachable.
const SecretFunctions* Secret();
#endif
