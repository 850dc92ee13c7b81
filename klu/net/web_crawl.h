// SPDX-License-Identifier: GPL-3.0-or-later
// The crawl of the web download: the queues of page and image URLs still to fetch, the list of
// every URL started, and the links found in a fetched page by the pattern library's searches.
// A URL is queued once whatever the number of pages that link it, so a link loop ends; page
// links are queued only below the crawl depth.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "kba/pattern_api.h"
#include "platform/win/types.h"

struct SURL {
  std::wstring url;
  int32_t level = 0;
};

// The pattern library ("patmatch.dll", libpatmatch.so beside the program) and its table; no table when the
// library or one of the search slots is missing.
class CPatternLibrary {
 public:
  CPatternLibrary() = default;
  CPatternLibrary(const CPatternLibrary&) = delete;
  CPatternLibrary& operator=(const CPatternLibrary&) = delete;
  ~CPatternLibrary();

  // Loads the library on the first call; null without a complete table.
  const KdaPatternApi* Api();

 private:
  HMODULE m_module = nullptr;
  KdaPatternApi m_api{};
  bool m_tried = false;
};

// The pattern lists, one pattern a line, each line ending with a line feed.
std::string WebPagePatterns();
std::string WebImagePatterns(BOOL jpeg, BOOL gif, BOOL png);
// The Accept header: text and the checked picture types.
std::wstring WebAcceptList(BOOL jpeg, BOOL gif, BOOL png);

// Every result of every pattern of the list in the text, in order; line ends removed.
std::vector<std::string> SearchPatternList(const KdaPatternApi& api, const std::string& text,
                                           const std::string& patterns);

class CWebCrawl {
 public:
  // The crawl depth; the domain (empty: any host) that every URL's host must lie in.
  CWebCrawl(int32_t depth, std::wstring domain) : m_nDepth(depth), m_strDomain(std::move(domain)) {}

  int32_t Depth() const { return m_nDepth; }
  void SetDomain(const std::wstring& domain) { m_strDomain = domain; }
  // Queues a page URL as it is (the start URL).
  void AddPage(const std::wstring& url, int32_t level);
  // Queues the links of a fetched page: its page links below the depth, its image links always.
  void ExtractLinks(const KdaPatternApi& api, const std::wstring& pageUrl, int32_t level, const std::string& text,
                    const std::string& pagePatterns, const std::string& imagePatterns);

  // The next URL to fetch (images before pages), or null when both queues are empty.
  const SURL* Next() const;
  // The next URL has been started: it leaves its queue for the done list.
  void MarkStarted();
  bool QueuesEmpty() const { return m_pages.empty() && m_images.empty(); }
  const std::deque<SURL>& Pages() const { return m_pages; }
  const std::deque<SURL>& Images() const { return m_images; }
  const std::vector<SURL>& Done() const { return m_done; }

 private:
  // The link resolved against the page and queued unless it is known or outside the domain.
  void AddLink(std::deque<SURL>& queue, const std::wstring& pageUrl, int32_t level, const std::string& link);

  const int32_t m_nDepth;
  std::wstring m_strDomain;
  std::deque<SURL> m_pages, m_images;
  std::vector<SURL> m_done;
  // Every URL queued or done.
  std::unordered_set<std::wstring> m_known;
};
