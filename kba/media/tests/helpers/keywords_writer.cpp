// SPDX-License-Identifier: GPL-3.0-or-later
// Saves two keyword sets into "keywords.xml" of a folder in turn, again and again, until it is
// killed (or after 100,000 saves): "keywords_writer <folder> <keywords>". The sets are those
// of KeywordsWriterSet, so a test can make the same files.
#include <cstdlib>
#include <string>

#include "keywords_writer_sets.h"
#include "platform/win/text.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::wstring folder = kp::Utf8ToWide(argv[1]);
  const int count = std::atoi(argv[2]);
  CKdaKeywordSet<int> sets[2];
  FillKeywordsWriterSet(sets[0], L"first", count);
  FillKeywordsWriterSet(sets[1], L"second", count);
  for (int i = 0; i < 100000; ++i) {
    if (!KdaSaveKeywordHierarchy(sets[i % 2], folder.c_str())) return 1;
  }
  return 0;
}
