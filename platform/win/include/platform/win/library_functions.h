// SPDX-License-Identifier: GPL-3.0-or-later
// Functions of an optional system library, loaded on its first use rather than linked, so that
// a process that never needs the library never maps it (and its own dependencies). The library
// files load through LoadLibraryW; each function is found with GetProcAddress in the first of
// the files that exports it. A missing file or function leaves the whole table absent, and the
// caller answers as it does when the library is not present.
//
// A table is a struct of pointers named and typed after the library's functions, listed once:
//   #define OPENJPEG_FUNCTIONS(X) X(opj_read_header) X(opj_decode)
//   struct OpenJpegFunctions { OPENJPEG_FUNCTIONS(KP_FUNCTION_SLOT) };
//   KP_FUNCTION_TABLE(OpenJpegFunctions, OpenJpeg, OPENJPEG_FUNCTIONS, L"libopenjp2.so.7")
// defines `const OpenJpegFunctions* OpenJpeg()`, null when the library is not present.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/export.h"
#include "platform/win/types.h"

#define KP_FUNCTION_SLOT(name) decltype(&::name) name = nullptr;
// The name is expanded before it is quoted: a library that renames its functions by macro (ICU
// adds its version to each) is searched for under the name it exports.
#define KP_FIND_FUNCTION(name) KP_FIND_EXPORT(name)
#define KP_FIND_EXPORT(name) files.Find(#name, t.name) &&
#define KP_FUNCTION_TABLE(Table, accessor, list, ...)                                                   \
  const Table* accessor() {                                                                             \
    static const auto table = kp::LoadFunctionTable<Table>(                                             \
        {__VA_ARGS__}, [](Table& t, const kp::LibraryFiles& files) { return list(KP_FIND_FUNCTION) true; }); \
    return table.get();                                                                                 \
  }

namespace kp {

// The loaded files of one library. Loading stops at the first file that is missing; the files
// are freed again unless kept.
class KPLATFORM_API LibraryFiles {
 public:
  explicit LibraryFiles(std::initializer_list<const wchar_t*> files);
  ~LibraryFiles();
  LibraryFiles(const LibraryFiles&) = delete;
  LibraryFiles& operator=(const LibraryFiles&) = delete;

  bool Loaded() const { return loaded_; }
  // The function `name` of the first file that exports it, into `slot`; false when none does.
  template <typename Function>
  bool Find(const char* name, Function& slot) const {
    slot = reinterpret_cast<Function>(FindExport(name));
    return slot != nullptr;
  }
  // The files stay loaded for the rest of the process: their code may run until it ends.
  void Keep() { modules_.clear(); }

 private:
  FARPROC FindExport(const char* name) const;

  std::vector<HMODULE> modules_;
  bool loaded_ = false;
};

// The table that `fill(table, files)` completes from `files`, or null when a file or a
// function is missing. Call it once, from the initialiser of a function-local static.
template <typename Table, typename Fill>
std::unique_ptr<const Table> LoadFunctionTable(std::initializer_list<const wchar_t*> files, Fill fill) {
  LibraryFiles libraries(files);
  if (!libraries.Loaded()) return nullptr;
  auto table = std::make_unique<Table>();
  if (!fill(*table, libraries)) return nullptr;
  libraries.Keep();
  return table;
}

// The function in `slot` of the table that `accessor` answers, called with `arguments`, or its
// result type's zero (nothing for void) when the library is not present. Forwarders that stand
// under a library function's own name call the library through it.
template <auto accessor, auto slot, typename... Arguments>
auto CallOrZero(Arguments... arguments) {
  const auto* table = accessor();
  using Result = decltype((table->*slot)(arguments...));
  return table ? (table->*slot)(arguments...) : Result();
}

// For tests: every later load of the library file `file` through LibraryFiles in this process
// looks for `replacement` instead (a name that does not exist makes the library missing).
KPLATFORM_API void ReplaceLibraryFileForTests(const std::wstring& file, const std::wstring& replacement);

}  // namespace kp
