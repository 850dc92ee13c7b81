// SPDX-License-Identifier: GPL-3.0-or-later
// The reference tools that the writers' tests check files with.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

// The path of a reference tool: /usr/bin first, since /usr/local/bin may hold wrappers.
inline std::filesystem::path ReferenceTool(const char* name) {
  for (const char* folder : {"/usr/bin", "/usr/local/bin"}) {
    if (std::filesystem::exists(std::filesystem::path(folder) / name)) return std::filesystem::path(folder) / name;
  }
  return {};
}

// ImageMagick's pixels of the file as 16-bit red, green, blue, alpha from the top-left corner.
inline std::vector<int> DecodeWithImageMagick(const std::filesystem::path& file) {
  const std::filesystem::path out = file.string() + ".rgba";
  // Grey files without colour information count as linear to ImageMagick; the samples are
  // wanted as they are stored.
  const auto run = kelvo::test::RunProgram(ReferenceTool("convert"), {file.string(), "-set", "colorspace", "sRGB",
                                                                      "-depth", "16", "-endian", "MSB",
                                                                      "rgba:" + out.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string bytes = kelvo::test::ReadFileBytes(out);
  std::vector<int> samples;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]));
  }
  return samples;
}
