// SPDX-License-Identifier: GPL-3.0-or-later
// The compare preview on a stand-in dialog of the headless host, with photos ImageMagick writes
// at test time, the dialog's extended file list and four small test panes driven through the
// mouse: layouts, panes kept in step, browsing the list, the middle-button compare, the menu,
// the settings and the file commands run on real files.
#include "klu/controls/compare_preview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/registry.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/tests/photo_test_pane.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/tests/run_quietly.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"
// The stand-in dialog needs the edit notification codes first.
#include "klu/controls/values/tests/value_test_dialog.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = value_test::null_host;
// The key that the preview loads its settings from and stores them in. Pane settings lie below it,
// in Preview followed by the pane's index.
constexpr wchar_t kKey[] = L"Dialogs\\CompareImages";
constexpr int kListId = 500;

// The photos: solid colours of 320 by 240, and two wide gradients for panning.
const std::map<std::string, std::string>& Photos() {
  // Five clearly different colours, so the centre pixel alone tells which photo a pane shows.
  static const std::map<std::string, std::string> photos = {
      {"harbour", "xc:#C83232"}, {"market", "xc:#32A050"}, {"dunes", "xc:#3250C8"},
      {"pier", "xc:#E0C020"},    {"bridge", "xc:#A040C0"},
  };
  return photos;
}

// The centre pixel of an image as a COLORREF.
COLORREF CentreColour(HIMAGE image) {
  // Steps down half the rows by the scan line size, which may include padding, then across half
  // the pixels. A 320 by 240 photo at 24 bits is read at row 120, byte 480 of that row.
  const int bytes = KIMbpp(image) / 8;
  const BYTE* p = KIMGetBits(image) + static_cast<size_t>(KIMGetScanBytes(image)) * (KIMHeight(image) / 2) +
                  static_cast<size_t>(bytes) * (KIMWidth(image) / 2);
  // The pixel bytes lie blue, green, red, so they are turned round for RGB.
  return RGB(p[2], p[1], p[0]);
}

// The file commands on real files, written down.
class RealFileCommands : public CompareFileCommands {
 public:
  struct Call {
    std::wstring folder, source;
    int operation;
    size_t sourceLength;
  };
  std::wstring chosen;
  std::wstring startFolder;
  std::vector<Call> calls;

  // An empty chosen folder plays the user cancelling the choice. The start folder is kept, so a
  // test can check where the choice would have opened.
  BOOL ChooseTargetFolder(HWND, BOOL, const wchar_t* start, std::wstring* folder) override {
    startFolder = start;
    *folder = chosen;
    return !chosen.empty();
  }
  // Notes the call before acting, so a failed operation is counted too. Operation 0 copies, 1
  // moves, and other values erase the file; the preview's two kinds of deletion, 2 and 4, thus end
  // the same way here. A null folder is noted as an empty string and is not used when deleting.
  // The error_code overloads turn a file system failure into FALSE instead of an exception.
  BOOL RunFileOperation(HWND, const wchar_t* folder, const wchar_t* source, int operation) override {
    calls.push_back({folder ? folder : L"", source, operation, std::wcslen(source)});
    const fs::path from(source);
    std::error_code error;
    switch (operation) {
      case 0: fs::copy_file(from, fs::path(folder) / from.filename(), error); break;
      case 1: fs::rename(from, fs::path(folder) / from.filename(), error); break;
      default: fs::remove(from, error); break;
    }
    return !error;
  }
};

class ComparePreviewTest : public value_test::ValueDialogTest {
 protected:
  static void SetUpTestSuite() {
    folder_ = new fs::path(kelvo::test::MakeTempDir("photos"));
    for (const auto& [name, colour] : Photos()) {
      // PNG24 forces plain 24-bit colour; a solid picture could otherwise be written with a
      // palette.
      ASSERT_TRUE(RunQuietly({"convert", "-size", "320x240", colour, "PNG24:" + (*folder_ / (name + ".png")).string()}));
    }
    ASSERT_TRUE(RunQuietly({"convert", "-size", "4000x300", "gradient:red-blue", (*folder_ / "wide4000.png").string()}));
    ASSERT_TRUE(RunQuietly({"convert", "-size", "2000x150", "gradient:red-blue", (*folder_ / "wide2000.png").string()}));
  }
  static void TearDownTestSuite() { delete folder_; }

  void SetUp() override {
    ValueDialogTest::SetUp();
    KbaSetRegRoot("Software\\KelvoCompareTest");
    // A preview stores its settings when its window is destroyed, so what an earlier test left
    // behind is removed first.
    KbaDeleteRegKeyRecursiveW(L"Dialogs", 0);
    names_ = LoadLibraryW(kp::Utf8ToWide((kelvo::test::TestBinDir() / "comparecommands.res").string()).c_str());
    AfxSetResourceHandle(names_);
    // The command table is filled while the module with the command names is the resource source.
    // Only afterwards does the language module take over for the texts, so swapping the two steps
    // would have the table look in the wrong module.
    CCommandTable::Initialize();
    texts_ = LoadLibraryW(L"KLURes.res");
    AfxSetResourceHandle(texts_);
    ASSERT_TRUE(list_.Create(RECT{0, 240, 400, 300}, &dialog_, kListId, FALSE));
  }
  void TearDown() override {
    // The preview holds a pointer to list_ and its window is a child of the dialog, so it goes
    // first. The modules are freed after the resource handle is cleared, and the dialog itself
    // goes last with the base class.
    preview_.reset();
    list_.DestroyWindow();
    CCommandTable::Shutdown(false);
    AfxSetResourceHandle(nullptr);
    for (const HMODULE module : {names_, texts_}) {
      if (module) FreeLibrary(module);
    }
    ValueDialogTest::TearDown();
  }

  static std::wstring PhotoPath(const std::string& name) { return (*folder_ / (name + ".png")).wstring(); }
  // The list holds the named photos; the preview is created over it and shows the first
  // `shown` of them.
  void Make(const std::vector<std::string>& names, size_t shown) {
    // The preview owns the panes its factory returns; panes_ just keeps plain pointers in the
    // order of creation, which is the pane index. They are valid as long as this preview lives, so
    // the vector is emptied before a new one is made.
    std::vector<std::wstring> paths;
    for (const std::string& name : names) {
      paths.push_back(PhotoPath(name));
      list_.AddItem(NewExtListItem(paths.back().c_str()), FALSE, FALSE);
    }
    list_.RecalcLayout();
    panes_.clear();
    preview_.emplace([this] {
      auto pane = std::make_unique<PhotoTestPane>();
      panes_.push_back(pane.get());
      return pane;
    });
    preview_->SetFileList(&list_);
    ASSERT_TRUE(preview_->Create(&dialog_, RECT{0, 0, 400, 240}));
    // The list keeps the whole set for browsing, while the panes get the first shown paths. A
    // count above the number of names would add empty paths.
    paths.resize(shown);
    preview_->SetImages(paths);
  }
  PhotoTestPane& Pane(int i) { return *panes_[static_cast<size_t>(i)]; }
  // A cleared pane has a null path, which is turned into an empty string for comparing.
  std::wstring PathOf(int i) { return Pane(i).GetPath() ? Pane(i).GetPath() : L""; }
  POINT At(int pane, int x, int y) { return Screen(Pane(pane).m_hWnd, x, y); }
  POINT CentreOf(int pane) {
    RECT r{};
    GetClientRect(Pane(pane).m_hWnd, &r);
    return At(pane, r.right / 2, r.bottom / 2);
  }
  // Command identifiers start at 100, so index 0 is sent as 100. The message is sent and not
  // posted: the command has finished when this returns.
  void Command(unsigned index) { preview_->SendMessage(WM_COMMAND, MAKEWPARAM(100 + index, 0), 0); }
  RECT PaneRect(int i) {
    RECT r{};
    GetWindowRect(Pane(i).m_hWnd, &r);
    // Two points are mapped from the screen, so the whole rectangle ends up in the preview's
    // client coordinates.
    MapWindowPoints(nullptr, preview_->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Answers the next message box with OK, keeping its text.
  void AnswerMessageBox(std::wstring* text) {
    // Has to be queued before the command that opens the box, because the box is modal. The box is
    // recognised by a child whose text contains "folder", and *text must be empty beforehand: a
    // text left from an earlier box would make the first top-level window look like the right one.
    // OK is posted, so this callback returns before the box closes.
    null_host::WhenIdle([text] {
      for (const HWND box : null_host::TopLevelWindows()) {
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          wchar_t line[256]{};
          GetWindowTextW(child, line, 256);
          if (std::wstring(line).find(L"folder") != std::wstring::npos) *text = line;
        }
        if (!text->empty()) {
          PostMessageW(box, WM_COMMAND, IDOK, 0);
          return;
        }
      }
    });
  }

  static fs::path* folder_;
  HMODULE names_ = nullptr, texts_ = nullptr;
  CExtListCtrl list_;
  std::vector<PhotoTestPane*> panes_;
  // Optional, so that a test can write registry values first and can build several previews one
  // after another.
  std::optional<CComparePreview> preview_;
};
fs::path* ComparePreviewTest::folder_ = nullptr;

// Two panes in a row halve the size around the gap: 400 wide gives 0 to 199 and 201 to 400. Three
// take a third less the gap: 400 / 3 is 133, less 2 is 131, so the columns start at 0, 133 and 266
// and the last ends at 397. The rows likewise take 270 / 3 - 2 = 88 and end at 298, not 300.
TEST(ComparePaneRects, EachLayoutSharesTheAreaBelowTheToolBandWithGapsOfTwo) {
  const RECT client{0, 0, 400, 300};
  const std::vector<std::vector<RECT>> expected = {
      {{0, 30, 400, 300}},
      {{0, 30, 400, 164}, {0, 166, 400, 300}},
      {{0, 30, 199, 300}, {201, 30, 400, 300}},
      {{0, 30, 400, 118}, {0, 120, 400, 208}, {0, 210, 400, 298}},
      {{0, 30, 131, 300}, {133, 30, 264, 300}, {266, 30, 397, 300}},
      {{0, 30, 199, 164}, {201, 30, 400, 164}, {0, 166, 199, 300}, {201, 166, 400, 300}},
  };
  for (int layout = 0; layout < kCompareLayouts; ++layout) {
    EXPECT_EQ(ComparePaneCount(layout), static_cast<int>(expected[layout].size()));
    for (int pane = 0; pane < kComparePanes; ++pane) {
      // Panes beyond the layout's count must get an empty rectangle.
      const RECT want = pane < ComparePaneCount(layout) ? expected[layout][pane] : RECT{};
      const RECT got = ComparePaneRect(layout, pane, client);
      EXPECT_TRUE(EqualRect(&got, &want)) << "layout " << layout << " pane " << pane << ": " << got.left << ","
                                          << got.top << "," << got.right << "," << got.bottom;
    }
  }
}

TEST_F(ComparePreviewTest, SettingsComeFromTheRegistryAndAreStoredOnDestroy) {
  // 9 lies beyond the last layout, 5, and is brought back to it, while the wheel mode 7 is kept as
  // it is.
  KbaSaveRegIntW(kKey, L"previewMode", 9, 0);
  KbaSaveRegIntW(kKey, L"wheel", 7, 0);
  KbaSaveRegStringW(kKey, L"infoFS", L"{W}x{H}", 0);
  Make({"harbour", "market", "dunes", "pier"}, 4);
  EXPECT_TRUE(preview_->IsKindOf(RUNTIME_CLASS(CComparePreview)));
  EXPECT_EQ(preview_->GetLayout(), 5) << "clamped";
  EXPECT_EQ(preview_->GetWheelMode(), 7) << "not clamped";
  EXPECT_TRUE(preview_->IsInfoBarShown()) << "on by default";
  EXPECT_EQ(preview_->Button(kCompareInfoBar).GetCheck(), 1);
  EXPECT_EQ(preview_->Button(kCompareLayoutFirst + 5).GetCheck(), 1);
  EXPECT_EQ(Pane(2).registryKey, L"Dialogs\\CompareImages\\Preview2");
  EXPECT_EQ(Pane(3).infoTemplate, L"{W}x{H}");
  EXPECT_TRUE(Pane(0).fileMode && Pane(0).active && Pane(0).infoBarShown);
  // Captions: names of the command table, texts of the language module.
  EXPECT_EQ(preview_->GetCommandText(kComparePrevious), L"Previous file");
  EXPECT_EQ(preview_->GetCommandText(kCompareDelete), L"Delete");
  EXPECT_EQ(preview_->GetCommandText(kCompareZoomIn), L"Zoom in");
  EXPECT_EQ(preview_->GetCommandText(kCompareLayoutFirst + 5), L"Four photos");
  // kCompareCommands is no command's index, and the answer to it is an empty text.
  EXPECT_EQ(preview_->GetCommandText(kCompareCommands), L"");
  // The buttons in groups: 3 pixels apart, 16 between groups.
  const std::map<unsigned, int> lefts = {{0, 0}, {1, 29}, {2, 71}, {5, 158}, {6, 200}, {9, 300}, {12, 400}};
  for (const auto& [command, left] : lefts) {
    RECT r{};
    GetWindowRect(preview_->Button(command).m_hWnd, &r);
    MapWindowPoints(nullptr, preview_->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, left) << command;
    EXPECT_EQ(r.right - r.left, 26);
  }
  Command(kCompareHistogram);
  Command(kCompareLayoutFirst + 1);
  preview_->SetWheelMode(1);
  // Destroying the window is what writes the settings, so the registry is read after it.
  preview_->DestroyWindow();
  // The default of -1 tells a value that was not stored from a stored 0.
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"previewMode", -1, 0, 0, 0), 1);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"histogram", -1, 0, 0, 0), 1);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"blowout", -1, 0, 0, 0), 0) << "stored though never changed";
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"infoBar", -1, 0, 0, 0), 1);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"wheel", -1, 0, 0, 0), 1);
  wchar_t* stored = KbaLoadRegStringW(kKey, L"infoFS", L"", 0);
  EXPECT_STREQ(stored, L"{W}x{H}");
  // The loaded string belongs to the caller and is freed after its last use.
  KbaFreeLoadedStringW(stored);
}

TEST_F(ComparePreviewTest, FewerFilesThanPanesChooseASmallerLayoutAndOnlyVisiblePanesLoad) {
  struct Case {
    int stored;
    size_t files;
    int layout;
  };
  // With too few files the four-pane layout gives way: two files get two side by side, three get
  // three columns, one gets the single pane. More files than panes, or no files at all, leave the
  // stored layout alone.
  const Case cases[] = {{5, 2, 2}, {5, 1, 0}, {5, 3, 4}, {1, 4, 1}, {3, 0, 3}};
  const std::vector<std::string> names = {"harbour", "market", "dunes", "pier"};
  for (const Case& c : cases) {
    KbaSaveRegIntW(kKey, L"previewMode", c.stored, 0);
    Make(names, c.files);
    EXPECT_EQ(preview_->GetLayout(), c.layout) << c.files << " files";
    for (int i = 0; i < kComparePanes; ++i) {
      const bool visible = i < ComparePaneCount(c.layout);
      EXPECT_EQ(IsWindowVisible(Pane(i).m_hWnd) != FALSE, visible) << c.files << " files, pane " << i;
      // A pane gets its path even while hidden, but its image is loaded only when it is visible.
      // With layout 1 and four files, panes 2 and 3 hold a path and no image.
      EXPECT_EQ(Pane(i).HasImage() != FALSE, visible && i < static_cast<int>(c.files)) << "pane " << i;
      if (i < static_cast<int>(c.files)) EXPECT_EQ(PathOf(i), PhotoPath(names[i]));
    }
    if (c.files == 2) {
      const RECT right = PaneRect(1);
      EXPECT_EQ(right.left, 201) << "side by side";
      EXPECT_EQ(CentreColour(Pane(1).GetDisplayImage()), RGB(0x32, 0xA0, 0x50)) << "the market photo as written";
    }
    // Make adds the four photos again in the next round, so the list is emptied, after the preview
    // that points to it is gone.
    preview_.reset();
    list_.DeleteAllItems();
  }
}

TEST_F(ComparePreviewTest, ALayoutShowingMorePanesLoadsTheirFilesAndFollowsPaneZero) {
  KbaSaveRegIntW(kKey, L"previewMode", 5, 0);
  Make({"harbour", "market", "dunes", "pier"}, 4);
  Command(kCompareLayoutFirst + 2);  // two side by side
  EXPECT_EQ(preview_->GetVisiblePanes(), 2);
  EXPECT_FALSE(IsWindowVisible(Pane(3).m_hWnd));
  // Takes the image away while the pane is hidden, so that the later HasImage check proves a fresh
  // load.
  Pane(2).SetImage(0, FALSE, TRUE);  // a hidden pane keeps just its path
  Command(kCompareActualSize);
  Command(kCompareLayoutFirst + 5);
  EXPECT_TRUE(Pane(2).HasImage()) << "loaded when shown again";
  EXPECT_EQ(Pane(2).GetZoom(), 1.0f) << "takes pane 0's view";
  for (int i = 0; i < kCompareLayouts; ++i) {
    EXPECT_EQ(preview_->Button(kCompareLayoutFirst + i).GetCheck(), i == 5 ? 1 : 0);
  }
  // The active pane hidden by a smaller layout: the last visible pane becomes active.
  null_host::Click(CentreOf(3));
  EXPECT_EQ(preview_->GetActivePane(), 3);
  EXPECT_EQ(list_.GetCurSel(), 3) << "the list follows the active pane";
  // Three columns leave panes 0 to 2 visible, so activity passes from pane 3 to pane 2.
  Command(kCompareLayoutFirst + 4);
  EXPECT_EQ(preview_->GetActivePane(), 2);
  EXPECT_TRUE(Pane(2).active);
  EXPECT_FALSE(Pane(3).active);
}

TEST_F(ComparePreviewTest, BrowsingSkipsFilesOtherPanesShowAndStopsAtTheEnds) {
  KbaSaveRegIntW(kKey, L"previewMode", 2, 0);
  Make({"harbour", "market", "dunes", "pier", "bridge"}, 2);
  // Pane 0 starts on row 0. Row 1 is passed over because pane 1 shows it, so row 2 follows; going
  // back passes over row 1 again and ends on row 0.
  Command(kCompareNext);
  EXPECT_EQ(PathOf(0), PhotoPath("dunes")) << "market is shown in pane 1";
  EXPECT_EQ(list_.GetCurSel(), 2);
  EXPECT_EQ(CentreColour(Pane(0).GetDisplayImage()), RGB(0x32, 0x50, 0xC8));
  Command(kComparePrevious);
  EXPECT_EQ(PathOf(0), PhotoPath("harbour"));
  Command(kComparePrevious);
  EXPECT_EQ(PathOf(0), PhotoPath("harbour")) << "nothing before the first file";
  // Pane 1 on the last file, pane 0 on the one before: next has nowhere to go.
  preview_->ActivatePane(&Pane(1));
  // The file goes to the active pane, so each pane is activated before it is given one.
  preview_->ShowInActivePane(PhotoPath("bridge").c_str());
  preview_->ActivatePane(&Pane(0));
  preview_->ShowInActivePane(PhotoPath("pier").c_str());
  Command(kCompareNext);
  EXPECT_EQ(PathOf(0), PhotoPath("pier"));
  // In wheel mode 1 the wheel browses in the pane under it: away from the user is the previous
  // file.
  preview_->SetWheelMode(1);
  // Wheel messages go to the window with the focus, so pane 1 gets it before the wheel is turned.
  // 120 is one notch.
  SetFocus(Pane(1).m_hWnd);
  null_host::Wheel(CentreOf(1), 120);
  EXPECT_EQ(preview_->GetActivePane(), 1);
  EXPECT_EQ(PathOf(1), PhotoPath("dunes")) << "back from bridge past pier";
  // A zoom of 0 stands for fit, so the pane is still fitted after browsing.
  EXPECT_EQ(Pane(1).GetZoom(), 0.0f) << "zoom untouched";
}

TEST_F(ComparePreviewTest, PanningAndZoomingKeepThePanesAtTheSamePlace) {
  KbaSaveRegIntW(kKey, L"previewMode", 2, 0);
  Make({"wide4000", "wide2000"}, 2);
  // From fit the pane shrunk the most leads the wheel, and the other copies its view.
  SetFocus(Pane(1).m_hWnd);
  null_host::Wheel(CentreOf(1), 120);
  // The panes are 199 wide, so the wide4000 photo fits at 199 / 4000 = 0.04975 and one notch
  // doubles that to 0.0995. Had pane 1 under the mouse led, its own fit scale of 0.0995 would have
  // become 0.199.
  EXPECT_FLOAT_EQ(Pane(0).GetZoom(), 2.0f * 199 / 4000) << "twice its fit scale";
  EXPECT_FLOAT_EQ(Pane(1).GetZoom(), Pane(0).GetZoom());
  // Actual size goes to the larger photo; dragging it by 1000 pixels scrolls the half-width
  // photo around the view centre: x' = 2000/4000 * (1000 + 99) - 99 + 0.5, truncated.
  Command(kCompareActualSize);
  EXPECT_EQ(Pane(0).GetZoom(), 1.0f);
  EXPECT_EQ(Pane(1).GetZoom(), 1.0f);
  // Starting from offset 0 makes the new offset equal to the distance dragged.
  Pane(0).ScrollTo(0, 0);
  const POINT from = At(0, 150, 100);
  null_host::MouseDown(from);
  null_host::MoveMouse(POINT{from.x - 100, from.y});
  // This point lies far outside the pane, and the drag must go on there. Moving left by 1000
  // raises the horizontal offset by 1000.
  null_host::MoveMouse(POINT{from.x - 1000, from.y});
  null_host::MouseUp(POINT{from.x - 1000, from.y});
  float zoom = 0;
  int x = 0, y = 0;
  Pane(0).GetView(&zoom, &x, &y);
  EXPECT_EQ(x, 1000);
  Pane(1).GetView(&zoom, &x, &y);
  // By the formula above: 0.5 * 1099 is 549.5, less 99 is 450.5, plus 0.5 is 451. Halving the
  // offset alone would give 500 and keep the left edges together instead of the centres.
  EXPECT_EQ(x, 451);
  // Photos of one size scroll to the same offsets.
  preview_->ActivatePane(&Pane(1));
  preview_->ShowInActivePane(PhotoPath("wide4000").c_str());
  // Reports a scroll as pane 0 would. Pane 0 itself is not moved by this call; what is checked is
  // that pane 1 follows.
  preview_->OnPaneScrolled(&Pane(0), 700, 10);
  Pane(1).GetView(&zoom, &x, &y);
  EXPECT_EQ(x, 700);
  // Away from fit the wheel's pane leads; the tool bar zooms each pane by itself.
  null_host::Wheel(CentreOf(1), 120);
  EXPECT_EQ(Pane(1).GetZoom(), 2.0f);
  EXPECT_EQ(Pane(0).GetZoom(), 2.0f) << "copied";
  // Setting the zoom on a pane directly does not reach the other one: pane 0 is at 4 and pane 1
  // stays at 2. Zooming out then halves each pane's own value, giving 2 and 1, where copying would
  // have made them equal.
  Pane(0).SetZoom(4.0f, nullptr);
  Command(kCompareZoomOut);
  EXPECT_EQ(Pane(0).GetZoom(), 2.0f);
  EXPECT_EQ(Pane(1).GetZoom(), 1.0f);
}

TEST_F(ComparePreviewTest, TheMiddleButtonShowsThePaneWhereItIsHeld) {
  KbaSaveRegIntW(kKey, L"previewMode", 5, 0);
  Make({"harbour", "market", "dunes", "pier"}, 4);
  RECT r{};
  GetClientRect(Pane(0).m_hWnd, &r);
  // With four panes the quarter of the pane under the mouse picks the pane to show. Five pixels in
  // from the lower right corner means pane 3, and the lower left means pane 2.
  const POINT lowerRight = At(0, r.right - 5, r.bottom - 5);
  null_host::MouseDown(lowerRight, kp::ui::MouseButton::kMiddle);
  EXPECT_EQ(preview_->GetHighlightedPane(), 3);
  EXPECT_TRUE(Pane(3).highlighted);
  EXPECT_EQ(Pane(0).ShownInstead(), Pane(3).GetDisplayImage());
  null_host::MoveMouse(At(0, 5, r.bottom - 5));
  EXPECT_EQ(preview_->GetHighlightedPane(), 2);
  EXPECT_FALSE(Pane(3).highlighted) << "the earlier pane lets go";
  null_host::MouseUp(At(0, 5, r.bottom - 5), kp::ui::MouseButton::kMiddle);
  // -1 means that no pane is highlighted.
  EXPECT_EQ(preview_->GetHighlightedPane(), -1);
  EXPECT_FALSE(Pane(2).highlighted);
  // The other layouts: the other pane, or thirds of the pane's height or width.
  struct Case {
    unsigned layout;
    int pane;
    POINT point;
    int shown;
  };
  // With two panes the point does not matter, the other pane is shown. Three columns are 131 wide,
  // so x = 20, 66 and 120 fall into the first, second and last third; the first case picks the
  // pane's own photo. Three rows are 88 high, and y = 70 is in the last third.
  const Case cases[] = {{2, 1, {5, 5}, 0}, {1, 0, {5, 5}, 1}, {4, 0, {20, 5}, 0},
                        {4, 0, {66, 5}, 1}, {4, 0, {120, 5}, 2}, {3, 2, {5, 70}, 2}};
  for (const Case& c : cases) {
    Command(kCompareLayoutFirst + c.layout);
    EXPECT_EQ(preview_->GetCompareImage(&Pane(c.pane), c.point), Pane(c.shown).GetDisplayImage())
        << "layout " << c.layout << " at " << c.point.x << "," << c.point.y;
    EXPECT_EQ(preview_->GetHighlightedPane(), c.shown);
    // Ends the comparison before the next round changes the layout.
    preview_->EndCompareImage();
  }
  Command(kCompareLayoutFirst);
  EXPECT_EQ(preview_->GetCompareImage(&Pane(0), POINT{5, 5}), static_cast<HIMAGE>(0)) << "one pane: nothing to show";
}

TEST_F(ComparePreviewTest, SwitchesReachEveryPaneAndHistogramSettingsTheOthers) {
  Make({"harbour", "market", "dunes", "pier"}, 4);
  Command(kCompareBlowout);
  for (int i = 0; i < kComparePanes; ++i) EXPECT_TRUE(Pane(i).blowoutShown) << i;
  EXPECT_TRUE(preview_->IsBlowoutShown());
  Command(kCompareHistogram);
  EXPECT_TRUE(Pane(3).histogramShown);
  // The hide request goes to one pane, yet the switch belongs to the preview, so the histogram
  // must vanish from the other panes as well.
  Pane(2).SendMessage(WM_HISTOGRAM_HIDE, 0, 0);
  EXPECT_FALSE(preview_->IsHistogramShown()) << "the histogram window's hide request flips the switch";
  EXPECT_FALSE(Pane(0).histogramShown);
  preview_->OnHistogramSettingsChanged(&Pane(1), 3, 2, TRUE, FALSE);
  // The preview is called directly here, so nothing has set pane 1's own histogram. Its untouched
  // type 0 shows that the preview passes over the pane that reported the change.
  EXPECT_EQ(Pane(1).histogramWnd.GetDisplayType(), 0) << "the reporting pane set its own";
  for (const int i : {0, 2, 3}) {
    EXPECT_EQ(Pane(i).histogramWnd.GetDisplayType(), 3);
    EXPECT_EQ(Pane(i).histogramWnd.GetSize(), 2);
    EXPECT_TRUE(Pane(i).histogramWnd.IsDark());
  }
  preview_->SetInfoTemplate(L"{ISO}");
  EXPECT_EQ(Pane(3).infoTemplate, L"{ISO}");
  // The list lost a file: panes showing it (in any case) are cleared.
  list_.SetCurSel(1, FALSE, FALSE);
  // The path is given in upper case, so a plain comparison would not find the pane. The selected
  // row was the forgotten file's, which leaves the list without a selection.
  preview_->ForgetFile(kp::ToUpperSimple(PhotoPath("market")).c_str());
  EXPECT_EQ(list_.GetCurSel(), -1);
  EXPECT_EQ(Pane(1).GetPath(), nullptr);
  EXPECT_FALSE(Pane(1).HasImage());
  EXPECT_TRUE(Pane(0).HasImage());
}

TEST_F(ComparePreviewTest, TheContextMenuListsTheCommandsWithTheirMarks) {
  KbaSaveRegIntW(kKey, L"previewMode", 2, 0);
  Make({"harbour", "market"}, 2);
  std::vector<ExtMenuItem> items;
  // Runs while the menu is open. The items are copied because the popup windows are gone when the
  // checks are made, and Escape then closes the menu so that the click below can return.
  null_host::WhenIdle([&items] {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr); w;
         w = FindWindowExW(nullptr, w, L"KLU_WND_EXTMENUPOPUP", nullptr)) {
      // The result is null when no object is attached to the window, which the loop condition
      // allows for.
      const auto* level = static_cast<CExtMenuPopup*>(CWnd::FromHandlePermanent(w));
      for (int i = 0; level && i < level->ItemCount(); ++i) items.push_back(level->Item(i));
    }
    kp::ui::InjectKey(VK_ESCAPE, true);
    kp::ui::InjectKey(VK_ESCAPE, false);
  });
  null_host::Click(CentreOf(0), kp::ui::MouseButton::kRight);
  // 18 commands and 4 separators. The separators stand after 2, 4, 3 and 3 commands, the same
  // groups as the tool bar's.
  ASSERT_EQ(items.size(), 22u);
  std::vector<UINT> commands;
  for (const ExtMenuItem& item : items) {
    if (!item.bSeparator) commands.push_back(item.nCommand);
  }
  std::vector<UINT> all;
  for (UINT id = 100; id < 118; ++id) all.push_back(id);
  EXPECT_EQ(commands, all);
  EXPECT_TRUE(items[2].bSeparator && items[7].bSeparator && items[11].bSeparator && items[15].bSeparator);
  EXPECT_TRUE(items[10].bChecked) << "the information bar is on";
  EXPECT_FALSE(items[8].bChecked);
  EXPECT_EQ(items[12].pszText.substr(items[12].pszText.size() - 3), L"...");
  for (const int i : {12, 13, 14}) EXPECT_TRUE(items[i].bGrayed) << "file commands wait for the photo browser";
  EXPECT_FALSE(items[18].bGrayed);
  // Four separators come before the layouts, so their first item is 16 and item 18 is layout 2,
  // the stored one.
  EXPECT_TRUE(items[18].bRadio);
  EXPECT_TRUE(items[18].bChecked) << "side by side";
  EXPECT_FALSE(items[20].bChecked);
}

TEST_F(ComparePreviewTest, FileCommandsAreDisabledUntilTheBrowserLendsThem) {
  Make({"harbour", "market"}, 2);
  for (const unsigned command : {kCompareCopy, kCompareMove, kCompareDelete}) {
    EXPECT_FALSE(IsWindowEnabled(preview_->Button(command).m_hWnd)) << command;
    // Sent straight to the preview, past the disabled button, so the command itself has to refuse
    // as well. The file that pane 0 shows must still exist afterwards.
    Command(command);
  }
  EXPECT_TRUE(fs::exists(PhotoPath("harbour")));
  RealFileCommands commands;
  preview_->SetFileCommands(&commands);
  EXPECT_TRUE(IsWindowEnabled(preview_->Button(kCompareDelete).m_hWnd));
  // The commands object is local and ends before the preview does, so the preview's pointer to it
  // is taken back.
  preview_->SetFileCommands(nullptr);
}

TEST_F(ComparePreviewTest, CopyMoveAndDeleteWorkOnTheActiveFile) {
  // Copies are used because the move and the deletions would otherwise destroy the photos that
  // other tests share.
  const fs::path work = kelvo::test::MakeTempDir("work");
  for (const char* name : {"harbour", "market", "dunes"}) {
    fs::copy_file(PhotoPath(name), work / (std::string(name) + ".png"));
  }
  KbaSaveRegIntW(kKey, L"previewMode", 2, 0);
  std::vector<std::wstring> paths;
  for (const char* name : {"harbour", "market", "dunes"}) {
    paths.push_back((work / (std::string(name) + ".png")).wstring());
    list_.AddItem(NewExtListItem(paths.back().c_str()), FALSE, FALSE);
  }
  // Built by hand instead of with Make, since the files come from the work folder and the file
  // commands are handed over before the window is created.
  preview_.emplace([this] {
    auto pane = std::make_unique<PhotoTestPane>();
    panes_.push_back(pane.get());
    return pane;
  });
  RealFileCommands commands;
  preview_->SetFileList(&list_);
  preview_->SetFileCommands(&commands);
  ASSERT_TRUE(preview_->Create(&dialog_, RECT{0, 0, 400, 240}));
  preview_->SetImages({paths[0], paths[1]});

  // Copy into a folder that does not exist yet: it is made with its parents.
  commands.chosen = (work / "out" / "deep").wstring();
  Command(kCompareCopy);
  ASSERT_EQ(commands.calls.size(), 1u);
  // The choice opens in the folder of the active file.
  EXPECT_EQ(commands.startFolder, work.wstring());
  EXPECT_EQ(commands.calls[0].operation, 0);
  EXPECT_EQ(commands.calls[0].source, paths[0]);
  EXPECT_TRUE(fs::exists(work / "out" / "deep" / "harbour.png"));
  EXPECT_EQ(list_.GetItemCount(), 3) << "a copy keeps the file in the list";

  // A folder that cannot be made: the message, and nothing runs.
  commands.chosen = (work / "dunes.png" / "sub").wstring();
  // dunes.png is a file, so no folder can be made below it. The count of calls stays at 1 because
  // the target is checked before the operation runs.
  std::wstring message;
  AnswerMessageBox(&message);
  Command(kCompareMove);
  EXPECT_EQ(message, L"The folder cannot be created.");
  EXPECT_EQ(commands.calls.size(), 1u);
  // A folder no file can be written into (even for the superuser).
  commands.chosen = L"/proc";
  // AnswerMessageBox takes a text that is not empty as a box already found, so the previous
  // message is cleared first.
  message.clear();
  AnswerMessageBox(&message);
  Command(kCompareCopy);
  EXPECT_EQ(message, L"No file can be written into this folder.");
  EXPECT_EQ(commands.calls.size(), 1u);

  // A move drops the file: pane 0 shows the next file no other pane shows.
  commands.chosen = (work / "out").wstring();
  Command(kCompareMove);
  ASSERT_EQ(commands.calls.size(), 2u);
  EXPECT_EQ(commands.calls[1].operation, 1);
  EXPECT_TRUE(fs::exists(work / "out" / "harbour.png"));
  EXPECT_FALSE(fs::exists(paths[0]));
  EXPECT_EQ(list_.GetItemCount(), 2);
  EXPECT_EQ(PathOf(0), paths[2]) << "market is in pane 1";

  // Delete: to the recycle bin, or permanently with Shift held.
  null_host::KeyDown(VK_SHIFT);
  // The preview asks for the Shift key while it handles the command, so the key is held around the
  // sending. Operation 4 is the permanent deletion and 2 the one to the recycle bin.
  Command(kCompareDelete);
  null_host::KeyUp(VK_SHIFT);
  ASSERT_EQ(commands.calls.size(), 3u);
  EXPECT_EQ(commands.calls[2].operation, 4);
  EXPECT_EQ(PathOf(0), L"") << "the only file left is in pane 1";
  // Pane 0 is empty by now and a deletion works on the active pane, so pane 1 is activated to
  // reach the last file.
  preview_->ActivatePane(&Pane(1));
  // Earlier commands are dropped, so that an IDCANCEL found below can come only from this
  // deletion.
  commands_.clear();
  Command(kCompareDelete);
  ASSERT_EQ(commands.calls.size(), 4u);
  EXPECT_EQ(commands.calls[3].operation, 2);
  EXPECT_EQ(list_.GetItemCount(), 0);
  // The messages are pumped before the search, so that a cancel still waiting in the queue is
  // counted.
  null_host::PumpMessages();
  bool cancelled = false;
  for (const value_test::Command& c : commands_) cancelled |= c.id == IDCANCEL;
  EXPECT_TRUE(cancelled) << "the last file gone closes the dialog";
}

TEST_F(ComparePreviewTest, ALongPathReachesTheFileOperationWhole) {
  // Deeper than the 260 characters of a path elsewhere: a cut path would name another file.
  fs::path deep = kelvo::test::MakeTempDir("deep");
  while (deep.native().size() < 300) deep /= std::string(40, 'd');
  // The length comes from many folders of 40 characters, because a single name may not exceed 255.
  fs::create_directories(deep);
  const fs::path photo = deep / "harbour.png";
  fs::copy_file(PhotoPath("harbour"), photo);
  Make({"market"}, 1);
  RealFileCommands commands;
  preview_->SetFileCommands(&commands);
  // This photo is not in the list, which holds just market; a pane can show and delete a file from
  // outside it.
  preview_->ShowInActivePane(photo.wstring().c_str());
  Command(kCompareDelete);
  ASSERT_EQ(commands.calls.size(), 1u);
  // Besides the recorded path, the file itself must be gone: the whole path has to be right for
  // both.
  EXPECT_EQ(commands.calls[0].source, photo.wstring());
  EXPECT_FALSE(fs::exists(photo));
  preview_->SetFileCommands(nullptr);
}

}  // namespace
