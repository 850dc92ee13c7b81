// SPDX-License-Identifier: GPL-3.0-or-later
// Photos for the pages' tests, made and read by the independent tools: ImageMagick makes
// them, exiftool tags them and reads back what a page wrote.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

// A photo ImageMagick makes at the path, tagged by exiftool with the arguments.
inline void MakeTaggedPhoto(const std::filesystem::path& path, const std::vector<std::string>& tags) {
  const auto made =
      kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "64x48", "gradient:navy-orange", path.string()});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  if (tags.empty()) return;
  std::vector<std::string> args{"-q", "-overwrite_original"};
  args.insert(args.end(), tags.begin(), tags.end());
  args.push_back(path.string());
  const auto tagged = kelvo::test::RunProgram("/usr/bin/exiftool", args);
  EXPECT_EQ(tagged.exit_code, 0) << tagged.err;
}

// The value exiftool reads for the tag, without its line end.
inline std::string ExifValue(const std::filesystem::path& file, const std::string& tag) {
  const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-" + tag, file.string()});
  EXPECT_EQ(tool.exit_code, 0) << tool.err;
  std::string out = tool.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A copy of the corpus photo (exiftool-images) in a folder of the test's own; the corpus files
// are read-only and a read-only photo is never rewritten, so the copy is made writable.
inline std::filesystem::path WritableCorpusPhoto(const char* name) {
  const auto file = kelvo::test::MakeTempDir("photo") / name;
  std::filesystem::copy_file(kelvo::test::CorporaDir() / "exiftool-images" / name, file);
  std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  return file;
}
