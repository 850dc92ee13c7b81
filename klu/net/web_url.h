// SPDX-License-Identifier: GPL-3.0-or-later
// The URL grammar of the application: a URL text split into its scheme, login, host, port,
// path and query, and a link resolved against the page that holds it. Only "http://",
// "https://" and "ftp://" are known schemes; a text without a scheme is all path.
#pragma once

#include <cstdint>
#include <string>

struct SUrlParts {
  enum : int32_t { kServiceNone = 0, kServiceFtp = 1, kServiceHttp = 3, kServiceHttps = 4107 };

  int32_t service = kServiceNone;
  std::wstring scheme;  // as written, with its colon and the slashes after it
  std::wstring user;
  std::wstring password;
  std::wstring host;  // without the port
  std::wstring path;  // "/" when nothing follows the host
  std::wstring query;  // after the first "?", without it
  uint16_t port = 0;   // as written; 0 when none was
  uint16_t defaultPort = 0;  // of the three known schemes
};

// False for a scheme other than the three known ones (the parts are then left as they were).
bool ParseUrl(const std::wstring& url, SUrlParts& parts);

// The link resolved against the page's URL; dot segments stay as they are.
std::wstring MakeAbsoluteUrl(const std::wstring& pageUrl, const SUrlParts& link);
