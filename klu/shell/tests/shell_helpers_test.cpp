// SPDX-License-Identifier: GPL-3.0-or-later
// The shell helpers: the icon rule of the message boxes, the media context registered for the
// controls, pumping up to WM_QUIT, names and numbers, text fitting, polygons, export formats,
// combo-box exchange by item data, the placeholder menu, depth conversion and the aligned
// array's growth.
#include "klu/shell/shell_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_formats.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/aligned_array.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/shell/namespace.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/folder_browser.h"
#include "platform/ui/list_view.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

namespace null_host = kp::ui::null_host;

// The icon is added for the OK, OK/Cancel, Yes/No and Yes/No/Cancel button sets when the type
// names none. Retry/Cancel and Abort/Retry/Ignore come back unchanged although they carry no icon
// either, so the rule depends on the buttons as well. Other bits such as MB_DEFBUTTON2 have to
// survive.
TEST(ShellHelpers, MessageBoxesAddTheWarningIconOnlyWhereNoIconIsNamed) {
  struct Case {
    UINT type, expected;
  };
  const Case cases[] = {
      {MB_OK, MB_OK | MB_ICONWARNING},
      {MB_YESNO, MB_YESNO | MB_ICONWARNING},
      {MB_OKCANCEL | MB_DEFBUTTON2, MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING},
      {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONWARNING},
      {MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION},
      {MB_RETRYCANCEL, MB_RETRYCANCEL},
      {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
  };
  for (const Case& c : cases) EXPECT_EQ(AppMessageBoxType(c.type), c.expected) << c.type;
  // Without a window host nobody answers: the box is declined.
  EXPECT_EQ(AppMessageBox(nullptr, L"Delete the photo?", MB_YESNO, L"Kelvo"), IDNO);
}

TEST(ShellHelpers, TheMediaContextReachesTheControlsWhileTheApplicationIsRegistered) {
  // Neither object is used: only the addresses travel.
  int app = 0, context = 0;
  CKluApp* const theApp = reinterpret_cast<CKluApp*>(&app);
  tagKdaContext* const theContext = reinterpret_cast<tagKdaContext*>(&context);
  struct Case {
    KluShellObjects objects;
    tagKdaContext* expected;
  };
  // The second case keeps the context but drops the application, which shows that the answer
  // depends on both. The empty last case also leaves the shared shell objects cleared for the
  // tests that run afterwards in this process.
  const Case cases[] = {
      {{theApp, nullptr, nullptr, theContext}, theContext},
      {{nullptr, nullptr, nullptr, theContext}, nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    SetShellObjects(c.objects);
    EXPECT_EQ(GetAppMediaContext(), c.expected) << (c.objects.app != nullptr);
  }
}

TEST(ShellHelpers, PumpingStopsAtQuitAndPostsItAgain) {
  null_host::Scope host;
  int dispatched = 0;
  null_host::MessageLog log{L"PumpTarget"};
  // Only WM_USER is counted, because creating and destroying the window sends it other messages
  // that would spoil the number.
  log.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_USER) ++dispatched;
    return std::nullopt;
  });
  const HWND window =
      CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  PostMessageW(window, WM_USER, 0, 0);
  // A quit request is delivered only after the posted messages, so the WM_USER queued before it is
  // still dispatched. The exit code 7 is there to be recognised when the message comes round
  // again.
  PostQuitMessage(7);
  PumpMessages(nullptr, 0, 0);
  EXPECT_EQ(dispatched, 1);
  MSG msg{};
  // PumpMessages takes WM_QUIT off the queue to stop and has to post it again with the same code,
  // so that an outer loop ends too. PM_REMOVE clears it here, otherwise it would still be waiting
  // for the second pump below.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  PostMessageW(window, WM_USER, 0, 0);
  // No quit message is waiting now, so this call has to return by itself once the queue is empty;
  // if it waited for more, the test would hang.
  PumpThreadMessages(window, 0, 0);
  EXPECT_EQ(dispatched, 2);
  DestroyWindow(window);
}

TEST(ShellHelpers, NamesPathsAndNumbers) {
  const fs::path dir = kelvo::test::MakeTempDir("shell_names");
  kelvo::test::WriteFileBytes(dir / "a.jpg", "x");
  kelvo::test::WriteFileBytes(dir / "a (1).jpg", "x");
  // Both a.jpg and a (1).jpg exist, so the first free number is 2, and it goes before the
  // extension.
  EXPECT_EQ(fs::path(MakeNumberedFileName((dir / "a.jpg").wstring())), dir / "a (2).jpg");

  std::wstring folder, name;
  // The folder part keeps its trailing slash, so folder and name can be joined directly. A path
  // that is a directory, or a file that does not exist, is refused.
  EXPECT_TRUE(SplitExistingFilePath((dir / "a.jpg").wstring(), folder, name));
  EXPECT_EQ(folder, dir.wstring() + L"/");
  EXPECT_EQ(name, L"a.jpg");
  EXPECT_FALSE(SplitExistingFilePath(dir.wstring(), folder, name));
  EXPECT_FALSE(SplitExistingFilePath((dir / "b.jpg").wstring(), folder, name));

  // The folder name holds a dot as well. In the second buffer that is the only dot, and the
  // extension must be appended after "photo" instead of cutting the path at "/x".
  wchar_t path[MAX_PATH] = L"/x.y/photo.tif";
  ReplaceFileExtension(path, MAX_PATH, L".jpg");
  EXPECT_STREQ(path, L"/x.y/photo.jpg");
  wchar_t bare[MAX_PATH] = L"/x.y/photo";
  ReplaceFileExtension(bare, MAX_PATH, L".png");
  EXPECT_STREQ(bare, L"/x.y/photo.png");
  // Only the last extension is exchanged: "b.c.d" becomes "b.c.e" and the inner ".c" stays.
  std::wstring text = L"/a/b.c.d";
  SetPathExtension(text, L".e");
  EXPECT_EQ(text, L"/a/b.c.e");

  wchar_t expanded[MAX_PATH];
  // The third SYSTEMTIME field is the day of the week, so the 6 is Saturday and the 5 after it is
  // the day of the month. That is why {D} gives 05.
  SYSTEMTIME day{2011, 3, 6, 5, 14, 7, 9, 0};
  // The counter 7 is padded to the 4 digits asked for and gives 0007.
  ExpandNameTemplateAt(L"IMG_{Y}{M}{D}_{C}", 7, 4, day, expanded);
  EXPECT_STREQ(expanded, L"IMG_20110305_0007");
  // An unknown placeholder and one without its closing brace are copied as they stand, so a typing
  // error stays visible in the name.
  ExpandNameTemplateAt(L"{h}{m}{s}-{X}{C", 12, 1, day, expanded);
  EXPECT_STREQ(expanded, L"140709-{X}{C");

  wchar_t local[MAX_PATH];
  GetLocalDataFolder(local, FALSE);
  // The empty last component stands for a trailing slash, which the path comparison takes into
  // account. XDG_DATA_HOME must be set when the test runs. The folder has to exist after the call,
  // as the next check shows.
  EXPECT_EQ(fs::path(local), fs::path(std::getenv("XDG_DATA_HOME")) / "Kelvo" / "KLU 13" / "");
  EXPECT_TRUE(fs::is_directory(local));
  EXPECT_EQ(fs::path(GetEnvelopesFolder(TRUE, TRUE)), fs::path("../Envelopes/"));

  const int values[] = {-5, 9, 3};
  EXPECT_EQ(MaxOfInts(values, 3), 9);
  // A count of zero still gives the first element, so the array must hold at least one; only a
  // null pointer gives 0.
  EXPECT_EQ(MaxOfInts(values, 0), -5);
  EXPECT_EQ(MaxOfInts(nullptr, 3), 0);
  RGBQUAD ramp[256];
  for (int i = 0; i < 256; ++i) ramp[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  EXPECT_TRUE(IsGreyRampPalette(ramp));
  // One channel of one entry is enough to break the ramp, so all three colours have to be compared
  // and not just one of them.
  ramp[200].rgbGreen = 0;
  EXPECT_FALSE(IsGreyRampPalette(ramp));
}

TEST(ShellHelpers, ByteCountsAreGroupedInThrees) {
  const fs::path dir = kelvo::test::MakeTempDir("shell_strings");
  // The word after the number comes from string 31626, so a small module with just that string is
  // built and made the resource module before anything is formatted.
  const auto compiled = kelvo::test::CompileResources(dir, "STRINGTABLE BEGIN 31626 \"bytes\" END\n", "strings");
  ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
  const HMODULE module = LoadLibraryW(kp::Utf8ToWide((dir / "strings.res").string()).c_str());
  ASSERT_NE(module, nullptr);
  AfxSetResourceHandle(module);
  struct Case {
    long long value;
    const wchar_t* expected;
  };
  for (const Case& c :
       {Case{1234567, L"1 234 567 bytes"}, Case{0, L"0 bytes"}, Case{1000, L"1 000 bytes"}, Case{999, L"999 bytes"}}) {
    wchar_t buffer[32];
    EXPECT_EQ(FormatByteCount(c.value, buffer, 32), static_cast<int>(std::wcslen(c.expected)));
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(ExactByteCountText(static_cast<uint64_t>(c.value)), c.expected);
  }
  EXPECT_EQ(ExactByteCountText(5368709120ull), L"5 368 709 120 bytes");
  wchar_t small[6];
  // The buffer of 6 holds 5 characters and the terminator. "1 234 567 bytes" is therefore cut to
  // "1 234", and the result is the number of characters written, not the length that was needed.
  EXPECT_EQ(FormatByteCount(1234567, small, 6), 5);
  EXPECT_STREQ(small, L"1 234");
  // The resource handle is reset before the module is freed, so that later string lookups do not
  // go to an unloaded module.
  AfxSetResourceHandle(nullptr);
  FreeLibrary(module);
}

TEST(ShellHelpers, TextIsCutToFitWithAnEllipsis) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const auto width = [dc](const std::wstring& s) {
    SIZE size{};
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return static_cast<int>(size.cx);
  };
  const std::wstring whole = L"Holiday photos";
  std::wstring text = whole;
  FitTextWithEllipsis(dc, text, width(whole) + 1);
  EXPECT_EQ(text, whole);
  text = whole;
  // The limit is exclusive: the shortened text has to be narrower than it, so one unit is added to
  // the width of "Holiday...". The space after "Holiday" no longer fits together with the dots.
  const int limit = width(L"Holiday") + width(L"...") + 1;
  FitTextWithEllipsis(dc, text, limit);
  EXPECT_EQ(text, L"Holiday...");
  EXPECT_LT(width(text), limit);
  text = whole;
  // A limit exactly as wide as "H..." is too small for it. The text then becomes empty, although
  // the dots alone would be narrower than the limit.
  FitTextWithEllipsis(dc, text, width(L"H..."));
  EXPECT_TRUE(text.empty());
  DeleteDC(dc);
}

TEST(ShellHelpers, PointsOnTheRightEdgeOfASquareAreInside) {
  const POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    POINT point;
    BOOL inside;
  };
  // The right edge counts as inside and the left one as outside. For two such squares side by
  // side, a point on the shared edge, like {10, 5}, belongs to the left one only.
  const Case cases[] = {
      {{5, 5}, TRUE}, {{10, 5}, TRUE}, {{0, 5}, FALSE}, {{11, 5}, FALSE}, {{-1, 5}, FALSE}, {{5, 11}, FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(PointInPolygon(square, 4, c.point), c.inside) << c.point.x << "," << c.point.y;
  const POINT triangle[] = {{0, 0}, {20, 10}, {0, 20}};
  // The point lies at the height of the tip {20, 10}, where two edges meet. The tip must not be
  // counted in a way that turns the point from inside to outside.
  EXPECT_TRUE(PointInPolygon(triangle, 3, POINT{5, 10}));
  EXPECT_FALSE(PointInPolygon(triangle, 3, POINT{25, 10}));
  EXPECT_FALSE(PointInPolygon(nullptr, 3, POINT{0, 0}));
}

TEST(ShellHelpers, ExportFormatsAreFoundById) {
  KbaInit();
  // The id is taken from the first enumerated format, so the test depends on no particular format
  // being present.
  KimFormatEnumRecord first{};
  ASSERT_TRUE(KIMEnumerateExportFormatsW(0, &first));
  std::wstring name;
  EXPECT_TRUE(GetExportFormatName(name, first.format_id));
  EXPECT_EQ(name, first.name);
  wchar_t extension[16];
  EXPECT_TRUE(GetExportFormatExtension(extension, 16, first.format_id));
  EXPECT_STREQ(extension, first.extension);
  EXPECT_EQ(extension[0], L'.');
  // Name and extension still hold the values of the successful calls, so these checks show that an
  // unknown id clears the output as well as returning false.
  EXPECT_FALSE(GetExportFormatName(name, 0xFFFF));
  EXPECT_TRUE(name.empty());
  EXPECT_FALSE(GetExportFormatExtension(extension, 16, 0xFFFF));
  EXPECT_STREQ(extension, L"");
  KbaDone();
}

TEST(ShellHelpers, SignalBeepsFallOrRiseByKind) {
  null_host::Scope host;
  struct Case {
    int kind;
    std::vector<DWORD> frequencies;
  };
  const Case cases[] = {{0, {1000, 500, 100}}, {1, {1000, 1500, 2000}}, {-1, {1000, 1500, 2000}}, {2, {}}};
  for (const Case& c : cases) {
    // The null host keeps the clock and records the tones, so the length can be compared exactly:
    // 50 + 50 + 80 = 180 ms. A kind without beeps, like 2, must not let any time pass.
    const uint64_t start = null_host::Now();
    PlaySignalBeeps(c.kind);
    std::vector<DWORD> frequencies;
    for (const null_host::Tone& tone : null_host::TakeTones()) frequencies.push_back(tone.frequency);
    EXPECT_EQ(frequencies, c.frequencies) << c.kind;
    EXPECT_EQ(null_host::Now() - start, c.frequencies.empty() ? 0u : 180u) << "50, 50 and 80 ms";
  }
}

TEST(ShellHelpers, ImagesConvertToTheRequestedDepthAndPalette) {
  KbaInit();
  // A 24-bit picture of pure red, green, blue and white pixels.
  const HIMAGE image = KIMCreateImage(8, 2, 24);
  ASSERT_NE(image, 0u);
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  for (int y = 0; y < 2; ++y) {
    // Rows are stepped by the image's own scan length, which may be larger than the 8 * 3 = 24
    // bytes of pixels. Within a pixel the order is blue, green, red.
    BYTE* row = KIMGetBits(image) + y * KIMGetScanBytes(image);
    for (int x = 0; x < 8; ++x) {
      const COLORREF c = colours[x % 4];
      row[x * 3] = GetBValue(c), row[x * 3 + 1] = GetGValue(c), row[x * 3 + 2] = GetRValue(c);
    }
  }
  struct Case {
    int bits, paletteKind, depth;
    const BYTE* palette;  // entries expected first in the result's palette, or null
  };
  static constexpr BYTE kBlackAndWhite[] = {0, 0, 0, 0, 255, 255, 255, 0};
  // The values 6 and 35 are not depths themselves: both give an 8-bit image, and 35 gives it a
  // grey palette, checked further down. A 24-bit source asked for 48 bits is really converted and
  // not just referenced again.
  const Case cases[] = {{1, 0, 1, kBlackAndWhite},          {4, 1, 4, KIMGetWindows16Palette()},
                        {8, 1, 8, KIMGetFinePalette()},      {6, 0, 8, nullptr},
                        {35, 0, 8, nullptr},                 {16, 0, 16, nullptr},
                        {48, 0, 48, nullptr}};
  for (const Case& c : cases) {
    const HIMAGE converted = ConvertImageToBpp(image, c.bits, 0, c.paletteKind);
    ASSERT_NE(converted, 0u) << c.bits;
    EXPECT_EQ(KIMbpp(converted), c.depth) << c.bits;
    // Palette entries take four bytes, of which the first three are red, green and blue. A 1-bit
    // image has only 2 entries; for the others the first 16 are compared.
    for (WORD i = 0; c.palette && i < (c.depth == 1 ? 2 : 16); ++i) {
      const BYTE* e = c.palette + i * 4;
      EXPECT_EQ(KIMGetColorFromPalette(converted, i), RGB(e[0], e[1], e[2])) << c.bits << " entry " << i;
    }
    if (c.bits == 35) {
      // Steps of 85 test the entries 0, 85, 170 and 255, both ends of the grey ramp and two
      // between.
      for (WORD i = 0; i < 256; i += 85) EXPECT_EQ(KIMGetColorFromPalette(converted, i), RGB(i, i, i));
    }
    EXPECT_NE(converted, image) << "a conversion is a new image";
    KIMDeleteImage(converted);
  }
  // The image's own depth of 24 or 48 bits: one more reference to the same image.
  const HIMAGE same = ConvertImageToBpp(image, 24, 0, 0);
  EXPECT_EQ(same, image);
  EXPECT_EQ(KimGetImageReferenceCount(image), 2);
  // This gives back only the added reference; the image itself has to stay valid for the calls
  // below and is released at the end.
  KIMDeleteImage(same);
  for (const int refused : {2, 32}) EXPECT_EQ(ConvertImageToBpp(image, refused, 0, 0), 0u) << refused;
  EXPECT_EQ(ConvertImageToBpp(0, 8, 0, 0), 0u);
  KIMDeleteImage(image);
  KbaDone();
}

// Gives the dialog tests a visible parent window with the standard controls and the theme ready.
// The controls made by Child belong to that parent and go with it in TearDown.
class ShellDialogs : public testing::Test {
 protected:
  void SetUp() override {
    kp::ui::RegisterStandardControlClasses();
    theThemeManager.Initialize(3, 0, 100, 0);
    parent_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
    window_.Attach(parent_);
  }
  void TearDown() override {
    // The wrapper lets go of the handle first, because the window is destroyed directly and
    // window_ must not keep or destroy it a second time.
    window_.Detach();
    DestroyWindow(parent_);
    theThemeManager.Release();
  }
  HWND Child(const wchar_t* cls, DWORD style, int id, int y) {
    // For a child window the menu argument carries the control id, which the tests later use to
    // find the control from its parent.
    return CreateWindowExW(0, cls, nullptr, WS_CHILD | WS_VISIBLE | style, 10, y, 150, 100, parent_,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }

  // Members are built in this order and destroyed in reverse, so the null host is there before
  // log_ and outlives it.
  null_host::Scope host_;
  null_host::MessageLog log_{L"ShellDialog"};
  HWND parent_ = nullptr;
  CWnd window_;
};

TEST_F(ShellDialogs, ComboBoxesExchangeTheirItemData) {
  const HWND combo = Child(L"ComboBox", CBS_DROPDOWNLIST, 5, 10);
  for (const auto& [text, data] : {std::pair{L"Small", 10}, std::pair{L"Large", 20}}) {
    const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
  }
  DWORD_PTR value = 5;
  // TRUE moves data from the control to the variable, FALSE from the variable to the control.
  CDataExchange save(&window_, TRUE);
  DDX_ComboItemData(&save, 5, value);
  EXPECT_EQ(value, static_cast<DWORD_PTR>(CB_ERR)) << "nothing selected";
  CDataExchange load(&window_, FALSE);
  // The match is made on the item data and not on the index: 20 belongs to "Large", the second
  // item added, so the selection becomes 1.
  value = 20;
  DDX_ComboItemData(&load, 5, value);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  value = 99;
  DDX_ComboItemData(&load, 5, value);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1) << "an unknown value keeps the selection";
  CComboBox wrapper;
  wrapper.Attach(combo);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  DDX_ComboBoxItemData(&save, wrapper, value);
  EXPECT_EQ(value, 10u);
  // Without this the wrapper would still own the combo box when it goes out of scope, while the
  // parent window has to destroy it.
  wrapper.Detach();
}

// In each menu item the part after the tab is what goes into the field, so "Name" inserts
// "<name>". An item without a tab, here "Clear", empties the field instead.
TEST_F(ShellDialogs, ThePlaceholderMenuInsertsAtTheCaretOrEmptiesTheField) {
  const fs::path dir = kelvo::test::MakeTempDir("shell_menu");
  const auto compiled = kelvo::test::CompileResources(
      dir,
      "500 MENU BEGIN POPUP \"x\" BEGIN MENUITEM \"Date\\t{D}\", 1 MENUITEM \"Name\\t<name>\", 2 "
      "MENUITEM \"Clear\", 3 END END\n",
      "menus");
  ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
  const HMODULE module = LoadLibraryW(kp::Utf8ToWide((dir / "menus.res").string()).c_str());
  ASSERT_NE(module, nullptr);
  AfxSetResourceHandle(module);
  Child(L"Button", BS_PUSHBUTTON, 7, 10);
  const HWND edit = Child(L"Edit", 0, 8, 40);
  SetWindowTextW(edit, L"IMG_");
  SendMessageW(edit, EM_SETSEL, 4, 4);
  // The focus is moved away from the field, so finding it there afterwards shows that choosing an
  // item put it back.
  SetFocus(parent_);
  const auto choose = [&](std::vector<UINT> keys) {
    for (UINT vk : keys) {
      // The menu call does not return before the menu is closed, so the keys are queued beforehand
      // and played while it waits. Each closure copies its key, since it runs after the loop has
      // ended.
      null_host::WhenIdle([vk] {
        kp::ui::InjectKey(vk, true);
        kp::ui::InjectKey(vk, false);
      });
    }
    ShowPlaceholderMenu(&window_, 500, 7, 8);
  };
  choose({VK_DOWN, VK_DOWN, VK_RETURN});
  wchar_t text[64];
  GetWindowTextW(edit, text, 64);
  EXPECT_STREQ(text, L"IMG_<name>");
  EXPECT_EQ(GetFocus(), edit);
  // Up in a freshly opened menu wraps round to the last item, which is "Clear".
  choose({VK_UP, VK_RETURN});
  GetWindowTextW(edit, text, 64);
  EXPECT_STREQ(text, L"");
  AfxSetResourceHandle(nullptr);
  FreeLibrary(module);
}

TEST(AlignedArray, GrowsByAnEighthAndKeepsItsElementsAligned) {
  CAlignedArray<int> array;
  array.SetSize(40);
  EXPECT_EQ(array.GetCapacity(), 40);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(array.GetData()) % 64, 0u);
  for (int i = 0; i < 40; ++i) array[i] = i;
  // One element more than the capacity grows the storage by an eighth: 40 + 40 / 8 = 45. The
  // elements have to move along, which the check of the last one shows.
  array.SetSize(41);
  EXPECT_EQ(array.GetCapacity(), 45);
  EXPECT_EQ(array[39], 39);
  array.SetSize(10);
  EXPECT_EQ(array.GetCapacity(), 45) << "shrinking keeps the storage";
  // Writing at index 12 of an array of 10 extends it to 13 elements. The value is read from the
  // array itself, and the capacity of 45 is enough here.
  array.SetAtGrow(12, array[3]);
  EXPECT_EQ(array.GetSize(), 13);
  EXPECT_EQ(array[12], 3);
  CAlignedArray<int> other;
  other.SetSize(2, 16);
  EXPECT_EQ(other.GetCapacity(), 16);
  other[0] = 7;
  other[1] = 8;
  // Append answers the index of the first element added, which is the old size 13. The 7 therefore
  // lands at 13 and the 8 at 14.
  EXPECT_EQ(array.Append(other), 13);
  EXPECT_EQ(array.GetSize(), 15);
  EXPECT_EQ(array[14], 8);
  // Size zero releases the storage, unlike shrinking to 10 above, which keeps it.
  array.SetSize(0);
  EXPECT_EQ(array.GetData(), nullptr);
  EXPECT_EQ(array.GetCapacity(), 0);
}

}  // namespace

namespace {

// What the test does in the next folder dialog. It is a global because a window procedure cannot
// capture anything.
std::function<void(HWND)> g_on_browser_idle;

// A modal dialog sends its owner WM_ENTERIDLE with its own handle in lParam when it has nothing
// left to do. That lets a test work the dialog from inside, although the call that opened it has
// not returned yet.
LRESULT BrowserOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENTERIDLE && g_on_browser_idle) {
    // The action is moved to a local before it runs, because its clicks can bring further messages
    // here before it returns; each action is meant for one dialog.
    auto run = std::move(g_on_browser_idle);
    run(reinterpret_cast<HWND>(lParam));
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateBrowserOwner() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = BrowserOwnerProc;
  wc.lpszClassName = L"BrowserOwner";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                         nullptr, nullptr, nullptr);
}

}  // namespace

TEST(ShellHelpers, FolderPickersStartAtTheBufferAndAnswerTheChoice) {
  null_host::Scope host;
  const HWND owner = CreateBrowserOwner();
  const std::filesystem::path start = std::filesystem::path(std::getenv("TMPDIR")) / "pick from here";
  std::filesystem::create_directories(start / "inner");
  wchar_t path[MAX_PATH] = {};
  const std::wstring wide_start = kp::Utf8ToWide(start.string());
  // The buffer was zeroed, so the copied path is already terminated.
  std::copy(wide_start.begin(), wide_start.end(), path);
  std::wstring status;
  bool edit_box = false;
  // The locals are captured by reference. That works because the action runs inside the
  // BrowseForFolder call below, while they still exist.
  g_on_browser_idle = [&](HWND browser) {
    wchar_t text[MAX_PATH] = {};
    GetWindowTextW(GetDlgItem(browser, kBrowseStatusId), text, MAX_PATH);
    status = text;
    edit_box = GetDlgItem(browser, kFileNameId) != nullptr;
    // State and mask name the same bit, so only the selection of item 0 changes. That item is
    // "inner", the only folder made under the start.
    LVITEMW state{};
    state.state = state.stateMask = LVIS_SELECTED;
    SendDlgItemMessageW(browser, kFileListId, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    SendDlgItemMessageW(browser, IDOK, BM_CLICK, 0, 0);
  };
  ASSERT_TRUE(BrowseForFolder(owner, 0, path));
  EXPECT_EQ(std::wstring(path), wide_start + L"/inner");
  EXPECT_EQ(status, wide_start) << "the start's path as status";
  EXPECT_TRUE(edit_box) << "the shell stand-in is version 6";

  g_on_browser_idle = [](HWND browser) { SendDlgItemMessageW(browser, IDCANCEL, BM_CLICK, 0, 0); };
  EXPECT_FALSE(BrowseForFolder(owner, 0, path));
  EXPECT_EQ(std::wstring(path), wide_start + L"/inner") << "kept on Cancel";

  g_on_browser_idle = [](HWND browser) { SendDlgItemMessageW(browser, IDOK, BM_CLICK, 0, 0); };
  // The id list belongs to the caller and is released with ILFree after its path has been read.
  LPITEMIDLIST chosen = BrowseForFolderIdList(owner, 0, 0);
  ASSERT_NE(chosen, nullptr);
  wchar_t home[MAX_PATH] = {};
  EXPECT_TRUE(SHGetPathFromIDListW(chosen, home));
  EXPECT_EQ(std::wstring(home), kp::Utf8ToWide(std::getenv("HOME"))) << "no start: the home folder";
  ILFree(chosen);
  DestroyWindow(owner);
}
