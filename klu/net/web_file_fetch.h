// SPDX-License-Identifier: GPL-3.0-or-later
// The worker that fetches one URL over HTTP or HTTPS on a thread of its own into a local file,
// reporting each step as a status code that the owner polls, and the list of such workers that
// the application waits for at exit.
//
// A login (typed, or written into the URL) goes only to the scheme, host and port it was given
// for, and only over TLS; redirections are followed by the worker itself, at most ten in one
// fetch, and never from HTTPS to HTTP while a login goes with the request.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "klu/net/web_url.h"
#include "klu/utils/thread.h"

namespace klu::web {
struct HttpGetOptions;
struct HttpGetResult;
}  // namespace klu::web

class CGetWebFileThread : public CThread {
 public:
  // The status codes, each also the language module's text of that status.
  enum : int32_t {
    kClosing = 31715,
    kSession = 31716,
    kFinished = 31717,
    kStarted = 31718,
    kConnection = 31719,
    kReceiving = 31720,
    kIdle = 31721,
    kRequest = 31722,
    kFailed = 31723,
  };
  static constexpr int kMaxRedirections = 10;

  explicit CGetWebFileThread(int32_t contextId);
  ~CGetWebFileThread() override;

  // 0 while the thread still runs; else stores the fetch, starts the thread and answers 1.
  int StartFetch(const std::wstring& url, int32_t linkLevel, const std::wstring& acceptList,
                 const std::wstring& localPath, uint32_t minimumSize, uint32_t maximumSize,
                 const std::wstring& hostFilter, const std::wstring& proxy, const std::wstring& loginUser,
                 const std::wstring& loginPassword, const std::wstring& agent);
  void Reset();
  int32_t TakeStatus();
  BOOL IsStatusChanged() const { return m_nChanged.load() != 0 ? TRUE : FALSE; }
  int32_t Status() const { return m_nStatus.load(); }
  void RequestStop() { m_nStopRequest = 1; }

  // The URL fetched (after any redirection); any time, from any thread.
  std::wstring Url() const;

  // Read by the owner once the status is kFinished (or kFailed).
  int32_t m_nLinkLevel = 0;
  std::wstring m_strContentType;
  std::wstring m_strLocalPath;
  std::wstring m_strError;
  uint32_t m_nContentLength = 0;
  uint32_t m_nBytesRead = 0;
  const int32_t m_nContextId;

 protected:
  DWORD Run() override;
  void OnTerminate() override;

 private:
  struct Attempt;
  // One attempt of the fetch: true when it ended in a redirection to follow.
  bool RunAttempt(int redirections);
  // The steps before the request: the URL checked, the local file opened, the login chosen.
  void OpenAttempt(int redirections, SUrlParts& url, Attempt& attempt);
  klu::web::HttpGetOptions RequestOptions(const SUrlParts& url, Attempt& attempt);
  // Writes a piece of a 200 answer's body; false stops the transfer.
  bool ReceiveBody(Attempt& attempt, const std::string& headers, const uint8_t* data, size_t size);
  // Content type and length of the answer, read once an attempt.
  void ReadAnswerHeaders(Attempt& attempt, const std::string& headers);
  // The answer judged: a redirection taken, an error thrown, or the file closed as finished.
  bool EndAttempt(const klu::web::HttpGetResult& result, Attempt& attempt);
  void SetStatus(int32_t status);
  bool StopRequested() const { return m_nStopRequest.load() != 0 || m_bStopRequest != 0; }
  void CheckStop() const;
  void SetUrl(const std::wstring& url);

  std::atomic<int32_t> m_nStatus{kIdle};
  std::atomic<int32_t> m_nChanged{1};
  std::atomic<int32_t> m_nStopRequest{0};
  mutable std::mutex m_urlLock;
  std::wstring m_strUrl;
  // The login's scheme, host and port: the URL the fetch was started with.
  SUrlParts m_loginFor;
  std::wstring m_strAcceptList;
  uint32_t m_nMinimumSize = 0;
  uint32_t m_nMaximumSize = 0;
  std::wstring m_strHostFilter;
  std::wstring m_strProxy;
  std::wstring m_strLoginUser;
  std::wstring m_strLoginPassword;
  std::wstring m_strAgent;
};

// The application's list of worker threads that outlive their owner: each is deleted once its
// thread has ended.
class CThreadList {
 public:
  static constexpr DWORD kPatienceMs = 30000;
  static constexpr DWORD kWaitStepMs = 100;

  explicit CThreadList(DWORD patienceMs = kPatienceMs) : m_nPatienceMs(patienceMs) {}
  CThreadList(const CThreadList&) = delete;
  CThreadList& operator=(const CThreadList&) = delete;
  ~CThreadList();

  void Add(CThread* thread);
  // The application's list, which its exit waits for; null while none is named.
  static CThreadList* Application();
  static void SetApplication(CThreadList* list);
  // Waits up to 30 s (unless told otherwise) for the threads to end, deleting each that has; then stops the rest
  // (through their stop requests, which end a transfer at its next block or progress tick)
  // and deletes them too.
  void WaitForAll();

 private:
  void DeleteEnded();
  const DWORD m_nPatienceMs;
  std::list<CThread*> m_threads;
};

// Whether the two URLs have one scheme, host (letter case aside) and port, the default port
// counting as written.
bool SameOrigin(const SUrlParts& a, const SUrlParts& b);

// Whether the host is the domain or lies below it ("a.b.example" below "example"), letter case
// aside.
bool HostInDomain(const std::wstring& host, const std::wstring& domain);
