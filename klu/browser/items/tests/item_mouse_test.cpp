// SPDX-License-Identifier: GPL-3.0-or-later
// What a click does on each part of a cell, inside a real browser over ImageMagick photos on
// the headless host: double clicks on the marks send the browser's commands (recorded by a
// procedure put in front of the browser's window) or open the photo (through a recording
// desktop opener), a click on a selected photo's label starts its rename, the information
// text's arrows, middle-button drag and links, and the rating and colour-label menus writing
// the photo's file, read back with exiftool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/items/info_text.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/browser/thumbs/view_modes.h"
#include "klu/utils/tests/recording_opener.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using klu::browser::CKluBrowserItem;

constexpr const char* kExiftool = "/usr/bin/exiftool";
constexpr UINT kEditCommand = 10029;  // "menu://Browser.Current.Edit"

// The commands the browser's window was sent, kept from its own handlers (which would open
// dialogs).
std::vector<UINT> g_commands;
WNDPROC g_browserProc = nullptr;
LRESULT RecordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return CallWindowProcW(g_browserProc, window, message, wParam, lParam);
  g_commands.push_back(LOWORD(wParam));
  return 0;
}

// Cells of one information text over a label, the text scrolled by hand.
class TextCells final : public CKluBrowserItem {
 public:
  static constexpr int kWidth = 200, kHeight = 140, kTextTop = 10, kTextHeight = 60, kLabelTop = 100;
  HRESULT Initialize() override {
    AddPart(0, 0, kWidth, kHeight, klu::browser::kPartBackground, 0);
    AddPart(0, kTextTop, kWidth, kTextHeight, klu::browser::kPartInfoText, klu::browser::kTextAlignLeft);
    AddPart(0, kLabelTop, kWidth, 20, klu::browser::kPartLabel, klu::browser::kTextAlignCentre);
    return S_OK;
  }
  int GetLayoutKind() const override { return klu::browser::kLayoutRows; }
  int GetItemWidth() const override { return kWidth; }
  int GetItemHeight() const override { return kHeight; }
  int GetSpacingX() const override { return 10; }
  int GetSpacingY() const override { return 10; }
  std::wstring GetInfoTemplate() const override { return info_template; }
  std::wstring info_template = L"{Title}";
};

class ItemMouseTest : public BrowserWindowTest {
 protected:
  ItemMouseTest() : BrowserWindowTest("Software\\KelvoItemMouseTest", L"ItemMouseTestMain", "itemmouse") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    photos_ = root_ / "photos";
    fs::create_directories(photos_);
    for (const char* name : {"a.jpg", "b.jpg"}) browser_test::MakePhoto(photos_ / name, "96x72");
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.SetListMode(kViewThumbnails);
    Open();
    g_commands.clear();
    g_browserProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        browser_.GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordCommands)));
  }
  void TearDown() override {
    SetWindowLongPtrW(browser_.GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_browserProc));
    BrowserWindowTest::TearDown();
  }
  // The browser on the photos folder, read whole.
  void Open() {
    browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil(
        [&] { return browser_.Folder().GetItemArray(KDA_LIST_ITEMS).size() == 2; }, true));
    null_host::PumpMessages();
  }
  // The folder read anew after its files changed: the browser goes up and back.
  void Reopen() {
    browser_.BrowseToPath(kp::Utf8ToWide(root_.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil(
        [&] { return browser_.Folder().GetItemArray(KDA_LIST_ITEMS).size() == 1; }, true));
    Open();
  }
  void Exif(const std::string& name, std::vector<std::string> args) {
    args.insert(args.begin(), {"-q", "-overwrite_original"});
    args.push_back((photos_ / name).string());
    const auto run = kelvo::test::RunProgram(kExiftool, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  std::string Tag(const std::string& name, const std::string& tag) {
    const auto run = kelvo::test::RunProgram(kExiftool, {"-s3", "-" + tag, (photos_ / name).string()});
    std::string out = run.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  CKluBrowserThumbCtrl& Thumbs() { return browser_.Thumbs(); }
  CKluBrowserItem* Items() { return Thumbs().GetItemClass(); }
  HWND Window() { return Thumbs().GetSafeHwnd(); }
  KDAITEM Entry(const std::string& name) {
    for (KDAITEM entry : browser_.Folder().GetItemArray(KDA_LIST_ITEMS)) {
      kp::ComPtr<IKdaItem> item;
      wchar_t path[MAX_PATH] = {};
      if (SUCCEEDED(browser_.Folder().GetFolder()->GetItem(entry, item.Put(), 5)) &&
          SUCCEEDED(item->GetFilePath(path, MAX_PATH)) && fs::path(path).filename() == name)
        return entry;
    }
    ADD_FAILURE() << name << " is not listed";
    return nullptr;
  }
  // The centre of the layout's first part of the kind, in cell coordinates.
  POINT PartCentre(int kind) {
    RECT r{};
    EXPECT_TRUE(Items()->GetPartRect(kind, r)) << "no part of kind " << kind;
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Whether the rename of the entry is pending: the browser's timer runs out and asks for it.
  bool RenamePending() {
    ::SendMessageW(browser_.GetSafeHwnd(), WM_TIMER, kPendingFocusTimer, 0);
    MSG request;
    const bool asked =
        ::PeekMessageW(&request, browser_.GetSafeHwnd(), kDeferredRenameMessage, kDeferredRenameMessage, PM_REMOVE);
    browser_.CancelPendingOpen();
    return asked;
  }
  // Chooses the menu's entry by arrow keys once the menu's loop waits: the first step marks
  // the first entry.
  static void ChooseEntry(int downs) {
    null_host::WhenIdle([downs] {
      for (int i = 0; i < downs; ++i) {
        kp::ui::InjectKey(VK_DOWN, true);
        kp::ui::InjectKey(VK_DOWN, false);
      }
      kp::ui::InjectKey(VK_RETURN, true);
      kp::ui::InjectKey(VK_RETURN, false);
    });
  }
  // A right click on the part of the photo's cell, the menu answered by `downs`.
  int RightClick(const std::string& name, int kind, int downs) {
    const POINT at = PartCentre(kind);
    ChooseEntry(downs);
    return Items()->OnRButtonUp(0, at.x, at.y, Entry(name), TRUE, TRUE, Window());
  }
  // Replaces the layout by text cells; their first entry holds a text of `lines` lines.
  TextCells* UseTextCells(int lines, const std::wstring& text = L"") {
    auto* cells = new TextCells;
    cells->Initialize();
    Thumbs().SetItemClass(cells);
    std::wstring body = text;
    for (int i = 0; i < lines; ++i) body += L"line " + std::to_wstring(i) + L"\n";
    const KDAITEM entry = Entry("a.jpg");
    cells->StoreInfoText(TextPart(), entry, klu::browser::HTP_InfoPane_UserData::Create(body));
    Thumbs().RedrawItem(entry, TRUE);  // the drawing measures the text and keeps its links
    return cells;
  }
  const klu::browser::BrowserItemPart& TextPart() {
    for (const auto& part : Items()->parts())
      if (part.kind == klu::browser::kPartInfoText) return part;
    throw std::logic_error("no information text");
  }
  klu::browser::HTP_InfoPane_UserData* Text() { return Items()->InfoTextOf(TextPart(), Entry("a.jpg")); }

  fs::path photos_;
  kelvo::test::RecordingOpener opener_;
};

// A double click on each part: the marks send their commands, the rest opens the photo.
TEST_F(ItemMouseTest, ADoubleClickOnEachPartSendsItsCommandOrOpensThePhoto) {
  Exif("a.jpg", {"-XMP:Rating=2", "-XMP:Label=Red", "-EXIF:Make=Maker", "-EXIF:Model=Camera",
                 "-EXIF:ExposureTime=0.01", "-EXIF:FNumber=4", "-XMP:Title=Title", "-XMP:Description=Text",
                 "-GPSLatitude=48.1", "-GPSLatitudeRef=N", "-GPSLongitude=11.5",
                 "-GPSLongitudeRef=E"});
  Reopen();
  const std::string path = (photos_ / "a.jpg").string();
  struct Case {
    int kind;
    UINT command;  // 0: the photo opens
    int gps_viewer = 0;
  };
  const Case cases[] = {
      {klu::browser::kPartCameraMark, 10041}, {klu::browser::kPartTextMark, 10027},
      {klu::browser::kPartGpsMark, 10439},    {klu::browser::kPartGpsMark, 10440, 1},
      {klu::browser::kPartRating, 10027},     {klu::browser::kPartColorLabel, 10027},
      {klu::browser::kPartLabel, 0},          {klu::browser::kPartPicture, 0},
      {klu::browser::kPartFileTypeIcon, 0},
  };
  for (const Case& c : cases) {
    g_commands.clear();
    coordinator_.nGPSViewer = c.gps_viewer;
    const POINT at = PartCentre(c.kind);
    EXPECT_EQ(Items()->OnLButtonDblClk(0, at.x, at.y, Entry("a.jpg"), Window()), 1) << c.kind;
    if (c.command) {
      EXPECT_EQ(g_commands, std::vector<UINT>{c.command}) << c.kind;
      EXPECT_FALSE(opener_.AnythingOpened()) << c.kind;
    } else {
      EXPECT_TRUE(g_commands.empty()) << c.kind;
      EXPECT_EQ(opener_.Opened(), "1|" + path) << c.kind;
    }
  }
  // A plain middle click on a photo posts its command.
  EXPECT_EQ(Items()->OnMButtonUp(0, 5, 5, Entry("b.jpg"), FALSE, TRUE, Window()), 1);
  EXPECT_TRUE(g_commands.empty()) << "posted, not sent";
  null_host::PumpMessages();
  EXPECT_EQ(g_commands, std::vector<UINT>{10101});
}

// Only a plain click on the label of a photo that was selected at the press, with the keyboard
// in the control, starts the rename.
TEST_F(ItemMouseTest, ALabelClickOnASelectedPhotoStartsItsRename) {
  struct Case {
    int kind;
    BOOL selected, focus;
    UINT keys;
    bool renames;
  };
  const Case cases[] = {
      {klu::browser::kPartLabel, TRUE, TRUE, 0, true},          {klu::browser::kPartLabel, FALSE, TRUE, 0, false},
      {klu::browser::kPartLabel, TRUE, FALSE, 0, false},        {klu::browser::kPartLabel, TRUE, TRUE, MK_SHIFT, false},
      {klu::browser::kPartLabel, TRUE, TRUE, MK_CONTROL, false}, {klu::browser::kPartPicture, TRUE, TRUE, 0, false},
  };
  const KDAITEM entry = Entry("a.jpg");
  browser_.ClickItem(entry, FALSE, FALSE, TRUE);
  for (const Case& c : cases) {
    const POINT at = PartCentre(c.kind);
    EXPECT_EQ(Items()->OnLButtonUp(c.keys, at.x, at.y, entry, c.selected, c.focus, Window()), c.renames ? 1 : 0)
        << c.kind << " " << c.selected << c.focus << " " << c.keys;
    EXPECT_EQ(RenamePending(), c.renames) << c.kind << " " << c.selected << c.focus << " " << c.keys;
  }
}

// The arrows page the text by nine tenths of its part; at the top the up arrow swallows only a
// double click, and a single click there falls through to the rename test.
TEST_F(ItemMouseTest, TheArrowsPageTheTextAndStopAtItsEnds) {
  UseTextCells(40);
  const int height = TextCells::kTextHeight, step = static_cast<int>(height * 0.9 + 0.5);
  const int bottom = Text()->text_height - height;
  ASSERT_GT(bottom, 2 * step) << "the text is taller than its part";
  const KDAITEM entry = Entry("a.jpg");
  const int right = TextCells::kWidth - 5;
  const POINT up{right, TextCells::kTextTop + 5}, down{right, TextCells::kTextTop + height - 5};
  struct Case {
    POINT at;
    bool dbl;
    int answer, offset;
  };
  const Case cases[] = {
      {up, true, 1, 0},         {up, false, 0, 0},         {down, false, 1, step},
      {down, true, 1, 2 * step}, {up, false, 1, step},      {down, false, 1, 2 * step},
  };
  for (const Case& c : cases) {
    const int answer = c.dbl ? Items()->OnLButtonDblClk(0, c.at.x, c.at.y, entry, Window())
                             : Items()->OnLButtonUp(0, c.at.x, c.at.y, entry, TRUE, TRUE, Window());
    EXPECT_EQ(answer, c.answer) << c.at.y << " " << c.dbl;
    EXPECT_EQ(Text()->scroll_offset, c.offset) << c.at.y << " " << c.dbl;
  }
  EXPECT_FALSE(opener_.AnythingOpened()) << "a swallowed double click opens nothing";
  EXPECT_FALSE(RenamePending()) << "the click fell through onto the text, not the label";
  Text()->scroll_offset = bottom - 1;
  EXPECT_EQ(Items()->OnLButtonUp(0, down.x, down.y, entry, TRUE, TRUE, Window()), 1);
  EXPECT_EQ(Text()->scroll_offset, bottom);
  EXPECT_EQ(Items()->OnLButtonDblClk(0, down.x, down.y, entry, Window()), 1) << "at the end, swallowed";
  EXPECT_EQ(Items()->OnLButtonUp(0, down.x, down.y, entry, TRUE, TRUE, Window()), 0) << "at the end, falls through";
}

// The middle button drags the text, never above its top nor below its last line, and the
// photo holds the mouse while it does.
TEST_F(ItemMouseTest, AMiddleDragScrollsTheTextWithinItsEnds) {
  UseTextCells(40);
  const KDAITEM entry = Entry("a.jpg");
  const int bottom = Text()->text_height - TextCells::kTextHeight;
  const int y = TextCells::kTextTop + 20;
  EXPECT_EQ(Items()->OnMButtonDown(0, 20, y, entry, FALSE, TRUE, Window()), 0);
  EXPECT_EQ(Thumbs().GetCapturedItem(), entry);
  // Moving down scrolls the text on, by as much as the mouse moved.
  const std::pair<int, int> moves[] = {{y + 1000, bottom}, {y + 15, 15}, {y - 5000, 0}, {y, 0}};
  for (const auto& [to, offset] : moves) {
    EXPECT_EQ(Items()->OnMouseMove(MK_MBUTTON, 20, to, entry, Window()), 1) << to;
    EXPECT_EQ(Text()->scroll_offset, offset) << to;
  }
  EXPECT_EQ(Items()->OnMButtonUp(0, 20, y, entry, FALSE, TRUE, Window()), 1);
  EXPECT_EQ(Thumbs().GetCapturedItem(), nullptr);
  EXPECT_EQ(Items()->OnMouseMove(0, 20, y - 40, entry, Window()), 0) << "the drag ended";
  EXPECT_TRUE(g_commands.empty()) << "the release ending a drag posts nothing";
  // The mouse leaving the photo ends a drag as well.
  Items()->OnMButtonDown(0, 20, y, entry, FALSE, TRUE, Window());
  Items()->OnMouseLeave(entry);
  EXPECT_EQ(Thumbs().GetCapturedItem(), nullptr);
  EXPECT_EQ(Items()->OnMouseMove(MK_MBUTTON, 20, y - 40, entry, Window()), 0);
}

// A link of the text opens through the application's link opener: web addresses through the
// desktop's opener, command links only when the template spells them, nothing else.
TEST_F(ItemMouseTest, TheTextsLinksOpenOnlyWhatTheRuleAllows) {
  struct Case {
    const wchar_t* href;
    bool in_template;
    const char* opened;  // what the desktop's opener got, "" nothing
    UINT command;
  };
  const Case cases[] = {
      {L"http://example.org/a", false, "1|http://example.org/a", 0},
      {L"menu://Browser.Current.Edit", true, "", kEditCommand},
      {L"menu://Browser.Current.Edit", false, "", 0},
      {L"file:///etc/passwd", false, "", 0},
      {L"javascript:alert(1)", false, "", 0},
  };
  for (const Case& c : cases) {
    const std::wstring link = std::wstring(L"<a href=\"") + c.href + L"\">LINK LINK LINK LINK LINK</a>\n";
    TextCells* cells = UseTextCells(0, link);
    cells->info_template = c.in_template ? link : L"{Title}";
    g_commands.clear();
    ASSERT_NE(Text()->links(), nullptr);
    const POINT at{TextCells::kWidth / 4, TextCells::kTextTop + 4};
    EXPECT_EQ(Items()->OnSetCursor(at.x, at.y, Entry("a.jpg"), Window()), 1) << "the hand over the link";
    EXPECT_EQ(Items()->OnLButtonUp(0, at.x, at.y, Entry("a.jpg"), TRUE, TRUE, Window()), 0)
        << "a link leaves the click to the caller";
    EXPECT_EQ(g_commands, c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{}) << kp::WideToUtf8(c.href);
    if (*c.opened)
      EXPECT_EQ(opener_.Opened(), c.opened);
    else
      EXPECT_FALSE(opener_.AnythingOpened()) << kp::WideToUtf8(c.href);
  }
}

// The rating menu writes the chosen rating into the file, and only when it differs.
TEST_F(ItemMouseTest, TheRatingMenuWritesTheChosenRating) {
  Exif("a.jpg", {"-XMP:Rating=2"});
  struct Case {
    int downs;  // arrow steps: 1 is "1", 6 is "-"
    const char* read;
    bool written;
  };
  const Case cases[] = {{3, "3", true}, {3, "3", false}, {6, "0", true}};
  for (const Case& c : cases) {
    Reopen();
    const auto before = fs::last_write_time(photos_ / "a.jpg");
    EXPECT_EQ(RightClick("a.jpg", klu::browser::kPartRating, c.downs), 1);
    EXPECT_EQ(Tag("a.jpg", "XMP:Rating"), c.read) << c.downs;
    EXPECT_EQ(fs::last_write_time(photos_ / "a.jpg") != before, c.written) << c.downs;
  }
}

// The label menu: "no label" first, then the label table; a name that differs only in case
// writes nothing, and a read-only file whose question is answered No is left alone.
TEST_F(ItemMouseTest, TheLabelMenuWritesTheChosenLabel) {
  struct Case {
    const char* stored;
    int downs;  // arrow steps: 1 "no label", 2 the first label ("Red")
    bool read_only;
    const char* read;
    bool written;
  };
  const Case cases[] = {
      {"Green", 2, false, "Red", true},
      {"red", 2, false, "red", false},
      {"Green", 2, true, "Green", false},
  };
  for (const Case& c : cases) {
    fs::permissions(photos_ / "a.jpg", fs::perms::owner_write, fs::perm_options::add);
    Exif("a.jpg", {std::string("-XMP:Label=") + c.stored});
    if (c.read_only) fs::permissions(photos_ / "a.jpg", fs::perms::owner_write, fs::perm_options::remove);
    Reopen();
    const auto before = fs::last_write_time(photos_ / "a.jpg");
    if (c.read_only) {
      // The read-only question comes first and is answered No; no menu opens.
      null_host::WhenIdle([] {
        kp::ui::InjectKey(VK_ESCAPE, true);
        kp::ui::InjectKey(VK_ESCAPE, false);
      });
      const POINT at = PartCentre(klu::browser::kPartColorLabel);
      EXPECT_EQ(Items()->OnRButtonUp(0, at.x, at.y, Entry("a.jpg"), TRUE, TRUE, Window()), 0);
    } else {
      EXPECT_EQ(RightClick("a.jpg", klu::browser::kPartColorLabel, c.downs), 1);
    }
    EXPECT_EQ(Tag("a.jpg", "XMP:Label"), c.read) << c.stored;
    EXPECT_EQ(fs::last_write_time(photos_ / "a.jpg") != before, c.written) << c.stored;
  }
  fs::permissions(photos_ / "a.jpg", fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
