// SPDX-License-Identifier: GPL-3.0-or-later
// Web downloads over libcurl: one shared transfer (HttpGet) that the image lists' web cache, the
// free download functions and the web file fetch worker use, and those free functions. A
// transfer succeeds only with a 2xx answer whose body arrived whole; bodies kept in memory are
// held to 64 MiB and grow by the bytes actually read (a caller may take them block by block
// instead); the server's certificate is always checked against the system's
// trust store (or the file named by SSL_CERT_FILE); user names and passwords travel only over
// TLS. Proxies come from the usual environment variables (http_proxy, https_proxy, no_proxy),
// unless the caller names one or asks for none.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace klu::web {

// The largest body any transfer keeps.
inline constexpr size_t kMaxBodyBytes = size_t{64} << 20;

// What one transfer may take: at most `max_body_bytes` of body (never more than kMaxBodyBytes),
// and when `timeout_seconds` is above 0, that many seconds in all, connecting included.
struct HttpGetLimits {
  size_t max_body_bytes = kMaxBodyBytes;
  long timeout_seconds = 0;
};

struct HttpGetResult {
  int transfer_error = 0;    // libcurl's result code, 0 when the transfer itself completed
  long status = 0;           // the HTTP status, 0 when no answer arrived
  bool stopped = false;      // ended by the stop flag
  std::vector<uint8_t> body;
  std::string headers;       // with keep_headers: the header lines as received, CRLF-separated
  // A 2xx answer with its whole body.
  bool Succeeded() const { return transfer_error == 0 && status >= 200 && status <= 299; }
};

struct HttpGetOptions {
  std::string url;       // "http://" or "https://" address; other schemes are refused
  std::string agent;     // the User-Agent header
  std::string accept;    // the Accept header; empty sends none
  std::string user;      // with a password: sent only over https, refused over http
  std::string password;
  bool http10 = false;   // ask in HTTP/1.0
  bool keep_headers = false;  // keep the answer's header lines
  HttpGetLimits limits;
  // Raised by another thread to end the transfer at its next read or progress tick.
  const std::atomic<bool>* stop = nullptr;
  // Asked at the same points as `stop`: true ends the transfer.
  std::function<bool()> stop_check;
  // False: a redirection is the answer, for the caller to follow (or not) itself.
  bool follow_redirects = true;
  // Empty: the proxy of the environment; "*" a direct connection; else the proxy as host:port.
  std::string proxy;
  // When set, the body goes here block by block instead of into the result (the header lines are
  // kept then, whole by the first block); false ends the transfer.
  std::function<bool(const HttpGetResult& answer, const uint8_t* data, size_t size)> body_sink;
};



// One GET; blocks until the transfer ends. Any thread.
HttpGetResult HttpGet(const HttpGetOptions& options);

// HttpGetToMemory on another port than 80 or 443, within the limits (a longer body or a longer
// transfer fails as a cut one does).
BOOL HttpGetToMemoryAt(const wchar_t* host, unsigned port, const wchar_t* object, const wchar_t* user,
                       const wchar_t* password, BOOL secure, BYTE** data, int* size, const HttpGetLimits& limits = {});

}  // namespace klu::web

// Loads the transfer library and makes it ready for the process (once; later calls answer the
// same). FALSE when it is not present or cannot start.
BOOL LoadWinInet();

// One GET of `object` (the request path with its query, starting with "/") from `host` on port
// 443 over TLS when `secure`, else on port 80. TRUE when `*data` holds the non-empty body of a 2xx
// answer: `*size` bytes the caller frees with delete[]. FALSE, with `*data` null and `*size` 0, for
// any other answer, a cut or over-long body, an untrusted certificate, or a user name or password
// without `secure` (nothing is sent then). `parent` is kept for callers' sake: no dialog is shown.
BOOL HttpGetToMemory(HWND parent, const wchar_t* host, const wchar_t* object, const wchar_t* user,
                     const wchar_t* password, BOOL secure, BYTE** data, int* size);
