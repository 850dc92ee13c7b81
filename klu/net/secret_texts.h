// SPDX-License-Identifier: GPL-3.0-or-later
// Secrets of the suite other than the FTP passwords (a web login's password, a service's access
// key), kept in the desktop's Secret Service, one item per name. They never enter the settings
// store or a log; without a reachable service nothing is kept.
#pragma once

#include <string>

#include "platform/win/types.h"

enum class SecretTextResult {
  kFound,               // the secret is in the caller's text
  kNotFound,            // the service keeps none of that name
  kServiceUnreachable,  // no Secret Service answered
};

// Fills `text` (emptied unless kFound) with the secret kept under the name.
SecretTextResult LoadSecretText(const char* name, std::wstring& text);
// Keeps the secret under the name, labelled for the desktop's password manager: TRUE when the
// service kept it.
BOOL StoreSecretText(const char* name, const char* label, const std::wstring& text);
// Drops the secret of that name: TRUE when the service was reached.
BOOL ForgetSecretText(const char* name);
