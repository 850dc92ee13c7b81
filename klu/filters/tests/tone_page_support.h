// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the levels and curves pages share: a page whose commits are counted, the
// user's commands and typed values sent to it, and a written file compared with ImageMagick's
// result of the same operation on the same photo.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/filters/filter_page.h"
#include "klu/filters/tests/element_test_support.h"
#include "platform/ui/user.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace tone_pages_test {

// The page with its commits counted: each is a change of the element.
template <typename Page>
class Counted : public Page {
 public:
  void CommitToElement(int) override { ++commits; }
  int commits = 0;
};

inline void Command(HWND page, int id, int code) {
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
}

// Types the text into a spin edit and lets it tell the page at once.
inline void Type(HWND page, int id, const std::wstring& value) {
  const HWND placeholder = ::GetDlgItem(page, id);
  ::SetWindowTextW(::GetWindow(placeholder, GW_CHILD), value.c_str());
  ::SendMessageW(placeholder, WM_EXT_FLUSHCHANGE, 0, 0);
}

// The largest difference of a red, green or blue sample between the file the chain wrote and
// ImageMagick's result of the operation on the photo; -1 when either cannot be read.
inline int DifferenceFromMagick(const std::filesystem::path& ours, const std::filesystem::path& photo,
                                const std::vector<std::string>& operation, const std::filesystem::path& dir) {
  std::vector<std::string> args = {photo.string()};
  args.insert(args.end(), operation.begin(), operation.end());
  args.insert(args.end(), {"-depth", "8", "PPM:" + (dir / "magick.ppm").string()});
  const auto run = kelvo::test::RunProgram("/usr/local/bin/convert", args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const HIMAGE written = KIMLoadImageW(nullptr, ours.wstring().c_str(), nullptr, 0, 0);
  const HIMAGE theirs = imageops_test::ReadPicture(dir / "magick.ppm");
  const int difference = written != 0 && theirs != 0 ? element_test::LargestDifference(written, theirs) : -1;
  if (written != 0) KIMDeleteImage(written);
  if (theirs != 0) KIMDeleteImage(theirs);
  return difference;
}

// The pixels of each red, green and blue level of an 8-bit photo, summed from the colours that
// ImageMagick's histogram lists with their counts.
inline std::array<std::array<double, 256>, 3> MagickLevelCounts(const std::filesystem::path& photo) {
  std::array<std::array<double, 256>, 3> counts{};
  const auto run =
      kelvo::test::RunProgram("/usr/local/bin/convert", {photo.string(), "-format", "%c", "histogram:info:-"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    unsigned long count = 0;
    int r = 0, g = 0, b = 0;
    if (std::sscanf(line.c_str(), " %lu: (%d,%d,%d)", &count, &r, &g, &b) != 4) continue;
    counts[0][r] += count;
    counts[1][g] += count;
    counts[2][b] += count;
  }
  return counts;
}

// Gives the page the photo as its current file and expects the page's count table of each of
// red, green and blue (0 to 2) to agree with ImageMagick's histogram of the photo.
inline void ExpectHistogramsOf(CFilterPage2& page, const std::filesystem::path& photo,
                               const std::function<const double*(int)>& tableOf) {
  const auto expected = MagickLevelCounts(photo);
  const HIMAGE source = KIMLoadImageW(nullptr, photo.wstring().c_str(), nullptr, 0, 0);
  ASSERT_NE(source, 0);
  page.OnSourceImage(source, 0, 0, nullptr);
  for (int c = 0; c < 3; ++c) {
    const double* table = tableOf(c);
    ASSERT_NE(table, nullptr);
    for (int level = 0; level < 256; ++level) EXPECT_EQ(table[level], expected[c][level]) << c << " " << level;
  }
  page.OnSourceImage(0, 0, 0, nullptr);
  KIMDeleteImage(source);
}

}  // namespace tone_pages_test
