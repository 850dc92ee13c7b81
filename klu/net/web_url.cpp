// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/web_url.h"

#include <cwctype>

namespace {

// Splits a URL by cutting pieces off a working copy, and joins such pieces into absolute
// addresses. ParseUrl takes scheme, login, host, port and query in that order; each step relies on
// the earlier ones having removed their text, and what is left becomes the path. MakeAbsoluteUrl
// parses the page the same way, then picks each piece from the link or the page. No state is kept
// between calls.
constexpr size_t npos = std::wstring::npos;

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// Moves the scheme with its colon and the slashes after it from the text into `scheme`.
void TakeScheme(std::wstring& text, std::wstring& scheme) {
  scheme.clear();
  const std::wstring lower = Lower(text);
  const size_t colon = lower.find(L':');
  const size_t slash = lower.find(L'/');
  // A first slash that does not directly follow the colon means there is no scheme: "host:80/x"
  // and "a/b:c" stay whole. "mailto:x" has no slash, so it yields the scheme "mailto:", which
  // ParseUrl refuses.
  if (colon == npos || colon == 0 || (slash != npos && slash != colon + 1)) return;
  scheme = text.substr(0, colon + 1);
  text.erase(0, colon + 1);
  const size_t slashes = text.find_first_not_of(L'/');
  const size_t count = slashes == npos ? text.size() : slashes;
  scheme += text.substr(0, count);
  text.erase(0, count);
}

// An "@" behind the first slash belongs to the path. The password runs from the first colon to the
// first "@", so "u:a:b@h/x" gives user "u", password "a:b" and leaves "h/x".
void TakeLogin(std::wstring& text, SUrlParts& parts) {
  parts.user.clear();
  parts.password.clear();
  const size_t colon = text.find(L':');
  const size_t at = text.find(L'@');
  const size_t slash = text.find(L'/');
  if (at == npos || (slash != npos && at > slash)) return;
  if (colon == npos) {
    parts.user = text.substr(0, at);
  } else if (colon < at) {
    parts.user = text.substr(0, colon);
    parts.password = text.substr(colon + 1, at - colon - 1);
  } else {
    return;
  }
  text.erase(0, at + 1);
}

// The number after the host's last colon, when it is a whole decimal number other than 0.
void TakePort(SUrlParts& parts) {
  parts.port = 0;
  const size_t colon = parts.host.rfind(L':');
  if (parts.host.empty() || colon == npos) return;
  const std::wstring digits = parts.host.substr(colon + 1);
  // Five digits at most keep std::stoul in range, so it cannot throw. Text that is no port stays
  // in the host: "[::1]" has "1]" after its last colon and is left whole.
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of(L"0123456789") != npos) return;
  const unsigned long number = std::stoul(digits);
  if (number == 0 || number > 65535) return;
  parts.port = static_cast<uint16_t>(number);
  parts.host.erase(colon);
}

std::wstring Login(const SUrlParts& parts) {
  if (parts.user.empty()) return {};
  return parts.user + (parts.password.empty() ? L"" : L":" + parts.password) + L"@";
}

}  // namespace

bool ParseUrl(const std::wstring& url, SUrlParts& parts) {
  std::wstring text = url;
  std::wstring scheme;
  TakeScheme(text, scheme);
  struct Known {
    const wchar_t* scheme;
    int32_t service;
    uint16_t port;
  };
  static constexpr Known kKnown[] = {{L"http://", SUrlParts::kServiceHttp, 80},
                                     {L"https://", SUrlParts::kServiceHttps, 443},
                                     {L"ftp://", SUrlParts::kServiceFtp, 21}};
  int32_t service = SUrlParts::kServiceNone;
  uint16_t defaultPort = 0;
  for (const Known& known : kKnown) {
    if (Lower(scheme) == known.scheme) {
      service = known.service;
      defaultPort = known.port;
    }
  }
  if (!scheme.empty() && service == SUrlParts::kServiceNone) return false;
  parts.scheme = scheme;
  parts.service = service;
  if (service != SUrlParts::kServiceNone) parts.defaultPort = defaultPort;
  TakeLogin(text, parts);
  parts.host.clear();
  // With neither scheme nor login nothing marks a host, so "a/b.htm" remains a path.
  if (!parts.scheme.empty() || !parts.user.empty() || !parts.password.empty()) {
    const size_t slash = text.find(L'/');
    parts.host = text.substr(0, slash);
    text.erase(0, slash == npos ? text.size() : slash);
  }
  TakePort(parts);
  parts.query.clear();
  if (const size_t question = text.find(L'?'); question != npos) {
    parts.query = text.substr(question + 1);
    text.erase(question);
  }
  parts.path = text.empty() ? L"/" : text;
  return true;
}

std::wstring MakeAbsoluteUrl(const std::wstring& pageUrl, const SUrlParts& link) {
  SUrlParts page;
  ParseUrl(pageUrl, page);
  std::wstring url = !link.scheme.empty() ? link.scheme : !page.scheme.empty() ? page.scheme : L"http://";
  url += !link.user.empty() ? Login(link) : Login(page);
  const bool linkHasHost = !link.host.empty();
  url += linkHasHost ? link.host : page.host;
  // A port goes with the host it was written for: a link with its own host does not inherit the
  // page's port.
  if (linkHasHost && link.port != 0) {
    url += L":" + std::to_wstring(link.port);
  } else if (!linkHasHost && page.port != 0) {
    url += L":" + std::to_wstring(page.port);
  }
  if (!linkHasHost && (link.path.empty() || link.path[0] != L'/')) {
    const size_t lastSlash = page.path.rfind(L'/');
    if (lastSlash != npos) url += page.path.substr(0, lastSlash + 1);
  }
  url += link.path;
  if (!link.query.empty()) url += L"?" + link.query;
  return url;
}
