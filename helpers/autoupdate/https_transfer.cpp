// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/autoupdate/https_transfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "helpers/autoupdate/update_request.h"
#include "helpers/autoupdate/write_all.h"

namespace {

constexpr const char* kAgent = "KLU Autoupdate";
constexpr const char* kSystemAuthorities = "/etc/ssl/certs";

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// Where the body goes: a string or a file descriptor.
struct Sink {
  // The two public functions each set one of these: HttpGetToMemory the text, HttpGetToFile the
  // descriptor. WriteBlock looks at the text first and uses the descriptor only when the text is
  // null.
  std::string* text = nullptr;
  int fd = -1;
  // Tells a failed local write from a network failure. libcurl only sees a short count for it, so
  // Get looks here before it translates the curl code.
  bool failed = false;
};

// libcurl's write callback, called once per received block. Any return other than the number of
// bytes given ends the transfer with an error.
size_t WriteBlock(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * count;
  if (sink->text) {
    sink->text->append(data, bytes);
    return bytes;
  }
  if (WriteAll(sink->fd, data, bytes)) return bytes;
  sink->failed = true;
  return 0;
}

// Between blocks: tells the progress and stops the transfer when it is cancelled.
int BetweenBlocks(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  const auto* options = static_cast<const STransferOptions*>(user);
  // The total is 0 until a length is known, for example without a Content-Length, so a progress
  // display never has to divide by zero.
  if (options->progress && total > 0) options->progress(static_cast<uint64_t>(received), static_cast<uint64_t>(total));
  // A nonzero return makes libcurl give up the transfer. The cancel pointer may be null, which
  // means the transfer can't be stopped from outside.
  return options->cancel && options->cancel->load() ? 1 : 0;
}

// For example 12007 is 0x2EE7, so an unresolved name becomes 0x80072EE7.
HRESULT FromInternetError(DWORD code) { return static_cast<HRESULT>(0x80070000u | code); }

// Get filters out success and the early end of a body first, so neither reaches the default
// branch, which reports the rest as a reset connection.
HRESULT FromCurlCode(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return FromInternetError(kErrorInternetNameNotResolved);
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
      return FromInternetError(kErrorInternetCannotConnect);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return FromInternetError(kErrorInternetUnrecognizedScheme);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      return FromInternetError(kErrorInternetSecureFailure);
    default:
      return FromInternetError(kErrorInternetConnectionReset);
  }
}

// One GET into the sink; `length` gets the announced length (0 without one).
HRESULT Get(const std::string& url, const STransferOptions& options, Sink* sink, uint64_t* length) {
  if (!IsHttpsAddress(url)) return FromInternetError(kErrorInternetUnrecognizedScheme);
  // A function's static is initialised once even with several threads. Its result is kept, so
  // after a failed initialisation every later transfer fails too.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialised != CURLE_OK) return FromInternetError(kErrorInternetCannotConnect);
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return E_OUTOFMEMORY;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  // Redirects have their own protocol list in libcurl, whose default also allows plain http. The
  // line above doesn't restrict them.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.extraCaFile.empty()) {
    // Both the file and the system's folder are trusted.
    curl_easy_setopt(c, CURLOPT_CAINFO, options.extraCaFile.c_str());
    // CAINFO replaces libcurl's default authority file. Without this folder, naming an extra file
    // could leave servers signed by a public authority refused.
    curl_easy_setopt(c, CURLOPT_CAPATH, kSystemAuthorities);
  }
  curl_easy_setopt(c, CURLOPT_USERAGENT, kAgent);
  // Keeps libcurl from using signals for its timeouts, which matters in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBlock);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, sink);
  // Progress calls are off by default. Without this line BetweenBlocks is never called, and
  // neither progress nor cancelling works during the transfer.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, BetweenBlocks);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &options);
  const CURLcode code = curl_easy_perform(c);
  // Tested before the sink and the curl code, so a cancel wins over any other outcome, even when
  // it is set just as the transfer ends.
  if (options.cancel && options.cancel->load()) return E_ABORT;
  if (sink->failed) return HRESULT_FROM_WIN32(static_cast<DWORD>(errno));
  // A body that ends before its announced length is taken as it is: the caller checks sizes.
  if (code != CURLE_OK && code != CURLE_PARTIAL_FILE) return FromCurlCode(code);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return E_FAIL;
  curl_off_t announced = -1;
  curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  // libcurl gives -1 for an unknown length. That and an announced 0 both reach the caller as 0.
  if (length) *length = announced > 0 ? static_cast<uint64_t>(announced) : 0;
  return S_OK;
}

}  // namespace

HRESULT HttpGetToMemory(const std::string& url, const STransferOptions& options, std::string* body) {
  body->clear();
  Sink sink;
  sink.text = body;
  const HRESULT result = Get(url, options, &sink, nullptr);
  // The body is appended while it arrives, before the status is judged, so the page sent with a
  // 404 has to be dropped here.
  if (result != S_OK) body->clear();
  return result;
}

HRESULT HttpGetToFile(const std::string& url, const STransferOptions& options, const std::string& path,
                      uint64_t* length) {
  *length = 0;
  Sink sink;
  // When the file already exists, O_EXCL makes this fail and the function returns before the
  // unlink below, so the existing file stays untouched.
  sink.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (sink.fd < 0) return HRESULT_FROM_WIN32(static_cast<DWORD>(errno));
  HRESULT result = Get(url, options, &sink, length);
  // Some write errors show only at close. They count only after a good transfer, so an earlier
  // error isn't replaced.
  if (close(sink.fd) != 0 && result == S_OK) result = HRESULT_FROM_WIN32(static_cast<DWORD>(errno));
  if (result != S_OK) {
    unlink(path.c_str());
    *length = 0;
  }
  return result;
}
