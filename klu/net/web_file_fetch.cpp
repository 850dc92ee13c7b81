// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/web_file_fetch.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <memory>

#include "klu/utils/web_download.h"
#include "platform/win/format.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

// ReceiveBody writes the body in pieces of this size and looks for a stop request after each.
constexpr size_t kBlockBytes = 1024;
constexpr wchar_t kBypassProxy[] = L"*BYPASS*";

// A failure of the attempt with its text, and a stop request seen between steps.
struct FetchError {
  std::wstring text;
};
// Neither thrown type derives from std::exception, so Run needs a handler of its own for each of
// them.
struct FetchCancel {};

// Closes the file on every way out of an attempt, exceptions included. The result of fclose is
// lost here, which is why EndAttempt closes a finished file itself.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// The header lines of the last answer in the kept headers (a 100 Continue may come first).
std::string LastAnswer(const std::string& headers) {
  // Each later status line moves the start forward. With "HTTP/1.1 100 Continue", an empty line
  // and "HTTP/1.1 200 OK", the last match is at 23 and the answer starts at 25. Text without a
  // status line gives an empty answer.
  size_t start = headers.compare(0, 5, "HTTP/") == 0 ? 0 : std::string::npos;
  for (size_t line = headers.find("\r\nHTTP/"); line != std::string::npos; line = headers.find("\r\nHTTP/", line + 2)) {
    start = line + 2;
  }
  return start == std::string::npos ? std::string() : headers.substr(start);
}

// The value of the named header of the answer, white space trimmed; empty when it has none.
std::string HeaderValue(const std::string& answer, const char* name) {
  const size_t length = std::char_traits<char>::length(name);
  // The search starts at the first line break, so the status line is never taken for a header.
  for (size_t line = answer.find("\r\n"); line != std::string::npos; line = answer.find("\r\n", line + 2)) {
    const size_t start = line + 2;
    if (answer.compare(start, length, name) != 0 && strncasecmp(answer.c_str() + start, name, length) != 0) continue;
    // The colon must follow at once, or "Content-Type" would also match a longer header name that
    // begins with it.
    if (start + length >= answer.size() || answer[start + length] != ':') continue;
    const size_t end = answer.find("\r\n", start);
    std::string value = answer.substr(start + length + 1, end - start - length - 1);
    // A value of white space only is emptied here; the next line then gets npos + 1, which is 0,
    // and erases nothing.
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t") + 1);
    return value;
  }
  return {};
}

// The reason phrase of the answer's status line.
std::string StatusText(const std::string& answer) {
  // In "HTTP/1.1 404 Not Found" the spaces at 8 and 12 enclose the code, and the nine characters
  // from 13 to the line break are the phrase.
  const size_t code = answer.find(' ');
  const size_t text = code == std::string::npos ? code : answer.find(' ', code + 1);
  if (text == std::string::npos) return {};
  return answer.substr(text + 1, answer.find("\r\n") - text - 1);
}

// Returns 0 for a missing or non-numeric length. More than ten digits give UINT32_MAX without a
// conversion, so std::stoull cannot overflow; a ten-digit value such as 9999999999 is capped to
// the same limit.
uint32_t ContentLength(const std::string& answer) {
  const std::string value = HeaderValue(answer, "Content-Length");
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return 0;
  return value.size() > 10 ? UINT32_MAX : static_cast<uint32_t>(std::min<unsigned long long>(std::stoull(value), UINT32_MAX));
}

}  // namespace

bool SameOrigin(const SUrlParts& a, const SUrlParts& b) {
  const auto port = [](const SUrlParts& parts) { return parts.port != 0 ? parts.port : parts.defaultPort; };
  return a.service == b.service && Lower(a.host) == Lower(b.host) && port(a) == port(b);
}

// A subdomain counts only after a dot: for "example.com", "img.example.com" has "." at index 3 and
// matches, "badexample.com" has "d" at index 2 and does not. An empty domain matches no host, so
// callers test for "no filter" first.
bool HostInDomain(const std::wstring& host, const std::wstring& domain) {
  const std::wstring h = Lower(host);
  const std::wstring d = Lower(domain);
  if (d.empty() || h == d) return !d.empty();
  return h.size() > d.size() && h.compare(h.size() - d.size(), d.size(), d) == 0 && h[h.size() - d.size() - 1] == L'.';
}

// What one attempt holds while it runs; its end closes the local file.
struct CGetWebFileThread::Attempt {
  std::unique_ptr<std::FILE, FileCloser> file;
  bool secure = false;
  // The login that goes with this attempt's request.
  std::wstring user;
  std::wstring password;
  // Set for a 3xx answer; EndAttempt returns it, and Run then starts another attempt.
  bool redirection = false;
  bool headersRead = false;
  // Set from the headers. ReceiveBody then refuses the body, and EndAttempt turns the flag into
  // the error text.
  bool badSize = false;
  bool writeFailed = false;
};

CGetWebFileThread::CGetWebFileThread(int32_t contextId) : CThread(nullptr, nullptr), m_nContextId(contextId) {}

// The exception is deleted here and goes no further, because one that leaves a destructor ends the
// program.
CGetWebFileThread::~CGetWebFileThread() {
  RequestStop();
  if (IsRunning()) {
    try {
      Terminate(0, TRUE);
    } catch (CThreadException* error) {
      error->Delete();
    }
  }
}

// Refuses with 0 while a fetch runs, since the worker reads these fields without a lock. Only the
// URL has one, because redirections change it during the run.
int CGetWebFileThread::StartFetch(const std::wstring& url, int32_t linkLevel, const std::wstring& acceptList,
                                  const std::wstring& localPath, uint32_t minimumSize, uint32_t maximumSize,
                                  const std::wstring& hostFilter, const std::wstring& proxy,
                                  const std::wstring& loginUser, const std::wstring& loginPassword,
                                  const std::wstring& agent) {
  if (IsRunning()) return 0;
  SetUrl(url);
  m_loginFor = SUrlParts{};
  // Fixes the origin that gets the typed login; redirections replace the URL but not this. A URL
  // that does not parse is reported later by OpenAttempt.
  ParseUrl(url, m_loginFor);
  m_nLinkLevel = linkLevel;
  m_strAcceptList = Lower(acceptList);
  m_strLocalPath = localPath;
  m_nMinimumSize = minimumSize;
  m_nMaximumSize = maximumSize;
  m_strHostFilter = hostFilter;
  m_strProxy = proxy;
  m_strLoginUser = loginUser;
  m_strLoginPassword = loginPassword;
  m_strAgent = agent;
  // A failed Run leaves this flag set, so it must be cleared before the thread is used again.
  m_nStopRequest = 0;
  m_strError.clear();
  // Set before Start, as afterwards it could overwrite a status the new thread has already
  // reported.
  SetStatus(kStarted);
  try {
    Start();
  } catch (CThreadException* error) {
    error->Delete();
    SetStatus(kFailed);
    return 0;
  }
  return 1;
}

void CGetWebFileThread::Reset() {
  m_strError.clear();
  m_nStopRequest = 0;
  SetStatus(kIdle);
}

// The flag is cleared before the status is read, and SetStatus writes them in the opposite order.
// A change in between is therefore either read now or raises the flag again; it is never lost.
int32_t CGetWebFileThread::TakeStatus() {
  m_nChanged = 0;
  return m_nStatus.load();
}

void CGetWebFileThread::SetStatus(int32_t status) {
  m_nStatus = status;
  m_nChanged = 1;
}

std::wstring CGetWebFileThread::Url() const {
  const std::lock_guard<std::mutex> hold(m_urlLock);
  return m_strUrl;
}

void CGetWebFileThread::SetUrl(const std::wstring& url) {
  const std::lock_guard<std::mutex> hold(m_urlLock);
  m_strUrl = url;
}

void CGetWebFileThread::CheckStop() const {
  if (StopRequested()) throw FetchCancel{};
}

// Each turn is one request, and redirections counts those already followed. Whatever an attempt
// throws ends here as the error text and the status kFailed.
DWORD CGetWebFileThread::Run() {
  for (int redirections = 0;; ++redirections) {
    bool redirection = false;
    try {
      redirection = RunAttempt(redirections);
    } catch (const FetchError& error) {
      m_strError = error.text;
    } catch (const FetchCancel&) {
      m_strError = L"User canceled.";
    } catch (const std::exception&) {
      // The error text stays as it was.
    }
    // RunAttempt has returned or thrown by now, so its Attempt has closed the file. A failure
    // without a stop request leaves the file in place.
    if (StopRequested()) std::remove(kp::WideToUtf8(m_strLocalPath).c_str());
    // The status decides, not the lack of an exception: a 404 also returns false normally, but
    // never reaches kFinished and so ends as a failure below.
    if (m_nStatus == kFinished && !redirection) return 0;
    if (redirection && !StopRequested()) continue;
    SetStatus(kFailed);
    m_nStopRequest = 1;
    return 0;
  }
}

bool CGetWebFileThread::RunAttempt(int redirections) {
  Attempt attempt;
  SUrlParts url;
  OpenAttempt(redirections, url, attempt);
  const klu::web::HttpGetResult result = klu::web::HttpGet(RequestOptions(url, attempt));
  // Comes before EndAttempt, so a transfer cut short by a stop request is reported as cancelled
  // and not as broken off.
  CheckStop();
  return EndAttempt(result, attempt);
}

// Checks the URL and the host filter before opening the file, and does so for every redirection
// target too. No connection is made here; the later status steps only report progress and give a
// stop request its chance.
void CGetWebFileThread::OpenAttempt(int redirections, SUrlParts& url, Attempt& attempt) {
  SetStatus(kStarted);
  CheckStop();
  if (redirections > kMaxRedirections) throw FetchError{L"Too many redirections."};
  if (!ParseUrl(Url(), url)) throw FetchError{L"Cannot parse url."};
  if (!m_strHostFilter.empty() && !HostInDomain(url.host, m_strHostFilter)) throw FetchError{L"Bad URL."};
  // The mode "w+b" empties the file, so nothing of an earlier attempt remains in it.
  attempt.file.reset(std::fopen(kp::WideToUtf8(m_strLocalPath).c_str(), "w+b"));
  if (attempt.file == nullptr) throw FetchError{L"Cannot open local file."};
  attempt.secure = url.service == SUrlParts::kServiceHttps;
  if (url.service != SUrlParts::kServiceHttp && !attempt.secure) throw FetchError{L"Unsupported protocol."};
  SetStatus(kSession);
  CheckStop();
  // The URL's own login belongs to its host; the typed one to the URL the fetch began with.
  // Either travels only over TLS.
  attempt.user = url.user;
  attempt.password = url.password;
  if (attempt.user.empty() && SameOrigin(url, m_loginFor)) {
    attempt.user = m_strLoginUser;
    attempt.password = m_strLoginPassword;
  }
  if (!attempt.secure) attempt.user.clear(), attempt.password.clear();
  SetStatus(kConnection);
  CheckStop();
  SetStatus(kRequest);
  CheckStop();
}

klu::web::HttpGetOptions CGetWebFileThread::RequestOptions(const SUrlParts& url, Attempt& attempt) {
  const uint16_t port = url.port != 0 ? url.port : url.defaultPort;
  const std::wstring object = url.path + (url.query.empty() ? L"" : L"?" + url.query);
  klu::web::HttpGetOptions options;
  // The URL is put together again from its parts without the login, which travels only in the user
  // and password options, already emptied for plain HTTP.
  options.url =
      kp::WideToUtf8((attempt.secure ? L"https://" : L"http://") + url.host + L":" + std::to_wstring(port) + object);
  options.agent = kp::WideToUtf8(m_strAgent);
  options.accept = kp::WideToUtf8(m_strAcceptList);
  options.user = kp::WideToUtf8(attempt.user);
  options.password = kp::WideToUtf8(attempt.password);
  // Run follows redirections itself, so that each target passes the redirection limit, the host
  // filter and the login rule in OpenAttempt.
  options.follow_redirects = false;
  options.proxy = m_strProxy == kBypassProxy ? "*" : kp::WideToUtf8(m_strProxy);
  options.stop_check = [this] { return StopRequested(); };
  // The callback keeps a reference to the attempt, so the options must not outlive it; RunAttempt
  // holds the attempt on its stack during the whole request.
  options.body_sink = [this, &attempt](const klu::web::HttpGetResult& sofar, const uint8_t* data, size_t size) {
    return ReceiveBody(attempt, sofar.headers, data, size);
  };
  return options;
}

// Called at the first body piece and again at the end of the attempt; the flag makes the second
// call do nothing.
void CGetWebFileThread::ReadAnswerHeaders(Attempt& attempt, const std::string& headers) {
  if (attempt.headersRead) return;
  attempt.headersRead = true;
  const std::string answer = LastAnswer(headers);
  m_strContentType = Lower(kp::Utf8ToWide(HeaderValue(answer, "Content-Type")));
  if (m_strContentType.find(L"text/htm") == std::wstring::npos) {
    m_nContentLength = ContentLength(answer);
    // HTML pages skip this test. Both limits are inclusive: with 1000 and 5000, 999 is bad and
    // 5000 is accepted. A maximum of 0 means no upper limit, and a missing length counts as 0, so
    // any minimum above 0 rejects it.
    attempt.badSize = m_nContentLength < m_nMinimumSize || (m_nMaximumSize != 0 && m_nContentLength > m_nMaximumSize);
  }
}

bool CGetWebFileThread::ReceiveBody(Attempt& attempt, const std::string& headers, const uint8_t* data, size_t size) {
  // The headers stand once the body comes: the answer is judged on its first piece only.
  if (!attempt.headersRead) {
    const std::string answer = LastAnswer(headers);
    // The code must stand at the first space, so a " 200" further on in the headers does not
    // count. Bodies of other answers, redirections included, are not written.
    if (answer.compare(0, 5, "HTTP/") != 0 || answer.find(" 200") != answer.find(' ')) return false;
    ReadAnswerHeaders(attempt, headers);
    if (attempt.badSize) return false;
    SetStatus(kReceiving);
    m_nBytesRead = 0;
  }
  // A piece of 2500 bytes is written as 1024, 1024 and 452, with the byte count and status brought
  // up to date after each.
  for (size_t done = 0; done < size; done += kBlockBytes) {
    const size_t block = std::min(kBlockBytes, size - done);
    if (std::fwrite(data + done, 1, block, attempt.file.get()) != block) {
      attempt.writeFailed = true;
      return false;
    }
    m_nBytesRead += static_cast<uint32_t>(block);
    SetStatus(kReceiving);
    if (StopRequested()) return false;
  }
  return true;
}

// The order matters: the HTTP status is judged before transfer_error, because ReceiveBody itself
// refuses the body of any answer but 200, and a redirection must not end as a broken transfer.
bool CGetWebFileThread::EndAttempt(const klu::web::HttpGetResult& result, Attempt& attempt) {
  const std::string answer = LastAnswer(result.headers);
  if (result.status >= 300 && result.status <= 399) {
    const std::wstring location = kp::Utf8ToWide(HeaderValue(answer, "Location"));
    SUrlParts next;
    // A login never follows the request from TLS to plain text.
    if (attempt.secure && !attempt.user.empty() && ParseUrl(location, next) &&
        next.service != SUrlParts::kServiceHttps) {
      throw FetchError{L"Redirection from HTTPS to HTTP refused."};
    }
    SetUrl(location);
    attempt.redirection = true;
  }
  if (result.status == 0) throw FetchError{L"Cannot connect to the server."};
  if (result.status != 200) {
    m_strError = kp::FormatW(L"Query error (%d %S)", static_cast<int>(result.status), StatusText(answer).c_str());
    return attempt.redirection;
  }
  // An answer without a body never reached ReceiveBody, so its headers are read and its size is
  // judged here.
  ReadAnswerHeaders(attempt, result.headers);
  if (attempt.badSize) throw FetchError{L"Bad size."};
  if (attempt.writeFailed || result.transfer_error != 0) throw FetchError{L"The transfer was broken off."};
  // Without a body the status has not yet reached kReceiving; it is set here so that the steps
  // keep their order.
  if (!attempt.headersRead || m_nStatus != kReceiving) {
    SetStatus(kReceiving);
    CheckStop();
  }
  SetStatus(kClosing);
  CheckStop();
  // Buffered data may fail to reach the disk only at this point, so the file is taken from its
  // owner and the result of fclose is checked.
  const bool closed = std::fclose(attempt.file.release()) == 0;
  if (!closed) throw FetchError{L"Cannot write the local file."};
  // Reported only after the file is closed, as whoever sees kFinished may open it at once.
  SetStatus(StopRequested() ? kFailed : kFinished);
  return false;
}

// Leaves the same state as a stopped Run: the stop flag set, the status kFailed and the local file
// removed.
void CGetWebFileThread::OnTerminate() {
  m_nStopRequest = 1;
  SetStatus(kFailed);
  std::remove(kp::WideToUtf8(m_strLocalPath).c_str());
}

// ---- The list ----

CThreadList::~CThreadList() { WaitForAll(); }

namespace {
std::atomic<CThreadList*> g_applicationList{nullptr};
}  // namespace

CThreadList* CThreadList::Application() { return g_applicationList.load(); }

// Stores only the pointer; the list still belongs to the caller. Application returns null until
// this has been called.
void CThreadList::SetApplication(CThreadList* list) { g_applicationList = list; }

// The list takes ownership and later calls delete, so a thread must come from new and be added
// only once.
void CThreadList::Add(CThread* thread) {
  if (thread != nullptr) m_threads.push_back(thread);
}

void CThreadList::DeleteEnded() {
  for (auto thread = m_threads.begin(); thread != m_threads.end();) {
    if ((*thread)->IsRunning()) {
      ++thread;
      continue;
    }
    delete *thread;
    // erase returns the next element, so the iterator is advanced by hand only for threads that
    // stay.
    thread = m_threads.erase(thread);
  }
}

// First gives the threads m_nPatienceMs to end by themselves, deleting those that have; whatever
// still runs after that is terminated. An empty list returns without sleeping.
void CThreadList::WaitForAll() {
  for (DWORD waited = 0; waited < m_nPatienceMs; waited += kWaitStepMs) {
    if (m_threads.empty()) return;
    DeleteEnded();
    if (m_threads.empty()) return;
    Sleep(kWaitStepMs);
  }
  // Repeats until the list is empty, so a thread whose Terminate threw is tried again on the next
  // turn.
  while (!m_threads.empty()) {
    for (CThread* thread : m_threads) {
      if (!thread->IsRunning()) continue;
      try {
        thread->Terminate(0, TRUE);
      } catch (CThreadException* error) {
        error->Delete();
      }
    }
    DeleteEnded();
  }
}
