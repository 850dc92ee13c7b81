// SPDX-License-Identifier: GPL-3.0-or-later
// What the camera RAW tests share: the sample files, loading through a stream reader, and the
// reference programs (LibRaw's sample programs, dcraw, exiftool).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/raw_codec.h"
#include "kba/kim/image_object.h"
#include "kba/kim/load_context.h"
#include "kba/kim_settings.h"
#include "tests/support/started_library.h"
#include "kba/kim_streams.h"
#include "tests/support/test_support.h"

namespace raw_test {

namespace fs = std::filesystem;

inline fs::path Sample(const std::string& name) { return kelvo::test::CorporaDir() / "exiftool-images" / name; }
inline fs::path FullSample() { return kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng"; }

// Output of a reference program, which must exist and succeed.
inline std::string Tool(const std::string& program, const std::vector<std::string>& args) {
  const fs::path path = fs::path("/usr/bin") / program;
  EXPECT_TRUE(fs::exists(path)) << program << " is missing (tools/install-deps installs it)";
  const auto run = kelvo::test::RunProgram(path, args);
  EXPECT_EQ(run.exit_code, 0) << program << ": " << run.err;
  return run.out;
}

// The text after "label" on the line that holds it in a program's report, trimmed.
inline std::string Field(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  if (at == std::string::npos) return {};
  size_t begin = at + label.size();
  const size_t end = report.find('\n', begin);
  std::string value = report.substr(begin, end - begin);
  value.erase(0, value.find_first_not_of(" \t"));
  value.erase(value.find_last_not_of(" \t\r") + 1);
  return value;
}

using StreamReader = int32_t (*)(tagSTREAMCB*, tagKimLoadContext*, KimProgressCallback, void*);

struct Loaded {
  int32_t code = 0;
  tagKimLoadContext context{};
  Loaded() = default;
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  ~Loaded() {
    KIMDeleteImage(context.image);
    KimFreeLoadContextData(&context);
  }
};

// Runs a stream reader over the file with the flags (and a wanted size for previews).
inline void LoadFile(StreamReader reader, const fs::path& file, uint32_t flags, Loaded& result, int wanted = 0) {
  tagSTREAMCB stream{};
  ASSERT_TRUE(KimOpenFileStream(file.wstring().c_str(), L"rb", 0, &stream, 0)) << file;
  result.context.flags = flags;
  result.context.width = result.context.height = wanted;
  result.code = reader(&stream, &result.context, nullptr, nullptr);
  KimCloseFileStream(&stream, 0);
}

inline int32_t ReadCameraRaw(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress, void* user) {
  return KimLoadRawFromStream(stream, context, progress, user, 0);
}

// The bitmap core knows camera RAW formats once the operating mode is 1.
using RawTest = StartedCameraRawLibrary;

}  // namespace raw_test
