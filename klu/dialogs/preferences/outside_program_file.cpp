// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/outside_program_file.h"

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "klu/shell/services/desktop_entry.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// Desktop entries are small; a larger file is not one.
constexpr std::uintmax_t kLongestEntry = 1 << 20;

bool IsDesktopEntry(const fs::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".desktop";
}

// A program named without a folder is looked for along PATH, as a launcher would; it stays as
// written when none is found there.
std::string Located(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = (fs::path(folder.empty() ? "." : folder) / program).string();
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return program;
}

}  // namespace

bool OutsideProgramOfFile(const std::wstring& file, OutsideProgram* program) {
  const fs::path path(kp::WideToUtf8(file));
  if (!IsDesktopEntry(path)) {
    *program = {path.filename().wstring(), file};
    return true;
  }
  std::error_code error;
  if (fs::file_size(path, error) > kLongestEntry || error) return false;
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DesktopProgram entry;
  if (!in.good() && !in.eof()) return false;
  if (!ReadDesktopProgram(text, &entry)) return false;
  const std::string name = entry.name.empty() ? path.stem().string() : entry.name;
  *program = {kp::Utf8ToWide(name), kp::Utf8ToWide(Located(entry.program))};
  return true;
}
