// SPDX-License-Identifier: GPL-3.0-or-later
// Resource modules end to end: scripts compiled by the resource compiler, loaded with
// LoadLibraryW and read with LoadStringW and FindResourceData; files that must not load.
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/module.h"
#include "platform/win/tests/resource_test_support.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunResult;
using kelvo::test::WriteFileBytes;
using kelvo::test::modules::CompileModule;
using kelvo::test::modules::LoadedString;
using kelvo::test::modules::RunResourceCompiler;
using kelvo::test::modules::Wide;

// Checks resource modules from two sources: scripts run through the resource compiler, and files
// assembled byte by byte with U16, U32, Header, Entry and StringBlock. Both are written to
// temporary directories and loaded, and strings or raw data are then compared with literal values.
// String ids map to blocks of sixteen, so id 17 is slot 1 of block 2, and many of the chosen ids
// sit on the edges of that scheme. Failures are checked through the null or empty result together
// with GetLastError.
constexpr WORD kEnglishUs = 0x0409;
constexpr WORD kGerman = 0x0407;
constexpr WORD kFrench = 0x040C;

// Loads a module for the length of a test.
class LoadedModule {
 public:
  // A failed load is not reported here: the handle stays null, so a test has to check get() before
  // relying on the module.
  explicit LoadedModule(const std::filesystem::path& path) : module_(LoadLibraryW(Wide(path).c_str())) {}
  // The object owns one load of the module; a copy would make two destructors free the same
  // handle.
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  ~LoadedModule() {
    if (module_) FreeLibrary(module_);
  }
  // The handle is only lent out. It and any data found through it must not be used after this
  // object is destroyed.
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

// The little-endian pieces of a resource module file, written out by hand so that the tests
// state the layout independently of the compiler and the reader.
std::string U16(uint16_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }
// Low half first, so 0x00010002 becomes the bytes 02 00 01 00.
std::string U32(uint32_t value) {
  return U16(static_cast<uint16_t>(value & 0xFFFF)) + U16(static_cast<uint16_t>(value >> 16));
}
// Eight bytes of magic, the version and the entry count make 16 bytes, which is the 16 that the
// tests add when they work out offsets.
std::string Header(uint32_t count, uint32_t version = 1) { return "KELVORES" + U32(version) + U32(count); }
// One entry takes 16 bytes: four 16-bit fields and two 32-bit ones. The offset counts from the
// start of the file, not from the end of the table.
std::string Entry(uint16_t type, uint16_t name, uint16_t language, uint32_t offset, uint32_t size,
                  uint16_t reserved = 0) {
  return U16(type) + U16(name) + U16(language) + U16(reserved) + U32(offset) + U32(size);
}
// A string block whose slot `slot` holds `text` (ASCII) and whose other slots are empty.
std::string StringBlock(size_t slot, const std::string& text) {
  std::string block;
  // Every slot writes a length, even an empty one, so a block is 32 bytes plus two per character:
  // StringBlock(1, "Hallo") gives 42 bytes. A slot above 15 would silently drop the text.
  for (size_t i = 0; i < 16; ++i) {
    const std::string held = i == slot ? text : std::string();
    // The length counts 16-bit units and no terminator follows the text, so a reader finds slot n
    // only by stepping over the n slots before it.
    block += U16(static_cast<uint16_t>(held.size()));
    for (char c : held) block += U16(static_cast<uint16_t>(c));
  }
  return block;
}

TEST(ResourceCompilerTest, CompilesStringTablesThatLoadStringReads) {
  const std::filesystem::path dir = MakeTempDir();
  const std::filesystem::path include_dir = MakeTempDir("include");
  // A C header contributes its directives only; its C code is skipped.
  WriteFileBytes(dir / "ids.h",
                 "#ifndef IDS_H\n#define IDS_H\nint not_for_rc(void); char c = '#';\n"
                 "#define IDS_BASE 100\n#define IDS_SUM (IDS_BASE + 2)\n#endif\n");
  // This header lies outside the script's directory, so the script finds it only through the -I
  // argument. IDS_FLAGS must be evaluated as an expression: 0x10 | 1 is 17.
  WriteFileBytes(include_dir / "more_ids.h", "#define IDS_FLAGS (0x10 | 1)\n#define IDS_LAST 65535\n");
  // Including ids.h twice exercises its guard. The table mixes entries with and without a comma
  // after the id, and both block forms, BEGIN/END and braces.
  const std::string script =
      "#include \"ids.h\"\n"
      "#include <more_ids.h>\n"
      "#include \"ids.h\"\n"
      "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
      "STRINGTABLE\n"
      "BEGIN\n"
      "  0 \"zero\"\n"
      "  15, \"end of the first block\"\n"
      "  IDS_FLAGS \"seventeen\"\n"
      "  IDS_BASE, \"hundred\"\n"
      "  IDS_SUM \"hundred and two\"\n"
      "END\n"
      "STRINGTABLE DISCARDABLE { IDS_LAST \"last\" }\n";
  const RunResult result = RunResourceCompiler(dir, script, "test.res", {"-I", include_dir.string()});
  ASSERT_EQ(0, result.exit_code) << result.err;
  const LoadedModule module(dir / "test.res");
  ASSERT_NE(nullptr, module.get()) << GetLastError();

  // Ids 0 and 15 are the first and last slots of block 1, 17 is slot 1 of block 2, and 65535 is
  // slot 15 of block 4096, the highest id that fits in 16 bits.
  struct Case {
    UINT id;
    const wchar_t* text;
  } const cases[] = {
      {0, L"zero"},    {15, L"end of the first block"}, {17, L"seventeen"}, {100, L"hundred"},
      {102, L"hundred and two"}, {65535, L"last"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, LoadedString(module.get(), c.id)) << c.id;
  // Ids 1, 16 and 101 are empty slots in blocks that exist, 300 has no block at all, and 70000
  // does not fit in 16 bits. All of them must report the same error.
  for (UINT missing : {1u, 16u, 101u, 300u, 70000u}) {
    // Clears the error so that the check below cannot pass on the value left by the previous id.
    SetLastError(0);
    EXPECT_EQ(L"", LoadedString(module.get(), missing));
    EXPECT_EQ(ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError()) << missing;
  }
}

TEST(ResourceCompilerTest, DecodesEscapesAsRc) {
  // The expected text is a std::wstring because one case holds a null character in the middle.
  // Other cases to note: \a yields a backspace, an unknown escape keeps its backslash, and \x
  // takes two digits in a plain literal but four after L, so "\x41\x42C" is ABC.
  struct Case {
    const char* literal;
    std::wstring text;
  } const cases[] = {
      {R"("line\nbreak")", L"line\nbreak"},
      {R"("tab\there")", L"tab\there"},
      {R"("return\r")", L"return\r"},
      {R"("alarm\a")", L"alarm\b"},
      {R"("back\\slash")", L"back\\slash"},
      {R"("say \"hi\"")", L"say \"hi\""},
      {R"("say ""hi""")", L"say \"hi\""},
      {R"("\x41\x42C")", L"ABC"},
      {R"(L"\x263A!")", L"\u263A!"},
      {R"("\101\60")", L"A0"},
      {R"("a\0b")", std::wstring(L"a\0b", 3)},
      {R"("kept \q")", L"kept \\q"},
      {"\"Gr\xC3\xBC\xC3\x9F" "e\"", L"Gr\u00FC\u00DFe"},
      {"\"\xF0\x9F\x98\x80\"", L"\U0001F600"},
  };
  std::string script = "STRINGTABLE\nBEGIN\n";
  // Case i gets id i + 1, and the loop that reads the strings back relies on the same mapping. The
  // fourteen cases fill slots 1 to 14 of a single block.
  for (size_t i = 0; i < std::size(cases); ++i) script += std::to_string(i + 1) + " " + cases[i].literal + "\n";
  script += "END\n";
  const LoadedModule module(CompileModule(MakeTempDir(), script));
  ASSERT_NE(nullptr, module.get());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].literal);
    EXPECT_EQ(cases[i].text, LoadedString(module.get(), static_cast<UINT>(i + 1)));
  }
}

// The script opens with a UTF-8 byte order mark. Its skipped #if 0 branch holds a lone apostrophe
// and one comment a lone quote, and neither may start a literal. After #undef, LEVEL counts as 0
// in #if, so FOURTH_ID becomes 6.
TEST(ResourceCompilerTest, PreprocessorKeepsOnlyTheBranchesThatCount) {
  const std::string script =
      "\xEF\xBB\xBF// a comment line\n"
      "/* a block comment\n   over two lines */\n"
      "#define FEATURE\n"
      "#define LEVEL 2\n"
      "#ifdef FEATURE\n"
      "#define FIRST_TEXT \"feature on\"\n"
      "#else\n"
      "#define FIRST_TEXT \"feature off\"\n"
      "#endif\n"
      "#ifndef MISSING\n"
      "#define SECOND_ID 2\n"
      "#endif\n"
      "#if 0\n"
      "text that is never read: don't\n"
      "#elif LEVEL > 1 && defined(FEATURE)\n"
      "#define THIRD_ID 3\n"
      "#else\n"
      "#define THIRD_ID 4\n"
      "#endif\n"
      "#undef LEVEL\n"
      "#if LEVEL\n"
      "#define FOURTH_ID 5\n"
      "#else\n"
      "#define FOURTH_ID 6\n"
      "#endif\n"
      "#pragma code_page(65001)\n"
      "STRINGTABLE BEGIN\n"
      "  1 FIRST_TEXT // the rest of this line is a comment \"\n"
      "  SECOND_ID \"second\" /* an id */ THIRD_ID \"third\"\n"
      "  FOURTH_ID \"fourth\"\n"
      "END\n";
  const LoadedModule module(CompileModule(MakeTempDir(), script));
  ASSERT_NE(nullptr, module.get());
  EXPECT_EQ(L"feature on", LoadedString(module.get(), 1));
  EXPECT_EQ(L"second", LoadedString(module.get(), 2));
  EXPECT_EQ(L"third", LoadedString(module.get(), 3));
  // Ids 4 and 5 are what THIRD_ID and FOURTH_ID would have been in the branches not taken.
  EXPECT_EQ(L"", LoadedString(module.get(), 4));
  EXPECT_EQ(L"", LoadedString(module.get(), 5));
  EXPECT_EQ(L"fourth", LoadedString(module.get(), 6));
}

TEST(ResourceCompilerTest, LanguagesKeepSeparateTables) {
  // This gives block 1 in German and English, and block 2 in English (id 16) and neutral (id 17).
  // The LANGUAGE inside the last STRINGTABLE belongs to that table.
  const std::string script =
      "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN\n"
      "STRINGTABLE BEGIN 1 \"Hallo\" END\n"
      "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
      "STRINGTABLE BEGIN 1 \"Hello\" 16 \"english\" END\n"
      "STRINGTABLE LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL BEGIN 17 \"neutral\" END\n";
  const LoadedModule module(CompileModule(MakeTempDir(), script));
  ASSERT_NE(nullptr, module.get());

  // Without a language, US English wins over German, and the neutral block over US English.
  EXPECT_EQ(L"Hello", LoadedString(module.get(), 1));
  EXPECT_EQ(L"neutral", LoadedString(module.get(), 17));
  // The language is chosen for a whole block, not for each string: the neutral block 2 wins, its
  // slot 0 is empty, and the English text for id 16 is not used as a fallback.
  EXPECT_EQ(L"", LoadedString(module.get(), 16));

  // For RT_STRING the name is the block number, so 1 covers ids 0 to 15. Naming the language
  // bypasses the default preference for English.
  const std::optional<std::span<const std::byte>> german = kp::FindResourceData(module.get(), RT_STRING, 1, kGerman);
  ASSERT_TRUE(german.has_value());
  EXPECT_EQ(StringBlock(1, "Hallo"), std::string(reinterpret_cast<const char*>(german->data()), german->size()));
  // The English block 2 loses the default lookup to the neutral one, but can still be reached by
  // asking for its language.
  EXPECT_TRUE(kp::FindResourceData(module.get(), RT_STRING, 2, kEnglishUs).has_value());

  // Each case fails at a different step of the lookup, by type, name or language. As the expected
  // errors all differ, a value left over from the case before cannot satisfy the next.
  struct Case {
    const char* description;
    WORD type;
    WORD name;
    std::optional<WORD> language;
    DWORD error;
  } const failures[] = {
      {"language absent", RT_STRING, 1, kFrench, ERROR_RESOURCE_LANG_NOT_FOUND},
      {"name absent", RT_STRING, 9, std::nullopt, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"type absent", RT_DIALOG, 1, std::nullopt, ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.description);
    EXPECT_FALSE(kp::FindResourceData(module.get(), c.type, c.name, c.language).has_value());
    EXPECT_EQ(c.error, GetLastError());
  }

  // A module in one language only answers in that language.
  const LoadedModule german_only(
      CompileModule(MakeTempDir(), "LANGUAGE 7, 1\nSTRINGTABLE BEGIN 1 \"nur Deutsch\" END\n"));
  // With neither a neutral nor a US English block, the lookup falls back to the language that is
  // there.
  EXPECT_EQ(L"nur Deutsch", LoadedString(german_only.get(), 1));
}

TEST(ResourceCompilerTest, ReportsErrorsWithFileAndLine) {
  // The message is only a fragment of the error output, so a directory may precede the file name.
  // Lines count from 1. An unclosed STRINGTABLE or #ifdef is reported where it opens, not at the
  // end of the file, and an error in an included header carries that header's name and line.
  struct Case {
    std::string script;
    std::string message;
  } const cases[] = {
      {"STRINGTABLE\nBEGIN\n1 \"a\"\n1 \"b\"\nEND\n", "test.rc:4: duplicate string id 1 (first defined at "},
      {"1 FONT \"a.fnt\"\n", "test.rc:1: FONT resources are not supported yet"},
      {"\n#define IDR_MAIN 5\nIDR_MAIN MENU\nBEGIN\nEND\n", "test.rc:3: a menu level needs at least one item"},
      {"STRINGTABLE BEGIN\n1 \"abc\nEND\n", "test.rc:2: unterminated string"},
      {"STRINGTABLE BEGIN\nIDS_NOPE \"x\"\nEND\n", "test.rc:2: undefined name 'IDS_NOPE'"},
      {"STRINGTABLE BEGIN\n1 \"a\" \"b\"\nEND\n", "test.rc:2: expected a string id; adjacent string literals"},
      {"STRINGTABLE BEGIN\n1 \"a\"\n", "test.rc:1: STRINGTABLE has no END"},
      {"STRINGTABLE BEGIN 70000 \"a\" END\n", "test.rc:1: string id 70000 out of range"},
      {"STRINGTABLE BEGIN 1 \"\xC3\x28\" END\n", "test.rc:1: string is not valid UTF-8"},
      {"\n#ifdef X\n", "test.rc:2: #if without #endif"},
      {"#endif\n", "test.rc:1: #endif without #if"},
      {"#frobnicate\n", "test.rc:1: unknown directive '#frobnicate'"},
      {"#include \"nope.h\"\n", "test.rc:1: cannot find include file 'nope.h'"},
      {"#define TWICE(x) x\n", "test.rc:1: #define of 'TWICE' with arguments is not supported"},
      {"#include \"bad.h\"\n", "bad.h:3: #error stop here"},
      {"\xFF\xFE" "1\0", "test.rc:1: UTF-16 text is not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A new directory for each case means a test.res found afterwards could only come from this
    // run.
    const std::filesystem::path dir = MakeTempDir();
    WriteFileBytes(dir / "bad.h", "#define A 1\n\n#error stop here\n");
    const RunResult result = RunResourceCompiler(dir, c.script);
    EXPECT_EQ(1, result.exit_code);
    EXPECT_NE(std::string::npos, result.err.find(c.message)) << result.err;
    // A script with errors must leave no output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "test.res"));
  }
}

TEST(ResourceCompilerTest, WritesTheFilesReadAsDependencies) {
  const std::filesystem::path dir = MakeTempDir();
  WriteFileBytes(dir / "ids.h", "#define IDS_ONE 1\n");
  const std::filesystem::path depfile = dir / "test.d";
  const RunResult result = RunResourceCompiler(dir, "#include \"ids.h\"\nSTRINGTABLE BEGIN IDS_ONE \"one\" END\n",
                                               "test.res", {"--depfile", depfile.string()});
  ASSERT_EQ(0, result.exit_code) << result.err;
  const std::string rule = ReadFileBytes(depfile);
  // The output path followed by a colon is the target of a make rule; the script and the header it
  // includes must both appear among the prerequisites.
  EXPECT_TRUE(rule.starts_with((dir / "test.res").string() + ":")) << rule;
  EXPECT_NE(std::string::npos, rule.find((dir / "test.rc").string())) << rule;
  EXPECT_NE(std::string::npos, rule.find((dir / "ids.h").string())) << rule;
}

TEST(LoadStringTest, CutsToTheBufferWithATerminator) {
  const LoadedModule module(CompileModule(MakeTempDir(), "STRINGTABLE BEGIN 1 \"Hello, world\" END\n"));
  ASSERT_NE(nullptr, module.get());
  // The limit counts the terminator while the result does not: 13 just holds all 12 characters, 6
  // leaves room for 5, and 1 for the terminator alone.
  struct Case {
    int max;
    int result;
    std::wstring text;
  } const cases[] = {{100, 12, L"Hello, world"}, {13, 12, L"Hello, world"}, {6, 5, L"Hello"}, {1, 0, L""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    // The buffer has one element more than LoadStringW is told about. Its '#' must survive, which
    // shows that nothing is written past the limit.
    std::vector<wchar_t> buffer(static_cast<size_t>(c.max) + 1, L'#');
    EXPECT_EQ(c.result, LoadStringW(module.get(), 1, buffer.data(), c.max));
    EXPECT_EQ(c.text, std::wstring(buffer.data()));
    EXPECT_EQ(L'#', buffer[static_cast<size_t>(c.max)]);
  }
}

TEST(LoadStringTest, MaxZeroHandsOutAPointerThatLastsWithTheModule) {
  const LoadedModule module(CompileModule(MakeTempDir(), "STRINGTABLE BEGIN 1 \"Hello, world\" END\n"));
  ASSERT_NE(nullptr, module.get());
  const wchar_t* first = nullptr;
  // With a limit of 0 the buffer argument is really the address of a pointer, hence the cast; the
  // call stores a pointer to the string there and returns its length.
  ASSERT_EQ(12, LoadStringW(module.get(), 1, reinterpret_cast<LPWSTR>(&first), 0));
  ASSERT_NE(nullptr, first);
  // Building the string from the bare pointer stops at the first null, so this also requires a
  // terminator right after the 12 characters.
  EXPECT_EQ(L"Hello, world", std::wstring(first));
  const wchar_t* second = nullptr;
  EXPECT_EQ(12, LoadStringW(module.get(), 1, reinterpret_cast<LPWSTR>(&second), 0));
  EXPECT_EQ(first, second);

  const wchar_t* missing = nullptr;
  EXPECT_EQ(0, LoadStringW(module.get(), 2, reinterpret_cast<LPWSTR>(&missing), 0));
  EXPECT_EQ(ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
}

TEST(LoadStringTest, NarrowFormIsUtf8AndNeverCutsACharacter) {
  const LoadedModule module(CompileModule(MakeTempDir(), "STRINGTABLE BEGIN 1 \"Gr\xC3\xBC\xC3\x9F" "e\" END\n"));
  ASSERT_NE(nullptr, module.get());
  char buffer[32];
  // Seven bytes, not five characters: G, r and e take one each, and the two letters between them
  // take two each.
  EXPECT_EQ(7, LoadStringA(module.get(), 1, buffer, sizeof buffer));
  EXPECT_STREQ("Gr\xC3\xBC\xC3\x9F" "e", buffer);
  // Room for three bytes: the "ü" does not fit whole and is left out.
  EXPECT_EQ(2, LoadStringA(module.get(), 1, buffer, 4));
  EXPECT_STREQ("Gr", buffer);
}

TEST(LoadStringTest, ModulesWithoutTheStringFail) {
  const std::filesystem::path dir = MakeTempDir();
  HMODULE stale = LoadLibraryW(Wide(CompileModule(dir, "STRINGTABLE BEGIN 1 \"x\" END\n")).c_str());
  ASSERT_NE(nullptr, stale);
  // From here on the handle value is kept only to check that a freed module is recognised and
  // refused.
  FreeLibrary(stale);
  const LoadedModule empty(CompileModule(dir, "", "empty.res"));
  const LoadedModule library(kelvo::test::TestBinDir() / "libmoduleprobe.so");
  // The errors tell apart a handle that is not loaded, a module that carries no resources at all,
  // and a resource module that merely lacks string tables. A null handle stands for the running
  // program.
  struct Case {
    const char* description;
    HMODULE module;
    DWORD error;
  } const cases[] = {
      {"stale handle", stale, ERROR_MOD_NOT_FOUND},
      {"shared library", library.get(), ERROR_RESOURCE_DATA_NOT_FOUND},
      {"the program", nullptr, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"module without string tables", empty.get(), ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // Filled with '#' so that the check on buffer[0] proves a failing call still writes an empty
    // string.
    wchar_t buffer[8] = L"#######";
    EXPECT_EQ(0, LoadStringW(c.module, 1, buffer, 8));
    EXPECT_EQ(c.error, GetLastError());
    EXPECT_EQ(L'\0', buffer[0]);
  }
  // This module has no string tables either, so getting the parameter error shows that the null
  // buffer is rejected before any lookup.
  EXPECT_EQ(0, LoadStringW(empty.get(), 1, nullptr, 8));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST(ResourceModuleTest, RefusesEveryTruncationOfAValidModule) {
  const std::filesystem::path dir = MakeTempDir();
  // Ids 1 and 40 fall into blocks 1 and 3, so the cuts run through the header, the table and two
  // separate payloads.
  const std::string valid =
      ReadFileBytes(CompileModule(dir, "STRINGTABLE BEGIN 1 \"one\" 40 \"forty\" END\n"));
  ASSERT_GT(valid.size(), 16u);
  const std::filesystem::path cut = dir / "cut.res";
  // Starts with an empty file and stops one byte short of the full one, so every length tried must
  // be refused.
  for (size_t length = 0; length < valid.size(); ++length) {
    SCOPED_TRACE(length);
    WriteFileBytes(cut, valid.substr(0, length));
    EXPECT_EQ(nullptr, LoadLibraryW(Wide(cut).c_str()));
    EXPECT_EQ(ERROR_BAD_FORMAT, GetLastError());
  }
}

TEST(ResourceModuleTest, ReadsAHandWrittenModule) {
  const std::string rcdata = "raw bytes";
  const std::string block = StringBlock(0, "hand made");
  // Header plus two entries, 48 bytes. The block for "hand made" takes 32 + 18 = 50 bytes, so the
  // raw data starts at 98 and the file ends at 107.
  const uint32_t table_end = 16 + 2 * 16;
  // Entries must be in ascending order, so RT_STRING comes before RT_RCDATA. Name 1 is the block
  // that holds id 0.
  const std::string file = Header(2) + Entry(RT_STRING, 1, 0, table_end, static_cast<uint32_t>(block.size())) +
                           Entry(RT_RCDATA, 7, kEnglishUs, table_end + static_cast<uint32_t>(block.size()),
                                 static_cast<uint32_t>(rcdata.size())) +
                           block + rcdata;
  const std::filesystem::path path = MakeTempDir() / "hand.res";
  WriteFileBytes(path, file);
  const LoadedModule module(path);
  ASSERT_NE(nullptr, module.get()) << GetLastError();
  EXPECT_EQ(L"hand made", LoadedString(module.get(), 0));
  const auto data = kp::FindResourceData(module.get(), RT_RCDATA, 7);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(rcdata, std::string(reinterpret_cast<const char*>(data->data()), data->size()));
}

// The path of the file mapped at `address` in this process (from its mappings), or empty.
std::string MappedFileAt(const void* address) {
  std::ifstream maps("/proc/self/maps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  for (std::string line; std::getline(maps, line);) {
    uintptr_t first = 0;
    uintptr_t last = 0;
    // Each line begins with an address range in hexadecimal whose end is exclusive. Lines that do
    // not parse or do not contain the address are passed over.
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &first, &last) != 2 || at < first || at >= last) continue;
    // The fields before the path contain no slash, so the first one starts the path. An anonymous
    // mapping has none and gives an empty result, which is what data copied to the heap would
    // show.
    const size_t path = line.find('/');
    return path == std::string::npos ? std::string() : line.substr(path);
  }
  return {};
}

TEST(ResourceModuleTest, ReadsResourcesFromAMappingOfTheFileNotACopy) {
  // One mebibyte of payload, placed at offset 32 behind the header and a single entry.
  const std::string rcdata(1 << 20, 'r');
  const uint32_t table_end = 16 + 16;
  const std::string file = Header(1) + Entry(RT_RCDATA, 7, kEnglishUs, table_end, static_cast<uint32_t>(rcdata.size())) + rcdata;
  const std::filesystem::path path = MakeTempDir() / "mapped.res";
  WriteFileBytes(path, file);
  const LoadedModule module(path);
  ASSERT_NE(nullptr, module.get()) << GetLastError();
  const auto data = kp::FindResourceData(module.get(), RT_RCDATA, 7);
  ASSERT_TRUE(data.has_value());
  // The kernel lists resolved paths, so the expected one is made canonical in case the temporary
  // directory is reached through a symbolic link.
  EXPECT_EQ(std::filesystem::canonical(path).string(), MappedFileAt(data->data()));
  EXPECT_EQ(rcdata, std::string(reinterpret_cast<const char*>(data->data()), data->size()));
}

TEST(ResourceModuleTest, RefusesHostileHeadersAndTables) {
  // A valid 40-byte block, so that each file below is refused for the one thing its description
  // names.
  const std::string block = StringBlock(0, "text");
  const auto size = static_cast<uint32_t>(block.size());
  const uint32_t one = 16 + 16;  // the end of a one-entry table
  const uint32_t two = 16 + 32;
  // Several values target 32-bit arithmetic: 0xFFFFFFF0 + 0x20 wraps to 0x10, and 16 + 16 *
  // 0xFFFFFFFF wraps to 0, both of which would look as if they fit. A size of 4 covers slot 0's
  // length and one of its four characters. The leftover case appends "xx" so that the payload
  // stays within the file and only the walk through the slots can notice the two extra bytes.
  struct Case {
    const char* description;
    std::string file;
  } const cases[] = {
      {"wrong magic", "KELVOREZ" + U32(1) + U32(1) + Entry(6, 1, 0, one, size) + block},
      {"other format version", Header(1, 2) + Entry(6, 1, 0, one, size) + block},
      {"entry table past the end", Header(0xFFFFFFFF) + Entry(6, 1, 0, one, size) + block},
      {"payload past the end", Header(1) + Entry(6, 1, 0, one, size + 2) + block},
      {"payload size wrapping around", Header(1) + Entry(10, 1, 0, 0xFFFFFFF0u, 0x20) + block},
      {"payload inside the entry table", Header(1) + Entry(10, 1, 0, 8, 8) + block},
      {"reserved field set", Header(1) + Entry(6, 1, 0, one, size, 1) + block},
      {"entries out of order", Header(2) + Entry(6, 2, 0, two, size) + Entry(6, 1, 0, two, size) + block},
      {"entry twice", Header(2) + Entry(6, 1, 0, two, size) + Entry(6, 1, 0, two, size) + block},
      {"string block without name", Header(1) + Entry(6, 0, 0, one, size) + block},
      {"string longer than its block", Header(1) + Entry(6, 1, 0, one, 4) + block},
      {"string block with bytes left over", Header(1) + Entry(6, 1, 0, one, size + 2) + block + "xx"},
  };
  const std::filesystem::path dir = MakeTempDir();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].description);
    const std::filesystem::path path = dir / ("hostile" + std::to_string(i) + ".res");
    WriteFileBytes(path, cases[i].file);
    EXPECT_EQ(nullptr, LoadLibraryW(Wide(path).c_str()));
    EXPECT_EQ(ERROR_BAD_FORMAT, GetLastError());
  }
}

}  // namespace
