// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/helper_program.h"

#include <string>

#include "platform/win/module.h"
#include "platform/win/text.h"

std::filesystem::path HelperProgram(const char* name) {
  const std::wstring program = kp::ProgramDirectory();
  if (program.empty()) return {};
  // The folder's text ends in '/': its parent path is the folder itself.
  const std::filesystem::path folder = std::filesystem::path(kp::WideToUtf8(program)).parent_path();
  std::error_code error;
  const std::filesystem::path candidate = folder / name;
  return std::filesystem::is_regular_file(candidate, error) ? candidate : std::filesystem::path();
}
