// SPDX-License-Identifier: GPL-3.0-or-later
// The image-pair wizard on the headless host over photos that ImageMagick cuts from one scene:
// one or three ticked photos keep the image page with message 30864; of two, the wider one
// comes first whatever the list order; fewer than two points keep the points page with message
// 30051; the alignment page finds the cut's offset, switches, fades and moves the second photo
// and restores the alignment; the full-size pair is made on Next, a save into a folder that
// cannot hold files shows message 30330 and keeps the wizard, a good one writes both photos and
// their reduced copies and ends it, as identify and ImageMagick's own crop of the scene read
// them. On the points page the Delete key deletes a pair in both views and the swap exchanges
// the slots and the views; a sepia box enables the strength and the middle button on the
// preview switches the opacity; the turn buttons, the crop box and the swap act on the record,
// and a return from the points page drops a manual move. The finish page's names, reduction,
// stored and chosen format.
#include "klu/wizards/image_pair/image_pair_sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/kim_format_ids.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/dialogs/format_select/format_select_dialog.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/shell/shell_helpers.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/com/unknown.h"
#include "platform/ui/button.h"
#include "platform/ui/keys.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/text.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;
using imageops_test::RunTool;
using panorama_view_test::AnswerNextBox;
constexpr wchar_t kKey[] = L"Dialogs\\RQD";
// The wider photo is the scene's 720 x 480 top left; the narrower one its 660 x 440 part from
// (30, 12).
constexpr int kCutX = 30, kCutY = 12, kCutWidth = 660, kCutHeight = 440;

// Going through env finds the tool on the PATH. A failing tool is reported with its error text,
// but the test goes on with whatever was printed.
std::string Output(const std::vector<std::string>& arguments) {
  const auto run = kelvo::test::RunProgram("/usr/bin/env", arguments);
  EXPECT_EQ(0, run.exit_code) << run.err;
  return run.out;
}

// Gives text such as "JPEG 640 427", which the tests compare whole or take apart with sscanf.
std::string Identify(const fs::path& file) { return Output({"identify", "-format", "%m %w %h", file.string()}); }

// Each argument list becomes one parenthesised ImageMagick image expression, so a side may be a
// plain file or a file followed by operators such as a crop. A higher result means more alike
// pictures.
double Psnr(const std::vector<std::string>& first, const std::vector<std::string>& second) {
  std::vector<std::string> arguments{"sh", "-c", "compare -metric PSNR \\( "};
  for (const std::string& a : first) arguments[2] += "'" + a + "' ";
  arguments[2] += "\\) \\( ";
  for (const std::string& a : second) arguments[2] += "'" + a + "' ";
  // compare prints the metric on the error stream, hence the redirection. It also exits with 1 for
  // pictures that merely differ, so the closing true keeps Output from reporting that as a
  // failure.
  arguments[2] += "\\) null: 2>&1; true";
  // Text that is not a number reads as 0, which falls below the limits the tests set, so an error
  // message from the tool fails the check.
  return std::atof(Output(arguments).c_str());
}

// The photos are made once for the whole suite, while the context and the folder are opened anew
// for each test.
class ImagePairSheetTest : public ShellDialogTest {
 protected:
  ImagePairSheetTest() : ShellDialogTest("Software\\KelvoImagePairSheetTest") {}
  static void SetUpTestSuite() {
    dir_ = new fs::path(kelvo::test::MakeTempDir("image_pair_sheet"));
    fs::create_directories(*dir_ / "photos");
    // The fixed seed makes the same fractal scene on each run with the same tool. Its 760 x 500
    // pixels hold the three crops below, the farthest of which reaches x 740 and y 480.
    RunTool({"convert", "-seed", "7", "-size", "760x500", "plasma:fractal", "-blur", "0x1", "-depth", "8",
             Scene().string()});
    // The crop must match kCutX, kCutY, kCutWidth and kCutHeight, from which the tests work out
    // the expected offset and size. +repage drops the crop's position, leaving an ordinary image
    // with its origin at 0.
    RunTool({"convert", Scene().string(), "-crop", "660x440+30+12", "+repage", Photo("a_narrow.png").string()});
    RunTool({"convert", Scene().string(), "-crop", "720x480+0+0", "+repage", Photo("b_wide.png").string()});
    // The third photo exists so that a selection of three can be tried.
    RunTool({"convert", Scene().string(), "-crop", "700x460+40+0", "+repage", Photo("c_other.png").string()});
  }
  static void TearDownTestSuite() { delete dir_; }
  static fs::path Scene() { return *dir_ / "scene.png"; }
  static fs::path Photo(const std::string& name) { return *dir_ / "photos" / name; }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    IUnknown* handle = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide((*dir_ / "photos").string()).c_str());
    ASSERT_NE(handle, nullptr);
    // The photos were written by the suite itself, so the folder is made to look at the disk again
    // before its contents are used.
    KdaFolderForceRescan(handle);
    // The interface pointer holds its own reference, so the handle it came from can be closed on
    // the next line.
    handle->QueryInterface(IID_IKdaFolder, folder_.PutVoid());
    KdaFolderClose(handle);
    folder_->CheckForEvents();
  }
  void TearDown() override {
    // The reverse of SetUp: the folder reference goes before the context it was opened with, and
    // the library is closed last. The null check covers a SetUp that stopped before the context
    // was made.
    folder_.Reset();
    if (context_ != nullptr) KdaContextClose(context_);
    KdaDone();
    ShellDialogTest::TearDown();
  }
  // From the start page to the image page, the rows whose names hold one of the parts ticked.
  static void ToImagePage(CRQDSheet& sheet, const std::vector<std::string>& parts) {
    sheet.PressButton(PSBTN_NEXT);
    ASSERT_EQ(&sheet.imagePage, sheet.GetActivePage());
    for (int row = 0; row < sheet.imagePage.GetImageCount(); ++row) {
      const std::wstring path = sheet.imagePage.GetImagePath(row);
      // The name parts are looked for anywhere in the path, and each row is set one way or the
      // other, so ticks the page made by itself do not matter.
      bool wanted = false;
      for (const std::string& part : parts) wanted = wanted || path.find(kp::Utf8ToWide(part)) != std::wstring::npos;
      sheet.imagePage.List().SetItemCheck(row, wanted ? 1 : 0);
    }
  }
  // Points put in the first view, their partners dragged where the cut puts them.
  static void MatchPoints(CRQDSheet& sheet, const std::vector<POINT>& placed) {
    CRQDWizardSetPoints& page = sheet.pointsPage;
    const float f1 = sheet.data.first.previewFactor, f2 = sheet.data.second.previewFactor;
    for (const POINT& p : placed) {
      // Adding the point and sending the message stands for a click in the left view; the page
      // answers by putting a partner into the right view, which is then moved to the exact place.
      page.setPoints.left.AddPoint(static_cast<float>(p.x), static_cast<float>(p.y));
      ::SendMessageW(page.m_hWnd, kSetPointsAdded, p.x, p.y);
      const int i = page.setPoints.right.pointCount - 1;
      // Up to full pixels, across by the cut, down to the second preview: with both factors 0.5, x
      // 60 is 120 in the wide photo, 90 in the narrow one and 45 in its preview.
      page.setPoints.right.points[i][0] = (p.x / f1 - kCutX) * f2;
      page.setPoints.right.points[i][1] = (p.y / f1 - kCutY) * f2;
    }
  }

  // Static because the test framework makes a new fixture object for each test, while the photos
  // are shared.
  static fs::path* dir_;
  tagKdaContext* context_ = nullptr;
  kp::ComPtr<IKdaFolder> folder_;
};

fs::path* ImagePairSheetTest::dir_ = nullptr;

TEST_F(ImagePairSheetTest, OnlyTwoTickedPhotosLeaveTheImagePageTheWiderFirst) {
  // One ticked photo is too few and three are too many; both must give the same message and keep
  // the page.
  const std::vector<std::vector<std::string>> wrong = {{"a_narrow"}, {"a_narrow", "b_wide", "c_other"}};
  for (const auto& selection : wrong) {
    SCOPED_TRACE(selection.size());
    CRQDSheet sheet(nullptr, context_, folder_.Get());
    std::wstring text;
    // DoModal blocks, so the steps are queued beforehand and run from inside its message loop.
    // Cancelling the sheet at the end is what lets DoModal return.
    host::WhenIdle([&] {
      ASSERT_NO_FATAL_FAILURE(ToImagePage(sheet, selection));
      // The answer has to be queued before the button is pressed, because the message box blocks
      // inside PressButton.
      AnswerNextBox(&text);
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        EXPECT_EQ(&sheet.imagePage, sheet.GetActivePage());
        sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
      });
    });
    ASSERT_NE(-1, sheet.DoModal());
    EXPECT_EQ(LoadText(kPairWrongSelectionText), text);
  }
  CRQDSheet sheet(nullptr, context_, folder_.Get());
  host::WhenIdle([&] {
    // The narrow photo sorts before the wide one by name, so finding the wide one in the first
    // slot shows that width and not list order decides.
    ASSERT_NO_FATAL_FAILURE(ToImagePage(sheet, {"a_narrow", "b_wide"}));
    sheet.PressButton(PSBTN_NEXT);
    EXPECT_EQ(&sheet.pointsPage, sheet.GetActivePage());
    EXPECT_NE(nullptr, std::wcsstr(sheet.data.first.path, L"b_wide")) << "the wider photo first";
    EXPECT_EQ(sheet.pointsPage.setPoints.left.preview, sheet.data.first.preview) << "and on the left";
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(-1, sheet.DoModal());
}

TEST_F(ImagePairSheetTest, ThePairIsAlignedFadedMadeAndSavedWithReducedCopies) {
  const fs::path out = *dir_ / "out";
  fs::create_directories(out);
  CRQDSheet sheet(nullptr, context_, folder_.Get());
  std::wstring tooFew, failure;
  bool stayedOpen = false;
  host::WhenIdle([&] {
    ASSERT_NO_FATAL_FAILURE(ToImagePage(sheet, {"a_narrow", "b_wide"}));
    sheet.PressButton(PSBTN_NEXT);
    ASSERT_EQ(&sheet.pointsPage, sheet.GetActivePage());
    // A single pair, one short of the two that StorePairPoints needs.
    MatchPoints(sheet, {{60, 60}});
    AnswerNextBox(&tooFew);
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      ASSERT_EQ(&sheet.pointsPage, sheet.GetActivePage()) << "one point pair is too few";
      // The refused pair is still in the views, so these three bring the count to four.
      MatchPoints(sheet, {{320, 70}, {90, 220}, {300, 240}});
      sheet.PressButton(PSBTN_NEXT);
      ASSERT_EQ(&sheet.pairPage, sheet.GetActivePage());
      CRQDCreatePair& page = sheet.pairPage;
      PairData& data = sheet.data;
      // The second photo's origin lies (30, 12) full pixels into the first.
      EXPECT_NEAR(data.dx / data.first.previewFactor, kCutX, 2);
      EXPECT_NEAR(data.dy / data.first.previewFactor, kCutY, 2);
      // Kept to check the moves below against, and to show that recomputing brings back exactly
      // these values.
      const float alignedX = data.dx, alignedY = data.dy;
      const HWND pageWindow = page.m_hWnd;
      const auto click = [pageWindow](UINT id) {
        ::SendMessageW(pageWindow, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
      };
      const auto recompute = [pageWindow] {
        return ::IsWindowEnabled(::GetDlgItem(pageWindow, CRQDCreatePair::kRecomputeId));
      };
      // Nothing has been moved yet, so there is no alignment to restore and the button must be
      // disabled.
      EXPECT_FALSE(recompute());
      EXPECT_EQ(50, data.opacity);
      // From 50 the switch goes to 100, and from 100 to 0. The second click also gives the fade
      // its starting value.
      click(CRQDCreatePair::kSwitchId);
      EXPECT_EQ(100, data.opacity);
      EXPECT_EQ(100, static_cast<int>(page.opacitySlider.GetValue()));
      click(CRQDCreatePair::kSwitchId);
      EXPECT_EQ(0, data.opacity);
      // The fade climbs by ten at each tick and stops on the first tick that finds 100.
      click(CRQDCreatePair::kFadeId);
      std::vector<int> seen{data.opacity};
      // The timer messages are sent by hand, so the fade is checked tick by tick without waiting
      // for real time.
      for (int tick = 0; tick < 10; ++tick) {
        ::SendMessageW(page.m_hWnd, WM_TIMER, CRQDCreatePair::kFadeTimer, 0);
        seen.push_back(data.opacity);
      }
      EXPECT_EQ((std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), seen);
      EXPECT_EQ(1, page.fading) << "one tick after 100 still to come";
      ::SendMessageW(page.m_hWnd, WM_TIMER, CRQDCreatePair::kFadeTimer, 0);
      EXPECT_EQ(0, page.fading);
      EXPECT_EQ(100, data.opacity);
      // Started again so that the move that follows has a running fade to stop.
      click(CRQDCreatePair::kFadeId);
      ::SendMessageW(page.m_hWnd, WM_TIMER, CRQDCreatePair::kFadeTimer, 0);
      click(CRQDCreatePair::kRightId);
      EXPECT_EQ(0, page.fading) << "a move stops the fade";
      EXPECT_FLOAT_EQ(alignedX + data.horizontalStep, data.dx);
      EXPECT_TRUE(recompute());
      ::PostMessageW(page.preview.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
      // The key was posted rather than sent, so it is handled only when the message loop runs
      // again; the checks wait for that.
      host::WhenIdle([&, click, recompute, alignedX, alignedY] {
        PairData& data = sheet.data;
        EXPECT_FLOAT_EQ(alignedY + data.verticalStep, data.dy) << "the down key moves the second photo down";
        click(CRQDCreatePair::kRecomputeId);
        EXPECT_FLOAT_EQ(alignedX, data.dx) << "recompute restores the alignment";
        EXPECT_FALSE(recompute());
        click(CRQDCreatePair::kSwitchId);
        // Leaving the page forward makes the full-size pair, which is why the record holds results
        // on the finish page.
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_EQ(&sheet.finishPage, sheet.GetActivePage());
        ASSERT_NE(0u, data.resultFirst);
        EXPECT_EQ(L"b_wide_pair.jpg", sheet.finishPage.firstName);
        EXPECT_EQ(L"a_narrow_pair.jpg", sheet.finishPage.secondName);
        // No file can be made under /proc: one message for each of the four files.
        CHistoryComboBox& combo = sheet.finishPage.folderCombo;
        combo.AddToHistory(L"/proc", FALSE);
        int boxes = 0;
        // Answers an unknown number of boxes: each callback closes one and queues the next. It
        // stops at a window without the message text control 0xFFFF, so it does not press OK on
        // the wizard itself.
        std::function<void()> answer = [&] {
          host::WhenIdle([&] {
            if (::GetDlgItem(::GetActiveWindow(), 0xFFFF) == nullptr) return;
            ++boxes;
            wchar_t line[512] = {};
            ::GetDlgItemTextW(::GetActiveWindow(), 0xFFFF, line, 512);
            failure = line;
            ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
            answer();
          });
        };
        // Armed before the Save click, since the boxes come up and block while that message is
        // being handled.
        answer();
        ::SendMessageW(sheet.finishPage.m_hWnd, WM_COMMAND, MAKEWPARAM(CRQDFinish::kSaveId, BN_CLICKED), 0);
        // Two photos and two reduced copies, and each failure is told separately.
        EXPECT_EQ(4, boxes);
        stayedOpen = ::IsWindow(sheet.m_hWnd) && sheet.GetActivePage() == &sheet.finishPage;
        // Ends the chain, so that a callback still waiting does not queue another during the good
        // save.
        answer = [] {};
        // A save that succeeds closes the sheet by itself, so no Cancel is posted in this test.
        combo.AddToHistory(kp::Utf8ToWide(out.string()).c_str(), FALSE);
        ::SendMessageW(sheet.finishPage.m_hWnd, WM_COMMAND, MAKEWPARAM(CRQDFinish::kSaveId, BN_CLICKED), 0);
      });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(LoadText(kPairTooFewPointsText), tooFew);
  EXPECT_EQ(LoadText(kPairSaveFailedText), failure);
  EXPECT_TRUE(stayedOpen);
  // The default of -1 is no format, so a value that was never written would fail here.
  EXPECT_EQ(static_cast<int>(kKimFormatJPEG), KbaLoadRegIntW(kKey, L"Format", -1, -1, 1000, 0))
      << "the format is written back";
  const std::string first = (out / "b_wide_pair.jpg").string(), second = (out / "a_narrow_pair.jpg").string();
  const std::string size = Identify(first);
  EXPECT_EQ(size, Identify(second)) << "both photos at one size";
  int width = 0, height = 0;
  ASSERT_EQ(2, std::sscanf(size.c_str(), "JPEG %d %d", &width, &height)) << size;
  // The common area is kept in whole preview pixels and scaled up to the file's size, so each edge
  // can be off by a few full pixels.
  EXPECT_NEAR(width, kCutWidth, 3);
  EXPECT_NEAR(height, kCutHeight, 3);
  // The copy is 640 wide and its height follows rounded: 660 x 440 gives 426.67 and so 427.
  const std::string reduced = "JPEG 640 " + std::to_string(static_cast<int>(640.0 / width * height + 0.5));
  EXPECT_EQ(reduced, Identify((out / "b_wide_pair_small.jpg").string()));
  EXPECT_EQ(reduced, Identify((out / "a_narrow_pair_small.jpg").string()));
  // The first photo cut to the common area is the scene's own cut there.
  const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(kCutX) + "+" +
                           std::to_string(kCutY);
  // The wide photo starts at the scene's own corner, so its common area lies at the cut's position
  // in the scene as well. The limit leaves room for JPEG loss and a pixel of rounding.
  EXPECT_GT(Psnr({first}, {Scene().string(), "-crop", crop, "+repage"}), 28);
  // The second photo has also been resized and sharpened, so this limit is lower than the one
  // above.
  EXPECT_GT(Psnr({first}, {second}), 24) << "the pair shows the same scene";
}

TEST_F(ImagePairSheetTest, PointsAreDeletedInBothViewsThePhotosSwapAndSepiaEnablesTheStrength) {
  CRQDSheet sheet(nullptr, context_, folder_.Get());
  // The starting values here and below are ones the checks reject, so a callback that stops early
  // cannot pass unnoticed.
  int leftAfterDelete = -1, rightAfterDelete = -1;
  bool swappedSlots = false, swappedViews = false, strengthBefore = true, strengthWithSepia = false;
  int sepiaFirst = 0, opacityAfterMiddleClick = 0;
  host::WhenIdle([&] {
    ASSERT_NO_FATAL_FAILURE(ToImagePage(sheet, {"a_narrow", "b_wide"}));
    sheet.PressButton(PSBTN_NEXT);
    ASSERT_EQ(&sheet.pointsPage, sheet.GetActivePage());
    CRQDSetPoints& views = sheet.pointsPage.setPoints;
    MatchPoints(sheet, {{60, 60}, {200, 150}});
    // Selects the first of the two pairs; deleting it must leave one point in each view, not just
    // in the one that gets the key.
    views.OnPointSelected(0);
    // The Delete key deletes the selected pair, whichever control has the focus.
    ::PostMessageW(views.right.m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
    host::WhenIdle([&] {
      leftAfterDelete = views.left.pointCount, rightAfterDelete = views.right.pointCount;
      // Remembers the wide photo's image by its handle, so the checks can tell that the same image
      // moved to the second slot and the right view instead of being loaded again.
      const HIMAGE wide = sheet.data.first.preview;
      ::SendMessageW(sheet.pointsPage.m_hWnd, WM_COMMAND, MAKEWPARAM(CRQDWizardSetPoints::kSwapId, BN_CLICKED), 0);
      swappedSlots = std::wcsstr(sheet.data.first.path, L"a_narrow") != nullptr && sheet.data.second.preview == wide;
      swappedViews = views.left.preview == sheet.data.first.preview && views.right.preview == wide;
      ::SendMessageW(sheet.pointsPage.m_hWnd, WM_COMMAND, MAKEWPARAM(CRQDWizardSetPoints::kSwapId, BN_CLICKED), 0);
      // The second swap has put the wide photo first again, as MatchPoints needs. The pair that
      // survived the deletion is dropped so that only the three new ones count.
      views.ClearPoints();
      MatchPoints(sheet, {{320, 70}, {90, 220}, {300, 240}});
      sheet.PressButton(PSBTN_NEXT);
      ASSERT_EQ(&sheet.pairPage, sheet.GetActivePage());
      CRQDCreatePair& page = sheet.pairPage;
      strengthBefore = ::IsWindowEnabled(page.strengthSlider.m_hWnd) != FALSE;
      ::CheckDlgButton(page.m_hWnd, CRQDCreatePair::kSepiaFirstId, BST_CHECKED);
      ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CRQDCreatePair::kSepiaFirstId, BN_CLICKED), 0);
      // The slider and its label must be enabled together, so one result covers both.
      strengthWithSepia = ::IsWindowEnabled(page.strengthSlider.m_hWnd) != FALSE &&
                          ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, CRQDCreatePair::kStrengthLabelId)) != FALSE;
      sepiaFirst = sheet.data.sepiaFirst;
      ::SendMessageW(page.preview.m_hWnd, WM_MBUTTONDOWN, 0, MAKELPARAM(20, 20));
      // The opacity starts at 50, so one switch by the middle button gives 100. The click reaches
      // the page through the preview's WindowProc.
      opacityAfterMiddleClick = sheet.data.opacity;
      sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(1, leftAfterDelete);
  EXPECT_EQ(1, rightAfterDelete);
  EXPECT_TRUE(swappedSlots) << "the record's slots change places";
  EXPECT_TRUE(swappedViews) << "and so do the views";
  EXPECT_FALSE(strengthBefore) << "no sepia box ticked";
  EXPECT_TRUE(strengthWithSepia);
  EXPECT_EQ(1, sepiaFirst);
  EXPECT_EQ(100, opacityAfterMiddleClick) << "the middle button on the preview switches the opacity";
}

// The turn buttons, the crop box and the swap act on the record; going back to the points page
// and forward again computes the alignment anew, dropping a manual move.
TEST_F(ImagePairSheetTest, TheAlignmentPageTurnsCropsSwapsAndForgetsMovesOnReturn) {
  CRQDSheet sheet(nullptr, context_, folder_.Get());
  // turnedBack starts at 1 because the expected result is 0; a zero start would pass even if
  // nothing ran.
  float turned = 0, turnedBack = 1, dxAfterReturn = 0, dxAligned = 0;
  int cropOff = 1;
  bool swapped = false;
  host::WhenIdle([&] {
    ASSERT_NO_FATAL_FAILURE(ToImagePage(sheet, {"a_narrow", "b_wide"}));
    sheet.PressButton(PSBTN_NEXT);
    MatchPoints(sheet, {{320, 70}, {90, 220}, {300, 240}});
    sheet.PressButton(PSBTN_NEXT);
    ASSERT_EQ(&sheet.pairPage, sheet.GetActivePage());
    PairData& data = sheet.data;
    const HWND page = sheet.pairPage.m_hWnd;
    const auto click = [page](UINT id) { ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    dxAligned = data.dx;
    // The alignment may already hold a small angle, so the turns are measured as differences from
    // it.
    const float angle = data.angle;
    click(CRQDCreatePair::kTurnRightId);
    turned = data.angle - angle;
    click(CRQDCreatePair::kTurnLeftId);
    turnedBack = data.angle - angle;
    ::CheckDlgButton(page, CRQDCreatePair::kCropId, BST_UNCHECKED);
    // CheckDlgButton only changes the mark and sends no notification; the click message makes the
    // page read the box.
    click(CRQDCreatePair::kCropId);
    cropOff = data.cropToCommonArea;
    click(CRQDCreatePair::kSwapId);
    swapped = std::wcsstr(data.first.path, L"a_narrow") != nullptr;
    // Swapping back restores the order the points page was left with before the move and the
    // return are tried.
    click(CRQDCreatePair::kSwapId);
    // The manual move that the way back and forward must discard; without it the final comparison
    // would prove nothing.
    click(CRQDCreatePair::kLeftId);
    sheet.PressButton(PSBTN_BACK);
    sheet.PressButton(PSBTN_NEXT);
    dxAfterReturn = data.dx;
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_FLOAT_EQ(sheet.data.rotationStep, turned);
  EXPECT_FLOAT_EQ(0, turnedBack);
  EXPECT_EQ(0, cropOff);
  EXPECT_TRUE(swapped) << "the narrower photo comes first after the swap";
  EXPECT_FLOAT_EQ(dxAligned, dxAfterReturn) << "the manual move is gone";
}

TEST_F(ImagePairSheetTest, TheStoredFormatNamesTheFilesAndConvertsThem) {
  // Stored before the sheet is made, so that the wizard finds these settings and not its defaults.
  KbaSaveRegIntW(kKey, L"Format", static_cast<int>(kKimFormatPNG), 0);
  KbaSaveRegIntW(kKey, L"BitDepth", 8, 0);
  CRQDSheet sheet(nullptr, context_, folder_.Get());
  const fs::path out = *dir_ / "png";
  fs::create_directories(out);
  host::WhenIdle([&] {
    // A pair of ready results, as the alignment page leaves them.
    wcscpy(sheet.data.first.path, kp::Utf8ToWide(Photo("b_wide.png").string()).c_str());
    wcscpy(sheet.data.second.path, kp::Utf8ToWide(Photo("a_narrow.png").string()).c_str());
    // Both results are 24-bit, so palette files at the end show that the stored depth of 8 was
    // applied. The sheet takes them as if the alignment page had made them, and the image and
    // points pages are skipped.
    sheet.data.resultFirst = imageops_test::RandomPicture(600, 400, 24, 3);
    sheet.data.resultSecond = imageops_test::RandomPicture(600, 400, 24, 4);
    sheet.SetActivePage(&sheet.finishPage);
    EXPECT_EQ(L"b_wide_pair.png", sheet.finishPage.firstName);
    sheet.finishPage.folderCombo.AddToHistory(kp::Utf8ToWide(out.string()).c_str(), FALSE);
    ::SendMessageW(sheet.finishPage.m_hWnd, WM_COMMAND, MAKEWPARAM(CRQDFinish::kSaveId, BN_CLICKED), 0);
  });
  // No Cancel is posted: DoModal returns because the save succeeds and closes the wizard.
  ASSERT_NE(-1, sheet.DoModal());
  // 600 x 400 fits: the reduced pass writes the same names again, no copies with the suffix.
  for (const char* name : {"b_wide_pair.png", "a_narrow_pair.png"}) {
    // The type is asked for along with the size, as a PNG of the right size could still be true
    // colour.
    EXPECT_EQ("PNG 600 400 Palette", Output({"identify", "-format", "%m %w %h %[type]", (out / name).string()}));
  }
  EXPECT_FALSE(fs::exists(out / "b_wide_pair_small.png"));
  EXPECT_EQ(8, KbaLoadRegIntW(kKey, L"BitDepth", 0, 0, 64, 0)) << "the settings are written back";
}

// Choosing PNG in the format dialog gives both names the PNG extension; Cancel keeps them.
TEST_F(ImagePairSheetTest, ChoosingAnotherFormatChangesBothExtensions) {
  CRQDSheet sheet(nullptr, context_, folder_.Get());
  std::wstring namesAfterCancel, firstAfterPng, secondAfterPng, shownAfterPng;
  // Queued before the format button is clicked, because the dialog is modal and holds that click
  // until it is answered.
  const auto answerFormat = [](bool png) {
    host::WhenIdle([png] {
      // The cast gives null when some other window is active, so the test stops there instead of
      // posting OK or Cancel to it.
      auto* dialog = dynamic_cast<CFormatSelectDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
      ASSERT_NE(dialog, nullptr) << "the format dialog is up";
      if (png) {
        const HWND combo = ::GetDlgItem(dialog->page.m_hWnd, CFormatFilterPage::kFormatList);
        const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
          // The entry is found by the format number stored with it, not by its text or position,
          // so the order and wording of the list do not matter.
          if (static_cast<UINT>(::SendMessageW(combo, CB_GETITEMDATA, i, 0)) != kKimFormatPNG) continue;
          ::SendMessageW(combo, CB_SETCURSEL, i, 0);
          ::SendMessageW(dialog->page.m_hWnd, WM_COMMAND, MAKEWPARAM(CFormatFilterPage::kFormatList, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo));
        }
      }
      ::PostMessageW(dialog->m_hWnd, WM_COMMAND, png ? IDOK : IDCANCEL, 0);
    });
  };
  host::WhenIdle([&] {
    wcscpy(sheet.data.first.path, kp::Utf8ToWide(Photo("b_wide.png").string()).c_str());
    wcscpy(sheet.data.second.path, kp::Utf8ToWide(Photo("a_narrow.png").string()).c_str());
    sheet.SetActivePage(&sheet.finishPage);
    const HWND page = sheet.finishPage.m_hWnd;
    // Cancel is tried first, while both names still have the JPEG extension, so that any change it
    // made would show.
    answerFormat(false);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(CRQDFinish::kFormatId, BN_CLICKED), 0);
    namesAfterCancel = sheet.finishPage.firstName + L" " + sheet.finishPage.secondName;
    answerFormat(true);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(CRQDFinish::kFormatId, BN_CLICKED), 0);
    firstAfterPng = sheet.finishPage.firstName;
    // The second name is read from the control instead of the member, which proves that the page
    // also refreshed what it shows.
    wchar_t shown[260] = {};
    ::GetDlgItemTextW(page, CRQDFinish::kSecondNameId, shown, 260);
    shownAfterPng = shown;
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(L"b_wide_pair.jpg a_narrow_pair.jpg", namesAfterCancel);
  EXPECT_EQ(L"b_wide_pair.png", firstAfterPng);
  EXPECT_EQ(L"a_narrow_pair.png", shownAfterPng) << "the name field shows the new name";
}

TEST(ImagePairNames, NamesFoldersAndReducedSizes) {
  EXPECT_EQ(L"b_pair.jpg", PairOutputName(L"/x/y.z/b.png", L"_pair", L".jpg"));
  // The dot in the folder y.z is not an extension; only a dot after the last separator counts.
  EXPECT_EQ(L"noext_pair.jpg", PairOutputName(L"/x/y.z/noext", L"_pair", L".jpg"));
  EXPECT_EQ(L"bare_pair.jpg", PairOutputName(L"bare.tif", L"_pair", L".jpg"));
  EXPECT_EQ(L"b_pair.png", ReplaceExtension(L"b_pair.jpg", L".png"));
  EXPECT_EQ(L"/o/b_small.jpg", InsertBeforeExtension(L"/o/b.jpg", L"_small"));
  // A name without an extension comes back unchanged, with no suffix, even though its folder holds
  // a dot.
  EXPECT_EQ(L"/o.d/b", InsertBeforeExtension(L"/o.d/b", L"_small"));
  // An empty folder stays empty; adding a separator would turn it into the root folder.
  EXPECT_EQ(L"", PairOutputFolder(L""));
  EXPECT_EQ(L"/o/", PairOutputFolder(L"/o"));
  EXPECT_EQ(L"/o/", PairOutputFolder(L"/o/"));
  // The picture is fitted into 640 x 480 by the smaller of the two ratios. 480 x 1000 takes 480 /
  // 1000 = 0.48, so 230.4 becomes 230; 1000 x 480 takes 0.64, so 307.2 becomes 307. One that
  // already fits, 640 x 480 included, is refused and leaves the outputs at 0.
  const struct {
    int w, h;
    bool reduced;
    int rw, rh;
  } cases[] = {{3000, 2000, true, 640, 427}, {600, 400, false, 0, 0}, {640, 480, false, 0, 0},
               {480, 1000, true, 230, 480}, {1000, 480, true, 640, 307}};
  for (const auto& c : cases) {
    int rw = 0, rh = 0;
    EXPECT_EQ(c.reduced, ReducedPairSize(c.w, c.h, &rw, &rh)) << c.w << "x" << c.h;
    EXPECT_EQ(c.rw, rw) << c.w << "x" << c.h;
    EXPECT_EQ(c.rh, rh) << c.w << "x" << c.h;
  }
}

}  // namespace
