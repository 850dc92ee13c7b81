// SPDX-License-Identifier: GPL-3.0-or-later
// The anaglyph wizard on the headless host over a folder of photos that ImageMagick cuts from
// one picture, the right one shifted, and a camera's side-by-side stereo file: a wrong selection
// keeps the image page with message 30050; two photos pass the point page, whose pairs found
// automatically align the anaglyph, and where the Delete key deletes a pair; the arrow keys
// move the right view and reset brings back the points' alignment; the full-size anaglyph is
// built on leaving the page; a save that cannot be written shows message 30330 and keeps the
// wizard, a good one ends it with the file that ImageMagick's identify reads; a side-by-side
// file skips the point page both ways.
#include "klu/wizards/anaglyph_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "klu/dialogs/format_select/format_select_dialog.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/com/unknown.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;
using panorama_view_test::AnswerNextBox;
constexpr wchar_t kKey[] = L"Dialogs\\Anaglyph";

void RunTool(const std::string& program, const std::vector<std::string>& args) {
  const auto run = kelvo::test::RunProgram(program, args);
  ASSERT_EQ(0, run.exit_code) << run.err;
}

// Acts on the active window once the test holds for it, inside whatever loop is running; gives
// up (cancelling that window) after many idle turns.
void WhenActive(std::function<bool(HWND)> ready, std::function<void(HWND)> act, int turns = 2000) {
  host::WhenIdle([=] {
    const HWND window = ::GetActiveWindow();
    if (window != nullptr && ready(window)) return act(window);
    if (turns > 0) return WhenActive(ready, act, turns - 1);
    ADD_FAILURE() << "the awaited window did not come up";
    if (window != nullptr) ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  });
}

// Answers the message box once it is up, keeping its text.
void AnswerBoxWhenShown(std::wstring* text) {
  WhenActive([](HWND window) { return ::GetDlgItem(window, 0xFFFF) != nullptr; },
             [text](HWND box) {
               wchar_t line[512] = {};
               ::GetDlgItemTextW(box, 0xFFFF, line, 512);
               *text = line;
               ::PostMessageW(box, WM_COMMAND, IDOK, 0);
             });
}

// Types the path into the save dialog and accepts it, then accepts the output format; then
// runs `after`.
void AnswerSave(const std::wstring& path, std::function<void()> after = {}) {
  const auto saveDialog = [](HWND window) { return ::GetDlgItem(window, kFileNameId) != nullptr; };
  const auto formatDialog = [](HWND window) {
    return dynamic_cast<CFormatSelectDlg*>(CWnd::FromHandlePermanent(window)) != nullptr;
  };
  WhenActive(saveDialog, [path, formatDialog, after](HWND dialog) {
    ::SetDlgItemTextW(dialog, kFileNameId, path.c_str());
    ::SetFocus(::GetDlgItem(dialog, kFileNameId));
    ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    WhenActive(formatDialog, [after](HWND format) {
      ::PostMessageW(format, WM_COMMAND, IDOK, 0);
      if (after) after();
    });
  });
}

class AnaglyphSheetTest : public ShellDialogTest {
 protected:
  AnaglyphSheetTest() : ShellDialogTest("Software\\KelvoAnaglyphSheetTest") {}
  static void SetUpTestSuite() {
    dir_ = new fs::path(kelvo::test::MakeTempDir("anaglyph_sheet"));
    fs::create_directories(*dir_ / "photos");
    fs::create_directories(*dir_ / "out");
    const std::string scene = (*dir_ / "scene.png").string();
    RunTool("/usr/bin/convert", {"-seed", "7", "-size", "640x420", "plasma:fractal", "-attenuate", "2", "+noise", "Gaussian", scene});
    RunTool("/usr/bin/convert", {scene, "-crop", "600x400+0+0", "+repage", (*dir_ / "photos" / "a_left.png").string()});
    RunTool("/usr/bin/convert", {scene, "-crop", "600x400+15+6", "+repage", (*dir_ / "photos" / "b_right.png").string()});
    RunTool("/usr/bin/convert", {scene, "-crop", "600x400+30+0", "+repage", (*dir_ / "photos" / "c_other.png").string()});
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
  }
  void TearDown() override {
    folder_.Reset();
    if (context_ != nullptr) KdaContextClose(context_);
    KdaDone();
    ShellDialogTest::TearDown();
  }
  void OpenFolder(const fs::path& path) {
    IUnknown* handle = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(path.string()).c_str());
    ASSERT_NE(handle, nullptr);
    KdaFolderForceRescan(handle);
    handle->QueryInterface(IID_IKdaFolder, folder_.PutVoid());
    KdaFolderClose(handle);
    folder_->CheckForEvents();
  }
  // Ticks the rows whose names contain one of the parts, unticks the others.
  static void Tick(CAnaglyphSheet& sheet, const std::vector<std::wstring>& parts) {
    for (int row = 0; row < sheet.imagePage.GetImageCount(); ++row) {
      const std::wstring path = sheet.imagePage.GetImagePath(row);
      bool wanted = false;
      for (const std::wstring& part : parts) wanted = wanted || path.find(part) != std::wstring::npos;
      sheet.imagePage.List().SetItemCheck(row, wanted ? 1 : 0);
    }
  }

  static fs::path* dir_;
  tagKdaContext* context_ = nullptr;
  kp::ComPtr<IKdaFolder> folder_;
};

fs::path* AnaglyphSheetTest::dir_ = nullptr;

TEST_F(AnaglyphSheetTest, AWrongSelectionKeepsTheImagePage) {
  ASSERT_NO_FATAL_FAILURE(OpenFolder(*dir_ / "photos"));
  const std::vector<std::vector<std::wstring>> selections = {{}, {L"a_left"}, {L"a_left", L"b_right", L"c_other"}};
  for (const auto& selection : selections) {
    SCOPED_TRACE(selection.size());
    CAnaglyphSheet sheet(nullptr, 0, kKey, 7, context_, folder_.Get());
    std::wstring text;
    host::WhenIdle([&] {
      ASSERT_EQ(3, sheet.imagePage.GetImageCount());
      Tick(sheet, selection);
      AnswerNextBox(&text);
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        EXPECT_EQ(&sheet.imagePage, sheet.GetActivePage());
        sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
      });
    });
    ASSERT_NE(-1, sheet.DoModal());
    EXPECT_EQ(LoadText(kAnaglyphWrongSelectionText), text);
  }
}

TEST_F(AnaglyphSheetTest, TwoPhotosAreMatchedAlignedBuiltAndSaved) {
  ASSERT_NO_FATAL_FAILURE(OpenFolder(*dir_ / "photos"));
  CAnaglyphSheet sheet(nullptr, 0, kKey, 7, context_, folder_.Get());
  const fs::path saved = *dir_ / "out" / "pair_3d.jpg";
  std::wstring failure;
  float estimatedX = 0, estimatedY = 0, movedX = 0, resetX = 0;
  int found = 0, afterDelete = 0;
  bool resetEnabled = false, resetDisabledAgain = false, stayedOpen = false;
  host::WhenIdle([&] {
    Tick(sheet, {L"a_left", L"b_right"});
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      ASSERT_EQ(&sheet.pointsPage, sheet.GetActivePage());
      EXPECT_NE(nullptr, std::wcsstr(sheet.data.left.path, L"a_left"));
      ASSERT_GE(sheet.pointsPage.setPoints.left.pointCount, 3);
      found = sheet.pointsPage.setPoints.left.pointCount;
      // The Delete key deletes the selected pair, whichever control has the focus.
      sheet.pointsPage.setPoints.OnPointSelected(0);
      ::PostMessageW(sheet.pointsPage.setPoints.right.m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
      host::WhenIdle([&] {
        afterDelete = sheet.pointsPage.setPoints.left.pointCount + sheet.pointsPage.setPoints.right.pointCount;
        sheet.PressButton(PSBTN_NEXT);
      });
      host::WhenIdle([&] {
        ASSERT_EQ(&sheet.anaglyphPage, sheet.GetActivePage());
        estimatedX = sheet.data.dx;
        estimatedY = sheet.data.dy;
        const HWND view = sheet.anaglyphPage.preview.m_hWnd;
        for (int i = 0; i < 5; ++i) ::PostMessageW(view, WM_KEYDOWN, VK_RIGHT, 0);
        host::WhenIdle([&] {
          movedX = sheet.data.dx;
          resetEnabled = ::IsWindowEnabled(::GetDlgItem(sheet.anaglyphPage.m_hWnd, 20149));
          ::SendMessageW(sheet.anaglyphPage.m_hWnd, WM_COMMAND, MAKEWPARAM(20149, BN_CLICKED), 0);
          resetX = sheet.data.dx;
          resetDisabledAgain = !::IsWindowEnabled(::GetDlgItem(sheet.anaglyphPage.m_hWnd, 20149));
          sheet.PressButton(PSBTN_NEXT);
          host::WhenIdle([&] {
            ASSERT_EQ(&sheet.finishPage, sheet.GetActivePage());
            ASSERT_NE(0u, sheet.data.result);
            AnswerSave(L"/proc/pair_3d.jpg", [&] { AnswerBoxWhenShown(&failure); });  // no file can be made there
            ::SendMessageW(sheet.finishPage.m_hWnd, WM_COMMAND, MAKEWPARAM(CAnaglyphFinish::kSaveId, BN_CLICKED), 0);
            stayedOpen = ::IsWindow(sheet.m_hWnd) && sheet.GetActivePage() == &sheet.finishPage;
            AnswerSave(kp::Utf8ToWide(saved.string()));
            ::SendMessageW(sheet.finishPage.m_hWnd, WM_COMMAND, MAKEWPARAM(CAnaglyphFinish::kSaveId, BN_CLICKED), 0);
          });
        });
      });
    });
  });
  ASSERT_EQ(ID_WIZFINISH, sheet.DoModal());
  // The right photo is the scene cut 15 pixels further right and 6 down: its top-left corner
  // lies at (10, 4) preview pixels of the left one (at the factor 400 / 600).
  EXPECT_EQ(afterDelete, 2 * (found - 1));
  EXPECT_NEAR(estimatedX, 10.0f, 0.5f);
  EXPECT_NEAR(estimatedY, 4.0f, 0.5f);
  EXPECT_FLOAT_EQ(movedX, estimatedX + 10.0f);
  EXPECT_TRUE(resetEnabled);
  EXPECT_FLOAT_EQ(resetX, estimatedX);
  EXPECT_TRUE(resetDisabledAgain);
  EXPECT_EQ(LoadText(kAnaglyphSaveFailedText), failure);
  EXPECT_TRUE(stayedOpen);
  ASSERT_TRUE(fs::exists(saved));
  const auto size = kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%m %w %h", saved.string()});
  EXPECT_EQ(size.out, "JPEG 585 394");  // cropped to the area both views cover
  EXPECT_EQ(2, KbaLoadRegIntW(kKey, L"AnaglyphType", -1, -100, 100, 0));
  EXPECT_EQ(90, KbaLoadRegIntW(kKey, L"Format", -1, -100, 100, 0));
}

// An upper-case ".JPS" goes straight to the anaglyph page and back to the image page; the
// stored method 7 is taken as the optimised one.
TEST_F(AnaglyphSheetTest, ASideBySideFileSkipsThePointPageBothWays) {
  KELVO_NEED_CORPORA();
  const fs::path folder = *dir_ / "stereo";
  fs::create_directories(folder);
  fs::copy_file(kelvo::test::CorporaDir() / "exiftool-images" / "ExifTool.jps", folder / "camera.JPS",
                fs::copy_options::overwrite_existing);
  ASSERT_NO_FATAL_FAILURE(OpenFolder(folder));
  KbaSaveRegIntW(kKey, L"AnaglyphType", 7, 0);
  CAnaglyphSheet sheet(nullptr, 0, kKey, 7, context_, folder_.Get());
  host::WhenIdle([&] {
    ASSERT_EQ(1, sheet.imagePage.GetImageCount());
    sheet.imagePage.List().SetItemCheck(0, 1);
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      EXPECT_EQ(&sheet.anaglyphPage, sheet.GetActivePage());
      EXPECT_TRUE(sheet.imagePage.sideBySide);
      EXPECT_EQ(kSplitRightHalf, sheet.data.left.splitMode);
      EXPECT_EQ(kAnaglyphOptimised, sheet.data.anaglyphType);
      EXPECT_TRUE(::IsWindowEnabled(sheet.anaglyphPage.redSlider.m_hWnd));
      sheet.PressButton(PSBTN_BACK);
      host::WhenIdle([&] {
        EXPECT_EQ(&sheet.imagePage, sheet.GetActivePage());
        sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
      });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
}

// With the image page skipped for good and two photos handed over, the wizard opens on the
// point page; its title is the anaglyph command's name.
TEST_F(AnaglyphSheetTest, SkippingTheImagePageOpensOnThePointPage) {
  const fs::path folder = *dir_ / "two";
  fs::create_directories(folder);
  for (const char* name : {"a_left.png", "b_right.png"}) {
    fs::copy_file(*dir_ / "photos" / name, folder / name, fs::copy_options::overwrite_existing);
  }
  ASSERT_NO_FATAL_FAILURE(OpenFolder(folder));
  KbaSaveRegIntW(kKey, L"bSkipImageSelectPage", 1, 0);
  CAnaglyphSheet sheet(nullptr, 0, kKey, 7, context_, folder_.Get());
  host::WhenIdle([&] {
    EXPECT_EQ(&sheet.pointsPage, sheet.GetActivePage());
    EXPECT_NE(0u, sheet.data.right.preview);
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(-1, sheet.DoModal());
}

TEST(AnaglyphSelection, TheTickedRowsDecideTheKindOfPair) {
  const struct {
    int checked;
    const wchar_t* path;
    StereoSelection kind;
  } cases[] = {{2, L"/p/a.jpg", StereoSelection::kPair},        {1, L"/p/a.JPS", StereoSelection::kSideBySide},
               {1, L"/p/a.pns", StereoSelection::kSideBySide},  {1, L"/p/a.Bms", StereoSelection::kSideBySide},
               {1, L"/p/a.mpo", StereoSelection::kMultiPicture}, {1, L"/p/a.jpg", StereoSelection::kUnusable},
               {1, L"/p.mpo/a", StereoSelection::kUnusable},    {3, L"/p/a.jps", StereoSelection::kUnusable},
               {0, L"", StereoSelection::kUnusable}};
  for (const auto& c : cases) EXPECT_EQ(c.kind, ClassifyStereoSelection(c.checked, c.path)) << c.path;
  EXPECT_EQ(L"IMG_0001_3d", ProposedAnaglyphName(L"/photos/IMG_0001.JPG"));
  EXPECT_EQ(L"left_3d", ProposedAnaglyphName(L"/a.b/left"));
}

}  // namespace
