// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/web_download.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/win/library_functions.h"
#include "platform/win/text.h"

namespace klu::web {
namespace {

// The identity of the free download functions towards servers.
constexpr char kDownloadAgent[] = "KLU Download";
constexpr long kMaxRedirects = 8;
constexpr size_t kMaxHeaderBytes = 65536;

// libcurl, loaded on the first download (LoadWinInet): a program that never downloads never
// maps it nor its TLS, SSH, LDAP and name libraries. Null when it is not present.
#define KLU_CURL_FUNCTIONS(X)                                                                             \
  X(curl_easy_cleanup) X(curl_easy_getinfo) X(curl_easy_init) X(curl_easy_perform) X(curl_easy_setopt) \
  X(curl_global_init) X(curl_slist_append) X(curl_slist_free_all)
struct CurlFunctions {
  KLU_CURL_FUNCTIONS(KP_FUNCTION_SLOT)
};
KP_FUNCTION_TABLE(CurlFunctions, Curl, KLU_CURL_FUNCTIONS, L"" KLU_CURL_FILE)

// One option of a transfer. The parentheses keep libcurl's checking macro of the same name off
// the call through the table.
template <typename Value>
void SetOption(CURL* curl, CURLoption option, Value value) {
  (Curl()->curl_easy_setopt)(curl, option, value);
}

// Handed to the callbacks as their user pointer, so it must live until curl_easy_perform returns.
// over_cap records why KeepBody refused a block, which libcurl's own result code would not tell.
struct Transfer {
  const HttpGetOptions* options;
  HttpGetResult* result;
  bool over_cap = false;
};

bool StopRaised(const Transfer& transfer) {
  const HttpGetOptions& options = *transfer.options;
  // stop_check is asked only when the flag is not raised, and it runs on the thread doing the
  // transfer.
  return (options.stop != nullptr && options.stop->load(std::memory_order_relaxed)) ||
         (options.stop_check && options.stop_check());
}

// The body bytes this transfer may keep.
size_t BodyCap(const HttpGetOptions& options) { return std::min(options.limits.max_body_bytes, kMaxBodyBytes); }

// libcurl takes a smaller count than it offered as a failed write, so returning 0 for a block ends
// the transfer.
size_t KeepBody(char* bytes, size_t one, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t n = one * count;
  if (StopRaised(transfer)) return 0;
  if (transfer.options->body_sink) {
    return transfer.options->body_sink(*transfer.result, reinterpret_cast<const uint8_t*>(bytes), n) ? n : 0;
  }
  std::vector<uint8_t>& body = transfer.result->body;
  // The kept body never exceeds the cap, so the subtraction cannot wrap, while adding n first
  // could. With a cap of 100 and 90 bytes kept, 10 more fit and 11 set over_cap.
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
  // A line that would pass 65536 bytes is dropped but still reported as taken, so the transfer
  // goes on. Across redirects the lines of each answer gather in the same string.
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

// On false the caller skips the transfer. The header list stays with the caller to free, since
// libcurl keeps only a pointer to it and the list must outlive the transfer.
bool Configure(CURL* curl, Transfer& transfer, curl_slist** headers) {
  const HttpGetOptions& options = *transfer.options;
  const bool tls = IsHttps(options.url);
  SetOption(curl, CURLOPT_URL, options.url.c_str());
  SetOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Credentials never follow a redirect to plain HTTP, and a TLS request stays on TLS.
  SetOption(curl, CURLOPT_REDIR_PROTOCOLS_STR, tls ? "https" : "http,https");
  SetOption(curl, CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L);
  // The star as no-proxy list matches all hosts, so proxies from the environment are passed over
  // too; an empty value sets nothing and leaves them in force.
  if (options.proxy == "*") {
    SetOption(curl, CURLOPT_NOPROXY, "*");
  } else if (!options.proxy.empty()) {
    SetOption(curl, CURLOPT_PROXY, options.proxy.c_str());
  }
  SetOption(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  SetOption(curl, CURLOPT_USERAGENT, options.agent.c_str());
  // Keeps libcurl from using signals, which act on the whole process while transfers may run on
  // any thread.
  SetOption(curl, CURLOPT_NOSIGNAL, 1L);
  // Turns away a body whose announced length is too large before it is read; KeepBody still
  // counts, as a length may not be announced. A sink has no cap.
  if (!options.body_sink) SetOption(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(BodyCap(options)));
  if (options.limits.timeout_seconds > 0) SetOption(curl, CURLOPT_TIMEOUT, options.limits.timeout_seconds);
  SetOption(curl, CURLOPT_WRITEFUNCTION, KeepBody);
  SetOption(curl, CURLOPT_WRITEDATA, &transfer);
  // A sink receives the result with each block, so the header lines are kept for it even without
  // keep_headers.
  if (options.keep_headers || options.body_sink) {
    SetOption(curl, CURLOPT_HEADERFUNCTION, KeepHeader);
    SetOption(curl, CURLOPT_HEADERDATA, &transfer);
  }
  // Progress calls are off by default, and CheckStop would not run without this.
  SetOption(curl, CURLOPT_NOPROGRESS, 0L);
  SetOption(curl, CURLOPT_XFERINFOFUNCTION, CheckStop);
  SetOption(curl, CURLOPT_XFERINFODATA, &transfer);
  SetOption(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  SetOption(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* trust = std::getenv("SSL_CERT_FILE"); trust != nullptr && *trust != '\0') {
    SetOption(curl, CURLOPT_CAINFO, trust);
  }
  if (options.http10) SetOption(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  if (!options.accept.empty()) {
    *headers = Curl()->curl_slist_append(*headers, ("Accept: " + options.accept).c_str());
    if (*headers == nullptr) return false;
    SetOption(curl, CURLOPT_HTTPHEADER, *headers);
  }
  if (!options.user.empty() || !options.password.empty()) {
    // A user name or a password alone is enough to require TLS, and this is decided before any
    // connection is made.
    if (!tls) return false;
    SetOption(curl, CURLOPT_USERNAME, options.user.c_str());
    SetOption(curl, CURLOPT_PASSWORD, options.password.c_str());
  }
  return true;
}

bool GlobalInit() {
  // Runs once for the process, even with several threads calling, and a failure is remembered:
  // later calls do not try again.
  static const bool ready = Curl() && Curl()->curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

std::string Utf8(const wchar_t* text) { return text != nullptr ? kp::WideToUtf8(text) : std::string(); }

// A host name alone: no user part, port, path or white space that would change the address.
bool IsPlainHost(const std::string& host) {
  if (host.empty()) return false;
  for (const unsigned char c : host) {
    // Refusing the colon shuts out IPv6 addresses as well as ports. Unsigned bytes keep UTF-8
    // bytes above 0x7F from comparing as negative, and a zero byte is caught before strchr, which
    // would match its own terminator.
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
  const CurlFunctions& library = *Curl();  // there once GlobalInit answered true
  const std::unique_ptr<CURL, decltype(library.curl_easy_cleanup)> curl(library.curl_easy_init(),
                                                                         library.curl_easy_cleanup);
  curl_slist* headers = nullptr;
  if (!curl) {
    result.transfer_error = CURLE_FAILED_INIT;
    return result;
  }
  if (!Configure(curl.get(), transfer, &headers)) {
    library.curl_slist_free_all(headers);
    result.transfer_error = CURLE_LOGIN_DENIED;
    return result;
  }
  result.transfer_error = library.curl_easy_perform(curl.get());
  library.curl_slist_free_all(headers);
  (library.curl_easy_getinfo)(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
  // A stop that rises after the whole body has arrived leaves the transfer a success. stop_check
  // may be asked once more here.
  result.stopped = StopRaised(transfer) && result.transfer_error != CURLE_OK;
  // KeepBody's refusal shows up as a write error, so the real cause replaces it.
  if (transfer.over_cap) result.transfer_error = CURLE_FILESIZE_EXCEEDED;
  // No partial body is handed back; blocks already given to a sink are not undone, and status and
  // headers stay.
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
  // An empty object becomes / and a?b=1 becomes /a?b=1.
  if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  // Spaces and line ends would break the request line, and # would cut the rest off as a fragment.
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
  // The body is at most 64 MiB, or 67108864 bytes, so its size fits the int below.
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
  // The default limits apply: 64 MiB of body and no time limit.
  return klu::web::HttpGetToMemoryAt(host, secure ? 443 : 80, object, user, password, secure, data, size);
}
