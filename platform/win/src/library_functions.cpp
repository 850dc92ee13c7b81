// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/library_functions.h"

#include <map>
#include <mutex>

#include "platform/win/module.h"

namespace kp {
namespace {

struct Replacements {
  std::mutex lock;
  std::map<std::wstring, std::wstring> files;
};

Replacements& TestReplacements() {
  // Never deleted, so code running during static destruction can still take the lock.
  static Replacements* const replacements = new Replacements;  // used until the process ends
  return *replacements;
}

// Returns a copy made under the lock, so a later replacement cannot change the name while it is
// being loaded.
std::wstring FileToLoad(const wchar_t* file) {
  Replacements& replacements = TestReplacements();
  const std::lock_guard<std::mutex> hold(replacements.lock);
  const auto found = replacements.files.find(file);
  return found == replacements.files.end() ? std::wstring(file) : found->second;
}

}  // namespace

LibraryFiles::LibraryFiles(std::initializer_list<const wchar_t*> files) {
  for (const wchar_t* file : files) {
    HMODULE module = LoadLibraryW(FileToLoad(file).c_str());
    // The first failure ends loading before loaded_ is set; modules already opened stay in
    // modules_ for the destructor to free.
    if (!module) return;
    modules_.push_back(module);
  }
  loaded_ = true;
}

LibraryFiles::~LibraryFiles() {
  for (HMODULE module : modules_) FreeLibrary(module);
}

// Modules are searched in list order, so the first one exporting the name wins.
FARPROC LibraryFiles::FindExport(const char* name) const {
  for (HMODULE module : modules_) {
    if (FARPROC function = GetProcAddress(module, name)) return function;
  }
  return nullptr;
}

// Affects only LibraryFiles constructed afterwards; a second call for the same file overwrites the
// first.
void ReplaceLibraryFileForTests(const std::wstring& file, const std::wstring& replacement) {
  Replacements& replacements = TestReplacements();
  const std::lock_guard<std::mutex> hold(replacements.lock);
  replacements.files[file] = replacement;
}

}  // namespace kp
