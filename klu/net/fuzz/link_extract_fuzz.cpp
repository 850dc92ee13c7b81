// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the web download's link extraction as a fetched page, through the
// pattern library beside the program: every queued URL parses, lies one level below the page,
// is queued once, and page links are queued only below the crawl depth.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "klu/net/web_crawl.h"
#include "klu/net/web_url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CPatternLibrary library;
  const KdaPatternApi* api = library.Api();
  if (!api) std::abort();
  // The first byte chooses the page's level against a depth of 1.
  const int32_t level = size > 0 ? data[0] % 2 : 0;
  const std::string page(reinterpret_cast<const char*>(data), size);
  CWebCrawl crawl(1, L"");
  crawl.ExtractLinks(*api, L"http://h.example:81/d/p.htm", level, page, WebPagePatterns(),
                     WebImagePatterns(TRUE, TRUE, TRUE));
  if (level >= 1 && !crawl.Pages().empty()) std::abort();
  std::set<std::wstring> seen;
  for (const auto* queue : {&crawl.Pages(), &crawl.Images()}) {
    for (const SURL& entry : *queue) {
      SUrlParts parts;
      if (!ParseUrl(entry.url, parts) || entry.level != level + 1 || !seen.insert(entry.url).second) std::abort();
    }
  }
  return 0;
}
