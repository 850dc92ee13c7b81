// SPDX-License-Identifier: GPL-3.0-or-later
// Where the updater's settings live. The user's (below the product key) say what was checked,
// skipped and seen; the machine's say whom the updater trusts, so that no user setting or
// server reply can change where it connects or whose installer it runs.
#pragma once

#include <string>

#include "klu/utils/reg_values.h"

// Machine settings: HKEY_LOCAL_MACHINE "Software\KELVO\Autoupdater".
constexpr wchar_t kMachineKey[] = L"Software\\KELVO\\Autoupdater";
// "Server": the update server, an https address ("https://host[:port]").
// "CAFile": a PEM file of authorities trusted besides the system's (empty: none).
// "PublisherCertificate": the PEM certificate whose signature an installer must carry.
struct SMachineSettings {
  std::string server, caFile, publisherCertificate;
};
SMachineSettings ReadMachineSettings();
