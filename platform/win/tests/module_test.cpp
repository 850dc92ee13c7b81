// SPDX-License-Identifier: GPL-3.0-or-later
// Modules: loading shared libraries by their Windows names, the search order, load counts,
// handles of present modules, exports and file names.
#include "platform/win/module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/resource.h"
#include "platform/win/tests/resource_test_support.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::TestBinDir;
using kelvo::test::WriteFileBytes;
using kelvo::test::modules::CompileModule;
using kelvo::test::modules::LoadedString;
using kelvo::test::modules::Wide;

using AnswerFunction = int (*)();
using LoadFunction = HMODULE (*)(LPCWSTR);
using OwnModuleFunction = HMODULE (*)();

// The probe's real file name. Most tests ask for it as MODULEPROBE.DLL, so finding it takes a
// change of case, a "lib" prefix and another extension.
std::filesystem::path ProbeLibrary() { return TestBinDir() / "libmoduleprobe.so"; }

// Answers an empty string when the call fails, since the length is then 0.
// RepeatedLoadsCountUntilTheLastFree relies on this to tell that a module is still present.
std::wstring ModuleFileName(HMODULE module) {
  wchar_t buffer[4096];
  const DWORD length = GetModuleFileNameW(module, buffer, 4096);
  return std::wstring(buffer, length);
}

template <typename Function>
Function Export(HMODULE module, const char* name) {
  // The cast checks nothing: the caller must name the export's true signature. A missing export
  // stays null, so test the result before calling it where the export may be absent.
  return reinterpret_cast<Function>(GetProcAddress(module, name));
}

// Frees its module at the end of a test, also when an assertion ends the test early.
class ModuleLoad {
 public:
  // Takes over one load count, so pass it the result of a load and not of GetModuleHandleW, which
  // adds no count. A failed load may be passed too: null is kept and not freed.
  explicit ModuleLoad(HMODULE module) : module_(module) {}
  // A copy would free the same load twice and could unload the module under another holder.
  ModuleLoad(const ModuleLoad&) = delete;
  ModuleLoad& operator=(const ModuleLoad&) = delete;
  ~ModuleLoad() {
    if (module_) FreeLibrary(module_);
  }
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

// Has internal linkage, so the program does not export it. ModuleOfAddress must place it by its
// address alone.
void StaticFunctionOfTheProgram() {}

TEST(ModuleTest, LoadsLibraryByWindowsNameBesideProgram) {
  const ModuleLoad probe(LoadLibraryW(L"MODULEPROBE.DLL"));
  ASSERT_NE(nullptr, probe.get()) << GetLastError();

  // The module reports the path of the real file, not the Windows name it was asked for, and its
  // directory ends with a slash.
  EXPECT_EQ(Wide(ProbeLibrary()), ModuleFileName(probe.get()));
  EXPECT_EQ(Wide(TestBinDir()) + L"/", kp::ModuleDirectory(probe.get()));
  const auto answer = Export<AnswerFunction>(probe.get(), "ModuleProbeAnswer");
  ASSERT_NE(nullptr, answer);
  EXPECT_EQ(42, answer());
}

TEST(ModuleTest, EveryNameFormReachesTheSameLibrary) {
  const ModuleLoad probe(LoadLibraryW(L"MODULEPROBE.DLL"));
  ASSERT_NE(nullptr, probe.get());
  // The same library in another case, without an extension, under its file name on disk, and by
  // full path.
  const std::wstring names[] = {L"moduleprobe.dll", L"ModuleProbe", L"libmoduleprobe.so", Wide(ProbeLibrary())};
  for (const std::wstring& name : names) {
    SCOPED_TRACE(kp::WideToUtf8(name));
    EXPECT_EQ(probe.get(), GetModuleHandleW(name.c_str()));
    // Adds a second count that goes away at the end of each round, so the handle in probe stays
    // valid for the next name.
    const ModuleLoad again(LoadLibraryW(name.c_str()));
    EXPECT_EQ(probe.get(), again.get());
  }
  const ModuleLoad narrow(LoadLibraryA("MODULEPROBE.DLL"));
  EXPECT_EQ(probe.get(), narrow.get());
  EXPECT_EQ(probe.get(), GetModuleHandleA("moduleprobe.dll"));
}

TEST(ModuleTest, RepeatedLoadsCountUntilTheLastFree) {
  const std::filesystem::path resources = CompileModule(MakeTempDir(), "STRINGTABLE BEGIN 1 \"x\" END\n");
  // One shared library and one resource module, because both kinds must follow the same counting.
  const std::wstring names[] = {L"MODULEPROBE.DLL", Wide(resources)};
  for (const std::wstring& name : names) {
    SCOPED_TRACE(kp::WideToUtf8(name));
    HMODULE first = LoadLibraryW(name.c_str());
    HMODULE second = LoadLibraryW(name.c_str());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);

    // Two loads gave a count of 2. This free leaves 1, so the module must still answer its file
    // name; the free after it reaches 0 and unloads.
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_FALSE(ModuleFileName(second).empty());
    EXPECT_TRUE(FreeLibrary(second));

    wchar_t buffer[16];
    // The handle is stale from here on. Both calls must recognise that it names no loaded module
    // and report an error, even though the value was valid a moment ago.
    EXPECT_EQ(0u, GetModuleFileNameW(first, buffer, 16));
    EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
  }
  EXPECT_EQ(nullptr, GetModuleHandleW(Wide(resources).c_str()));
  EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
}

TEST(ModuleTest, GetProcAddressAnswersOnlyTheModulesOwnExports) {
  const ModuleLoad probe(LoadLibraryW(L"MODULEPROBE.DLL"));
  const ModuleLoad resources(LoadLibraryW(Wide(CompileModule(MakeTempDir(), "")).c_str()));
  ASSERT_NE(nullptr, probe.get());
  ASSERT_NE(nullptr, resources.get());
  // A plain dlsym also searches the libraries a module depends on, so it would find LoadLibraryW
  // through the probe; the second case demands null there. The ordinal case passes the number 1 in
  // place of a name pointer, which must not be read as text. A resource module has no code to
  // export.
  struct Case {
    const char* description;
    HMODULE module;
    const char* name;
  } const cases[] = {
      {"missing export", probe.get(), "NoSuchExport"},
      {"export of a library the module depends on", probe.get(), "LoadLibraryW"},
      {"ordinal", probe.get(), reinterpret_cast<const char*>(1)},
      {"resource module", resources.get(), "ModuleProbeAnswer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // Cleared first, so the error checked below comes from this call and not from the case before.
    SetLastError(0);
    EXPECT_EQ(nullptr, GetProcAddress(c.module, c.name));
    EXPECT_EQ(ERROR_PROC_NOT_FOUND, GetLastError());
  }
}

TEST(ModuleTest, ProgramModuleIsAlwaysPresent) {
  // A null name stands for the program itself, and a null handle does the same in the file name
  // and directory calls below.
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(nullptr, program);
  EXPECT_EQ(program, GetModuleHandleA(nullptr));
  EXPECT_EQ(program, kp::ModuleOfAddress(reinterpret_cast<const void*>(&StaticFunctionOfTheProgram)));

  // The kernel's own answer for the running executable, which gives an expected path that does not
  // depend on the module code.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(Wide(executable), ModuleFileName(nullptr));
  EXPECT_EQ(Wide(executable), ModuleFileName(program));
  EXPECT_EQ(program, GetModuleHandleW(Wide(executable).c_str()));
  EXPECT_EQ(Wide(executable.parent_path()) + L"/", kp::ProgramDirectory());
  EXPECT_EQ(kp::ProgramDirectory(), kp::ModuleDirectory(nullptr));

  // Freeing the program reports success but must not remove it, so the handle still has a file
  // name afterwards.
  EXPECT_TRUE(FreeLibrary(program));
  EXPECT_EQ(Wide(executable), ModuleFileName(program));
}

TEST(ModuleTest, ModuleOfAddressFindsLibrariesWithoutCountingALoad) {
  const ModuleLoad probe(LoadLibraryW(L"MODULEPROBE.DLL"));
  ASSERT_NE(nullptr, probe.get());
  const auto answer = Export<AnswerFunction>(probe.get(), "ModuleProbeAnswer");
  // Asks from outside with a code address inside the library. The next line gets the same handle
  // through a call into the library itself.
  EXPECT_EQ(probe.get(), kp::ModuleOfAddress(reinterpret_cast<const void*>(answer)));
  EXPECT_EQ(probe.get(), Export<OwnModuleFunction>(probe.get(), "ModuleProbeOwnModule")());

  // The platform library is linked, not loaded: present without a load, it stays after a free.
  HMODULE platform = kp::ModuleOfAddress(reinterpret_cast<const void*>(&LoadLibraryW));
  ASSERT_NE(nullptr, platform);
  EXPECT_TRUE(ModuleFileName(platform).ends_with(L"/libkplatform.so"));
  EXPECT_EQ(platform, GetModuleHandleW(L"KPLATFORM.DLL"));
  EXPECT_TRUE(FreeLibrary(platform));
  EXPECT_EQ(platform, GetModuleHandleW(L"kplatform.dll"));

  // A stack address is valid memory but lies in no module, so the lookup must fail with an error
  // and not settle for a nearby one.
  int on_the_stack = 0;
  EXPECT_EQ(nullptr, kp::ModuleOfAddress(&on_the_stack));
  EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
}

TEST(ModuleTest, GetModuleHandleDoesNotLoad) {
  EXPECT_EQ(nullptr, GetModuleHandleW(L"NOSUCHLIBRARY.DLL"));
  EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
  // This file exists but has not been loaded, so even its full path must give null. The check with
  // NOSUCHLIBRARY.DLL alone would not tell a missing file from a module that is not loaded.
  const std::filesystem::path resources = CompileModule(MakeTempDir(), "");
  EXPECT_EQ(nullptr, GetModuleHandleW(Wide(resources).c_str()));
  EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());

  const ModuleLoad loaded(LoadLibraryW(Wide(resources).c_str()));
  EXPECT_EQ(loaded.get(), GetModuleHandleW(Wide(resources).c_str()));
  // Once loaded by its full path, the module is also found by its bare file name.
  EXPECT_EQ(loaded.get(), GetModuleHandleW(L"test.res"));
}

TEST(ModuleTest, GetModuleFileNameCutsWindowsStyle) {
  const std::wstring full = ModuleFileName(nullptr);
  const auto length = static_cast<DWORD>(full.size());
  // For a path of n characters, size n + 1 holds the text and its terminator and returns n. Size n
  // returns n as well but keeps n - 1 characters, so only the error tells a cut from a fit. Size 1
  // has room for the terminator alone.
  struct Case {
    DWORD size;
    DWORD result;
    std::wstring text;
    DWORD error;
  } const cases[] = {
      {length + 1, length, full, 0},
      {length, length, full.substr(0, length - 1), ERROR_INSUFFICIENT_BUFFER},
      {1, 1, L"", ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // One element more than the size passed on. It must still be '#' after the call, which shows
    // that nothing was written past the stated size.
    std::vector<wchar_t> buffer(c.size + 1, L'#');
    SetLastError(0);
    EXPECT_EQ(c.result, GetModuleFileNameW(nullptr, buffer.data(), c.size));
    EXPECT_EQ(c.text, std::wstring(buffer.data()));
    EXPECT_EQ(c.error, GetLastError());
    EXPECT_EQ(L'#', buffer[c.size]);
  }
  wchar_t untouched = L'#';
  // With size 0 there is no room even for the terminator, so the result is 0 and the buffer stays
  // as it was.
  EXPECT_EQ(0u, GetModuleFileNameW(nullptr, &untouched, 0));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  EXPECT_EQ(L'#', untouched);
}

TEST(ModuleTest, NarrowModuleFileNameIsUtf8CutAtCharacters) {
  // The literal is split before "e" because a hex escape takes every hex digit that follows:
  // "\x9Fe" would be read as one number too large for a char.
  const std::filesystem::path dir = MakeTempDir() / "Gr\xC3\xBC\xC3\x9F" "e";
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = CompileModule(dir, "");
  const ModuleLoad module(LoadLibraryA(path.c_str()));
  ASSERT_NE(nullptr, module.get());

  char buffer[4096];
  // The narrow length counts bytes, not characters, so each of the two non-ASCII letters in the
  // folder name counts as 2.
  ASSERT_EQ(path.string().size(), GetModuleFileNameA(module.get(), buffer, sizeof buffer));
  EXPECT_EQ(path.string(), buffer);
  // A size that ends inside the two bytes of the "ü" keeps the bytes before it.
  const std::string before_u = path.string().substr(0, path.string().find("\xC3\xBC"));
  // With b bytes before the letter, b + 2 leaves b + 1 for text after the terminator. That would
  // fit the first byte of the letter but not the second, so the text must stop at b, while the
  // result is still the full size passed in.
  const auto size = static_cast<DWORD>(before_u.size() + 2);
  EXPECT_EQ(size, GetModuleFileNameA(module.get(), buffer, size));
  EXPECT_EQ(before_u, buffer);
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
}

TEST(ModuleTest, LoadFailuresGiveWindowsErrors) {
  const std::filesystem::path dir = MakeTempDir();
  WriteFileBytes(dir / "notes.txt", "plain text, not a module\n");
  WriteFileBytes(dir / "broken.res", "KELVORES but nothing that follows fits");
  // Files that are not there give ERROR_MOD_NOT_FOUND, while a path that exists but is no usable
  // module, a folder included, gives ERROR_BAD_FORMAT. An empty name is refused as a parameter.
  struct Case {
    const char* description;
    std::wstring name;
    DWORD error;
  } const cases[] = {
      {"missing library name", L"NOSUCHLIBRARY.DLL", ERROR_MOD_NOT_FOUND},
      {"missing path", Wide(dir / "absent.res"), ERROR_MOD_NOT_FOUND},
      {"text file", Wide(dir / "notes.txt"), ERROR_BAD_FORMAT},
      {"resource module with a bad header", Wide(dir / "broken.res"), ERROR_BAD_FORMAT},
      {"folder", Wide(dir), ERROR_BAD_FORMAT},
      {"empty name", L"", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(nullptr, LoadLibraryW(c.name.c_str()));
    EXPECT_EQ(c.error, GetLastError());
  }
  // Null is checked apart from the table because a std::wstring cannot hold it.
  EXPECT_EQ(nullptr, LoadLibraryW(nullptr));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST(ModuleTest, LoadLibraryExLoadsDataFilesWithoutRunningCode) {
  const std::filesystem::path resources = CompileModule(MakeTempDir(), "STRINGTABLE BEGIN 7 \"seven\" END\n");
  const std::wstring resource_path = Wide(resources), library_path = Wide(ProbeLibrary());
  // Holds a pointer to the name, so the loop can tell the resource file from the library by
  // comparing addresses. The error counts only for cases that must fail.
  struct Case {
    const char* what;
    const std::wstring* name;
    DWORD flags;
    bool loads;
    DWORD error;
  };
  const Case cases[] = {
      {"library, no flags", &library_path, 0, true, 0},
      {"resources, no flags", &resource_path, 0, true, 0},
      {"resources as data", &resource_path, LOAD_LIBRARY_AS_DATAFILE, true, 0},
      {"library as data runs no code", &library_path, LOAD_LIBRARY_AS_DATAFILE, false, ERROR_BAD_FORMAT},
      {"unknown flag", &library_path, 0x8, false, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    // Freed at the end of each round. The first case really loads the library, so without this the
    // check after the loop would find it still present.
    const ModuleLoad module(LoadLibraryExW(c.name->c_str(), nullptr, c.flags));
    EXPECT_EQ(module.get() != nullptr, c.loads);
    if (!c.loads) {
      EXPECT_EQ(GetLastError(), c.error);
    } else if (c.name == &resource_path) {
      EXPECT_EQ(LoadedString(module.get(), 7), L"seven");
    }
  }
  // A library opened as data is refused, and the refusal must not leave a load count behind.
  EXPECT_EQ(nullptr, GetModuleHandleW(library_path.c_str())) << "the refused data load left no library behind";
  SetLastError(0);
  // The data flag does not change the answer for a missing file: it is ERROR_MOD_NOT_FOUND, not
  // the ERROR_BAD_FORMAT that an unsuitable one gets.
  EXPECT_EQ(nullptr, LoadLibraryExW(L"NoSuchModule.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleTest, SearchesBesideTheCallingModuleBeforeTheProgram) {
  // Two copies of the probe library in their own folders; only the first has a resource
  // module beside it. The other copy, like the test program, finds the one beside the program.
  const std::filesystem::path with_module = MakeTempDir("with");
  const std::filesystem::path without_module = MakeTempDir("without");
  for (const auto& dir : {with_module, without_module})
    std::filesystem::copy_file(ProbeLibrary(), dir / ProbeLibrary().filename());
  CompileModule(with_module, "STRINGTABLE BEGIN 1 \"beside the library\" END\n", "moduleprobe.res");

  // Full paths are needed here, since the bare name would reach the probe beside the program. The
  // two files have the same content but must become two modules, or both would search from the
  // same folder.
  const ModuleLoad first_copy(LoadLibraryW(Wide(with_module / "libmoduleprobe.so").c_str()));
  const ModuleLoad second_copy(LoadLibraryW(Wide(without_module / "libmoduleprobe.so").c_str()));
  ASSERT_NE(nullptr, first_copy.get());
  ASSERT_NE(nullptr, second_copy.get());
  ASSERT_NE(first_copy.get(), second_copy.get());

  // The load is made from code inside the copy, which makes that copy the calling module. The
  // first copy finds the file in its own folder; the second has none there and goes on to the
  // program's folder.
  const ModuleLoad beside_library(
      Export<LoadFunction>(first_copy.get(), "ModuleProbeLoad")(L"moduleprobe.res"));
  const ModuleLoad beside_program(
      Export<LoadFunction>(second_copy.get(), "ModuleProbeLoad")(L"moduleprobe.res"));
  // Called from the test program, so the search starts in its own folder. It must give the same
  // handle as the second copy got, because both end at the same file.
  const ModuleLoad from_program(LoadLibraryW(L"moduleprobe.res"));
  EXPECT_EQ(L"beside the library", LoadedString(beside_library.get(), 1));
  EXPECT_EQ(L"beside the program", LoadedString(beside_program.get(), 1));
  EXPECT_EQ(beside_program.get(), from_program.get());
  EXPECT_EQ(Wide(TestBinDir() / "moduleprobe.res"), ModuleFileName(from_program.get()));
}

TEST(ModuleTest, FallsBackToTheSystemSearch) {
  // The name is already a system library name and carries no path, so it has to be passed on to
  // the system's search as it stands.
  const ModuleLoad libc(LoadLibraryW(L"libc.so.6"));
  ASSERT_NE(nullptr, libc.get());
  EXPECT_TRUE(ModuleFileName(libc.get()).ends_with(L"/libc.so.6"));
  EXPECT_NE(nullptr, GetProcAddress(libc.get(), "getpid"));
}

TEST(ModuleTest, ConcurrentLoadsAndFreesKeepTheCount) {
  const std::filesystem::path resources = CompileModule(MakeTempDir(), "STRINGTABLE BEGIN 7 \"seven\" END\n");
  const std::wstring name = Wide(resources);
  // Keeps the count at 1 or more while the threads run. Every load of the resource module must
  // therefore answer this same handle.
  HMODULE held = LoadLibraryW(name.c_str());
  ASSERT_NE(nullptr, held);
  std::atomic<int> failures = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        HMODULE resource_module = LoadLibraryW(name.c_str());
        HMODULE library = LoadLibraryW(L"MODULEPROBE.DLL");
        // The library has no such lasting holder, so its count may drop to 0 between rounds and
        // its handle may change. It is checked for null only.
        if (resource_module != held || !library || LoadedString(resource_module, 7) != L"seven") ++failures;
        FreeLibrary(library);
        FreeLibrary(resource_module);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_EQ(L"seven", LoadedString(held, 7));
  // The threads made 800 loads and 800 frees of the resource module, 8 times 100, so one count is
  // left. If an update were lost, this free would fail or the module would still be present on the
  // next line.
  EXPECT_TRUE(FreeLibrary(held));
  EXPECT_EQ(nullptr, GetModuleHandleW(name.c_str()));
}

}  // namespace
