// SPDX-License-Identifier: GPL-3.0-or-later
// The passwords of the stored FTP connections. They never enter the settings store: they are
// kept in the desktop's Secret Service, one item per connection ID and password (the account's
// or the proxy's). When no service can be reached, a password the user types is kept in this
// process's memory for the rest of the session only, so that each one is asked for at most
// once; nothing is ever written to the registry or to any file.
#pragma once

#include <functional>
#include <string>

#include "platform/win/types.h"

// Which of a connection's two passwords.
enum class FtpPassword { kAccount, kProxy };

enum class FtpPasswordResult {
  kFound,               // the password is in the caller's text
  kNotFound,            // none is kept for it, or the user gave none when asked
  kServiceUnreachable,  // no Secret Service answered, none was typed this session, and no ask was given
};

// Asks the user for a password when no Secret Service can be reached: TRUE with the typed text,
// FALSE when the asking failed or the user cancelled it.
using FtpPasswordAsk = std::function<BOOL(int connectionId, FtpPassword which, std::wstring& typed)>;

// Fills `text` (emptied unless kFound) with the password kept for the connection. Without a
// reachable service, the password typed earlier in this session answers; failing that, `ask`
// (when given) is called and a typed password is kept for the session. A cancelled ask answers
// kNotFound and keeps nothing, so the next load asks again.
FtpPasswordResult LoadFtpPassword(int connectionId, FtpPassword which, std::wstring& text,
                                  const FtpPasswordAsk& ask = {});

// Keeps the password in the Secret Service: TRUE. FALSE when no service can be reached or it
// refuses the item; the password is then kept for this session only.
BOOL StoreFtpPassword(int connectionId, FtpPassword which, const std::wstring& text);

// Drops both passwords of the connection, from the service and from this session: TRUE when the
// service was reached (whether or not it held any), FALSE when it could not be.
BOOL ForgetFtpPasswords(int connectionId);
