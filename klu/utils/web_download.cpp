// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/web_download.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/win/text.h"

namespace klu::web {
namespace {

// The identity of the free download functions towards servers.
constexpr char kDownloadAgent[] = "KLU Download";
constexpr long kMaxRedirects = 8;
constexpr size_t kMaxHeaderBytes = 65536;

struct Transfer {
  const HttpGetOptions* options;
  HttpGetResult* result;
  bool over_cap = false;
};

bool StopRaised(const Transfer& transfer) {
  return transfer.options->stop != nullptr && transfer.options->stop->load(std::memory_order_relaxed);
}

// The body bytes this transfer may keep.
size_t BodyCap(const HttpGetOptions& options) { return std::min(options.limits.max_body_bytes, kMaxBodyBytes); }

size_t KeepBody(char* bytes, size_t one, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t n = one * count;
  if (StopRaised(transfer)) return 0;
  std::vector<uint8_t>& body = transfer.result->body;
  if (n > BodyCap(*transfer.options) - body.size()) {
    transfer.over_cap = true;
    return 0;
  }
  body.insert(body.end(), bytes, bytes + n);
  return n;
}

size_t KeepHeader(char* bytes, size_t one, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t n = one * count;
  if (transfer.result->headers.size() + n <= kMaxHeaderBytes) transfer.result->headers.append(bytes, n);
  return n;
}

// Ends a stalled transfer too when the stop flag rises: libcurl calls this about once a second
// even while no bytes arrive.
int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return StopRaised(*static_cast<Transfer*>(user)) ? 1 : 0;
}

// Whether the address begins with the scheme, letter case aside.
bool HasScheme(const std::string& url, const char* scheme) { return strncasecmp(url.c_str(), scheme, std::strlen(scheme)) == 0; }

bool IsHttps(const std::string& url) { return HasScheme(url, "https://"); }

bool IsHttp(const std::string& url) { return HasScheme(url, "http://"); }

bool Configure(CURL* curl, Transfer& transfer, curl_slist** headers) {
  const HttpGetOptions& options = *transfer.options;
  const bool tls = IsHttps(options.url);
  curl_easy_setopt(curl, CURLOPT_URL, options.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Credentials never follow a redirect to plain HTTP, and a TLS request stays on TLS.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, tls ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, options.agent.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(BodyCap(options)));
  if (options.limits.timeout_seconds > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.limits.timeout_seconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  if (options.keep_headers) {
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, KeepHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  }
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckStop);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* trust = std::getenv("SSL_CERT_FILE"); trust != nullptr && *trust != '\0') {
    curl_easy_setopt(curl, CURLOPT_CAINFO, trust);
  }
  if (options.http10) curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  if (!options.accept.empty()) {
    *headers = curl_slist_append(*headers, ("Accept: " + options.accept).c_str());
    if (*headers == nullptr) return false;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, *headers);
  }
  if (!options.user.empty() || !options.password.empty()) {
    if (!tls) return false;
    curl_easy_setopt(curl, CURLOPT_USERNAME, options.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, options.password.c_str());
  }
  return true;
}

bool GlobalInit() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

std::string Utf8(const wchar_t* text) { return text != nullptr ? kp::WideToUtf8(text) : std::string(); }

// A host name alone: no user part, port, path or white space that would change the address.
bool IsPlainHost(const std::string& host) {
  if (host.empty()) return false;
  for (const unsigned char c : host) {
    if (c <= 0x20 || c == 0x7F || std::strchr("/?#@\\:", c) != nullptr) return false;
  }
  return true;
}

}  // namespace

HttpGetResult HttpGet(const HttpGetOptions& options) {
  HttpGetResult result;
  Transfer transfer{&options, &result};
  if (!GlobalInit() || !(IsHttp(options.url) || IsHttps(options.url))) {
    result.transfer_error = CURLE_UNSUPPORTED_PROTOCOL;
    return result;
  }
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  curl_slist* headers = nullptr;
  if (!curl) {
    result.transfer_error = CURLE_FAILED_INIT;
    return result;
  }
  if (!Configure(curl.get(), transfer, &headers)) {
    curl_slist_free_all(headers);
    result.transfer_error = CURLE_LOGIN_DENIED;
    return result;
  }
  result.transfer_error = curl_easy_perform(curl.get());
  curl_slist_free_all(headers);
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
  result.stopped = StopRaised(transfer) && result.transfer_error != CURLE_OK;
  if (transfer.over_cap) result.transfer_error = CURLE_FILESIZE_EXCEEDED;
  if (result.transfer_error != CURLE_OK) result.body.clear();
  return result;
}

BOOL HttpGetToMemoryAt(const wchar_t* host, unsigned port, const wchar_t* object, const wchar_t* user,
                       const wchar_t* password, BOOL secure, BYTE** data, int* size, const HttpGetLimits& limits) {
  if (data == nullptr || size == nullptr) return FALSE;
  *data = nullptr;
  *size = 0;
  const std::string hostName = Utf8(host);
  std::string path = Utf8(object);
  if (!IsPlainHost(hostName) || port == 0 || port > 65535) return FALSE;
  if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  if (path.find_first_of(" \r\n\t#") != std::string::npos) return FALSE;

  HttpGetOptions options;
  options.url = std::string(secure ? "https://" : "http://") + hostName + ":" + std::to_string(port) + path;
  options.agent = kDownloadAgent;
  options.accept = "text/*";
  options.http10 = true;
  options.user = Utf8(user);
  options.password = Utf8(password);
  options.limits = limits;
  HttpGetResult result = HttpGet(options);
  if (!result.Succeeded() || result.body.empty()) return FALSE;
  auto* copy = new (std::nothrow) BYTE[result.body.size()];
  if (copy == nullptr) return FALSE;
  std::memcpy(copy, result.body.data(), result.body.size());
  *data = copy;
  *size = static_cast<int>(result.body.size());
  return TRUE;
}

}  // namespace klu::web

BOOL LoadWinInet() { return klu::web::GlobalInit() ? TRUE : FALSE; }

BOOL HttpGetToMemory(HWND, const wchar_t* host, const wchar_t* object, const wchar_t* user, const wchar_t* password,
                     BOOL secure, BYTE** data, int* size) {
  return klu::web::HttpGetToMemoryAt(host, secure ? 443 : 80, object, user, password, secure, data, size);
}
