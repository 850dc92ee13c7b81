// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_firewall_types.h"

#include "klu/net/ftp_connections.h"

const FtpFirewallType kFtpFirewallTypes[] = {
    {0, 30620, 0, 0, 0, 0},  {1, 30631, 0, 4, 1, 1},  {2, 30628, 1, 0, 1, 0},  {3, 30629, 2, 0, 1, 0},
    {4, 30630, 3, 0, 1, 1},  {5, 30619, 4, 0, 1, 1},  {6, 30621, 0, 3, 1, 0},  {7, 30622, 0, 1, 1, 1},
    {8, 30623, 0, 2, 1, 1},  {9, 30627, 0, 5, 1, 0},  {10, 30626, 0, 6, 1, 1}, {11, 30625, 0, 7, 1, 1},
    {12, 30624, 0, 8, 1, 1}, {-1, 0, 0, 0, 0, 0},
};

BOOL LookUpFtpFirewallType(const FtpFirewallType* table, FtpFirewallType& record) {
  if (record.id < 0) return FALSE;
  for (const FtpFirewallType* entry = table; entry->id >= 0; ++entry) {
    if (entry->id == record.id) {
      record = *entry;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL SFtpConnection::LoadById(FtpFirewallType& record) { return LookUpFtpFirewallType(kFtpFirewallTypes, record); }
