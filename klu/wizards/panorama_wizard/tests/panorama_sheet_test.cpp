// SPDX-License-Identifier: GPL-3.0-or-later
// The panorama wizard on the headless host over a folder of three frames nona renders from one
// scene (the first tagged by exiftool): fewer than two ticked photos keep the image page with
// message 30972; the ticked photos load, are arranged left to right, merged on Next, shown
// with their overlaps, cropped to the covered part and rendered full size; the saved JPEG has the size the crop page showed
// (checked by ImageMagick's identify) and the first photo's camera (checked by exiftool); the
// suggested names follow the depth and the source format.
#include "klu/wizards/panorama_wizard/panorama_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/wizards/panorama/tests/nona_frames.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/com/unknown.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;
using panorama_view_test::AnswerNextBox;
// Shared by the sheets and LoadPanoramaSaveSettings, so both are given the same settings key.
constexpr wchar_t kKey[] = L"Dialogs\\Panorama";

// A non-zero exit code records a failure with the program's error text but does not stop the test;
// whatever it printed is still returned.
std::string Output(const std::string& program, const std::vector<std::string>& args) {
  const auto run = kelvo::test::RunProgram(program, args);
  EXPECT_EQ(0, run.exit_code) << run.err;
  return run.out;
}

// The photos are rendered once for the suite, while the context and the folder are opened anew for
// each test.
class PanoramaSheetTest : public ShellDialogTest {
 protected:
  PanoramaSheetTest() : ShellDialogTest("Software\\KelvoPanoramaSheetTest") {}
  static void SetUpTestSuite() {
    dir_ = new fs::path(kelvo::test::MakeTempDir("panorama_sheet"));
    // Without nona there are no photos to make; SetUp repeats this check and skips each test.
    if (!fs::exists(nona_frames::kNona)) return;
    fs::create_directories(*dir_ / "work");
    nona_frames::MakeFrames(*dir_ / "work", 3);
    fs::create_directories(*dir_ / "photos");
    for (int k = 0; k < 3; ++k) {
      // The photos get a folder of their own, apart from nona's working files, so the wizard lists
      // only these three. Frame 0 becomes IMG_0001.tif, frame 2 IMG_0003.tif.
      fs::copy_file(nona_frames::FramePath(*dir_ / "work", k), *dir_ / "photos" / ("IMG_000" + std::to_string(k + 1) +
                                                                                   ".tif"));
    }
    // Only the first photo is tagged, so the camera found in the saved panorama must come from it.
    // Overwriting in place keeps exiftool from leaving a backup copy in the folder.
    Output("/usr/bin/exiftool", {"-q", "-overwrite_original", "-Make=Testmaker", "-Model=Frame One",
                                 (*dir_ / "photos" / "IMG_0001.tif").string()});
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    // A fatal failure in the base SetUp leaves only that function; the macro makes this one stop
    // as well.
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    if (!fs::exists(nona_frames::kNona)) GTEST_SKIP() << "hugin's nona is not installed (package hugin-tools)";
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    IUnknown* handle = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide((*dir_ / "photos").string()).c_str());
    ASSERT_NE(handle, nullptr);
    KdaFolderForceRescan(handle);
    // The query gives folder_ a reference of its own, so the opening handle can be closed straight
    // after.
    handle->QueryInterface(IID_IKdaFolder, folder_.PutVoid());
    KdaFolderClose(handle);
    folder_->CheckForEvents();
  }
  // Undoes SetUp in reverse: the folder is released before its context is closed, and the library
  // is shut down after both. The context is still null when SetUp skipped early.
  void TearDown() override {
    folder_.Reset();
    if (context_ != nullptr) KdaContextClose(context_);
    KdaDone();
    ShellDialogTest::TearDown();
  }

  static fs::path* dir_;
  tagKdaContext* context_ = nullptr;
  kp::ComPtr<IKdaFolder> folder_;
};

fs::path* PanoramaSheetTest::dir_ = nullptr;

TEST_F(PanoramaSheetTest, OnePhotoKeepsTheImagePage) {
  CPanoramaSheet sheet(nullptr, 0, kKey, 7, context_, folder_.Get());
  std::wstring text;
  // DoModal blocks until the sheet closes, so the steps are registered first and run from its
  // loop. Each nested WhenIdle lets the sheet finish the previous button press before the next
  // check.
  host::WhenIdle([&] {
    ASSERT_EQ(3, sheet.imagePage.GetImageCount());
    sheet.imagePage.List().SetItemCheck(1, 0);
    sheet.imagePage.List().SetItemCheck(2, 0);
    // Must be registered before Next is pressed, since the message box holds up that call until it
    // is answered.
    AnswerNextBox(&text);
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      // The refused Next must leave the sheet where it was.
      EXPECT_EQ(&sheet.imagePage, sheet.GetActivePage());
      sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(LoadText(30972), text);
}

TEST_F(PanoramaSheetTest, ChoosesArrangesMergesCropsAndSaves) {
  CPanoramaSheet sheet(nullptr, 0, kKey, 7, context_, folder_.Get());
  const fs::path saved = *dir_ / "out" / "panorama.jpg";
  fs::create_directories(saved.parent_path());
  // Declared outside the steps so that they can be compared after the sheet has closed.
  std::wstring sizeLabel, written;
  host::WhenIdle([&] {
    for (int i = 0; i < 3; ++i) sheet.imagePage.List().SetItemCheck(i, 1);
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      ASSERT_EQ(&sheet.arrangePage, sheet.GetActivePage());
      ASSERT_EQ(3, sheet.project.imageCount);
      EXPECT_EQ(1, sheet.project.layout);
      // The first place in the project goes to IMG_0001, the tagged photo.
      EXPECT_NE(nullptr, std::wcsstr(sheet.project.images[0].path, L"IMG_0001"));
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        ASSERT_EQ(&sheet.mergePage, sheet.GetActivePage());
        sheet.PressButton(PSBTN_NEXT);  // merges first: there is no result yet
        host::WhenIdle([&] {
          ASSERT_EQ(&sheet.overlapsPage, sheet.GetActivePage());
          EXPECT_EQ(1, sheet.overlapsView.showOverlaps);
          EXPECT_EQ(kPanoramaShowResult, sheet.overlapsView.displayFlags);
          sheet.PressButton(PSBTN_NEXT);
        });
        // Registered beside the overlaps step, not inside it. The two run in order, so the Next
        // pressed there has brought up the crop page by the time this one starts.
        host::WhenIdle([&] {
          ASSERT_EQ(&sheet.cropPage, sheet.GetActivePage());
          EXPECT_NE(0, sheet.project.hResult);
          // Called without a rectangle, just to ask whether a crop is set.
          EXPECT_EQ(1, sheet.cropView.GetCropRect(nullptr));
          wchar_t label[64] = {};
          ::GetDlgItemTextW(sheet.cropPage.m_hWnd, 21598, label, 64);
          sizeLabel = label;
          sheet.PressButton(PSBTN_NEXT);
          host::WhenIdle([&] {
            ASSERT_EQ(&sheet.finishPage, sheet.GetActivePage());
            ASSERT_NE(0, sheet.project.hResultView);
            PanoramaSaveSettings settings = LoadPanoramaSaveSettings(kKey, 24);
            // The two 90s are unrelated: this one is the format, the same code that gives a .jpg
            // name in the suggested names test, and the next is the JPEG quality.
            settings.format = 90;
            settings.compressionQuality = 90;
            // Saved while the sheet is still open, from the full-size image its project holds.
            EXPECT_EQ(1, SavePanoramaAs(sheet.project.hResultView, kp::Utf8ToWide(saved.string()).c_str(), settings,
                                        &written));
            sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
          });
        });
      });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  ASSERT_TRUE(fs::exists(saved));
  // The size is read from the file by another program, so the label is checked against what was
  // really written.
  const std::string size = Output("/usr/bin/identify", {"-format", "%w %h", saved.string()});
  int w = 0, h = 0;
  ASSERT_EQ(2, std::sscanf(size.c_str(), "%d %d", &w, &h));
  // A 1200 by 400 file, for example, must have been announced as "(1200 × 400)".
  EXPECT_EQ(L"(" + std::to_wstring(w) + L" \u00d7 " + std::to_wstring(h) + L")", sizeLabel);
  EXPECT_GT(w, 1.7 * nona_frames::kFrameWidth);  // three frames 25 degrees apart, cropped
  EXPECT_LT(h, nona_frames::kFrameHeight);
  // With -s3 exiftool prints bare values, one to a line, hence the two lines expected below.
  const std::string make = Output("/usr/bin/exiftool", {"-s3", "-Make", "-Model", saved.string()});
  EXPECT_EQ("Testmaker\nFrame One\n", make);
}

// Next again on an unchanged list reloads nothing; unticking the last photo removes it and
// frees the results.
TEST_F(PanoramaSheetTest, TheImagePageReloadsOnlyAChangedList) {
  CPanoramaSheet sheet(nullptr, 0, kKey, 7, context_, folder_.Get());
  HIMAGE firstPreview = 0;
  // The starting values all differ from the expected ones, so a chain of steps that stops early
  // cannot pass.
  int listChanged = -1, countAfterUntick = 0, outputBpp = 0;
  bool resultFreed = false, samePreview = false;
  host::WhenIdle([&] {
    // Pressed without touching the ticks: all three photos start ticked, which is why unticking
    // one later leaves two.
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      // The preview's handle is the evidence: finding the same one after the second Next shows
      // that the photo was not loaded again.
      firstPreview = sheet.project.images[0].hPreview;
      sheet.PressButton(PSBTN_BACK);
      host::WhenIdle([&] {
        sheet.PressButton(PSBTN_NEXT);
        host::WhenIdle([&] {
          listChanged = sheet.project.listChanged;
          samePreview = sheet.project.images[0].hPreview == firstPreview;
          // This test never merges, so a small image is set as the result to give the changed list
          // something to free.
          sheet.project.SetResult(KIMCreateImage(10, 10, 24));
          sheet.PressButton(PSBTN_BACK);
          host::WhenIdle([&] {
            sheet.imagePage.List().SetItemCheck(2, 0);
            sheet.PressButton(PSBTN_NEXT);
            host::WhenIdle([&] {
              countAfterUntick = sheet.project.imageCount;
              outputBpp = sheet.project.outputBpp;
              resultFreed = sheet.project.hResult == 0;
              sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
            });
          });
        });
      });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(0, listChanged);
  EXPECT_TRUE(samePreview);
  EXPECT_EQ(2, countAfterUntick);
  EXPECT_EQ(24, outputBpp);
  EXPECT_TRUE(resultFreed);
}

// A typed focal length is the one stitched with; "Auto" lets the run search it.
TEST_F(PanoramaSheetTest, ATypedFocalLengthIsStitchedWithAndAutoSearchesIt) {
  CPanoramaSheet sheet(nullptr, 0, kKey, 7, context_, folder_.Get());
  int typed = 0, searched = 0;
  host::WhenIdle([&] {
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        ASSERT_EQ(&sheet.mergePage, sheet.GetActivePage());
        ::SetDlgItemTextW(sheet.mergePage.m_hWnd, 21622, L"35");
        // Merge is called directly instead of through Next, so the sheet stays on this page and a
        // second run can follow with another focal length.
        sheet.mergePage.Merge();
        typed = sheet.project.focal35;
        ::SetDlgItemTextW(sheet.mergePage.m_hWnd, 21622, L"Auto");
        sheet.mergePage.Merge();
        // The second run has to replace the 35 left by the first; otherwise the old typed value
        // would be read here.
        searched = sheet.project.focal35;
        sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
      });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(35, typed);
  // The search is measured from the pictures, so it only has to come within 3 percent of the focal
  // length the frames were rendered with.
  EXPECT_NEAR(nona_frames::TrueFocal35(), searched, 0.03 * nona_frames::TrueFocal35());
}

// Needs neither the sheet nor files on disk, as the name is worked out from the project's data
// alone.
TEST(PanoramaFinish, SuggestedNamesFollowDepthAndSource) {
  struct Case {
    const wchar_t* first;
    // Depth 24 with source format 90 gives .jpg, but the same source at depth 48 gives .tif, and
    // source format 30 gives .tif even at 24. The photo's own extension is dropped, and its folder
    // is kept with either kind of slash.
    int outputBpp, sourceFormat;
    const wchar_t* name;
  } cases[] = {
      {L"C:\\Photos\\IMG_0001.JPG", 24, 90, L"C:\\Photos\\IMG_0001_panorama.jpg"},
      {L"C:\\Photos\\IMG_0001.JPG", 48, 90, L"C:\\Photos\\IMG_0001_panorama.tif"},
      {L"/photos/scan.tif", 24, 30, L"/photos/scan_panorama.tif"},
  };
  for (const Case& c : cases) {
    // A new project for each case, so that the case's path is its first image.
    CPanoramaData project;
    project.AddImage(c.first);
    project.outputBpp = c.outputBpp, project.sourceFormat = c.sourceFormat;
    EXPECT_EQ(c.name, SuggestedPanoramaName(project));
  }
  // With no photo there is nothing to build a name from, and the result is empty.
  EXPECT_EQ(L"", SuggestedPanoramaName(CPanoramaData()));
}

}  // namespace
