// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to the URL grammar, as a URL and as a link resolved against itself: a
// parsed URL always has a path, every part it names is text of the URL, and a URL with a host
// resolved against itself parses again (without a host it resolves to "http:///...", whose
// slashes all belong to the scheme, which the grammar refuses).

#include <cstdint>
#include <cstdlib>
#include <string>

#include "klu/net/web_url.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring url = kp::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  SUrlParts parts;
  if (!ParseUrl(url, parts)) return 0;
  if (parts.path.empty()) std::abort();
  for (const std::wstring* part : {&parts.scheme, &parts.user, &parts.password, &parts.host, &parts.query}) {
    if (url.find(*part) == std::wstring::npos) std::abort();
  }
  if (parts.path != L"/" && url.find(parts.path) == std::wstring::npos) std::abort();
  SUrlParts resolved;
  if (!parts.host.empty() && !ParseUrl(MakeAbsoluteUrl(url, parts), resolved)) std::abort();
  return 0;
}
