// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the module and resource tests: running the resource compiler on a script and
// reading strings back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/resource.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kelvo::test::modules {

inline std::wstring Wide(const std::filesystem::path& path) { return kp::Utf8ToWide(path.string()); }

// Writes `script` into dir/name and runs the resource compiler on it.
inline RunResult RunResourceCompiler(const std::filesystem::path& dir, const std::string& script,
                                     const std::string& output = "test.res",
                                     const std::vector<std::string>& extra_args = {},
                                     const std::string& name = "test.rc") {
  WriteFileBytes(dir / name, script);
  std::vector<std::string> args = {"-o", (dir / output).string(), (dir / name).string()};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  return RunProgram(KELVO_RC_PATH, args);
}

// Compiles a script that must compile; the path of the resource module.
inline std::filesystem::path CompileModule(const std::filesystem::path& dir, const std::string& script,
                                           const std::string& output = "test.res") {
  const RunResult result = RunResourceCompiler(dir, script, output);
  EXPECT_EQ(0, result.exit_code) << result.err;
  return dir / output;
}

// String `id` of a module; empty when LoadStringW finds none.
inline std::wstring LoadedString(HMODULE module, UINT id) {
  wchar_t buffer[512];
  const int length = LoadStringW(module, id, buffer, 512);
  return std::wstring(buffer, static_cast<size_t>(length));
}

}  // namespace kelvo::test::modules
