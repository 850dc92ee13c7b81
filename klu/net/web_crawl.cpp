// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/web_crawl.h"

#include "klu/net/web_file_fetch.h"
#include "klu/net/web_url.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

// Finds the links in a fetched page by pattern searches and keeps the queues that supply the next
// URL to fetch. ExtractLinks runs the pattern lists over the page text and passes each hit to
// AddLink, which resolves and filters it before queuing. The caller starts what Next returns and
// then calls MarkStarted to move that entry to the done list. Pattern lists travel as plain text
// and are split into lines by the same library that runs them.
constexpr const char* kPagePatterns[] = {
    R"re(<\s*META[^>]*HTTP-EQUIV\s*=\s*"\s*refresh\s*"[^>]*CONTENT\s*=\s*"\s*\d*\s*;\s*URL\s*=\s*(.*?)"[^>]*>)re",
    R"re(HREF\s*=\s*"?([^\s">]*)"?)re",
    R"re(SRC\s*=\s*"?([^\s">]*)"?)re",
    R"re((https?://[^\s<>"']*))re",
    R"re((ftp://[^\s<>"']*))re",
    R"re(([^\s<>"']*\.p?html?\??[^\s<>"']*))re",
    R"re(([^\s<>"']*\.asp\??[^\s<>"']*))re",
    R"re(([^\s<>"']*\.php3?\??[^\s<>"']*))re",
    R"re(([^\s<>"']*\.f?cgi\??[^\s<>"']*))re",
    R"re(([^\s<>"']*\.jsp\??[^\s<>"']*))re",
    R"re(([^\s<>"']*\.pl\??[^\s<>"']*))re",
    R"re(([^\s<>"']*\.nsf\??[^\s<>"']*))re",
    R"re(([^\s<>"']*\.py\??[^\s<>"']*))re",
};
constexpr char kGifPattern[] = R"re(([^\s<>"']*\.gif\??[^\s<>"']*))re";
constexpr char kJpegPattern[] = R"re(([^\s<>"']*\.jpe?g\??[^\s<>"']*))re";
constexpr char kPngPattern[] = R"re(([^\s<>"']*\.png\??[^\s<>"']*))re";
// Takes the text before each line end, without the carriage return. Text after the last line feed
// is not matched, so a pattern needs its own line end to be used.
constexpr char kLinePattern[] = "(.*?)\\r?\\n";

// Each result of the pattern in the text, handed to `take`; the handle is released after use.
template <typename Take>
void ForEachResult(const KdaPatternApi& api, const std::string& text, const char* pattern, Take take) {
  void* matches = api.search(text.c_str(), pattern);
  if (!matches) return;
  while (const char* result = api.next(matches)) take(std::string(result));
  api.release(matches);
}

}  // namespace

CPatternLibrary::~CPatternLibrary() {
  if (m_module) FreeLibrary(m_module);
}

const KdaPatternApi* CPatternLibrary::Api() {
  if (!m_tried) {
    // Set before the load, so a library that is missing is not searched for again with each page.
    m_tried = true;
    // By the standard search for libraries: beside the program first.
    m_module = LoadLibraryW(L"patmatch.dll");
    const auto getApi =
        m_module ? reinterpret_cast<KdaPatternGetApi>(GetProcAddress(m_module, "RxGetApi1")) : nullptr;
    if (getApi) getApi(&m_api);
  }
  // m_api starts zeroed, so a failed load, a missing entry point and an incomplete table all end
  // in null here.
  return m_api.search && m_api.rewind && m_api.next && m_api.release ? &m_api : nullptr;
}

std::string WebPagePatterns() {
  std::string list;
  for (const char* pattern : kPagePatterns) list += std::string(pattern) + "\n";
  return list;
}

std::string WebImagePatterns(BOOL jpeg, BOOL gif, BOOL png) {
  std::string list;
  if (gif) list += std::string(kGifPattern) + "\n";
  if (jpeg) list += std::string(kJpegPattern) + "\n";
  if (png) list += std::string(kPngPattern) + "\n";
  return list;
}

std::wstring WebAcceptList(BOOL jpeg, BOOL gif, BOOL png) {
  std::wstring list = L"text/*";
  if (gif) list += L", image/gif";
  if (jpeg) list += L", image/jpeg";
  if (png) list += L", image/png, image/x-png";
  return list;
}

std::vector<std::string> SearchPatternList(const KdaPatternApi& api, const std::string& text,
                                           const std::string& patterns) {
  std::vector<std::string> results;
  // The handle of this outer search stays open while the inner searches run, so the library has to
  // allow one search within another.
  ForEachResult(api, patterns, kLinePattern, [&](const std::string& pattern) {
    if (pattern.empty()) return;
    ForEachResult(api, text, pattern.c_str(), [&](std::string result) {
      // Classes such as [^>]* also match line ends, so a result can run over several lines; they
      // are removed before it is read as a URL.
      std::erase_if(result, [](char c) { return c == '\r' || c == '\n'; });
      results.push_back(std::move(result));
    });
  });
  return results;
}

void CWebCrawl::AddPage(const std::wstring& url, int32_t level) {
  // The insertion reports whether the URL was new, so the test and the marking are one step.
  if (m_known.insert(url).second) m_pages.push_back({url, level});
}

void CWebCrawl::ExtractLinks(const KdaPatternApi& api, const std::wstring& pageUrl, int32_t level,
                             const std::string& text, const std::string& pagePatterns,
                             const std::string& imagePatterns) {
  // With a depth of 1, the start page at level 0 queues its page links at level 1; those pages
  // queue no further pages, but still their images, at level 2.
  if (level < m_nDepth) {
    for (const std::string& link : SearchPatternList(api, text, pagePatterns)) AddLink(m_pages, pageUrl, level, link);
  }
  for (const std::string& link : SearchPatternList(api, text, imagePatterns)) AddLink(m_images, pageUrl, level, link);
}

void CWebCrawl::AddLink(std::deque<SURL>& queue, const std::wstring& pageUrl, int32_t level, const std::string& link) {
  std::wstring text = kp::Utf8ToWide(link);
  for (wchar_t& c : text) {
    if (c == L'\\') c = L'/';
  }
  SUrlParts parts, resolvedParts;
  if (!ParseUrl(text, parts)) return;
  const std::wstring resolved = MakeAbsoluteUrl(pageUrl, parts);
  // A relative link has no host of its own, so the resolved URL is parsed again to get the host
  // for the domain test.
  if (!ParseUrl(resolved, resolvedParts)) return;
  if (!m_strDomain.empty() && !HostInDomain(resolvedParts.host, m_strDomain)) return;
  // The URL becomes known only after the domain test, so a link refused under one domain can still
  // be queued after SetDomain has changed it.
  if (m_known.insert(resolved).second) queue.push_back({resolved, level + 1});
}

const SURL* CWebCrawl::Next() const {
  if (!m_images.empty()) return &m_images.front();
  return m_pages.empty() ? nullptr : &m_pages.front();
}

void CWebCrawl::MarkStarted() {
  // Makes the same choice as Next. Nothing may be queued between the two calls: a first image
  // added there would be moved in place of the page that was started.
  std::deque<SURL>& queue = m_images.empty() ? m_pages : m_images;
  if (queue.empty()) return;
  m_done.push_back(std::move(queue.front()));
  queue.pop_front();
}
