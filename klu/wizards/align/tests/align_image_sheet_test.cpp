// SPDX-License-Identifier: GPL-3.0-or-later
// The image alignment wizard on the headless host over folders of photos ImageMagick makes from
// one noisy scene: fewer than two ticked photos or photos of two sizes keep the image page with
// their messages; photos that already line up run only the probe, leave both check boxes off
// and are saved uncropped; a shifted photo runs the whole pass, turns both boxes on (turning
// alignment off clears the crop) and every photo is saved cropped to the common area, as
// identify reads the files. The noise reduction wizard over the same pages: its create-image
// page takes the crop from the points page, recomputes when it changes and combines at full
// size on Next, storing its settings.
#include "klu/wizards/align/align_image_wizard.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/kim.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/shell/shell_helpers.h"
#include "klu/wizards/align/multiexposure_denoise_wizard.h"
#include "klu/wizards/align/remove_movement_wizard.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/com/unknown.h"
#include "platform/ui/button.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/text.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;
using imageops_test::RunTool;
using panorama_view_test::AnswerNextBox;
constexpr wchar_t kKey[] = L"Dialogs\\AlignImage";

std::string Identify(const fs::path& file) {
  const auto run = kelvo::test::RunProgram("/usr/bin/env", {"identify", "-format", "%m %w %h", file.string()});
  EXPECT_EQ(0, run.exit_code) << run.err;
  return run.out;
}

class AlignImageSheetTest : public ShellDialogTest {
 protected:
  AlignImageSheetTest() : ShellDialogTest("Software\\KelvoAlignImageSheetTest") {}
  static void SetUpTestSuite() {
    dir_ = new fs::path(kelvo::test::MakeTempDir("align_sheet"));
    RunTool({"convert", "-seed", "7", "-size", "600x400", "plasma:fractal", "-seed", "3", "-attenuate", "1.5", "+noise",
             "Gaussian", "-depth", "8", (*dir_ / "scene.png").string()});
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

  // A folder of JPEG photos of the scene, each as ImageMagick's scale-rotate-translate moves it
  // ("" for the scene itself, "size" for a smaller copy).
  fs::path Photos(const std::string& name, const std::vector<std::string>& moves) {
    const fs::path folder = *dir_ / name;
    fs::create_directories(folder);
    for (size_t i = 0; i < moves.size(); ++i) {
      std::vector<std::string> arguments{"convert", (*dir_ / "scene.png").string()};
      if (moves[i] == "size") {
        arguments.insert(arguments.end(), {"-resize", "300x200!"});
      } else if (!moves[i].empty()) {
        arguments.insert(arguments.end(), {"-virtual-pixel", "white", "-distort", "SRT", moves[i]});
      }
      arguments.insert(arguments.end(), {"-quality", "95", (folder / (std::string(1, 'a' + i) + ".jpg")).string()});
      RunTool(arguments);
    }
    return OpenFolder(folder);
  }

  fs::path OpenFolder(const fs::path& folder) {
    IUnknown* handle = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(folder.string()).c_str());
    EXPECT_NE(handle, nullptr);
    KdaFolderForceRescan(handle);
    handle->QueryInterface(IID_IKdaFolder, folder_.PutVoid());
    KdaFolderClose(handle);
    folder_->CheckForEvents();
    return folder;
  }

  static fs::path* dir_;
  tagKdaContext* context_ = nullptr;
  kp::ComPtr<IKdaFolder> folder_;
};

fs::path* AlignImageSheetTest::dir_ = nullptr;

TEST_F(AlignImageSheetTest, FewerThanTwoPhotosOrTwoSizesKeepTheImagePage) {
  Photos("mixed", {"", "size"});
  CAlignImageSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  std::wstring few, sizes;
  host::WhenIdle([&] {
    ASSERT_EQ(2, sheet.m_selectPage.GetImageCount());
    sheet.m_selectPage.List().SetItemCheck(1, 0);
    AnswerNextBox(&few);
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      EXPECT_EQ(&sheet.m_selectPage, sheet.GetActivePage());
      sheet.m_selectPage.List().SetItemCheck(1, 1);
      AnswerNextBox(&sizes);
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        EXPECT_EQ(&sheet.m_selectPage, sheet.GetActivePage());
        EXPECT_EQ(sheet.m_imageSet.GetCount(), 0) << "the set is emptied";
        sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
      });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(LoadText(kAlignTooFewText), few);
  EXPECT_EQ(LoadText(kAlignSizesDifferText), sizes);
}

TEST_F(AlignImageSheetTest, PhotosThatLineUpRunOnlyTheProbeAndAreSavedWhole) {
  const fs::path folder = Photos("still", {"", "", "", ""});
  CAlignImageSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  host::WhenIdle([&] {
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      CAlignSetPoints& page = sheet.m_pointsPage;
      EXPECT_EQ(&page, sheet.GetActivePage());
      EXPECT_EQ(page.m_preview.m_displayState, kPreviewShowMessage);
      EXPECT_EQ(std::wstring(page.m_preview.m_title), LoadText(32110));
      EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, CAlignSetPoints::kAutoAlignId), BST_UNCHECKED);
      EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, CAlignSetPoints::kCropId), BST_UNCHECKED);
      EXPECT_EQ(sheet.m_imageSet.GetAlignedImage(3), HIMAGE{0}) << "the probe looks at three photos, no full pass ran";
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        EXPECT_EQ(&sheet.m_finishPage, sheet.GetActivePage());
        sheet.PressButton(PSBTN_FINISH);
      });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  for (const char* name : {"a_align.jpg", "b_align.jpg", "c_align.jpg", "d_align.jpg"})
    EXPECT_EQ(Identify(folder / name), "JPEG 600 400") << name;
}

TEST_F(AlignImageSheetTest, AShiftedPhotoIsAlignedAndEveryPhotoCroppedToTheCommonArea) {
  const fs::path folder = Photos("shifted", {"", "300.5,200.5 1 0 312.5,194.5"});
  CAlignImageSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  host::WhenIdle([&] {
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      CAlignSetPoints& page = sheet.m_pointsPage;
      EXPECT_EQ(std::wstring(page.m_preview.m_title), LoadText(32108));
      EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, CAlignSetPoints::kAutoAlignId), BST_CHECKED);
      EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, CAlignSetPoints::kCropId), BST_CHECKED);
      const auto click = [&](UINT id) {
        ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
      };
      ::CheckDlgButton(page.m_hWnd, CAlignSetPoints::kAutoAlignId, BST_UNCHECKED);
      click(CAlignSetPoints::kAutoAlignId);
      EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, CAlignSetPoints::kCropId), BST_UNCHECKED);
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, CAlignSetPoints::kCropId)));
      ::CheckDlgButton(page.m_hWnd, CAlignSetPoints::kAutoAlignId, BST_CHECKED);
      click(CAlignSetPoints::kAutoAlignId);
      EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, CAlignSetPoints::kCropId), BST_CHECKED);
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] { sheet.PressButton(PSBTN_FINISH); });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  // The second photo shows the scene 12 pixels right and 6 up: the common area loses that much.
  const std::string first = Identify(folder / "a_align.jpg");
  EXPECT_EQ(first, Identify(folder / "b_align.jpg"));
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(first.c_str(), "JPEG %d %d", &w, &h), 2) << first;
  EXPECT_NEAR(w, 600 - 12, 2);
  EXPECT_NEAR(h, 400 - 6, 2);
}

// The shifted pair combined: the crop that the points page chose shows on the create-image page
// and crops the preview; turning it off there gives the whole frame, turning sharpening off
// greys its strength, and Next combines the photos at full size and stores the settings.
TEST_F(AlignImageSheetTest, TheNoiseWizardCombinesWithTheCropThePointsPageChose) {
  constexpr wchar_t kDenoiseKey[] = L"Dialogs\\MultiexposureDenoise";
  Photos("noisy", {"", "300.5,200.5 1 0 312.5,194.5"});
  CMultiexposureDenoiseSheet sheet(nullptr, kDenoiseKey, 7, context_, folder_.Get());
  int croppedWidth = 0, wholeWidth = 0, finalWidth = 0;
  host::WhenIdle([&] {
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      EXPECT_EQ(::IsDlgButtonChecked(sheet.m_pointsPage.m_hWnd, CAlignSetPoints::kCropId), BST_CHECKED);
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        CMultiexposureDenoiseCreateImage& page = sheet.m_createPage;
        ASSERT_EQ(&page, sheet.GetActivePage());
        EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, CMultiexposureDenoiseCreateImage::kAutoCropId), BST_CHECKED);
        EXPECT_EQ(page.m_preview.m_settings.removeDifferencesThreshold, 75) << "the stored default, not the slider's first";
        EXPECT_EQ(page.m_preview.GetImage(), sheet.m_imageSet.GetResultImage());
        croppedWidth = KIMWidth(sheet.m_imageSet.GetResultImage());
        ::CheckDlgButton(page.m_hWnd, CMultiexposureDenoiseCreateImage::kAutoCropId, BST_UNCHECKED);
        ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CMultiexposureDenoiseCreateImage::kAutoCropId, BN_CLICKED),
                       0);
        wholeWidth = KIMWidth(sheet.m_imageSet.GetResultImage());
        ::CheckDlgButton(page.m_hWnd, CMultiexposureDenoiseCreateImage::kSharpenId, BST_UNCHECKED);
        ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CMultiexposureDenoiseCreateImage::kSharpenId, BN_CLICKED),
                       0);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, CMultiexposureDenoiseCreateImage::kSharpenLabelId)));
        sheet.PressButton(PSBTN_NEXT);
        host::WhenIdle([&] {
          EXPECT_EQ(&sheet.m_finishPage, sheet.GetActivePage());
          finalWidth = KIMWidth(sheet.m_imageSet.GetResultImage());
          sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
      });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_NEAR(croppedWidth, 600 - 12, 2);
  EXPECT_EQ(wholeWidth, 600);
  EXPECT_EQ(finalWidth, 600);
  EXPECT_EQ(LoadMultiexposureSettings(kDenoiseKey).sharpen, 0) << "Next stores the settings";
}

}  // namespace

namespace {

// Points placed by hand on the second photo: each new reference point gets its partner by
// matching (the first one without an estimate), one pair cannot be shown aligned, the overlay
// of unchanged points reuses its alignment, and applying gives the photo the transform.
TEST_F(AlignImageSheetTest, PointsPlacedByHandFindTheirPartnersAndAlignThePhoto) {
  Photos("manual", {"", "300.5,200.5 1 0 312.5,194.5"});
  CAlignImageSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  host::WhenIdle([&] {
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      CAlignSetPoints& page = sheet.m_pointsPage;
      const auto click = [&](UINT id) { ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
      ::SendDlgItemMessageW(page.m_hWnd, CAlignSetPoints::kListId, LB_SETCURSEL, 0, 0);
      ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CAlignSetPoints::kListId, LBN_SELCHANGE), 0);
      click(CAlignSetPoints::kManualId);
      EXPECT_EQ(page.m_viewMode, 3);
      EXPECT_GT(page.m_points.left.pointCount, 2) << "the editors show the pairs of the automatic alignment";
      click(CAlignSetPoints::kDeleteAllId);
      // The scene moved 12 right and 6 up: in the small copies (two thirds) 8 and 4.
      const POINT placed[] = {{80, 90}, {300, 70}, {150, 220}};
      for (int i = 0; i < 3; ++i) {
        page.m_points.left.AddPoint(static_cast<float>(placed[i].x), static_cast<float>(placed[i].y));
        ::SendMessageW(page.m_hWnd, kSetPointsAdded, placed[i].x, placed[i].y);
        ASSERT_EQ(page.m_points.right.pointCount, i + 1);
        EXPECT_NEAR(page.m_points.right.points[i][0], placed[i].x + 8, 1) << "point " << i;
        EXPECT_NEAR(page.m_points.right.points[i][1], placed[i].y - 4, 1) << "point " << i;
        if (i == 0) {
          click(CAlignSetPoints::kViewOverlayId);
          EXPECT_EQ(page.m_viewMode, 3) << "one pair stays in the editors";
        }
      }
      click(CAlignSetPoints::kViewOverlayId);
      EXPECT_EQ(page.m_viewMode, 2);
      const HIMAGE cached = page.m_cacheImage;
      ASSERT_NE(cached, HIMAGE{0});
      click(CAlignSetPoints::kViewEditorsId);
      click(CAlignSetPoints::kViewOverlayId);
      EXPECT_EQ(page.m_cacheImage, cached) << "unchanged points keep their alignment";
      click(CAlignSetPoints::kApplyId);
      EXPECT_EQ(page.m_manual, 0);
      EXPECT_EQ(sheet.m_imageSet.GetAlignedImage(1), cached);
      double sx = 0, sy = 0, angle = 0;
      sheet.m_imageSet.GetTransform(1, &sx, &sy, &angle);
      EXPECT_NEAR(sx, -12, 1.6);
      EXPECT_NEAR(sy, 6, 1.6);
      EXPECT_EQ(sheet.m_imageSet.GetPairs(1, nullptr, nullptr), 3);
      sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
}

}  // namespace

namespace {

using imageops_test::Sample;

// The answer the next message box or dialog gets, and its text.
void AnswerNext(UINT answer, std::wstring* text = nullptr) {
  host::WhenIdle([answer, text] {
    const HWND box = ::GetActiveWindow();
    if (text) {
      wchar_t line[512] = {};
      ::GetDlgItemTextW(box, 0xFFFF, line, 512);
      *text = line;
    }
    ::PostMessageW(box, WM_COMMAND, answer, 0);
  });
}

// A client point of the preview over the image pixel.
POINT ClientOver(const CRemoveMovementControl& preview, POINT pixel) {
  RECT client{};
  ::GetClientRect(preview.m_hWnd, &client);
  POINT best{-1, -1}, at{};
  long distance = LONG_MAX;
  for (POINT p{0, 0}; p.y < client.bottom; ++p.y)
    for (p.x = 0; p.x < client.right; ++p.x)
      if (preview.ClientToImage(p, &at)) {
        const long d = std::labs(at.x - pixel.x) + std::labs(at.y - pixel.y);
        if (d < distance) distance = d, best = p;
      }
  return best;
}

void Drag(const CRemoveMovementControl& preview, POINT from, POINT to) {
  const HWND window = preview.m_hWnd;
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  ::SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

void Click(HWND page, UINT id) { ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

bool Magenta(HIMAGE image, int x, int y) {
  return Sample(image, x, y, 0) > 230 && Sample(image, x, y, 1) < 40 && Sample(image, x, y, 2) > 180;
}

// Three shots of the scene with a square at three places: the preview shows the scene without
// it; in manual mode a rectangle dragged over the first square takes its place from the shot the
// dialog offers first (the first shot, square and all), a drag of no height opens nothing; the
// mode that shows every moving object asks whether the rectangles go (No keeps them, Yes removes
// them); Next builds the result from the files at full size with the rectangle, and stores the
// feather.
TEST_F(AlignImageSheetTest, TheRemoveMovementWizardRemovesTheSquareAndPastesRectanglesByHand) {
  constexpr wchar_t kRemoveKey[] = L"Dialogs\\RemoveMovement";
  constexpr int kSquareX[] = {100, 250, 400};
  const fs::path folder = *dir_ / "moving";
  fs::create_directories(folder);
  for (int i = 0; i < 3; ++i) {
    RunTool({"convert", (*dir_ / "scene.png").string(), "-fill", "rgb(250,20,200)", "-draw",
             "rectangle " + std::to_string(kSquareX[i]) + ",150 " + std::to_string(kSquareX[i] + 60) + ",210",
             (folder / (std::string(1, 'a' + i) + ".png")).string()});
  }
  OpenFolder(folder);
  KbaSaveRegIntW(kRemoveKey, L"BlurValue", 4, 0);
  CRemoveMovementSheet sheet(nullptr, kRemoveKey, 7, context_, folder_.Get());
  std::wstring question;
  bool flatDragOpened = false;
  int finalWidth = 0;
  bool finalSquare[3] = {}, finalMark = false;
  host::WhenIdle([&] {
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        CRemoveMovementCreateImage& page = sheet.m_createPage;
        CRemoveMovementControl& preview = page.m_preview;
        ASSERT_EQ(&page, sheet.GetActivePage());
        EXPECT_EQ(preview.m_options.feather, 4) << "the stored feather";
        KbaSaveRegIntW(kRemoveKey, L"BlurValue", 50, 0);  // Next stores the page's value again
        ASSERT_EQ(preview.GetImage(), sheet.m_imageSet.GetResultImage());
        for (int x : kSquareX) EXPECT_FALSE(Magenta(preview.GetImage(), x + 30, 180)) << "the square at " << x;

        Click(page.m_hWnd, CRemoveMovementCreateImage::kManualId);
        EXPECT_TRUE(preview.m_manual);
        const POINT from = ClientOver(preview, {90, 140}), to = ClientOver(preview, {170, 220});
        host::WhenIdle([&] {
          const HWND active = ::GetActiveWindow();
          if (active == sheet.m_hWnd) return;
          flatDragOpened = true;
          ::PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
        });
        Drag(preview, from, POINT{to.x, from.y});
        host::WhenIdle([&, from, to, &page = page, &preview = preview] {
          AnswerNext(IDOK);
          Drag(preview, from, to);
          EXPECT_EQ(preview.m_regions.size(), 1u);
          EXPECT_TRUE(Magenta(sheet.m_imageSet.GetResultImage(), 130, 180)) << "the first shot's square pasted back";
          EXPECT_FALSE(Magenta(sheet.m_imageSet.GetResultImage(), 280, 180));

          ::CheckDlgButton(page.m_hWnd, CRemoveMovementCreateImage::kEveryObjectId, BST_CHECKED);
          AnswerNext(IDNO, &question);
          Click(page.m_hWnd, CRemoveMovementCreateImage::kEveryObjectId);
          EXPECT_EQ(preview.m_regions.size(), 1u) << "No keeps the rectangles";
          EXPECT_TRUE(Magenta(sheet.m_imageSet.GetResultImage(), 280, 180)) << "every moving object shows";
          ::CheckDlgButton(page.m_hWnd, CRemoveMovementCreateImage::kEveryObjectId, BST_UNCHECKED);
          AnswerNext(IDYES);
          Click(page.m_hWnd, CRemoveMovementCreateImage::kEveryObjectId);
          EXPECT_TRUE(preview.m_regions.empty()) << "Yes removes the rectangles";
          EXPECT_FALSE(Magenta(sheet.m_imageSet.GetResultImage(), 130, 180));

          AnswerNext(IDOK);
          Drag(preview, from, to);
          // A mark where nothing moves shows only when Next reads the first shot's file again.
          const std::string first = (folder / "a.png").string();
          RunTool({"convert", first, "-fill", "rgb(0,255,0)", "-draw", "rectangle 560,10 590,40", first});
          sheet.PressButton(PSBTN_NEXT);
          host::WhenIdle([&] {
            EXPECT_EQ(&sheet.m_finishPage, sheet.GetActivePage());
            const HIMAGE result = sheet.m_imageSet.GetResultImage();
            finalWidth = KIMWidth(result);
            for (int i = 0; i < 3; ++i) finalSquare[i] = Magenta(result, kSquareX[i] + 30, 180);
            finalMark = Sample(result, 575, 25, 1) == 255 && Sample(result, 575, 25, 0) == 0;
            sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
          });
        });
      });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_FALSE(flatDragOpened) << "a drag of no height opens no dialog";
  EXPECT_EQ(question, LoadText(30038));
  EXPECT_EQ(finalWidth, 600);
  EXPECT_TRUE(finalMark) << "the result is made from the files";
  EXPECT_TRUE(finalSquare[0]) << "the rectangle at full size";
  EXPECT_FALSE(finalSquare[1]);
  EXPECT_FALSE(finalSquare[2]);
  EXPECT_EQ(KbaLoadRegIntW(kRemoveKey, L"BlurValue", 0, 0, 100, 0), 4);
}

}  // namespace
