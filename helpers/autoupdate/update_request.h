// SPDX-License-Identifier: GPL-3.0-or-later
// The address of the update check: one GET to the update server with what identifies the
// installed build. The server comes from a machine setting and must be an https address; every
// value is percent-encoded, so no value can add keys or change the path.
#pragma once

#include <string>
#include <string_view>

struct SUpdateQuery {
  bool systemIs64Bit = true;
  std::string kluPlatform;
  int currentBuild = 0;
  int productId = 0;
  int customizationId = 0;
  std::string language;
  std::string communicationHash;
  bool testUpdates = false;
};

// Every byte outside the unreserved set (letters, digits, "-._~") as %XX.
std::string PercentEncode(std::string_view value);

// True for an address that starts with "https://" (any case) and names a host.
bool IsHttpsAddress(std::string_view url);

// The check address on the server ("https://host[:port]"), or empty when the server is not
// an https address.
std::string BuildCheckUrl(std::string_view server, const SUpdateQuery& query);
