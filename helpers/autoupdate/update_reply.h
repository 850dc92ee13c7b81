// SPDX-License-Identifier: GPL-3.0-or-later
// What the update server's XML reply offers: the newer build with its pages and installer
// address, the server's token and the uninstall address. Every address in it must be https:
// any other is ignored as if absent, so a reply cannot point the updater at plain http.
#pragma once

#include <string>
#include <string_view>

struct SUpdateReply {
  bool hasAutoupdate = false;       // the reply held the "autoupdate" element
  std::wstring communicationHash;   // the new token (the sent one when the reply has none)
  bool updateAvailable = false;
  int offeredBuild = 0;
  bool hasPage = false;             // an offer, or the server's page for "no newer build"
  std::wstring description, infoUrl, downloadUrl;
  std::wstring uninstallUrl;
};

// Parses the reply bytes (UTF-8 up to the first zero byte). A reply that is not well-formed
// XML reads as one without "autoupdate".
SUpdateReply ParseUpdateReply(std::string_view bytes, const std::wstring& sentHash, int currentBuild, int skipBuild);
