// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::string_literals;
using kelvo::test::RunProgram;

std::filesystem::path Writer() { return kelvo::test::TestBinDir() / "registry_writer"; }

std::filesystem::path UserHiveFile() {
  return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "kelvo" / "registry.db";
}

template <typename T>
std::string BytesOf(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The bytes of wide text as a wide caller hands them over, embedded terminators included.
std::string WideBytes(const std::wstring& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

struct ReadValue {
  LONG result = -1;
  DWORD type = 0;
  std::string data;
};

// Reads a value the usual way: asks for the size, then reads into a buffer of that size.
template <typename Char>
ReadValue Query(HKEY key, const Char* name) {
  const auto query = [&](BYTE* data, DWORD* type, DWORD* size) {
    if constexpr (std::is_same_v<Char, wchar_t>) {
      return RegQueryValueExW(key, name, nullptr, type, data, size);
    } else {
      return RegQueryValueExA(key, name, nullptr, type, data, size);
    }
  };
  ReadValue read;
  DWORD size = 0;
  read.result = query(nullptr, &read.type, &size);
  if (read.result != ERROR_SUCCESS) return read;
  read.data.resize(size);
  read.result = query(reinterpret_cast<BYTE*>(read.data.data()), &read.type, &size);
  read.data.resize(size);
  return read;
}

LONG SetW(HKEY key, const wchar_t* name, DWORD type, const std::string& data) {
  return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

LONG SetA(HKEY key, const char* name, DWORD type, const std::string& data) {
  return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

LONG SetDword(HKEY key, const wchar_t* name, DWORD value) { return SetW(key, name, REG_DWORD, BytesOf(value)); }

LONG CreateKey(HKEY parent, const std::wstring& path, HKEY* key, DWORD* disposition = nullptr,
               REGSAM access = KEY_ALL_ACCESS) {
  return RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key, disposition);
}

// Creates a key and closes it again.
void MakeKey(HKEY parent, const std::wstring& path) {
  HKEY key = nullptr;
  ASSERT_EQ(CreateKey(parent, path, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

std::wstring SubkeyName(HKEY key, DWORD index, LONG* result) {
  wchar_t name[256];
  DWORD length = 256;
  *result = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
  return *result == ERROR_SUCCESS ? std::wstring(name, length) : std::wstring();
}

std::wstring ValueName(HKEY key, DWORD index, LONG* result) {
  wchar_t name[256];
  DWORD length = 256;
  *result = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
  return *result == ERROR_SUCCESS ? std::wstring(name, length) : std::wstring();
}

// Every test works in a key of its own below HKEY_CURRENT_USER, removed afterwards.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = L"Software\\KelvoTests\\" + kp::Utf8ToWide(testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, path_, &key_), ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }

  std::string NarrowPath() const { return kp::WideToUtf8(path_); }

  std::wstring path_;
  HKEY key_ = nullptr;
};

struct TypeCase {
  const char* label;
  DWORD type;
  std::string wide_data;    // what a wide caller writes and reads
  std::string narrow_data;  // what a narrow caller writes and reads
};

std::vector<TypeCase> TypeCases() {
  const std::string binary = "\x00\x01\xFE\xFF\x00"s;
  return {
      {"none", REG_NONE, "", ""},
      {"dword", REG_DWORD, BytesOf(DWORD{0xDEADBEEF}), BytesOf(DWORD{0xDEADBEEF})},
      {"qword", REG_QWORD, BytesOf(uint64_t{0x0123456789ABCDEF}), BytesOf(uint64_t{0x0123456789ABCDEF})},
      {"binary", REG_BINARY, binary, binary},
      {"string", REG_SZ, WideBytes(L"ab\0"s), "ab\0"s},
      {"empty string", REG_SZ, WideBytes(L"\0"s), "\0"s},
      {"non-ASCII string", REG_SZ, WideBytes(L"Grüße \U0001F600\0"s), "Grüße \xF0\x9F\x98\x80\0"s},
      {"expandable string", REG_EXPAND_SZ, WideBytes(L"%HOME%/x\0"s), "%HOME%/x\0"s},
      {"string list", REG_MULTI_SZ, WideBytes(L"a\0bc\0\0"s), "a\0bc\0\0"s},
  };
}

TEST_F(RegistryTest, RoundTripsEveryTypeThroughWideAndNarrowCalls) {
  for (const TypeCase& c : TypeCases()) {
    SCOPED_TRACE(c.label);
    for (const bool wide_writer : {true, false}) {
      ASSERT_EQ(wide_writer ? SetW(key_, L"Value", c.type, c.wide_data) : SetA(key_, "Value", c.type, c.narrow_data),
                ERROR_SUCCESS);
      const ReadValue wide = Query(key_, L"Value");
      EXPECT_EQ(wide.result, ERROR_SUCCESS);
      EXPECT_EQ(wide.type, c.type);
      EXPECT_EQ(wide.data, c.wide_data);
      const ReadValue narrow = Query(key_, "Value");
      EXPECT_EQ(narrow.type, c.type);
      EXPECT_EQ(narrow.data, c.narrow_data);
    }
  }
}

TEST_F(RegistryTest, StoresStringsAsUtf16LEWithTerminators) {
  ASSERT_EQ(SetW(key_, L"StoredWide", REG_SZ, WideBytes(L"ab\0"s)), ERROR_SUCCESS);
  ASSERT_EQ(SetA(key_, "StoredNarrow", REG_SZ, "ab\0"s), ERROR_SUCCESS);
  ASSERT_EQ(SetA(key_, "StoredList", REG_MULTI_SZ, "a\0b\0\0"s), ERROR_SUCCESS);
  ASSERT_EQ(SetW(key_, L"StoredPair", REG_SZ, WideBytes(L"\U0001F600\0"s)), ERROR_SUCCESS);
  const std::string db = UserHiveFile().string();
  const auto run = RunProgram(Writer(), {"stored", db, "StoredWide", "stored", db, "StoredNarrow", "stored", db,
                                         "StoredList", "stored", db, "StoredPair"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "stored 610062000000\n"
            "stored 610062000000\n"
            "stored 61000000620000000000\n"
            "stored 3DD800DE0000\n");
}

TEST_F(RegistryTest, CompletesMissingStringTerminators) {
  struct Case {
    const char* label;
    DWORD type;
    std::wstring given;
    std::wstring stored;
  };
  const Case cases[] = {
      {"string without terminator", REG_SZ, L"ab", L"ab\0"s},
      {"no string at all", REG_SZ, L"", L"\0"s},
      {"list without its empty string", REG_MULTI_SZ, L"a\0b\0"s, L"a\0b\0\0"s},
      {"list without any terminator", REG_MULTI_SZ, L"a\0b"s, L"a\0b\0\0"s},
      {"empty list", REG_MULTI_SZ, L"", L"\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(SetW(key_, L"Value", c.type, WideBytes(c.given)), ERROR_SUCCESS);
    EXPECT_EQ(Query(key_, L"Value").data, WideBytes(c.stored));
  }
}

TEST_F(RegistryTest, ReportsDataSizesByTheBufferRules) {
  ASSERT_EQ(SetW(key_, L"Text", REG_SZ, WideBytes(L"abc\0"s)), ERROR_SUCCESS);
  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key_, L"Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 4 * sizeof(wchar_t));

  wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
  size = sizeof buffer - 1;
  EXPECT_EQ(RegQueryValueExW(key_, L"Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof buffer);
  EXPECT_EQ(RegQueryValueExW(key_, L"Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(buffer), L"abc");

  size = 0;
  EXPECT_EQ(RegQueryValueExA(key_, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4u);
  type = 0;
  EXPECT_EQ(RegQueryValueExW(key_, L"Text", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(RegQueryValueExW(key_, L"Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key_, L"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, NullAndEmptyNamesAreTheDefaultValue) {
  ASSERT_EQ(SetDword(key_, nullptr, 5), ERROR_SUCCESS);
  EXPECT_EQ(Query(key_, L"").data, BytesOf(DWORD{5}));
  EXPECT_EQ(Query(key_, "").data, BytesOf(DWORD{5}));
  LONG result = 0;
  EXPECT_EQ(ValueName(key_, 0, &result), L"");
  EXPECT_EQ(result, ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key_, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(Query(key_, L"").result, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, NamesCompareCaseInsensitivelyAndKeepTheirSpelling) {
  HKEY inner = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(CreateKey(key_, L"ÄrgerKey\\Inner", &inner, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(inner);
  ASSERT_EQ(CreateKey(key_, L"äRGERKEY\\INNER", &inner, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(inner);
  ASSERT_EQ(RegOpenKeyExA(key_, "ärgerkey\\inner", 0, KEY_READ, &inner), ERROR_SUCCESS);
  RegCloseKey(inner);

  ASSERT_EQ(SetDword(key_, L"ValueName", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key_, L"VALUENAME", 2), ERROR_SUCCESS);
  EXPECT_EQ(Query(key_, "valuename").data, BytesOf(DWORD{2}));

  LONG result = 0;
  EXPECT_EQ(SubkeyName(key_, 0, &result), L"ÄrgerKey");
  EXPECT_EQ(SubkeyName(key_, 1, &result), L"");
  EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(ValueName(key_, 0, &result), L"ValueName");
  EXPECT_EQ(ValueName(key_, 1, &result), L"");
  EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, DeletesWhileEnumeratingTheFirstSubkeyAndValue) {
  for (const wchar_t* name : {L"charlie", L"Alpha", L"bravo"}) {
    MakeKey(key_, std::wstring(name) + L"\\Child");
    ASSERT_EQ(SetDword(key_, name, 1), ERROR_SUCCESS);
  }
  std::vector<std::wstring> keys_seen;
  LONG result = ERROR_SUCCESS;
  for (std::wstring name = SubkeyName(key_, 0, &result); result == ERROR_SUCCESS; name = SubkeyName(key_, 0, &result)) {
    keys_seen.push_back(name);
    ASSERT_EQ(RegDeleteTreeW(key_, name.c_str()), ERROR_SUCCESS);
  }
  EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(keys_seen, (std::vector<std::wstring>{L"Alpha", L"bravo", L"charlie"}));

  std::vector<std::wstring> values_seen;
  for (std::wstring name = ValueName(key_, 0, &result); result == ERROR_SUCCESS; name = ValueName(key_, 0, &result)) {
    values_seen.push_back(name);
    ASSERT_EQ(RegDeleteValueW(key_, name.c_str()), ERROR_SUCCESS);
  }
  EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(values_seen, (std::vector<std::wstring>{L"Alpha", L"bravo", L"charlie"}));
}

TEST_F(RegistryTest, DeleteKeyRefusesAKeyWithSubkeys) {
  MakeKey(key_, L"Parent\\Child");
  EXPECT_EQ(RegDeleteKeyW(key_, L"Parent"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(key_, "Parent\\Child"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(key_, L"Parent"), ERROR_SUCCESS);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExW(key_, L"Parent", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(RegDeleteKeyW(key_, L"Parent"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, HandleOfADeletedKeyAnswersKeyDeleted) {
  HKEY doomed = nullptr;
  ASSERT_EQ(CreateKey(key_, L"Doomed", &doomed), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(key_, L"Doomed"), ERROR_SUCCESS);
  HKEY child = nullptr;
  EXPECT_EQ(Query(doomed, L"Value").result, ERROR_KEY_DELETED);
  EXPECT_EQ(SetDword(doomed, L"Value", 1), ERROR_KEY_DELETED);
  EXPECT_EQ(CreateKey(doomed, L"Child", &child), ERROR_KEY_DELETED);
  LONG result = 0;
  SubkeyName(doomed, 0, &result);
  EXPECT_EQ(result, ERROR_KEY_DELETED);
  // A key of the same name made later is another key.
  MakeKey(key_, L"Doomed");
  EXPECT_EQ(SetDword(doomed, L"Value", 1), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(doomed), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ClosedAndUnknownHandlesAreInvalid) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Query(key, L"Value").result, ERROR_INVALID_HANDLE);
  EXPECT_EQ(Query(reinterpret_cast<HKEY>(uintptr_t{0x1234}), L"Value").result, ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(nullptr, L"Value", 1), ERROR_INVALID_HANDLE);
  // Closing a predefined key does nothing.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesAllowOnlyTheAccessTheyWereOpenedWith) {
  MakeKey(key_, L"Existing");
  ASSERT_EQ(SetDword(key_, L"Value", 1), ERROR_SUCCESS);
  HKEY reader = nullptr;
  HKEY writer = nullptr;
  HKEY child = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &reader), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_WRITE, &writer), ERROR_SUCCESS);

  EXPECT_EQ(Query(reader, L"Value").result, ERROR_SUCCESS);
  EXPECT_EQ(SetDword(reader, L"Value", 2), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueW(reader, L"Value"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeW(reader, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(CreateKey(reader, L"New", &child), ERROR_ACCESS_DENIED);
  ASSERT_EQ(CreateKey(reader, L"Existing", &child), ERROR_SUCCESS);
  RegCloseKey(child);

  EXPECT_EQ(SetDword(writer, L"Value", 3), ERROR_SUCCESS);
  EXPECT_EQ(Query(writer, L"Value").result, ERROR_ACCESS_DENIED);
  LONG result = 0;
  SubkeyName(writer, 0, &result);
  EXPECT_EQ(result, ERROR_ACCESS_DENIED);
  EXPECT_EQ(Query(key_, L"Value").data, BytesOf(DWORD{3}));
  RegCloseKey(reader);
  RegCloseKey(writer);
}

TEST_F(RegistryTest, OpensAndCreatesKeysByPath) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(CreateKey(key_, L"a\\b\\c", &key, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(SetDword(key, L"Deep", 9), ERROR_SUCCESS);
  RegCloseKey(key);

  struct Case {
    const wchar_t* path;
    LONG expected;
  };
  const Case cases[] = {
      {L"a\\b\\c", ERROR_SUCCESS},        {L"A\\B\\C\\", ERROR_SUCCESS},   {L"a\\missing", ERROR_FILE_NOT_FOUND},
      {L"\\a\\b\\c", ERROR_BAD_PATHNAME}, {L"a\\\\b", ERROR_BAD_PATHNAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kp::WideToUtf8(c.path));
    EXPECT_EQ(RegOpenKeyExW(key_, c.path, 0, KEY_READ, &key), c.expected);
    if (c.expected == ERROR_SUCCESS) {
      EXPECT_EQ(Query(key, L"Deep").data, BytesOf(DWORD{9}));
    }
    RegCloseKey(key);
  }

  // A null or empty subkey gives a new handle to the same key.
  for (const wchar_t* same : {static_cast<const wchar_t*>(nullptr), L""}) {
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key_, same, 0, KEY_READ, &again), ERROR_SUCCESS);
    EXPECT_NE(again, key_);
    EXPECT_EQ(RegOpenKeyExW(again, L"a\\b\\c", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    RegCloseKey(again);
  }

  EXPECT_EQ(CreateKey(key_, std::wstring(255, L'n'), &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(CreateKey(key_, std::wstring(256, L'n'), &key), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, ValuesSetTogetherLandAllOrNone) {
  const auto bytes = [](const std::string& data) { return std::vector<BYTE>(data.begin(), data.end()); };
  const std::vector<kp::RegistryValueWrite> writes = {
      {L"x\\y", L"Text", REG_SZ, bytes(WideBytes(L"ab"s))},
      {L"", L"Number", REG_DWORD, bytes(BytesOf(DWORD{7}))},
      {L"X\\Y", L"Data", REG_BINARY, {1, 2, 3}},
  };
  ASSERT_EQ(kp::SetRegistryValuesTogether(key_, writes), ERROR_SUCCESS);
  HKEY inner = nullptr;
  ASSERT_EQ(RegOpenKeyExW(key_, L"x\\y", 0, KEY_READ, &inner), ERROR_SUCCESS);
  EXPECT_EQ(Query(inner, L"Text").data, WideBytes(L"ab\0"s));
  EXPECT_EQ(Query(inner, L"Data").data, "\x01\x02\x03"s);
  RegCloseKey(inner);
  EXPECT_EQ(Query(key_, L"Number").data, BytesOf(DWORD{7}));

  // One unusable path refuses the whole set: the value before it is not written either.
  const std::vector<kp::RegistryValueWrite> refused = {
      {L"fresh", L"First", REG_DWORD, bytes(BytesOf(DWORD{1}))},
      {L"a\\\\b", L"Second", REG_DWORD, bytes(BytesOf(DWORD{2}))},
  };
  EXPECT_EQ(kp::SetRegistryValuesTogether(key_, refused), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExW(key_, L"fresh", 0, KEY_READ, &inner), ERROR_FILE_NOT_FOUND);

  HKEY reader = nullptr;
  ASSERT_EQ(RegOpenKeyExW(key_, nullptr, 0, KEY_READ, &reader), ERROR_SUCCESS);
  EXPECT_EQ(kp::SetRegistryValuesTogether(reader, writes), ERROR_ACCESS_DENIED);
  RegCloseKey(reader);
}

TEST_F(RegistryTest, KeysReplacedTogetherAreDeletedAndRewrittenAllOrNone) {
  const auto bytes = [](const std::string& data) { return std::vector<BYTE>(data.begin(), data.end()); };
  const auto number = [&](DWORD value) { return bytes(BytesOf(value)); };
  ASSERT_EQ(kp::SetRegistryValuesTogether(key_, {{L"List\\0", L"name", REG_DWORD, number(1)},
                                                 {L"List\\1", L"name", REG_DWORD, number(2)},
                                                 {L"Gone\\Deep", L"v", REG_DWORD, number(3)}}),
            ERROR_SUCCESS);
  HKEY inner = nullptr;
  // A write that cannot be made keeps the deletions from happening too: a failure half way
  // never leaves the list deleted and not yet rewritten.
  EXPECT_EQ(kp::ReplaceRegistryKeysTogether(key_, {L"List", L"Gone"}, {{L"a\\\\b", L"v", REG_DWORD, number(9)}}),
            ERROR_BAD_PATHNAME);
  ASSERT_EQ(RegOpenKeyExW(key_, L"List\\1", 0, KEY_READ, &inner), ERROR_SUCCESS);
  RegCloseKey(inner);
  ASSERT_EQ(RegOpenKeyExW(key_, L"Gone\\Deep", 0, KEY_READ, &inner), ERROR_SUCCESS);
  RegCloseKey(inner);

  // Deleted with everything below, a missing key passed over, then written.
  ASSERT_EQ(kp::ReplaceRegistryKeysTogether(key_, {L"List", L"Gone", L"Never"},
                                            {{L"List\\0", L"name", REG_DWORD, number(5)}}),
            ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(key_, L"List\\1", 0, KEY_READ, &inner), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExW(key_, L"Gone", 0, KEY_READ, &inner), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyExW(key_, L"List\\0", 0, KEY_READ, &inner), ERROR_SUCCESS);
  EXPECT_EQ(Query(inner, L"name").data, BytesOf(DWORD{5}));
  RegCloseKey(inner);
}

TEST_F(RegistryTest, EnumerationFollowsTheBufferRules) {
  MakeKey(key_, L"abcd");
  ASSERT_EQ(SetA(key_, "äb", REG_SZ, "xyz\0"s), ERROR_SUCCESS);

  wchar_t wide[8];
  DWORD length = 4;
  FILETIME written{};
  EXPECT_EQ(RegEnumKeyExW(key_, 0, wide, &length, nullptr, nullptr, nullptr, &written), ERROR_MORE_DATA);
  length = 5;
  EXPECT_EQ(RegEnumKeyExW(key_, 0, wide, &length, nullptr, nullptr, nullptr, &written), ERROR_SUCCESS);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(std::wstring(wide), L"abcd");
  EXPECT_NE(written.dwHighDateTime, 0u);
  EXPECT_EQ(RegEnumKeyExW(key_, 1, wide, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  char narrow[8];
  length = 3;  // "äb" is three bytes in UTF-8
  EXPECT_EQ(RegEnumValueA(key_, 0, narrow, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  length = 4;
  DWORD type = 0;
  char data[8];
  DWORD size = 2;
  EXPECT_EQ(RegEnumValueA(key_, 0, narrow, &length, nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(RegEnumValueA(key_, 0, narrow, &length, nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(narrow), "äb");
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(std::string(data, size), "xyz\0"s);
  length = 8;
  EXPECT_EQ(RegEnumValueW(key_, 0, wide, &length, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(wide), L"äb");
  EXPECT_EQ(size, 4 * sizeof(wchar_t));
}

TEST_F(RegistryTest, QueryInfoKeyReportsCountsAndLongestLengths) {
  MakeKey(key_, L"ab");
  MakeKey(key_, L"abcdef");
  ASSERT_EQ(SetW(key_, L"x", REG_SZ, WideBytes(L"hello\0"s)), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key_, L"longname", 1), ERROR_SUCCESS);
  DWORD subkeys = 0, longest_subkey = 0, class_length = 7, values = 0, longest_name = 0, longest_data = 0;
  FILETIME written{};
  ASSERT_EQ(RegQueryInfoKeyW(key_, nullptr, &class_length, nullptr, &subkeys, &longest_subkey, nullptr, &values,
                             &longest_name, &longest_data, nullptr, &written),
            ERROR_SUCCESS);
  EXPECT_EQ(class_length, 0u);
  EXPECT_EQ(subkeys, 2u);
  EXPECT_EQ(longest_subkey, 6u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(longest_name, 8u);
  EXPECT_EQ(longest_data, 6 * sizeof(wchar_t));
  EXPECT_NE(written.dwHighDateTime, 0u);
}

TEST_F(RegistryTest, DeleteTreeWithoutSubkeyEmptiesTheKey) {
  MakeKey(key_, L"a\\b");
  ASSERT_EQ(SetDword(key_, L"Value", 1), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeW(key_, L"missing"), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegDeleteTreeA(key_, nullptr), ERROR_SUCCESS);
  DWORD subkeys = 1, values = 1;
  ASSERT_EQ(RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 0u);
  EXPECT_EQ(values, 0u);
  EXPECT_EQ(SetDword(key_, L"Again", 1), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ClassesRootLiesInTheMachineHive) {
  HKEY key = nullptr;
  ASSERT_EQ(CreateKey(HKEY_CLASSES_ROOT, L".kelvotest", &key), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, nullptr, 1), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.KELVOTEST", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, L"").data, BytesOf(DWORD{1}));
  RegCloseKey(key);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, L".kelvotest"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.kelvotest", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceBothLand) {
  constexpr int kEach = 200;
  kelvo::test::RunResult runs[2];
  const char* prefixes[2] = {"first", "second"};
  {
    std::vector<std::jthread> writers;
    for (int i = 0; i < 2; ++i) {
      writers.emplace_back([&, i] {
        runs[i] = RunProgram(Writer(), {"fill", "HKCU", NarrowPath(), prefixes[i], std::to_string(kEach)});
      });
    }
  }
  for (const auto& run : runs) EXPECT_EQ(run.out, "fill 0\n") << run.err;
  for (const char* prefix : prefixes) {
    for (int i = 0; i < kEach; ++i) {
      const std::string name = std::string(prefix) + "-" + std::to_string(i);
      ASSERT_EQ(Query(key_, name.c_str()).data, BytesOf(static_cast<DWORD>(i))) << name;
    }
  }
}

TEST_F(RegistryTest, ValueWrittenJustBeforeACrashIsKept) {
  const auto run = RunProgram(Writer(), {"set-dword", "HKCU", NarrowPath(), "BeforeCrash", "77", "crash"});
  EXPECT_EQ(run.exit_code, 128 + SIGKILL);
  EXPECT_EQ(run.out, "set-dword 0\n") << run.err;
  EXPECT_EQ(Query(key_, L"BeforeCrash").data, BytesOf(DWORD{77}));
}

// A program that starts while another one holds a write transaction reads its settings at once:
// opening the hive takes no write lock when its tables are already there.
TEST_F(RegistryTest, AProgramStartingWhileAnotherWritesReadsWithoutWaiting) {
  ASSERT_EQ(SetDword(key_, L"Answer", 42), ERROR_SUCCESS);
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(UserHiveFile().c_str(), &writer), SQLITE_OK);
  sqlite3_busy_timeout(writer, 10000);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto run = RunProgram(Writer(), {"get-dword", "HKCU", NarrowPath(), "Answer"});
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "get-dword 0 42\n");
}

TEST(RegistryHives, UnreadableDatabaseFailsWithAnError) {
  const auto config = kelvo::test::MakeTempDir("config");
  std::filesystem::create_directories(config / "kelvo");
  kelvo::test::WriteFileBytes(config / "kelvo" / "registry.db", std::string(4096, 'x'));
  const auto run = RunProgram(Writer(), {"create", "HKCU", "Software\\Kelvo", "get-dword", "HKCU", "Software", "v"},
                              {{"XDG_CONFIG_HOME", config.string()}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "create 1009\nget-dword 1009 0\n");  // ERROR_BADDB
}

TEST(RegistryHives, MachineHiveWhoseFolderCannotBeCreatedRefusesWrites) {
  const auto folder = kelvo::test::MakeTempDir("machine");
  kelvo::test::WriteFileBytes(folder / "file", "not a folder");
  const auto run = RunProgram(Writer(),
                              {"get-dword", "HKLM", "Software\\Kelvo", "Answer", "create", "HKLM", "Software\\Kelvo",
                               "set-dword", "HKLM", "", "Answer", "1"},
                              {{"KELVO_MACHINE_DIR", (folder / "file" / "machine").string()}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "get-dword 2 0\ncreate 5\nset-dword 5\n");
}

// The folder is made read-only. Root may write anywhere, so when the test runs as root the
// reading process first turns into an unprivileged user; the permissions then hold for it.
TEST(RegistryHives, MachineHiveInAReadOnlyFolderIsReadButNotWritten) {
  const auto folder = kelvo::test::MakeTempDir("machine");
  const std::map<std::string, std::string> env{{"KELVO_MACHINE_DIR", folder.string()}};
  const auto filled = RunProgram(
      Writer(), {"create", "HKLM", "Software\\Kelvo", "set-dword", "HKLM", "Software\\Kelvo", "Answer", "42"}, env);
  ASSERT_EQ(filled.out, "create 0\nset-dword 0\n") << filled.err;

  ASSERT_EQ(chmod(kelvo::test::TempRoot().c_str(), 0711), 0);  // lets the other user reach the folder
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const auto run = RunProgram(
      Writer(),
      {"drop-privileges", "get-dword", "HKLM", "Software\\Kelvo", "Answer", "set-dword", "HKLM", "Software\\Kelvo",
       "Answer", "7", "create", "HKLM", "Software\\Other", "get-dword", "HKLM", "Software\\Kelvo", "Answer"},
      env);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "drop-privileges 0\nget-dword 0 42\nset-dword 5\ncreate 5\nget-dword 0 42\n");
}

// How many descriptors of this process are open on the file.
int DescriptorsOn(const std::filesystem::path& file) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == file) ++count;
  }
  return count;
}

}  // namespace

// A child forked after the parent used the registry opens its own connection (a descriptor of
// its own on the database besides the one it inherited): its write reaches the database, which
// the parent then reads, and the parent's connection still works.
TEST_F(RegistryTest, ForkedChildUsesAConnectionOfItsOwn) {
  ASSERT_EQ(SetDword(key_, L"parent", 1), ERROR_SUCCESS);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const int inherited = DescriptorsOn(UserHiveFile());
    HKEY key = nullptr;
    const bool written = CreateKey(HKEY_CURRENT_USER, path_, &key) == ERROR_SUCCESS &&
                         SetDword(key, L"child", 2) == ERROR_SUCCESS && Query(key, L"parent").result == ERROR_SUCCESS;
    _exit(!written ? 1 : DescriptorsOn(UserHiveFile()) > inherited ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the child's write failed; 2: it used its parent's connection";
  EXPECT_EQ(Query(key_, L"child").data, BytesOf(DWORD{2}));
  EXPECT_EQ(SetDword(key_, L"parent", 3), ERROR_SUCCESS);
  EXPECT_EQ(Query(key_, L"parent").data, BytesOf(DWORD{3}));
}

// What opening each path below the last with RegOpenKeyEx and querying the value answers,
// one call and one read of the hive after another: the oracle of the one-read form.
template <typename Char>
kp::RegistryValueRead ReadStepByStep(HKEY key, const std::vector<std::wstring>& paths, const std::wstring& name,
                                     LONG* result) {
  kp::RegistryValueRead read;
  HKEY current = key;
  *result = ERROR_SUCCESS;
  for (const std::wstring& path : paths) {
    HKEY opened = nullptr;
    *result = RegOpenKeyExW(current, path.c_str(), 0, KEY_READ, &opened);
    if (current != key) RegCloseKey(current);
    if (*result != ERROR_SUCCESS) return read;
    current = opened;
    ++read.opened;
  }
  ReadValue value;
  if constexpr (std::is_same_v<Char, wchar_t>) {
    value = Query(current, name.c_str());
  } else {
    value = Query(current, kp::WideToUtf8(name).c_str());
  }
  if (current != key) RegCloseKey(current);
  *result = value.result;
  if (value.result == ERROR_SUCCESS) {
    read.type = value.type;
    read.data = value.data;
  }
  return read;
}

struct PathReadCase {
  const char* label;
  std::vector<std::wstring> paths;  // below the test's key
  std::wstring name;
  LONG result;
  size_t opened;
  std::string wide_data;
  std::string narrow_data;
};

TEST_F(RegistryTest, AValueReadWithItsKeysInOneReadAnswersAsTheStepsWould) {
  MakeKey(key_, L"Root\\Settings");
  HKEY settings = nullptr;
  ASSERT_EQ(RegOpenKeyExW(key_, L"Root\\Settings", 0, KEY_ALL_ACCESS, &settings), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(settings, L"Number", 7), ERROR_SUCCESS);
  ASSERT_EQ(SetW(settings, L"Text", REG_SZ, WideBytes(L"Grüße\0"s)), ERROR_SUCCESS);
  RegCloseKey(settings);
  ASSERT_EQ(SetDword(key_, L"Here", 5), ERROR_SUCCESS);
  const std::string seven = BytesOf(DWORD{7});
  const std::vector<PathReadCase> cases = {
      {"both keys and a number", {L"Root", L"Settings"}, L"Number", ERROR_SUCCESS, 2, seven, seven},
      {"a string in each width", {L"Root", L"Settings"}, L"Text", ERROR_SUCCESS, 2, WideBytes(L"Grüße\0"s),
       "Grüße\0"s},
      {"names in another case", {L"ROOT", L"settings"}, L"number", ERROR_SUCCESS, 2, seven, seven},
      {"one path of two names", {L"Root\\Settings"}, L"Number", ERROR_SUCCESS, 1, seven, seven},
      {"an empty path is the key itself", {L"Root\\Settings", L""}, L"Number", ERROR_SUCCESS, 2, seven, seven},
      {"no path", {}, L"Here", ERROR_SUCCESS, 0, BytesOf(DWORD{5}), BytesOf(DWORD{5})},
      {"the first key missing", {L"Missing", L"Settings"}, L"Number", ERROR_FILE_NOT_FOUND, 0, "", ""},
      {"the second key missing", {L"Root", L"Missing"}, L"Number", ERROR_FILE_NOT_FOUND, 1, "", ""},
      {"the value missing", {L"Root", L"Settings"}, L"Missing", ERROR_FILE_NOT_FOUND, 2, "", ""},
      {"a bad second path", {L"Root", L"\\Settings"}, L"Number", ERROR_BAD_PATHNAME, 1, "", ""},
  };
  for (const PathReadCase& c : cases) {
    for (const bool wide : {true, false}) {
      SCOPED_TRACE(std::string(c.label) + (wide ? ", wide" : ", narrow"));
      kp::RegistryValueRead read;
      read.opened = 99;
      const LONG result = kp::ReadRegistryValue(key_, c.paths, c.name, wide, &read);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(read.opened, c.opened);
      EXPECT_EQ(read.data, wide ? c.wide_data : c.narrow_data);
      LONG step_result = -1;
      const auto steps = wide ? ReadStepByStep<wchar_t>(key_, c.paths, c.name, &step_result)
                              : ReadStepByStep<char>(key_, c.paths, c.name, &step_result);
      EXPECT_EQ(result, step_result);
      EXPECT_EQ(read.opened, steps.opened);
      EXPECT_EQ(read.type, steps.type);
      EXPECT_EQ(read.data, steps.data);
    }
  }
}

TEST_F(RegistryTest, AValueReadInOneReadRefusesTheHandlesTheStepsRefuse) {
  ASSERT_EQ(SetDword(key_, L"Here", 5), ERROR_SUCCESS);
  kp::RegistryValueRead read;
  EXPECT_EQ(kp::ReadRegistryValue(reinterpret_cast<HKEY>(0x7ff0), {}, L"Here", true, &read), ERROR_INVALID_HANDLE);
  EXPECT_EQ(kp::ReadRegistryValue(key_, {}, L"Here", true, nullptr), ERROR_INVALID_PARAMETER);
  HKEY enumerate_only = nullptr;
  ASSERT_EQ(RegOpenKeyExW(key_, nullptr, 0, KEY_ENUMERATE_SUB_KEYS, &enumerate_only), ERROR_SUCCESS);
  EXPECT_EQ(kp::ReadRegistryValue(enumerate_only, {}, L"Here", true, &read), ERROR_ACCESS_DENIED);
  EXPECT_EQ(kp::ReadRegistryValue(enumerate_only, {L""}, L"Here", true, &read), ERROR_SUCCESS);
  RegCloseKey(enumerate_only);
  MakeKey(key_, L"Gone");
  HKEY gone = nullptr;
  ASSERT_EQ(RegOpenKeyExW(key_, L"Gone", 0, KEY_READ, &gone), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(key_, L"Gone"), ERROR_SUCCESS);
  EXPECT_EQ(kp::ReadRegistryValue(gone, {L""}, L"Here", true, &read), ERROR_KEY_DELETED);
  EXPECT_EQ(read.opened, 0u);
  RegCloseKey(gone);
}

TEST_F(RegistryTest, AValueReadInOneReadSeesWhatAnotherProcessWroteSince) {
  const std::wstring settings = path_ + L"\\Settings";
  kp::RegistryValueRead read;
  EXPECT_EQ(kp::ReadRegistryValue(HKEY_CURRENT_USER, {path_, L"Settings"}, L"Number", true, &read),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(read.opened, 1u);
  const std::string key = kp::WideToUtf8(settings);
  auto run = RunProgram(Writer(), {"create", "HKCU", key, "set-dword", "HKCU", key, "Number", "11"});
  ASSERT_EQ(run.out, "create 0\nset-dword 0\n") << run.err;
  EXPECT_EQ(kp::ReadRegistryValue(HKEY_CURRENT_USER, {path_, L"Settings"}, L"Number", true, &read), ERROR_SUCCESS);
  EXPECT_EQ(read.data, BytesOf(DWORD{11}));
  run = RunProgram(Writer(), {"set-dword", "HKCU", key, "Number", "12"});
  ASSERT_EQ(run.out, "set-dword 0\n") << run.err;
  EXPECT_EQ(kp::ReadRegistryValue(HKEY_CURRENT_USER, {path_, L"Settings"}, L"Number", false, &read), ERROR_SUCCESS);
  EXPECT_EQ(read.data, BytesOf(DWORD{12}));
}

namespace {

// How many values of that name the user hive's database holds, counted over a connection of
// its own: what a batch has not committed is not there yet.
int StoredValuesNamed(const char* name) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(UserHiveFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM key_values WHERE name = ?1", -1, &count, nullptr);
  sqlite3_bind_text(count, 1, name, -1, SQLITE_STATIC);
  const int found = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
  sqlite3_finalize(count);
  sqlite3_close(db);
  return found;
}


}  // namespace

TEST_F(RegistryTest, AWriteBatchCommitsItsCallsTogetherWhenItEnds) {
  kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kWrite);
  ASSERT_EQ(SetDword(key_, L"BatchOne", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key_, L"BatchTwo", 2), ERROR_SUCCESS);
  EXPECT_EQ(Query(key_, L"BatchTwo").data, BytesOf(DWORD{2})) << "the batch's own reads see its writes";
  EXPECT_EQ(RegDeleteValueW(key_, L"Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(StoredValuesNamed("BatchOne"), 0);
  {
    kp::RegistryBatch inner(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kWrite);
    EXPECT_EQ(inner.End(), ERROR_SUCCESS);
  }
  EXPECT_EQ(StoredValuesNamed("BatchOne"), 0) << "a batch inside another leaves the commit to it";
  EXPECT_EQ(batch.End(), ERROR_SUCCESS);
  EXPECT_EQ(StoredValuesNamed("BatchOne"), 1);
  EXPECT_EQ(StoredValuesNamed("BatchTwo"), 1);
  EXPECT_EQ(batch.End(), ERROR_SUCCESS);
}

// Deleting the classes root itself is refused after the keys before it were deleted: that call
// must take back its own deletions inside a batch too, and only those.
TEST_F(RegistryTest, AFailingCallInAWriteBatchUndoesOnlyItself) {
  MakeKey(HKEY_CLASSES_ROOT, L".KELVOBATCH\\Kept");
  {
    kp::RegistryBatch batch(HKEY_LOCAL_MACHINE, kp::RegistryBatch::Kind::kWrite);
    MakeKey(HKEY_CLASSES_ROOT, L".KELVOBATCH\\Added");
    EXPECT_EQ(kp::ReplaceRegistryKeysTogether(HKEY_CLASSES_ROOT, {L".KELVOBATCH", L""}, {}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(batch.End(), ERROR_SUCCESS);
  }
  for (const wchar_t* path : {L".KELVOBATCH\\Kept", L".KELVOBATCH\\Added"}) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key), ERROR_SUCCESS) << kp::WideToUtf8(path);
    RegCloseKey(key);
  }
  EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, L".KELVOBATCH"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AReadBatchSeesOneStateUntilItsThreadWrites) {
  const std::string key = NarrowPath();
  ASSERT_EQ(SetDword(key_, L"Number", 1), ERROR_SUCCESS);
  kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
  EXPECT_EQ(Query(key_, L"Number").data, BytesOf(DWORD{1}));
  const auto run = RunProgram(Writer(), {"set-dword", "HKCU", key, "Number", "2"});
  ASSERT_EQ(run.out, "set-dword 0\n") << run.err;
  EXPECT_EQ(Query(key_, L"Number").data, BytesOf(DWORD{1})) << "the batch's reads share one state";
  ASSERT_EQ(SetDword(key_, L"Other", 3), ERROR_SUCCESS) << "a write inside a read batch runs on its own";
  EXPECT_EQ(StoredValuesNamed("Other"), 1);
  EXPECT_EQ(Query(key_, L"Number").data, BytesOf(DWORD{2})) << "reads after the write see the hive anew";
  EXPECT_EQ(batch.End(), ERROR_SUCCESS);
}

// A read batch remembers the keys its reads found, or found missing, while its state lasts: a
// write of its thread ends that state, and the reads after it find the keys as they are then.
TEST_F(RegistryTest, AReadBatchFindsTheKeysItsThreadCreatesAndDeletes) {
  kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
  kp::RegistryValueRead read;
  EXPECT_EQ(kp::ReadRegistryValue(key_, {L"Later\\Inner"}, L"Number", true, &read), ERROR_FILE_NOT_FOUND);
  MakeKey(key_, L"Later\\Inner");
  HKEY inner = nullptr;
  ASSERT_EQ(RegOpenKeyExW(key_, L"Later\\Inner", 0, KEY_ALL_ACCESS, &inner), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(inner, L"Number", 4), ERROR_SUCCESS);
  EXPECT_EQ(kp::ReadRegistryValue(key_, {L"Later", L"Inner"}, L"Number", true, &read), ERROR_SUCCESS)
      << "a key created inside the batch is found";
  EXPECT_EQ(read.data, BytesOf(DWORD{4}));
  ASSERT_EQ(RegDeleteTreeW(key_, L"Later"), ERROR_SUCCESS);
  EXPECT_EQ(kp::ReadRegistryValue(key_, {L"Later", L"Inner"}, L"Number", true, &read), ERROR_FILE_NOT_FOUND)
      << "a key deleted inside the batch is gone";
  EXPECT_EQ(kp::ReadRegistryValue(inner, {}, L"Number", true, &read), ERROR_KEY_DELETED);
  RegCloseKey(inner);
  EXPECT_EQ(batch.End(), ERROR_SUCCESS);
}
