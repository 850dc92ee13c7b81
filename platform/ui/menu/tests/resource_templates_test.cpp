// SPDX-License-Identifier: GPL-3.0-or-later
// The resource compiler's dialogs, menus, accelerators and DLGINIT records, loaded back from
// the module through FindResourceW, LoadMenuW and LoadAcceleratorsW, field by field.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/accelerators.h"
#include "platform/ui/menu.h"
#include "platform/win/errors.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "platform/win/src/resource_format.h"
#include "platform/win/src/resource_template.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::RunResult;
using kelvo::test::WriteFileBytes;

// Puts an integer id into the pointer-typed name argument: the low word holds the id and the bits
// above are zero, which is how the resource functions tell it from a string.
LPCWSTR Id(WORD id) { return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(id)); }

// The tests rely on the compiled module ending up as test.res in `dir`, and on messages that call
// the script test.rc.
RunResult Compile(const std::filesystem::path& dir, const std::string& script) {
  return kelvo::test::CompileResources(dir, script);
}

// Keeps a module loaded for the life of the object. Bytes and handles taken from it must not
// outlive it. get() is null when loading failed, which the tests check where it matters.
class LoadedModule {
 public:
  explicit LoadedModule(const std::filesystem::path& path)
      : module_(LoadLibraryW(kp::Utf8ToWide(path.string()).c_str())) {}
  ~LoadedModule() {
    if (module_) FreeLibrary(module_);
  }
  // A copy would call FreeLibrary twice for one LoadLibraryW.
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

// Returns a view into the module's own memory, valid only while the module stays loaded. A
// resource that is not found gives an empty span, so callers assert on empty() before reading.
std::span<const std::byte> ResourceBytes(HMODULE module, WORD type, WORD id) {
  const HRSRC found = FindResourceW(module, Id(id), type);
  if (!found) return {};
  return {static_cast<const std::byte*>(LockResource(LoadResource(module, found))), SizeofResource(module, found)};
}

// Put in front of kScript for the compiler, so the script can use these names without including a
// header.
constexpr char kIds[] = R"(
#define WS_CHILD 0x40000000
#define WS_VISIBLE 0x10000000
#define WS_BORDER 0x00800000
#define WS_TABSTOP 0x00010000
#define WS_GROUP 0x00020000
#define WS_POPUP 0x80000000
#define WS_SYSMENU 0x00080000
#define DS_MODALFRAME 0x80
#define DS_SETFONT 0x40
#define BS_AUTOCHECKBOX 3
#define IDD_OPTIONS 100
#define IDR_MAIN 200
#define IDC_NAME 1001
#define IDC_SIZES 1002
)";

// One number serves several kinds of resource: 200 is both a menu and an accelerator table, 100
// both a dialog and its DLGINIT records. Lookups go by type and id together, so they do not clash.
// Changing a value here means changing the expected bytes and fields in the tests below.
constexpr char kScript[] = R"(
IDD_OPTIONS DIALOGEX 10, 20, 200, 120, 555
STYLE DS_MODALFRAME | WS_POPUP | WS_SYSMENU
EXSTYLE 0x00000001
CAPTION L"Options \x263A"
MENU IDR_MAIN
FONT 9, "Sans", 700, 1, 2
BEGIN
  LTEXT "&Name:", -1, 5, 6, 40, 8
  EDITTEXT IDC_NAME, 50, 5, 100, 12, NOT WS_TABSTOP | 0x80, 0x200, 77
  DEFPUSHBUTTON "OK", 1, 40, 100, 50, 14
  CONTROL "Keep", 1003, "button", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 30, 60, 10
  CONTROL "", 1004, "MyClass", 0, 5, 45, 60, 10 BEGIN 0x1234, "ab" END
  COMBOBOX IDC_SIZES, 5, 60, 60, 40
  ICON 7, 1005, 150, 30
END

IDR_MAIN MENU
BEGIN
  POPUP "&File"
  BEGIN
    MENUITEM "&Open\tCtrl+O", 10, CHECKED
    MENUITEM SEPARATOR
    MENUITEM "E&xit", 11, GRAYED, MENUBREAK
  END
  MENUITEM "&Help", 12, HELP
END

201 MENUEX
BEGIN
  POPUP "&View", 50, 0, 0, 99
  BEGIN
    MENUITEM "&Large", 51, 0x200, 0x1008
    MENUITEM SEPARATOR
    MENUITEM "&Small", 52
  END
  MENUITEM "Plain", 53, 0, 3
END

IDR_MAIN ACCELERATORS
BEGIN
  "O", 10, VIRTKEY, CONTROL
  "^A", 20
  "a", 21, ASCII, ALT
  0x70, 22, VIRTKEY, SHIFT, NOINVERT
  "x", 23, VIRTKEY
END

IDD_OPTIONS DLGINIT
BEGIN
  IDC_SIZES, 0x403, 4, 0, 0x3231, 0x0033
  IDC_SIZES, 0x403, 3L, "14\0"
  0
END

LANGUAGE 7, 1
202 MENU BEGIN MENUITEM "&Datei", 1 END
)";

// An sz_Or_Ord field of a template: 0xFFFF and an ordinal, or a terminated string.
struct NameField {
  // Zero means the name is given by `text`, which may itself be empty.
  WORD ordinal = 0;
  std::wstring text;
  bool operator==(const NameField&) const = default;
};

NameField ReadName(kp::resfile::TemplateReader& reader) {
  // Looks ahead on a copy. If the first word is not 0xFFFF it is already the first character of
  // the string, and String() has to start from there on the untouched reader.
  kp::resfile::TemplateReader probe = reader;
  if (probe.Word() != 0xFFFF) return {0, kp::Utf16ToWide(reader.String())};
  // Steps over the 0xFFFF marker; the next word is the ordinal.
  reader.Word();
  return {reader.Word(), {}};
}

NameField Ordinal(WORD ordinal) { return {ordinal, {}}; }
NameField Named(const std::wstring& text) { return {0, text}; }

// One control of an extended dialog template, its fields in the order they are stored.
struct DialogItem {
  DWORD help_id = 0;
  DWORD ex_style = 0;
  DWORD style = 0;
  // x, y, width and height, in dialog units.
  std::array<SHORT, 4> rect{};
  DWORD id = 0;
  NameField window_class;
  NameField text;
  std::vector<std::byte> data;
};

// Items start on a multiple of 4: read from anywhere else, every field below would be wrong.
DialogItem ReadItem(kp::resfile::TemplateReader& reader) {
  reader.AlignToDword();
  DialogItem item;
  item.help_id = reader.Dword();
  item.ex_style = reader.Dword();
  item.style = reader.Dword();
  // The words are cast to a signed type so that negative coordinates would survive.
  for (SHORT& value : item.rect) value = static_cast<SHORT>(reader.Word());
  item.id = reader.Dword();
  item.window_class = ReadName(reader);
  item.text = ReadName(reader);
  // The word read here is the byte count of the creation data that follows; zero leaves `data`
  // empty.
  item.data.resize(reader.Word());
  for (std::byte& value : item.data) value = std::byte{reader.Byte()};
  return item;
}

// Takes int so that numbers, flag constants and character literals can stand in one list. Each
// value must fit in a byte.
std::vector<std::byte> Bytes(std::initializer_list<int> values) {
  std::vector<std::byte> bytes;
  for (int value : values) bytes.push_back(static_cast<std::byte>(value));
  return bytes;
}

// Compiles and loads the whole script anew for each test, so no test sees another's module.
class CompiledModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    // The defines must come first, since the script uses their names.
    const RunResult result = Compile(dir_, std::string(kIds) + kScript);
    // A fatal failure in SetUp keeps the test body from running. That is why module() can use
    // module_ without checking that it was ever set.
    ASSERT_EQ(0, result.exit_code) << result.err;
    module_ = std::make_unique<LoadedModule>(dir_ / "test.res");
    ASSERT_NE(nullptr, module_->get());
  }

  HMODULE module() const { return module_->get(); }

  std::filesystem::path dir_;
  std::unique_ptr<LoadedModule> module_;
};

TEST_F(CompiledModuleTest, DialogIsADlgTemplateExWithEveryField) {
  const std::span<const std::byte> bytes = ResourceBytes(module(), RT_DIALOG, 100);
  ASSERT_FALSE(bytes.empty());
  // Item alignment is counted from the template's start, so it gives aligned addresses only if the
  // start is aligned too.
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(bytes.data()) % 4);
  kp::resfile::TemplateReader reader(bytes);
  // Version 1 followed by 0xFFFF marks the extended form; a plain DIALOG template starts with its
  // style instead.
  EXPECT_EQ(1, reader.Word());
  EXPECT_EQ(0xFFFF, reader.Word());
  EXPECT_EQ(555u, reader.Dword());
  EXPECT_EQ(0x1u, reader.Dword());
  // WS_POPUP 0x80000000, WS_CAPTION 0x00C00000, WS_SYSMENU 0x00080000, DS_MODALFRAME 0x80 and
  // DS_SETFONT 0x40. The script names neither WS_CAPTION nor DS_SETFONT: the CAPTION and FONT
  // statements bring them in.
  EXPECT_EQ(0x80C800C0u, reader.Dword());  // its styles, WS_CAPTION and DS_SETFONT
  const WORD count = reader.Word();
  EXPECT_EQ(7, count);
  for (int expected : {10, 20, 200, 120}) EXPECT_EQ(expected, static_cast<SHORT>(reader.Word()));
  EXPECT_EQ(Ordinal(200), ReadName(reader));  // menu
  EXPECT_EQ(Named(L""), ReadName(reader));    // class
  EXPECT_EQ(L"Options \u263A", kp::Utf16ToWide(reader.String()));
  // The template stores size, weight, italic, character set and then the face name, while the FONT
  // statement puts the name second.
  EXPECT_EQ(9, reader.Word());
  EXPECT_EQ(700, reader.Word());
  EXPECT_EQ(1, reader.Byte());
  EXPECT_EQ(2, reader.Byte());
  EXPECT_EQ(L"Sans", kp::Utf16ToWide(reader.String()));

  // Styles combine the statement's defaults with the script's. EDITTEXT starts from child,
  // visible, border and tab stop, 0x50810000; NOT WS_TABSTOP takes away 0x10000 and 0x80 is added,
  // giving 0x50800080. The class "button" becomes ordinal 0x80, while "MyClass" stays text. The
  // creation data 0x1234 is stored low byte first, and "ab" gets no terminator. ICON has no size
  // in the script, hence 0 by 0, and its text is the ordinal 7.
  const DialogItem expected[] = {
      {0, 0, 0x50020000, {5, 6, 40, 8}, 0xFFFFFFFF, Ordinal(0x82), Named(L"&Name:"), {}},
      {77, 0x200, 0x50800080, {50, 5, 100, 12}, 1001, Ordinal(0x81), Named(L""), {}},
      {0, 0, 0x50010001, {40, 100, 50, 14}, 1, Ordinal(0x80), Named(L"OK"), {}},
      {0, 0, 0x50010003, {5, 30, 60, 10}, 1003, Ordinal(0x80), Named(L"Keep"), {}},
      {0, 0, 0x50000000, {5, 45, 60, 10}, 1004, Named(L"MyClass"), Named(L""), Bytes({0x34, 0x12, 'a', 'b'})},
      {0, 0, 0x50010001, {5, 60, 60, 40}, 1002, Ordinal(0x85), Named(L""), {}},
      {0, 0, 0x50000003, {150, 30, 0, 0}, 1005, Ordinal(0x82), Ordinal(7), {}},
  };
  for (const DialogItem& want : expected) {
    SCOPED_TRACE(want.id);
    // Each call leaves the reader at the end of one item, so the expected items must stay in
    // script order.
    const DialogItem got = ReadItem(reader);
    EXPECT_EQ(want.help_id, got.help_id);
    EXPECT_EQ(want.ex_style, got.ex_style);
    EXPECT_EQ(want.style, got.style);
    EXPECT_EQ(want.rect, got.rect);
    EXPECT_EQ(want.id, got.id);
    EXPECT_EQ(want.window_class, got.window_class);
    EXPECT_EQ(want.text, got.text);
    EXPECT_EQ(want.data, got.data);
  }
  // ok() rules out a read past the end, and the offset check below rules out bytes left over after
  // the last item.
  EXPECT_TRUE(reader.ok());
  EXPECT_EQ(bytes.size(), reader.offset());
}

struct MenuItemWant {
  int position;
  // Zero together with opens_submenu means the id is not compared: a plain MENU template stores
  // none for a submenu's item.
  UINT id;
  UINT type;
  UINT state;
  std::wstring text;
  bool opens_submenu;
};

void ExpectItems(HMENU menu, const std::vector<MenuItemWant>& items) {
  // A wrong count ends this helper but not the test that called it.
  ASSERT_EQ(static_cast<int>(items.size()), GetMenuItemCount(menu));
  for (const MenuItemWant& want : items) {
    SCOPED_TRACE(want.position);
    wchar_t text[64] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    // Restored for each item, because the call overwrites cch with the length of the text.
    info.cch = 64;
    ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(want.position), TRUE, &info));
    EXPECT_EQ(want.type, info.fType);
    EXPECT_EQ(want.state, info.fState);
    EXPECT_EQ(want.text, text);
    EXPECT_EQ(want.opens_submenu, info.hSubMenu != nullptr);
    if (want.id != 0 || !want.opens_submenu) {
      EXPECT_EQ(want.id, info.wID);
    }
  }
}

TEST_F(CompiledModuleTest, PlainMenuLoadsWithItsOptions) {
  const HMENU menu = LoadMenuW(module(), Id(200));
  ASSERT_NE(nullptr, menu);
  // The HELP option arrives as the right-justify type, which is the same bit.
  ExpectItems(menu, {{0, 0, MFT_STRING, 0, L"&File", true}, {1, 12, MFT_RIGHTJUSTIFY, 0, L"&Help", false}});
  // The options split up on loading: CHECKED and GRAYED go to the state, MENUBREAK to the type.
  ExpectItems(GetSubMenu(menu, 0), {{0, 10, MFT_STRING, MFS_CHECKED, L"&Open\tCtrl+O", false},
                                    {1, 0, MFT_SEPARATOR, 0, L"", false},
                                    {2, 11, MFT_MENUBREAK, MF_GRAYED, L"E&xit", false}});
  EXPECT_TRUE(DestroyMenu(menu));
}

TEST_F(CompiledModuleTest, ExtendedMenuKeepsTypesStatesAndSubmenuIds) {
  const HMENU menu = LoadMenuW(module(), Id(201));
  ASSERT_NE(nullptr, menu);
  // Unlike a plain MENU, this form stores an id for a submenu's item, here 50. "Plain" has state 3
  // in the script, which is MFS_GRAYED; GRAYED in the plain menu gives MF_GRAYED, only 1.
  ExpectItems(menu, {{0, 50, MFT_STRING, 0, L"&View", true}, {1, 53, MFT_STRING, MFS_GRAYED, L"Plain", false}});
  // The script's 0x200 is MFT_RADIOCHECK, and 0x1008 is MFS_DEFAULT, 0x1000, with MFS_CHECKED, 8.
  ExpectItems(GetSubMenu(menu, 0), {{0, 51, MFT_RADIOCHECK, MFS_DEFAULT | MFS_CHECKED, L"&Large", false},
                                    {1, 0, MFT_SEPARATOR, 0, L"", false},
                                    {2, 52, MFT_STRING, 0, L"&Small", false}});
  EXPECT_EQ(51u, GetMenuDefaultItem(GetSubMenu(menu, 0), FALSE, 0));
  EXPECT_TRUE(DestroyMenu(menu));
}

TEST_F(CompiledModuleTest, ResourcesKeepTheirLanguage) {
  SetLastError(0);
  // FindResourceExW takes the type before the name, the reverse of FindResourceW, and here accepts
  // only the exact language. LANGUAGE 7, 1 gives 0x0407: sublanguage 1 shifted left by 10, plus 7.
  EXPECT_EQ(nullptr, FindResourceExW(module(), Id(RT_MENU), Id(202), 0x0409));
  EXPECT_EQ(ERROR_RESOURCE_LANG_NOT_FOUND, GetLastError());
  EXPECT_NE(nullptr, FindResourceExW(module(), Id(RT_MENU), Id(202), 0x0407));
  const HMENU german = LoadMenuW(module(), Id(202));  // the only language there is
  ASSERT_NE(nullptr, german);
  ExpectItems(german, {{0, 1, MFT_STRING, 0, L"&Datei", false}});
  DestroyMenu(german);
}

TEST_F(CompiledModuleTest, AcceleratorsLoadAsTheScriptGivesThem) {
  const HACCEL table = LoadAcceleratorsW(module(), Id(200));
  ASSERT_NE(nullptr, table);
  // Without a buffer the call returns the number of entries.
  ASSERT_EQ(5, CopyAcceleratorTableW(table, nullptr, 0));
  ACCEL entries[5] = {};
  ASSERT_EQ(5, CopyAcceleratorTableW(table, entries, 5));
  // "^A" becomes the control character 1. "a" keeps its case as a character, while "x" becomes 'X'
  // because VIRTKEY makes it a key code, and letter keys have the codes of the capitals. The mark
  // 0x80 on the last stored entry does not appear in the copied flags.
  const ACCEL expected[] = {{FVIRTKEY | FCONTROL, 'O', 10},
                            {0, 1, 20},
                            {FALT, 'a', 21},
                            {FVIRTKEY | FSHIFT | FNOINVERT, 0x70, 22},
                            {FVIRTKEY, 'X', 23}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].fVirt, entries[i].fVirt);
    EXPECT_EQ(expected[i].key, entries[i].key);
    EXPECT_EQ(expected[i].cmd, entries[i].cmd);
  }
  EXPECT_TRUE(DestroyAcceleratorTable(table));
}

TEST_F(CompiledModuleTest, DlgInitRecordsKeepTheWindowsForm) {
  const std::span<const std::byte> bytes = ResourceBytes(module(), RT_DLGINIT, 100);
  // A record is the control id, the message, a 32-bit length and the data, low bytes first: 1002
  // is EA 03, 0x403 is 03 04, and 0x3231 is '1', '2'. The second record has 3 data bytes and no
  // padding, so the closing zero word starts at the odd offset 12 + 11 = 23.
  const std::vector<std::byte> expected = Bytes({0xEA, 0x03, 0x03, 0x04, 4, 0, 0, 0, '1', '2', '3', 0,  //
                                                 0xEA, 0x03, 0x03, 0x04, 3, 0, 0, 0, '1', '4', 0,       //
                                                 0,    0});
  EXPECT_EQ(expected, std::vector<std::byte>(bytes.begin(), bytes.end()));
}

TEST_F(CompiledModuleTest, FindsResourcesByIntegerAndNumberStringNames) {
  const HRSRC by_integer = FindResourceW(module(), Id(100), RT_DIALOG);
  ASSERT_NE(nullptr, by_integer);
  // A string of '#' and decimal digits names the same resource as the integer. The equal handles
  // show that both reach one entry; "#5" below is RT_DIALOG.
  EXPECT_EQ(by_integer, FindResourceW(module(), L"#100", Id(RT_DIALOG)));
  EXPECT_EQ(by_integer, FindResourceW(module(), Id(100), L"#5"));
  // FreeResource returning FALSE means success.
  EXPECT_FALSE(FreeResource(LoadResource(module(), by_integer)));

  // The error tells which part of the lookup failed: the module has no RCDATA at all, so that case
  // reports the type although the id 100 exists under others.
  const struct {
    const char* name;
    LPCWSTR resource;
    LPCWSTR type;
    DWORD error;
  } failures[] = {
      {"absent id", Id(101), Id(RT_DIALOG), ERROR_RESOURCE_NAME_NOT_FOUND},
      {"text name", L"OPTIONS", Id(RT_DIALOG), ERROR_RESOURCE_NAME_NOT_FOUND},
      {"bad number", L"#1x", Id(RT_DIALOG), ERROR_RESOURCE_NAME_NOT_FOUND},
      {"absent type", Id(100), Id(RT_RCDATA), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"text type", Id(100), L"DIALOG", ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(nullptr, FindResourceW(module(), c.resource, c.type));
    EXPECT_EQ(c.error, GetLastError());
  }
}

TEST_F(CompiledModuleTest, AResourceHandleBelongsToItsModule) {
  // A directory of its own, because both modules are compiled to the name test.res.
  const std::filesystem::path other_dir = MakeTempDir();
  ASSERT_EQ(0, Compile(other_dir, "1 RCDATA BEGIN 1 END\n").exit_code);
  const LoadedModule other(other_dir / "test.res");
  const HRSRC foreign = FindResourceW(other.get(), Id(1), RT_RCDATA);
  ASSERT_NE(nullptr, foreign);
  SetLastError(0);
  // The handle is valid, but only in `other`; LoadResource has to check it against the module it
  // is given.
  EXPECT_EQ(nullptr, LoadResource(module(), foreign));
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  EXPECT_EQ(0u, SizeofResource(module(), foreign));
  // The number in the RCDATA block is stored as one 16-bit word.
  EXPECT_EQ(2u, SizeofResource(other.get(), foreign));
  // A handle between two entries of the module is none of them.
  const HRSRC own = FindResourceW(module(), Id(200), RT_MENU);
  ASSERT_NE(nullptr, own);
  const auto inside = reinterpret_cast<HRSRC>(reinterpret_cast<uintptr_t>(own) + 2);
  SetLastError(0);
  EXPECT_EQ(nullptr, LoadResource(module(), inside));
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  EXPECT_EQ(0u, SizeofResource(module(), inside));
}

// A module holding one resource of `type`, named 1, with the given bytes.
std::filesystem::path ModuleWith(WORD type, const std::vector<std::byte>& resource) {
  std::vector<std::byte> file;
  kp::resfile::AppendHeader(file, 1);
  // The data starts right behind the header and the single entry.
  const auto offset = static_cast<uint32_t>(kp::resfile::kHeaderSize + kp::resfile::kEntrySize);
  kp::resfile::AppendEntry(file, {type, 1, 0, 0, offset, static_cast<uint32_t>(resource.size())});
  file.insert(file.end(), resource.begin(), resource.end());
  // A new directory for each call, so that modules loaded at the same time never share a file.
  const std::filesystem::path path = MakeTempDir() / "module.res";
  // The length is passed along because the bytes contain zeros, which would end a plain C string.
  WriteFileBytes(path, std::string(reinterpret_cast<const char*>(file.data()), file.size()));
  return path;
}

TEST(MenuTemplateTest, RefusesMalformedTemplates) {
  // 0x80 marks the last item of a level. Without it, in "no last item", the loader expects another
  // item where the data ends. 0x90 is that mark plus MF_POPUP, which promises a nested level that
  // never comes. The extended header gives an offset of 2, too small for the 4-byte help id behind
  // it.
  const struct {
    const char* name;
    std::vector<std::byte> bytes;
  } cases[] = {
      {"empty", {}},
      {"unknown version", Bytes({2, 0, 0, 0, 0x80, 0, 1, 0, 'a', 0, 0, 0})},
      {"text without terminator", Bytes({0, 0, 0, 0, 0x80, 0, 1, 0, 'a', 0})},
      {"no last item", Bytes({0, 0, 0, 0, 0, 0, 1, 0, 'a', 0, 0, 0})},
      {"submenu without items", Bytes({0, 0, 0, 0, 0x90, 0, 'a', 0, 0, 0})},
      {"extended header too short", Bytes({1, 0, 2, 0, 0, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadedModule module(ModuleWith(RT_MENU, c.bytes));
    // The module itself must load, so that the refusal below comes from reading the menu.
    ASSERT_NE(nullptr, module.get());
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadMenuW(module.get(), Id(1)));
    EXPECT_EQ(ERROR_INVALID_DATA, GetLastError());
  }
}

TEST_F(CompiledModuleTest, EveryTruncatedMenuTemplateIsRefused) {
  for (const WORD id : {200, 201}) {
    const std::span<const std::byte> bytes = ResourceBytes(module(), RT_MENU, id);
    ASSERT_FALSE(bytes.empty());
    // The complete bytes are wrapped in the same way and must load; only then do the failures
    // below come from the cut.
    const LoadedModule whole(ModuleWith(RT_MENU, {bytes.begin(), bytes.end()}));
    const HMENU loaded = LoadMenuW(whole.get(), Id(1));
    EXPECT_NE(nullptr, loaded);
    DestroyMenu(loaded);
    // Every length from 0 to one byte short of the whole, so cuts also fall inside words, texts
    // and padding.
    for (size_t size = 0; size < bytes.size(); ++size) {
      SCOPED_TRACE(size);
      const LoadedModule cut(ModuleWith(RT_MENU, {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)}));
      EXPECT_EQ(nullptr, LoadMenuW(cut.get(), Id(1)));
    }
  }
}

void Append(std::vector<std::byte>& bytes, const std::vector<std::byte>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

// A MENU template whose first item opens `submenus` submenus, one inside the other; the
// innermost holds item 1.
std::vector<std::byte> NestedPlainMenu(int submenus) {
  std::vector<std::byte> bytes = Bytes({0, 0, 0, 0});
  // Flags, then the text: an item that opens a submenu stores no id here. MF_END is set each time
  // because the item is the only one, and so the last, on its level. The two flags make 0x90,
  // which fits in one byte.
  for (int i = 0; i < submenus; ++i) Append(bytes, Bytes({MF_POPUP | MF_END, 0, 'a', 0, 0, 0}));
  Append(bytes, Bytes({MF_END, 0, 1, 0, 'a', 0, 0, 0}));
  return bytes;
}

// The same as a MENUEX template.
std::vector<std::byte> NestedExtendedMenu(int submenus) {
  // Version 1, then the offset 4, counted from behind the offset field: it skips the 4-byte help
  // id, so the items start at byte 8.
  std::vector<std::byte> bytes = Bytes({1, 0, 4, 0, 0, 0, 0, 0});
  for (int i = 0; i < submenus; ++i) {
    // Type, state and id take 12 bytes, then come the flags, 0x01 for a submenu and MF_END, and
    // the text. That makes 18 bytes, so 2 of padding follow before the 4-byte help id, 24 in all,
    // which keeps the next item aligned.
    Append(bytes, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01 | MF_END, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  }
  Append(bytes, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, MF_END, 0, 'a', 0, 0, 0}));
  return bytes;
}

// The same as a script for the resource compiler.
std::string NestedMenuScript(int submenus) {
  std::string script = "1 MENU\nBEGIN\n";
  for (int i = 0; i < submenus; ++i) script += "POPUP \"a\"\nBEGIN\n";
  script += "MENUITEM \"a\", 1\n";
  // One END more than there are submenus: the last closes the menu itself.
  for (int i = 0; i <= submenus; ++i) script += "END\n";
  return script;
}

TEST(MenuTemplateTest, SubmenusNestAsDeepAsTemplatesMayAndNoDeeper) {
  // The limit counts the top level too, so one submenu fewer than kMaxMenuLevels may nest.
  constexpr int kDeepest = kp::resfile::kMaxMenuLevels - 1;
  const std::filesystem::path dir = MakeTempDir();
  ASSERT_EQ(0, Compile(dir, NestedMenuScript(kDeepest)).exit_code);
  const LoadedModule compiled(dir / "test.res");
  const std::span<const std::byte> compiled_bytes = ResourceBytes(compiled.get(), RT_MENU, 1);
  // Compares the handmade bytes with the compiler's own, so the loader checks below run on a
  // template the compiler would really write.
  EXPECT_EQ(NestedPlainMenu(kDeepest), std::vector<std::byte>(compiled_bytes.begin(), compiled_bytes.end()));
  for (const auto nested : {NestedPlainMenu, NestedExtendedMenu}) {
    const LoadedModule deepest(ModuleWith(RT_MENU, nested(kDeepest)));
    HMENU menu = LoadMenuW(deepest.get(), Id(1));
    ASSERT_NE(nullptr, menu);
    HMENU inner = menu;
    // Goes down through the first item of each level. It stops at a null handle, and the assertion
    // after the loop then reports a chain that is too short.
    for (int i = 0; i < kDeepest && inner != nullptr; ++i) inner = GetSubMenu(inner, 0);
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(1u, GetMenuItemID(inner, 0));
    EXPECT_TRUE(DestroyMenu(menu));
    const LoadedModule deeper(ModuleWith(RT_MENU, nested(kDeepest + 1)));
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadMenuW(deeper.get(), Id(1)));
    EXPECT_EQ(ERROR_INVALID_DATA, GetLastError());
  }
  // The compiler must stop at the same depth as the loader, or it could write menus that cannot be
  // loaded.
  const RunResult deeper = Compile(dir, NestedMenuScript(kDeepest + 1));
  EXPECT_EQ(1, deeper.exit_code);
  EXPECT_NE(std::string::npos, deeper.err.find("submenus nest too deep")) << deeper.err;
}

TEST(AcceleratorResourceTest, RefusesTablesWithoutACompleteLastEntry) {
  // A stored entry takes 8 bytes: flags, key, command and padding, 2 bytes each. The second case
  // has a whole entry without the mark 0x80; the third has the mark, but only 6 of the 8 bytes.
  const struct {
    const char* name;
    std::vector<std::byte> bytes;
  } cases[] = {
      {"no entries", {}},
      {"no last entry", Bytes({FVIRTKEY, 0, 'A', 0, 1, 0, 0, 0})},
      {"last entry cut short", Bytes({FVIRTKEY, 0, 'A', 0, 1, 0, 0, 0, 0x80, 0, 'b', 0, 2, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadedModule module(ModuleWith(RT_ACCELERATOR, c.bytes));
    ASSERT_NE(nullptr, module.get());
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadAcceleratorsW(module.get(), Id(1)));
    EXPECT_EQ(ERROR_INVALID_DATA, GetLastError());
  }
  // Whatever follows the last entry is not part of the table.
  const LoadedModule one(ModuleWith(RT_ACCELERATOR, Bytes({0x80, 0, 'b', 0, 2, 0, 0, 0, 0xFF, 0xFF})));
  const HACCEL table = LoadAcceleratorsW(one.get(), Id(1));
  ASSERT_NE(nullptr, table);
  ACCEL entry{};
  EXPECT_EQ(1, CopyAcceleratorTableW(table, &entry, 1));
  // The stored flags were 0x80 alone; the end mark is dropped on loading.
  EXPECT_EQ(0, entry.fVirt);
  EXPECT_EQ('b', entry.key);
  EXPECT_EQ(2, entry.cmd);
  EXPECT_TRUE(DestroyAcceleratorTable(table));
}

TEST(MenuTemplateTest, LoadsATemplateInMemory) {
  // MENUITEMTEMPLATEHEADER, then "A" (id 5) and the last item "B" (id 6, grayed).
  alignas(4) const WORD words[] = {0, 0, 0, 5, 'A', 0, 0x80 | MF_GRAYED, 6, 'B', 0};
  // No length is passed, so the 0x80 on item "B" is what stops the reading at the end of the
  // array.
  const HMENU menu = LoadMenuIndirectW(words);
  ASSERT_NE(nullptr, menu);
  ExpectItems(menu, {{0, 5, MFT_STRING, 0, L"A", false}, {1, 6, MFT_STRING, MF_GRAYED, L"B", false}});
  DestroyMenu(menu);
}

TEST(ResourceCompilerTemplateTest, ReportsMistakesWithFileAndLine) {
  const struct {
    std::string script;
    std::string message;
  } cases[] = {
      {"1 DIALOGEX 0, 0, 10, 10\nSTYLE 0x40\nBEGIN\nEND\n", "test.rc:1: DS_SETFONT needs a FONT statement"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  SLIDER 1, 2, 3\nEND\n", "test.rc:3: expected a control statement or END"},
      {"1 DIALOG 0, 0, 10\nBEGIN\nEND\n", "test.rc:2: expected ',', found 'BEGIN'"},
      {"1 DIALOG 0, 0, 10, 70000\nBEGIN\nEND\n", "test.rc:1: coordinate 70000 out of range"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 1, 1\n", "test.rc:1: dialog has no END"},
      {"1 MENU\nBEGIN\nEND\n", "test.rc:1: a menu level needs at least one item"},
      {"1 MENU\nBEGIN\n  MENUITEM \"a\", 1, BOLD\nEND\n", "test.rc:3: expected a menu item option"},
      {"1 MENU\nBEGIN\n  POPUP \"a\"\n  BEGIN\n  END\nEND\n", "test.rc:3: a menu level needs at least one item"},
      {"1 ACCELERATORS\nBEGIN\n  \"a\", 1, SHIFT\nEND\n", "test.rc:3: SHIFT and CONTROL need VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\n  \"ab\", 1\nEND\n", "test.rc:3: a key string holds one character"},
      {"1 ACCELERATORS\nBEGIN\n  \"^A\", 1, VIRTKEY\nEND\n", "test.rc:3: a control character cannot be a VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\nEND\n", "test.rc:1: an accelerator table needs at least one entry"},
      {"1 RCDATA BEGIN 1 END\n1 RCDATA BEGIN 2 END\n", "test.rc:2: RCDATA 1 is defined twice (first at "},
      {"1 FONT \"a.fnt\"\n", "test.rc:1: FONT resources are not supported yet"},
      {"DIALOG 0, 0, 1, 1\n", "test.rc:1: DIALOG needs a resource id"},
      {"1 WIDGET BEGIN END\n", "test.rc:1: expected a resource kind, found 'WIDGET'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // A fresh directory for each case, so a test.res left by another cannot upset the check that a
    // failed run leaves none.
    const std::filesystem::path dir = MakeTempDir();
    const RunResult result = Compile(dir, c.script);
    EXPECT_EQ(1, result.exit_code);
    EXPECT_NE(std::string::npos, result.err.find(c.message)) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "test.res"));
  }
}

}  // namespace
