// SPDX-License-Identifier: GPL-3.0-or-later
// The multipage TIFF tests' photos, made by ImageMagick, and what libtiff's tools and
// ImageMagick read back from the files written.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kelvo::test::tiff {

inline std::wstring Wide(const std::filesystem::path& path) { return kp::Utf8ToWide(path.string()); }

// An 8-bit RGB photo of ImageMagick's pattern (a JPEG or a one-page TIFF by the extension).
inline void MakePhoto(const std::filesystem::path& path, const char* pattern) {
  const auto run = RunProgram("/usr/bin/convert", {"-size", "80x60", pattern, "-depth", "8", "-type", "TrueColor",
                                                   path.string()});
  ASSERT_EQ(0, run.exit_code) << run.err;
}

// A TIFF file of three different uncompressed RGB pages.
inline void MakeThreePages(const std::filesystem::path& path) {
  const auto run = RunProgram("/usr/bin/convert", {"-size", "64x48", "gradient:red-blue", "pattern:checkerboard",
                                                   "-size", "64x48", "xc:seagreen", "-depth", "8", "-type",
                                                   "TrueColor", "-compress", "None", path.string()});
  ASSERT_EQ(0, run.exit_code) << run.err;
}

// Answers the message boxes the dialog shows next, in turn, keeping their texts.
inline void AnswerMessages(const std::vector<int>& answers, std::vector<std::wstring>& messages) {
  for (const int answer : answers) {
    kp::ui::null_host::WhenIdle([&messages, answer] {
      const HWND box = ActiveMessageBox();
      messages.push_back(box != nullptr ? ItemText(box, 0xFFFF) : L"(no message)");
      Press(box != nullptr ? box : GetActiveWindow(), answer);
    });
  }
}

// How often tiffinfo's report of the file holds the text.
inline int CountOf(const std::filesystem::path& file, const std::string& text) {
  const auto run = RunProgram("/usr/bin/tiffinfo", {file.string()});
  int count = 0;
  for (size_t at = run.out.find(text); at != std::string::npos; at = run.out.find(text, at + 1)) ++count;
  return count;
}

inline int DirectoryCount(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) return 0;
  return CountOf(file, "=== TIFF directory ");
}

// ImageMagick's count of pixels that differ (as text); "0" when equal.
inline std::string PixelsApart(const std::string& a, const std::string& b) {
  return RunProgram("/usr/bin/compare", {"-metric", "AE", a, b, "null:"}).err;
}

inline double PeakSignalToNoise(const std::string& a, const std::string& b) {
  const std::string out = RunProgram("/usr/bin/compare", {"-metric", "PSNR", a, b, "null:"}).err;
  return out.rfind("inf", 0) == 0 ? 1000 : std::stod(out);
}

}  // namespace kelvo::test::tiff
