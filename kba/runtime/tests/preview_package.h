// SPDX-License-Identifier: GPL-3.0-or-later
// A vector document's zip package holding only a preview, made by the zip tool, so that the
// test program that makes it never maps minizip itself.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

// The package `folder`/package.kvp whose preview entry holds `preview`.
inline std::filesystem::path PreviewPackage(const std::filesystem::path& folder, const std::string& preview) {
  kelvo::test::WriteFileBytes(folder / "preview.bmp", preview);
  const auto package = folder / "package.kvp";
  const auto made =
      kelvo::test::RunProgram("/usr/bin/zip", {"-j", "-q", package.string(), (folder / "preview.bmp").string()});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  return package;
}
