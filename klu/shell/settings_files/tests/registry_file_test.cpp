// SPDX-License-Identifier: GPL-3.0-or-later
// Settings and preset files: what the writer puts into a file, that the reader takes it back
// unchanged, the version test, the reader's refusals (which change nothing), the checksum line
// (checked against Python's zlib) and the presets of a preset file.
#include "klu/shell/settings_files/registry_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/shell/settings_files/file_crc32.h"
#include "klu/shell/settings_files/preset_file_entries.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// Files exported from this tree carry the number 13 in their first key line, which is the value
// the version checks below expect.
const std::wstring kTree = kCurrentSettingsTree;
// The byte-order mark is the first character of the text, so WriteFile adds none of its own. The
// second line is empty on purpose: the reader refuses a file with anything else there, as one of
// the bad cases shows. The hex escape stops at the W, which is not a hex digit.
const std::wstring kHeader = L"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n";

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// Returns void because ASSERT_EQ leaves its function with a plain return. A failed write therefore
// ends this helper, while the calling test runs on with the failure recorded.
void Set(const std::wstring& key, const std::wstring& name, DWORD type, const std::string& data) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(handle, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(handle);
}

void SetText(const std::wstring& key, const std::wstring& name, const std::wstring& text) {
  // The terminator is part of the stored data, as REG_SZ expects: "warm" goes in as five wide
  // characters. GetText takes the last one off again.
  Set(key, name, REG_SZ, std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t)));
}

void SetNumber(const std::wstring& key, const std::wstring& name, DWORD value) {
  // The number is stored in memory order, so on a little-endian machine 0x00C0FFEE is compared
  // further down as the bytes EE FF C0 00.
  Set(key, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value));
}

// The value's type and data as a wide caller reads them; type 0 and no data when missing.
std::pair<DWORD, std::string> Get(const std::wstring& key, const std::wstring& name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return {0, ""};
  DWORD type = 0, size = 0;
  std::string data;
  // The first query passes no buffer and answers the size alone; the second fills the buffer once
  // it has that size.
  if (RegQueryValueExW(handle, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    data.resize(size);
    RegQueryValueExW(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  } else {
    type = 0;
  }
  RegCloseKey(handle);
  return {type, data};
}

std::wstring GetText(const std::wstring& key, const std::wstring& name) {
  const std::string data = Get(key, name).second;
  std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
  // Cuts off the stored terminator. A missing value also gives an empty text, so the tests prove
  // absence with KeyExists or with type 0 from Get, not with this function.
  return text.empty() ? text : text.substr(0, text.size() - 1);
}

bool KeyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

// A file's text as UTF-16LE (from the byte-order mark on) or as 8-bit text.
fs::path WriteFile(const std::string& name, const std::wstring& text, bool unicode = true) {
  const fs::path path = kelvo::test::MakeTempDir("regfile") / name;
  // The 8-bit form is written as UTF-8, so a letter such as the ü in "Grün" takes two bytes there
  // and tests how the reader decodes such files.
  kelvo::test::WriteFileBytes(path, unicode ? kp::WideToUtf16LEBytes(text, false) : kp::WideToUtf8(text));
  return path;
}

std::wstring ReadText(const fs::path& path) {
  const std::string bytes = kelvo::test::ReadFileBytes(path);
  // The byte-order mark stays in the result as its first character, which is why the text can be
  // compared directly with kHeader.
  return kp::Utf16LEBytesToWide(bytes.data(), bytes.size());
}

class RegistryFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Deletes above the version level, so trees of earlier versions go as well. The result is
    // ignored because the tree may not exist yet.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");
  }
};

TEST_F(RegistryFileTest, ASettingsTreeIsWrittenInTheEditorFormAndReadBackUnchanged) {
  // Holds the cases the writer must treat specially: quotation marks, a backslash, a CR LF pair
  // and a lone line feed.
  const std::wstring text = L"say \"cheese\" in C:\\photos\r\nand\nmore";
  std::string blob;
  // Since 7 is odd, the 100 products stay distinct after the cut to 8 bits. The data holds a zero
  // byte and values above 7F, and begins 00 07 0E 15, as checked below.
  for (int i = 0; i < 100; ++i) blob += static_cast<char>(i * 7);
  SetText(kTree + L"\\Dialogs\\Test", L"Text", text);
  SetText(kTree + L"\\Dialogs\\Test", L"", L"unnamed");
  Set(kTree + L"\\Dialogs\\Test", L"Blob", REG_BINARY, blob);
  SetNumber(kTree + L"\\Dialogs\\Test\\Inner", L"Number", 0x00C0FFEE);
  // A 64-bit number is a type the writer passes over, so its name must be missing from the file
  // while the export still succeeds.
  Set(kTree + L"\\Dialogs\\Test\\Inner", L"Big", REG_QWORD, "12345678");
  // From here on the values test the exclusion lists: this key and the delete list must vanish
  // whole, while DataFolder goes alone and its neighbour Other stays.
  SetNumber(kTree + L"\\Browser\\Workspaces0", L"Layout", 3);
  SetText(kTree + L"\\Preferences\\Folders", L"DataFolder", L"/home/someone/data");
  SetText(kTree + L"\\Preferences\\Folders", L"Other", L"kept");
  SetText(kTree + L"\\OnExit\\Delete", L"0", L"/tmp/a file");

  const fs::path file = kelvo::test::MakeTempDir("export") / "settings.reg";
  ASSERT_TRUE(ExportRegistryToFile(HKEY_CURRENT_USER, kTree.c_str(), Wide(file).c_str(), kSettingsExportExcludedKeys,
                                   kSettingsExportExcludedValues));
  const std::wstring written = ReadText(file);
  const std::wstring key = L"[HKEY_CURRENT_USER\\" + kTree;
  EXPECT_EQ(written.substr(0, kHeader.size() + key.size()), kHeader + key);
  // Quotation marks and backslashes get a backslash in front. The CR LF pair and the lone line
  // feed both end up as CR CR LF, so the file no longer tells them apart.
  EXPECT_NE(written.find(L"\"Text\"=\"say \\\"cheese\\\" in C:\\\\photos\r\r\nand\r\r\nmore\"\r\n"), std::wstring::npos);
  EXPECT_NE(written.find(L"@=\"unnamed\"\r\n"), std::wstring::npos);
  EXPECT_NE(written.find(L"\"Number\"=dword:00c0ffee\r\n"), std::wstring::npos);
  EXPECT_NE(written.find(L"\"Blob\"=hex:00,07,0e,15,"), std::wstring::npos);
  // The search covers the whole file, so these words must not occur in any other key, name or text
  // set above.
  for (const wchar_t* missing : {L"Workspaces0", L"DataFolder", L"Big", L"OnExit\\Delete", L"/tmp/a file"}) {
    EXPECT_EQ(written.find(missing), std::wstring::npos) << kp::WideToUtf8(missing);
  }
  EXPECT_NE(written.find(L"\"Other\"=\"kept\""), std::wstring::npos);
  // The binary value goes on over several short lines.
  const size_t blobAt = written.find(L"\"Blob\"");
  // The piece runs to the empty line that ends the key's block. It may take in further values of
  // the same key, which does no harm because the loop counts continuation marks alone.
  const std::wstring blobLines = written.substr(blobAt, written.find(L"\r\n\r\n", blobAt) - blobAt);
  size_t lines = 1;
  for (size_t at = 0, next; (next = blobLines.find(L"\\\r\n  ", at)) != std::wstring::npos; at = next + 1) {
    // After the first line, `at` points just behind the backslash, so the distance includes CR LF
    // and two blanks: 84 then means 80 characters of data.
    EXPECT_LE(next - at, 84u);
    ++lines;
  }
  // One hundred bytes take 299 characters as hex pairs with commas, and the name with "=hex:" adds
  // 11. These 310 characters cannot fit into three lines of at most 84.
  EXPECT_GE(lines, 4u);
  EXPECT_EQ(GetRegistryFileVersion(Wide(file).c_str()), 13);

  // With the tree emptied first, whatever is found afterwards must have come from the file.
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");
  ASSERT_TRUE(ImportRegistryFile(Wide(file).c_str()));
  // A lone line feed comes back as CR LF: the form has no other way to hold one.
  EXPECT_EQ(GetText(kTree + L"\\Dialogs\\Test", L"Text"), L"say \"cheese\" in C:\\photos\r\nand\r\nmore");
  EXPECT_EQ(GetText(kTree + L"\\Dialogs\\Test", L""), L"unnamed");
  EXPECT_EQ(Get(kTree + L"\\Dialogs\\Test", L"Blob"), std::make_pair(REG_BINARY, blob));
  // The s suffix keeps the final zero byte; a plain literal would end before it and compare three
  // bytes with four.
  EXPECT_EQ(Get(kTree + L"\\Dialogs\\Test\\Inner", L"Number"), std::make_pair(REG_DWORD, "\xEE\xFF\xC0\x00"s));
  EXPECT_EQ(GetText(kTree + L"\\Preferences\\Folders", L"Other"), L"kept");
  EXPECT_FALSE(KeyExists(kTree + L"\\Browser\\Workspaces0"));
  // Even the parent key must be absent, so a key that brings no values of its own is not created
  // by the import.
  EXPECT_FALSE(KeyExists(kTree + L"\\OnExit"));
}

TEST_F(RegistryFileTest, FilesOfEarlierVersionsAreRecognisedAndLandInTheCurrentTree) {
  const std::wstring body = L"[HKEY_CURRENT_USER\\Software\\KELVO\\Kelvo Lumiva 12\\Preferences\\General]\r\n"
                            L"\"UIColorTheme\"=dword:00000002\r\n\"Skin\"=\"Grün\"\r\n\r\n"
                            // A file never brings paths to delete at exit.
                            L"[HKEY_CURRENT_USER\\Software\\KELVO\\Kelvo Lumiva 12\\OnExit\\Delete]\r\n"
                            L"\"0\"=\"/home\"\r\n";
  const fs::path unicode = WriteFile("v12.reg", kHeader + L"; written by hand\r\n" + body);
  // The same body serves both forms, so a difference in the results can come only from the header
  // and the encoding.
  const fs::path ansi = WriteFile("v12a.reg", L"REGEDIT4\r\n\r\n" + body, false);
  EXPECT_EQ(GetRegistryFileVersion(Wide(unicode).c_str()), 12);
  EXPECT_EQ(GetRegistryFileVersion(Wide(ansi).c_str()), -12);
  for (const fs::path& file : {unicode, ansi}) {
    // Clearing inside the loop keeps the second file from passing on values left by the first.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");
    // The delete list in the file is dropped without failing the import, unlike a key outside the
    // suite's trees, which refuses the file.
    ASSERT_TRUE(ImportRegistryFile(Wide(file).c_str())) << file;
    EXPECT_EQ(Get(kTree + L"\\Preferences\\General", L"UIColorTheme").second, "\x02\x00\x00\x00"s);
    EXPECT_EQ(GetText(kTree + L"\\Preferences\\General", L"Skin"), L"Grün");
    EXPECT_FALSE(KeyExists(L"Software\\KELVO\\Kelvo Lumiva 12"));
    EXPECT_FALSE(KeyExists(kTree + L"\\OnExit"));
  }
}

TEST_F(RegistryFileTest, AFileThatCannotBeReadWhollyChangesNothing) {
  const std::wstring key = L"[HKEY_CURRENT_USER\\" + kTree + L"\\Preferences\\General]\r\n";
  // This sound value stands before the faulty line in most cases, so a reader that wrote as it
  // went would leave it behind and fail the last check of the loop.
  const std::wstring good = L"\"Written\"=dword:00000001\r\n";
  const struct Case {
    const char* what;
    std::wstring text;
    // The version comes from the first key line, so a fault further down still gives 13, while a
    // foreign first key or a missing header gives 0.
    int version;
  } cases[] = {
      {"a key outside the suite's trees", kHeader + key + good + L"[HKEY_CURRENT_USER\\Software\\Other]\r\n", 13},
      {"a first key outside the trees", kHeader + L"[HKEY_CURRENT_USER\\Software\\Other]\r\n" + good, 0},
      {"a typed hex value", kHeader + key + good + L"\"Path\"=hex(2):41,00,00,00\r\n", 13},
      {"a number without digits", kHeader + key + good + L"\"Size\"=dword:\r\n", 13},
      {"a number too long", kHeader + key + good + L"\"Size\"=dword:123456789\r\n", 13},
      {"an open string", kHeader + key + good + L"\"Name\"=\"no end\r\n", 13},
      {"a deletion mark", kHeader + key + good + L"\"Old\"=-\r\n", 13},
      {"a name without data", kHeader + key + good + L"\"Name\"=\r\n", 13},
      {"a comment in the second line", L"\xFEFFWindows Registry Editor Version 5.00\r\n;note\r\n" + key + good, 13},
      {"no header", key + good, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = WriteFile("bad.reg", c.text);
    EXPECT_EQ(GetRegistryFileVersion(Wide(file).c_str()), c.version);
    EXPECT_FALSE(ImportRegistryFile(Wide(file).c_str()));
    // Type 0 is this file's mark for a missing value.
    EXPECT_EQ(Get(kTree + L"\\Preferences\\General", L"Written").first, 0u);
  }
  // The older form allows no comments.
  const fs::path ansi = WriteFile("bad4.reg", L"REGEDIT4\r\n\r\n" + key + good + L"; note\r\n", false);
  // The 5.00 form accepted a comment line in the test above; here it alone turns a sound REGEDIT4
  // file into a refused one.
  EXPECT_FALSE(ImportRegistryFile(Wide(ansi).c_str()));
  EXPECT_EQ(Get(kTree + L"\\Preferences\\General", L"Written").first, 0u);
  EXPECT_FALSE(ImportRegistryFile(L"/nonexistent/settings.reg"));
}

TEST_F(RegistryFileTest, TheChecksumLineIsZlibsCrc32AndCatchesAChangedByte) {
  SetText(kTree + L"\\Editor\\Filters\\Preset0", L"Name", L"warm");
  CPresetFileEntries entries;
  SPresetFileEntry entry;
  // The target -1 leaves an entry out of an import, but it has no such effect on the export.
  entry.Set((kTree + L"\\Editor\\Filters\\Preset0").c_str(), L"Warm", L"Editor\\Filters", -1);
  entries.Add(entry);
  const fs::path file = kelvo::test::MakeTempDir("crc") / "presets.kpr";
  ASSERT_TRUE(entries.ExportToFile(Wide(file).c_str()));

  const std::string bytes = kelvo::test::ReadFileBytes(file);
  // Python computes the checksum independently over all bytes but the last 38. That is the closing
  // line: CR LF, ";CRC32:", eight digits and CR LF make 19 characters of two bytes each.
  const kelvo::test::RunResult python = kelvo::test::RunProgram(
      "/usr/bin/python3", {"-c", "import sys, zlib; d = open(sys.argv[1], 'rb').read(); print('%08x' % zlib.crc32(d[:-38]))",
                           file.string()});
  ASSERT_EQ(python.exit_code, 0) << python.err;
  const std::wstring line = kp::Utf16LEBytesToWide(bytes.data() + bytes.size() - 38, 38);
  // Python ends its output with a line feed, so just the eight digits are taken. They are lower
  // case and padded with zeros, as the writer's must be.
  EXPECT_EQ(line, L"\r\n;CRC32:" + kp::Utf8ToWide(python.out.substr(0, 8)) + L"\r\n");
  const CFileCrc32 crc;
  uint32_t stored = 0;
  EXPECT_EQ(crc.ReadStoredCrc(Wide(file).c_str(), &stored), 1);
  // The two agree only if the computation leaves the checksum line itself out of the sum.
  EXPECT_EQ(stored, crc.ComputeFileCrc(Wide(file).c_str()));
  EXPECT_FALSE(crc.IsDamaged(Wide(file).c_str()));

  std::string changed = bytes;
  // Both the file size and 60 are even, so this hits the low byte of a UTF-16 character and
  // changes a single bit of it.
  changed[changed.size() - 60] ^= 0x01;  // inside the last value
  kelvo::test::WriteFileBytes(file, changed);
  EXPECT_TRUE(crc.IsDamaged(Wide(file).c_str()));
  // A damaged file answers 0 and leaves the list alone, whereas a file with a broken preset
  // header, tested below, empties it.
  EXPECT_EQ(entries.ReadFromFile(Wide(file).c_str()), 0);
  EXPECT_EQ(entries.GetSize(), 1);  // kept as it was
  // Without the checksum line the file is taken as it is.
  kelvo::test::WriteFileBytes(file, changed.substr(0, changed.size() - 38));
  EXPECT_FALSE(crc.IsDamaged(Wide(file).c_str()));
  // The altered bytes are the same as before; without a stored sum there is nothing to compare
  // them with.
  EXPECT_EQ(entries.ReadFromFile(Wide(file).c_str()), 1);
  // A line that names the checksum but is not one reads as damaged.
  kelvo::test::WriteFileBytes(file, bytes.substr(0, bytes.size() - 38) + kp::WideToUtf16LEBytes(L"\r\n;;CRC32:0000000\r\n", false));
  // The second semicolon is balanced by one digit fewer, so the line is still 19 characters long.
  // The line counts as found, and the all-ones value stands for a sum that could not be read.
  EXPECT_EQ(crc.ReadStoredCrc(Wide(file).c_str(), &stored), 1);
  EXPECT_EQ(stored, 0xFFFFFFFFu);
}

TEST_F(RegistryFileTest, ChosenPresetsAreImportedUnderTheirTargetNumbers) {
  const std::wstring type = L"Editor\\Filters";
  const std::wstring base = kTree + L"\\" + type;
  SetText(base + L"\\Preset0", L"Colour", L"warm");
  SetText(base + L"\\Preset1", L"Colour", L"cold");
  SetText(base + L"\\Preset2", L"Colour", L"grey");
  CPresetFileEntries exported;
  const wchar_t* names[] = {L"Warm", L"Cold", L"Grey"};
  for (int i = 0; i < 3; ++i) {
    SPresetFileEntry entry;
    entry.Set((base + L"\\Preset" + std::to_wstring(i)).c_str(), names[i], type.c_str(), -1);
    exported.Add(entry);
  }
  const fs::path file = kelvo::test::MakeTempDir("presets") / "filters.kpr";
  ASSERT_TRUE(exported.ExportToFile(Wide(file).c_str()));

  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");
  CPresetFileEntries read;
  ASSERT_EQ(read.ReadFromFile(Wide(file).c_str()), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read.GetAt(i).name, names[i]);
    EXPECT_EQ(read.GetAt(i).type, type);
    // Reading a file chooses nothing: entries stay left out until the caller sets their targets.
    EXPECT_EQ(read.GetAt(i).target, -1);
  }
  // The store's "unique" is 5: the two chosen presets become Preset5 and Preset6.
  read.GetAt(0).target = 5;
  read.GetAt(2).target = 6;
  ASSERT_TRUE(read.ImportFromFile(Wide(file).c_str()));
  // The target decides the key and the entry decides the contents: Preset0 becomes Preset5 and
  // Preset2 becomes Preset6, while Preset1 keeps -1 and is not written at all.
  EXPECT_EQ(GetText(base + L"\\Preset5", L"Colour"), L"warm");
  EXPECT_EQ(GetText(base + L"\\Preset6", L"Colour"), L"grey");
  for (const wchar_t* absent : {L"\\Preset0", L"\\Preset1", L"\\Preset2"}) EXPECT_FALSE(KeyExists(base + absent));

  // A name line without its type line makes the list empty.
  const fs::path broken = WriteFile("broken.kpr", kHeader + L"\r\n;KLUPRESETNAME: Lonely\r\n\r\n");
  // The list still held three entries at this point, so the zero shows that it was emptied.
  EXPECT_EQ(read.ReadFromFile(Wide(broken).c_str()), 0);
  EXPECT_EQ(read.GetSize(), 0);
}

// A preset file writes its presets only: a preset whose key is not "<type>\\Preset<n>" (here a
// settings key of the program), or with a key below another preset's type, refuses the whole
// file, although its checksum is sound; nothing of it reaches the settings.
TEST_F(RegistryFileTest, APresetFileCannotWriteOutsideItsPresetsKeys) {
  const std::wstring type = L"Editor\\Filters";
  const struct {
    const wchar_t* name;
    std::wstring key;
  } cases[] = {
      {L"settings key", kTree + L"\\Preferences\\General"},
      {L"preset of another type", kTree + L"\\Dialogs\\Filter2\\Preset0"},
      {L"preset below a settings key", kTree + L"\\Preferences\\General\\Preset0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");
    SetText(kTree + L"\\" + type + L"\\Preset0", L"Colour", L"warm");
    SetText(c.key, L"Startup", L"changed");
    CPresetFileEntries exported;
    for (const std::wstring& key : {kTree + L"\\" + type + L"\\Preset0", c.key}) {
      SPresetFileEntry entry;
      // Both entries claim the filter type, so for the second one the type line and the key
      // disagree.
      entry.Set(key.c_str(), L"Warm", type.c_str(), -1);
      exported.Add(entry);
    }
    const fs::path file = kelvo::test::MakeTempDir("narrow") / "presets.kfp";
    ASSERT_TRUE(exported.ExportToFile(Wide(file).c_str()));
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KELVO");

    CPresetFileEntries read;
    // Reading accepts both entries, as the keys are compared with the types only at the import.
    ASSERT_EQ(read.ReadFromFile(Wide(file).c_str()), 2);
    read.GetAt(0).target = 4;
    read.GetAt(1).target = 5;
    EXPECT_FALSE(read.ImportFromFile(Wide(file).c_str()));
    // The first entry is sound by itself, yet it must not be written either: the file goes in as a
    // whole or not at all.
    EXPECT_FALSE(KeyExists(kTree + L"\\" + type + L"\\Preset4"));
    EXPECT_FALSE(KeyExists(c.key));
    // In the third case this is where the foreign preset would land if only its last key part were
    // renumbered.
    EXPECT_FALSE(KeyExists(kTree + L"\\Preferences\\General\\Preset5"));
    // Left out, the foreign preset is not read, and the file's own preset comes in.
    read.GetAt(1).target = -1;
    EXPECT_TRUE(read.ImportFromFile(Wide(file).c_str()));
    EXPECT_EQ(GetText(kTree + L"\\" + type + L"\\Preset4", L"Colour"), L"warm");
  }
}

TEST_F(RegistryFileTest, AKeyThatCannotBeOpenedFailsTheExportAndLeavesNoFile) {
  const fs::path file = kelvo::test::MakeTempDir("missing") / "out.reg";
  // An older file stands at the target, so the test also shows that a failed export does not leave
  // the old contents in place.
  kelvo::test::WriteFileBytes(file, "old");
  EXPECT_FALSE(ExportRegistryToFile(HKEY_CURRENT_USER, (kTree + L"\\Nothing").c_str(), Wide(file).c_str()));
  EXPECT_FALSE(fs::exists(file));
  CPresetFileEntries entries;
  SPresetFileEntry entry;
  entry.Set((kTree + L"\\Nothing").c_str(), L"Gone", L"Editor\\Filters", -1);
  entries.Add(entry);
  EXPECT_FALSE(entries.ExportToFile(Wide(file).c_str()));
  EXPECT_FALSE(fs::exists(file));
}

TEST(RegFileUnquote, EscapesMakeTheNextCharacterLiteral) {
  const struct Case {
    const wchar_t* text;
    const wchar_t* unquoted;  // null: invalid
    // For "\"plain\"=x" the rest is "=x", two characters, which proves that the answer points at
    // the closing mark.
    int rest;                 // characters after the closing quotation mark
  } cases[] = {
      {L"\"plain\"=x", L"plain", 2},
      {L"\"a \\\"b\\\" \\\\ c\"", L"a \"b\" \\ c", 0},
      {L"\"\\n\"", L"n", 0},
      {L"\"\"", L"", 0},
      {L"\"open", nullptr, 0},
      {L"\"ends in \\\"", nullptr, 0},
      {L"no quote", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kp::WideToUtf8(c.text));
    // The unquoted text is never longer than the input, so the input's length with its terminator
    // is room enough.
    std::vector<wchar_t> out(std::wcslen(c.text) + 1);
    int length = -1;
    const wchar_t* close = RegFileUnquoteW(c.text, out.data(), &length);
    if (!c.unquoted) {
      EXPECT_EQ(close, nullptr);
      continue;
    }
    ASSERT_NE(close, nullptr);
    // Compared by the reported length, so a wrong length fails even where the characters are
    // right.
    EXPECT_EQ(std::wstring(out.data(), static_cast<size_t>(length)), c.unquoted);
    EXPECT_EQ(static_cast<int>(std::wcslen(close + 1)), c.rest);
  }
  char narrow[16];
  int length = 0;
  // The input has six characters and gives three: x, one backslash and y.
  ASSERT_NE(RegFileUnquoteA("\"x\\\\y\"", narrow, &length), nullptr);
  EXPECT_EQ(std::string(narrow, static_cast<size_t>(length)), "x\\y");
}

}  // namespace
