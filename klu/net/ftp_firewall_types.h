// SPDX-License-Identifier: GPL-3.0-or-later
// The firewall types a stored FTP connection can use: for each, the text that names it, how the
// FTP client's socket reaches the server (directly or through one of four proxy kinds) and which
// of its login sequences it runs, and which proxy fields of a connection apply to it.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct FtpFirewallType {
  // As stored with a connection; the table ends with a negative id.
  int32_t id = 0;
  // The language module's text that names the type.
  int32_t nameText = 0;
  // 0 none; 1 to 4 the proxy kinds of the proxy socket.
  int32_t proxyKind = 0;
  // 0 the plain login; 1 to 8 the firewall login sequences.
  int32_t loginSequence = 0;
  // 1 when the proxy host and port apply.
  int32_t proxyAddressUsed = 0;
  // 1 when the proxy user name and password apply.
  int32_t proxyAccountUsed = 0;
};
static_assert(sizeof(FtpFirewallType) == 24);

// The built-in table, in the order the connection manager lists it, ended by an entry with id -1.
extern const FtpFirewallType kFtpFirewallTypes[];

// Fills the record whose id is set from the first entry of the table with that id (the table ends
// at its first negative id) and returns 1; returns 0 and leaves the record as it was when none
// has it.
BOOL LookUpFtpFirewallType(const FtpFirewallType* table, FtpFirewallType& record);
