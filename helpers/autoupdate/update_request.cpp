// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/autoupdate/update_request.h"

#include <cctype>
#include <cstdio>
#include <utility>

// Builds the address of the update check. BuildCheckUrl refuses a server that fails
// IsHttpsAddress, drops its trailing slashes, then appends the path and the query, passing each
// table value through PercentEncode. Empty values still send their key.
std::string PercentEncode(std::string_view value) {
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      // The unsigned byte keeps this to two hex digits: '/' becomes %2F, and the fourth place
      // holds the terminator.
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

bool IsHttpsAddress(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  // Also guarantees that the character after the scheme exists when it is read below.
  if (url.size() <= kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  const char first = url[kScheme.size()];
  return first != '/' && first != '?' && first != '#';
}

std::string BuildCheckUrl(std::string_view server, const SUpdateQuery& query) {
  if (!IsHttpsAddress(server)) return {};
  std::string url(server);
  while (!url.empty() && url.back() == '/') url.pop_back();
  const std::pair<const char*, std::string> keys[] = {
      {"systemplatform", query.systemIs64Bit ? "x64" : "x86"},
      {"kluplatform", query.kluPlatform},
      {"currentbuild", std::to_string(query.currentBuild)},
      {"productid", std::to_string(query.productId)},
      {"customizationid", std::to_string(query.customizationId)},
      {"language", query.language},
      {"communicationhash", query.communicationHash},
  };
  url += "/Default.aspx";
  char separator = '?';
  for (const auto& [key, value] : keys) {
    url += separator;
    url += key;
    url += '=';
    url += PercentEncode(value);
    separator = '&';
  }
  if (query.testUpdates) url += "&testupdate=1";
  return url;
}
