// SPDX-License-Identifier: GPL-3.0-or-later
// The resource compiler: turns a resource script (*.rc, UTF-8) into a resource module file.
//   rc -o <output> <script.rc> [-I <folder>]... [--depfile <file>]
// Errors are printed as "file:line: message"; the exit status is then 1 and no output is
// written. --depfile writes the files read (the script and its includes) as a make rule.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tools/rc/module_writer.h"
#include "tools/rc/preprocessor.h"
#include "tools/rc/script_parser.h"

namespace {

struct Options {
  std::filesystem::path output;
  std::filesystem::path script;
  std::filesystem::path depfile;
  std::vector<std::filesystem::path> include_dirs;
};

constexpr char kUsage[] = "usage: rc -o <output> <script.rc> [-I <folder>]... [--depfile <file>]\n";

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool has_value = i + 1 < argc;
    if (argument == "-o" && has_value) {
      options.output = argv[++i];
    } else if (argument == "-I" && has_value) {
      options.include_dirs.emplace_back(argv[++i]);
    } else if (argument.starts_with("-I") && argument.size() > 2) {
      options.include_dirs.emplace_back(argument.substr(2));
    } else if (argument == "--depfile" && has_value) {
      options.depfile = argv[++i];
    } else if (!argument.starts_with("-") && options.script.empty()) {
      options.script = argument;
    } else {
      return std::nullopt;
    }
  }
  if (options.output.empty() || options.script.empty()) return std::nullopt;
  return options;
}

// Writes through a temporary file renamed over the target, so that a failed run never leaves
// half a file behind.
bool WriteFileAtomically(const std::filesystem::path& path, const char* data, size_t size) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(data, static_cast<std::streamsize>(size)) || !out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

// A path as make and Ninja read it in a dependency rule.
std::string EscapeForDepfile(const std::string& path) {
  std::string escaped;
  for (char c : path) {
    if (c == ' ' || c == '#') escaped += '\\';
    if (c == '$') escaped += '$';
    escaped += c;
  }
  return escaped;
}

std::string DependencyRule(const std::filesystem::path& output, const std::vector<std::filesystem::path>& files) {
  std::string rule = EscapeForDepfile(output.string()) + ":";
  for (const std::filesystem::path& file : files)
    rule += " \\\n  " + EscapeForDepfile(std::filesystem::absolute(file).lexically_normal().string());
  return rule + "\n";
}

int Compile(const Options& options) {
  rc::Preprocessor preprocessor(options.include_dirs);
  const rc::ResourceScript script = rc::ParseScript(preprocessor.Run(options.script));
  const std::vector<std::byte> module = rc::BuildResourceModule(script);
  if (!WriteFileAtomically(options.output, reinterpret_cast<const char*>(module.data()), module.size())) {
    std::fprintf(stderr, "rc: cannot write '%s': %s\n", options.output.c_str(), std::strerror(errno));
    return 1;
  }
  if (options.depfile.empty()) return 0;
  std::vector<std::filesystem::path> files = preprocessor.FilesRead();
  files.insert(files.end(), script.files_read.begin(), script.files_read.end());
  const std::string rule = DependencyRule(options.output, files);
  if (!WriteFileAtomically(options.depfile, rule.data(), rule.size())) {
    std::fprintf(stderr, "rc: cannot write '%s': %s\n", options.depfile.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  try {
    return Compile(*options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
