// SPDX-License-Identifier: GPL-3.0-or-later
// The information bar under a previewed photo: its values for JPEGs made by ImageMagick and
// tagged by exiftool equal what exiftool reads, when it shows, its collapsed state across
// runs, and its window: the button's place and the painted columns read back.
#include "klu/viewer/bitmap_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "kba/strings.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/tests/canvas.h"
#include "klu/viewer/preview_wnd.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/locale.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/recording_item.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Goes through /usr/bin/env, so command[0] is looked up on the PATH. A nonzero exit code records a
// failure but does not stop the test. Trailing line ends are cut so that the result compares equal
// to a plain value or can go to std::stoi.
std::string Output(const std::vector<std::string>& command) {
  const auto run = kelvo::test::RunProgram("/usr/bin/env", command);
  EXPECT_EQ(run.exit_code, 0) << command[0] << ": " << run.err;
  std::string out = run.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// What exiftool reads of one tag; with a date format, dates in that format.
std::string Exif(const fs::path& path, const std::string& tag, const std::string& dateFormat = {}) {
  // -s3 makes exiftool print the bare value, without the tag's name.
  std::vector<std::string> command = {"exiftool", "-s3"};
  if (!dateFormat.empty()) command.insert(command.end(), {"-d", dateFormat});
  command.insert(command.end(), {"-" + tag, path.string()});
  return Output(command);
}

// Reads the string from the module given to AfxSetResourceHandle, so it works only after SetUp.
// The colon and space are added here and are not part of the resource.
std::wstring Label(UINT id) {
  CString text;
  text.LoadStringW(id);
  return std::wstring(text.GetString()) + L": ";
}

// A date and time given by exiftool as "Y m d H M", in the user's short date and short time.
std::wstring LocaleTime(const std::string& exifTime) {
  // The stream reads decimal numbers, so "07" or "09" with a leading zero is 7 or 9. "2023 11 02
  // 07 05" fills the five fields, and the seconds stay 0 because they are not shown.
  std::istringstream in(exifTime);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  in >> year >> month >> day >> hour >> minute;
  SYSTEMTIME parts{};
  parts.wYear = static_cast<WORD>(year);
  parts.wMonth = static_cast<WORD>(month);
  parts.wDay = static_cast<WORD>(day);
  parts.wHour = static_cast<WORD>(hour);
  parts.wMinute = static_cast<WORD>(minute);
  wchar_t date[64] = {}, clock[64] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &parts, nullptr, date, 64);
  GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &parts, nullptr, clock, 64);
  return std::wstring(date) + L" " + clock;
}

// A photo's item that reports the dimensions and file times the test sets.
class ReportingItem final : public RecordingItem {
 public:
  explicit ReportingItem(IKdaItem* real) : RecordingItem(real, 0) {}
  // Writes through all five pointers unchecked, so the caller must pass every one.
  HRESULT GetImageInfo(int32_t* type, int32_t* w, int32_t* h, int32_t* bpp, uint32_t* flags) override {
    *type = 1;
    *w = width;
    *h = height;
    *bpp = depth;
    *flags = 0;
    return S_OK;
  }
  HRESULT GetFileTimes(FILETIME* itemDate, FILETIME* lastWrite) override {
    *itemDate = date;
    *lastWrite = modified;
    return S_OK;
  }
  // Public and changeable, so that one item can serve several cases in turn.
  int32_t width = 0, height = 0, depth = 0;
  FILETIME date{}, modified{};
};

// An owner that counts the layouts it is asked for.
class RecordingOwner final : public CKluPreviewRenderingBase {
 public:
  // Keeps the argument of each call, so the vector's length is the number of layouts and its
  // values tell whether a redraw was asked for.
  void RecalcLayout(BOOL redraw) override { layouts.push_back(redraw); }
  void Reload() override {}
  std::vector<BOOL> layouts;
};

// Photo makes a file, Hold turns it into entry_, and SetEntry on a bar fills the texts from it.
// That much needs no window; Make is called only by tests that look at visibility, placement or
// painting.
class BitmapBarTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // Set before any preference is read or written, so that the tests work under a key of their
    // own.
    KbaSetRegRoot("Software\\KelvoBitmapBarTest");
    ASSERT_EQ(KdaInit(), 1);
    theThemeManager.Initialize(3, 0, 100, 0);
    module_ = LoadLibraryW(L"KLURes.res");
    ASSERT_NE(module_, nullptr) << "the resource module lies beside the tests";
    AfxSetResourceHandle(module_);
    context_ = KdaContextCreate_V6W(0, 0);
    dir_ = kelvo::test::MakeTempDir("bitmap_bar");
    // The collapsed state outlives a bar, so it is reset here for each test to start with an
    // expanded one.
    KbaSaveRegBOOLW(L"Preferences", L"HideBitmapInfoBar", 0, 0);
    WNDCLASSW type{};
    type.lpfnWndProc = DefWindowProcW;
    type.lpszClassName = L"BitmapBarParent";
    RegisterClassW(&type);
    parent_ = CreateWindowExW(0, L"BitmapBarParent", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    parentWnd_.Attach(parent_);
  }
  // Mostly undoes SetUp backwards. The item goes while the context and media layer it was made
  // with still exist, and the preferences are deleted before KbaDone ends the runtime that reaches
  // them.
  void TearDown() override {
    // The entry's item holds the information image the bars read through it until it goes.
    entry_.item.Reset();
    // SetUp only attached parentWnd_ to a window made by hand. Detaching first leaves the handle
    // with a single owner, the DestroyWindow call that follows.
    parentWnd_.Detach();
    DestroyWindow(parent_);
    theThemeManager.Release();
    KdaContextClose(context_);
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module_);
    fs::remove_all(dir_);
    KdaDone();
    KbaDeleteRegKeyRecursiveW(L"Preferences", 0);
    KbaDone();
  }
  // A JPEG made by ImageMagick, tagged by exiftool, its modification time set by touch.
  fs::path Photo(const std::string& name, const std::vector<std::string>& make, const std::string& modified) {
    const fs::path path = dir_ / name;
    std::vector<std::string> command = {"convert"};
    command.insert(command.end(), make.begin(), make.end());
    command.push_back(path.string());
    Output(command);
    // Rewrites the file in place without leaving a backup copy beside it.
    Output({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2024:05:17 18:42:07", path.string()});
    // Must come last: exiftool's rewrite would otherwise replace the modification time with the
    // current one.
    Output({"touch", "-d", modified, path.string()});
    return path;
  }
  // A still-image entry of the preview cache for the file, as the cache holds it once loaded.
  void Hold(const fs::path& path) {
    kp::ComPtr<IKluPath> shellPath;
    ASSERT_EQ(KluCreateShellPathFromPath(path.wstring().c_str(), shellPath.Put()), S_OK);
    ASSERT_EQ(shellPath->CreateItem(context_, entry_.item.Put(), 5, nullptr), S_OK);
    entry_.kind = 1;
  }

  // The bar as a child of the parent, across its width at the bottom.
  void Make(CKluBitmapBar& bar, int width, int height) {
    // The parent is 300 pixels high, so a bar of height 40 spans 260 to 300.
    ASSERT_TRUE(bar.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 300 - height, width, 300}, &parentWnd_, 3));
  }
  // A child's rectangle in its parent's client coordinates.
  static RECT InParent(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // Treats the rectangle as two points, its top left and bottom right corners, and maps both
    // from the screen to the parent.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  // Declared first, so it is constructed before the window members and the entry and destroyed
  // after them.
  kp::ui::null_host::Scope host_;
  HWND parent_ = nullptr;
  CWnd parentWnd_;
  HMODULE module_ = nullptr;
  tagKdaContext* context_ = nullptr;
  fs::path dir_;
  CKluPreviewImageCache::Entry entry_;
};

TEST_F(BitmapBarTest, TheValuesAreTheFilesAsExiftoolReadsThem) {
  struct Case {
    const char* name;
    std::vector<std::string> make;
    const char* modified;
  };
  // The photos differ in depth as well as size: three components of 8 bits give 24 for the colour
  // one, a single component gives 8 for the grey one. The time 07:05:59 is expected as 07:05, its
  // seconds dropped and not rounded up.
  const std::vector<Case> cases = {
      {"harbour.jpg", {"-size", "640x427", "plasma:navy-orange", "-quality", "92"}, "2023-11-02 07:05:59"},
      {"grey.jpg", {"-size", "33x71", "gradient:", "-colorspace", "Gray"}, "2019-01-31 23:59:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = Photo(c.name, c.make, c.modified);
    Hold(path);
    CKluBitmapBar bar;
    bar.SetEntry(&entry_);
    const int depth = std::stoi(Exif(path, "BitsPerSample")) * std::stoi(Exif(path, "ColorComponents"));
    EXPECT_EQ(kp::WideToUtf8(bar.dimensionsText),
              kp::WideToUtf8(Label(30188)) + Exif(path, "ImageWidth") + " x " + Exif(path, "ImageHeight") + " x " +
                  std::to_string(depth));
    // The size in bytes, whatever grouping the text gives its digits.
    const std::wstring size = bar.sizeText;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    ASSERT_EQ(size.rfind(Label(30191), 0), 0u) << kp::WideToUtf8(size);
    std::string digits;
    // Gathers digits from the whole text, label included: "12,345" becomes "12345". Any other
    // number in the line would therefore make the comparison fail.
    for (const wchar_t ch : size) {
      if (ch >= L'0' && ch <= L'9') digits += static_cast<char>(ch);
    }
    // The # suffix asks exiftool for the plain number of bytes instead of a rounded size with a
    // unit.
    EXPECT_EQ(digits, Exif(path, "FileSize#")) << kp::WideToUtf8(size);
    EXPECT_EQ(bar.secondTimeText, Label(30194) + LocaleTime(Exif(path, "FileModifyDate", "%Y %m %d %H %M")));
    EXPECT_EQ(bar.firstTimeText.rfind(Label(31042), 0), 0u) << kp::WideToUtf8(bar.firstTimeText);
    // Lets go of this photo's item before the next round's Hold writes a new one into the same
    // pointer.
    entry_.item = nullptr;
  }
}

TEST_F(BitmapBarTest, AZeroTimeLeavesItsLineEmptyAndAZeroDimensionShowsDashes) {
  Hold(Photo("a.jpg", {"-size", "8x8", "xc:red"}, "2020-02-02 02:02"));
  ReportingItem reporting(entry_.item.Get());
  CKluPreviewImageCache::Entry entry;
  // The item lives on the stack, so every reference to it must be given back before the test
  // returns; the count at the end checks this.
  entry.item = kp::ComPtr<IKdaItem>(&reporting);
  entry.kind = 1;
  const FILETIME noon{0x8D1AA000u, 0x01DA2B3Cu};
  struct Case {
    int width, height, depth;
    FILETIME date, modified;
    const wchar_t* dimensions;
  };
  // The two times go through all four combinations of set and zero. The last three cases put the
  // zero in the width, the height and the depth in turn, and a single zero turns the whole text
  // into dashes.
  for (const Case& c : {Case{4000, 3000, 24, {}, noon, L"4000 x 3000 x 24"}, Case{0, 3000, 24, noon, {}, L"---"},
                        Case{640, 0, 8, {}, {}, L"---"}, Case{640, 480, 0, noon, noon, L"---"}}) {
    SCOPED_TRACE(kp::WideToUtf8(c.dimensions));
    reporting.width = c.width;
    reporting.height = c.height;
    reporting.depth = c.depth;
    reporting.date = c.date;
    reporting.modified = c.modified;
    // A new bar each round, so that no text can be left over from the case before.
    CKluBitmapBar bar;
    bar.SetEntry(&entry);
    EXPECT_EQ(bar.dimensionsText, Label(30188) + c.dimensions);
    // Looking at the high half is enough, because the times used are either all zero or noon,
    // whose high half is not zero.
    EXPECT_EQ(bar.firstTimeText.empty(), c.date.dwHighDateTime == 0);
    EXPECT_EQ(bar.secondTimeText.empty(), c.modified.dwHighDateTime == 0);
  }
  entry.item = nullptr;
  EXPECT_EQ(reporting.References(), 0u) << "the bar keeps no reference";
}

TEST_F(BitmapBarTest, WithoutAnEntryTheTextsAreEmpty) {
  Hold(Photo("a.jpg", {"-size", "8x8", "xc:red"}, "2020-02-02 02:02"));
  CKluBitmapBar bar;
  bar.SetEntry(&entry_);
  // Makes sure there was something to clear; otherwise the checks below would pass on a bar that
  // never had texts.
  ASSERT_FALSE(bar.sizeText.empty());
  bar.SetEntry(nullptr);
  for (const std::wstring* text : {&bar.firstTimeText, &bar.secondTimeText, &bar.sizeText, &bar.dimensionsText}) {
    EXPECT_TRUE(text->empty());
  }
}

TEST_F(BitmapBarTest, OnlyAStillImageThatHasLoadedShowsTheBar) {
  CKluBitmapBar bar;
  entry_.kind = 1;
  EXPECT_FALSE(bar.CanShow(&entry_)) << "no window yet";
  Make(bar, 300, 40);
  EXPECT_FALSE(bar.CanShow(nullptr));
  // Stands for a load under way. It does not point to a real KdaOperation, so CanShow may only
  // compare it with null and must not follow it.
  KdaOperation* const running = reinterpret_cast<KdaOperation*>(&entry_);
  struct Case {
    int kind;
    KdaOperation* pending;
    BOOL shows;
  };
  for (const Case& c : {Case{1, nullptr, TRUE}, Case{1, running, FALSE}, Case{2, nullptr, FALSE},
                        Case{4, nullptr, FALSE}, Case{6, nullptr, FALSE}, Case{0, nullptr, FALSE}}) {
    entry_.kind = c.kind;
    entry_.pending = c.pending;
    EXPECT_EQ(bar.CanShow(&entry_), c.shows) << "kind " << c.kind << (c.pending ? " loading" : "");
  }
  // Takes the made-up pointer out before the fixture or the entry's own cleanup can meet it.
  entry_.pending = nullptr;
  bar.DestroyWindow();
}

TEST_F(BitmapBarTest, TheToggleCollapsesTheBarLaysTheOwnerOutAgainAndIsRememberedAcrossRuns) {
  RecordingOwner owner;
  {
    // The inner scope ends this bar before the next one is made, so the later bar can know the
    // state only from the registry.
    CKluBitmapBar bar;
    bar.owner = &owner;
    int width = 0, height = 0;
    // Two lines of text and 4 pixels: a font height of 15 would give 34. Once collapsed the same
    // call returns 0, and null is accepted for both sizes.
    EXPECT_EQ(bar.GetHeight(&width, &height), 2 * theThemeManager.GetMessageFontHeight() + 4);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 12);
    bar.OnToggle();
    EXPECT_EQ(bar.GetHeight(nullptr, nullptr), 0);
    EXPECT_EQ(owner.layouts, std::vector<BOOL>{TRUE});
  }
  EXPECT_EQ(KbaLoadRegBOOLW(L"Preferences", L"HideBitmapInfoBar", 0, 0), 1);
  CKluBitmapBar next;
  EXPECT_TRUE(next.collapsed) << "a new bar starts collapsed";
  // Expands the bar again, this time with no owner set.
  next.OnToggle();
}

TEST_F(BitmapBarTest, TheButtonSitsAtTheRightEdgeAndThePaintShowsTwoColumnsOnTheFace) {
  Hold(Photo("harbour.jpg", {"-size", "320x200", "xc:teal"}, "2021-06-30 12:34"));
  CKluBitmapBar bar;
  const int height = bar.GetHeight(nullptr, nullptr);
  Make(bar, 360, height);
  bar.SetEntry(&entry_);
  // Set after SetEntry, which would overwrite it. Painting reads the field, so the long text
  // reaches the screen.
  bar.firstTimeText = L"Created: a text far too long to fit beside the left column of this narrow bar at all";
  const RECT button = InParent(bar.toggleButton.m_hWnd);
  EXPECT_EQ(button.left, 360 - 12);
  EXPECT_EQ(button.right, 360);
  EXPECT_EQ(button.top, 2) << "two pixels below the top while expanded";
  EXPECT_EQ(button.bottom - button.top, 12);
  EXPECT_TRUE(IsWindowVisible(bar.toggleButton.m_hWnd));

  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  klu_test::Canvas canvas(360, height);
  // Paints straight into the canvas without waiting for a paint message. PRF_CLIENT alone does not
  // ask for child windows, so the box of text colour found below comes from the bar's own drawing.
  SendMessageW(bar.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  EXPECT_EQ(canvas.At(100, 0), scheme->clrLight) << "the line along the top";
  EXPECT_EQ(canvas.At(100, height - 1), scheme->clrFace);
  const RECT text = canvas.BoxOf(scheme->clrButtonText);
  // A negative right edge would mean that no pixel has the colour.
  ASSERT_GE(text.right, 0) << "the texts are drawn in the button text colour";
  EXPECT_LE(text.left, 3) << "the left column starts at the text area";
  EXPECT_LT(text.right, 360 - 1 - 12) << "the long time is shortened before the button";
  EXPECT_GT(text.bottom, theThemeManager.GetMessageFontHeight()) << "two lines";

  // Collapsed, the bar is the button's square and the button fills it.
  bar.SendMessage(WM_COMMAND, CKluBitmapBar::kToggleId, 0);
  EXPECT_TRUE(bar.collapsed);
  // No owner is set here to lay the bar out, so the test moves it to the parent's corner itself,
  // with its top left at 348, 288. The new size makes the bar place its button again, now without
  // the two pixels above it.
  bar.MoveWindow(360 - 12, 300 - 12, 12, 12, TRUE);
  const RECT square = InParent(bar.toggleButton.m_hWnd);
  EXPECT_EQ(square.top, 0);
  EXPECT_EQ(square.left, 0);
  // Destroys the window while the bar object and the parent still exist.
  bar.DestroyWindow();
}

}  // namespace
