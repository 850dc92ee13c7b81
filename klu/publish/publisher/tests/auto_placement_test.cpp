// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic placement of photos on a started page engine and the headless host: the fit
// modes and a template's default fitting as tables, photos turned to their frames' orientation,
// pages added while photos remain, and a cancel in the progress window that leaves a publication
// whose PDF export poppler and qpdf accept.
#include "klu/publish/publisher/auto_placement.h"

#include "klu/publish/progress/publish_progress.h"
#include "klu/publish/publisher/tests/publication_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace host = kp::ui::null_host;

TEST(AutoPlacementChoices, FittingsGiveTheModelsFitModes) {
  EXPECT_EQ(FitModeOfFitting(kFittingTrim), 2);
  EXPECT_EQ(FitModeOfFitting(kFittingFit), 1);
  EXPECT_EQ(FitModeOfFitting(kFittingStretch), 0);
}

TEST(AutoPlacementChoices, ATemplatesDefTrimNamesItsFitting) {
  const struct {
    const wchar_t* value;
    int fitting;
  } cases[] = {{L"Trim", kFittingTrim}, {L"fit", kFittingFit},  {L"STRETCH", kFittingStretch},
               {L"Fill", -1},           {L"", -1},              {L"Trim ", -1}};
  for (const auto& c : cases) EXPECT_EQ(FittingOfDefTrim(c.value), c.fitting) << kp::WideToUtf8(c.value);
}

class AutoPlacementTest : public PublicationTest {
 protected:
  void SetUp() override {
    PublicationTest::SetUp();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    owner_ = PlainWindow(0, 0, 400, 300);
    ownerWnd_.Attach(owner_);
  }
  void TearDown() override {
    if (progress_.m_hWnd) progress_.DestroyWindow();
    ownerWnd_.Detach();
    DestroyWindow(owner_);
    PublicationTest::TearDown();
  }
  // A page of columns x rows frames, each `width` by `height` micrometres, built into a
  // publication.
  void BuildGrid(int columns, int rows) {
    ASSERT_EQ(model_->GenerateGrid(-1, 210000, 297000, 10000, 10000, 10000, 10000, columns, rows, 5000, 5000, nullptr,
                                   {}, {}, {}, {}, nullptr),
              1);
    ASSERT_EQ(model_->BuildPublication(0), 1);
  }
  std::vector<std::wstring> Photos(int count, const std::string& size = "60x40") {
    std::vector<std::wstring> paths;
    for (int i = 0; i < count; ++i) {
      paths.push_back(kp::Utf8ToWide(Photo("photo" + std::to_string(i) + ".jpg", "#3060c0", size).string()));
    }
    return paths;
  }
  CPublishProgress& Progress() {
    EXPECT_TRUE(CreateProgressWindow(&progress_, &ownerWnd_, L"Placing"));
    return progress_;
  }

  host::Scope host_;
  HWND owner_ = nullptr;
  CWnd ownerWnd_;
  CPublishProgress progress_;
};

TEST_F(AutoPlacementTest, TenPhotosOnPagesOfFourFramesFillThreePagesInListOrder) {
  BuildGrid(2, 2);
  const auto photos = Photos(10);
  ASSERT_TRUE(PlacePhotos(*model_, photos, kPlaceAsTheyAre, FitModeOfFitting(kFittingTrim), Progress()));
  EXPECT_EQ(model_->GetOutputPageCount(), 3);
  int last = -1;
  ASSERT_EQ(model_->GetLastFrameIndex(last), 1);
  EXPECT_EQ(last, 11);
  for (int frame = 0; frame < 10; ++frame) {
    int fit = -1, orientation = -1;
    int64_t value = -1;
    ASSERT_EQ(model_->GetPlacedImage(frame, &fit, &orientation, &value), 1) << frame;
    EXPECT_EQ(fit, 2);
    EXPECT_EQ(orientation, 0);
    EXPECT_EQ(value, frame) << "the photo of the list's index goes into the frame of that index";
  }
  EXPECT_EQ(model_->GetPlacedImage(10, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(SendMessageW(progress_.Bar(), PBM_GETPOS, 0, 0), 10);
  wchar_t text[64] = {};
  GetWindowTextW(GetDlgItem(progress_.m_hWnd, CPublishProgress::kTextId), text, 64);
  EXPECT_STREQ(text, L"Placing photo 10 of 10");
  // One picture per filled frame in the export, by poppler's count.
  const auto pdf = ExportPdf(model_->GetOutputDocument(), "placed.pdf");
  const std::string images = Run("/usr/bin/pdfimages", {"-list", pdf.string()});
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2 + 10) << images;
}

TEST_F(AutoPlacementTest, PhotosTurnToTheirFramesOnlyWhenAskedAndWhenTheirSizeIsKnown) {
  // A portrait page of two columns: both frames are portrait.
  BuildGrid(2, 1);
  int landscape = -1;
  ASSERT_EQ(model_->IsFrameLandscape(0, landscape), 1);
  ASSERT_EQ(landscape, 0);
  const std::wstring portrait = kp::Utf8ToWide(Photo("portrait.jpg", "red", "40x60").string());
  const std::wstring square = kp::Utf8ToWide(Photo("square.jpg", "red", "50x50").string());
  const std::wstring wide = kp::Utf8ToWide(Photo("wide.jpg", "red", "60x40").string());
  const std::wstring unreadable = kp::Utf8ToWide((folder_ / "missing.jpg").string());
  const struct {
    const char* what;
    const std::wstring& path;
    int method;
    int orientation;
  } cases[] = {{"landscape photo, turned", wide, kPlaceTurnedToFrames, 1},
               {"landscape photo, as it is", wide, kPlaceAsTheyAre, 0},
               {"landscape photo, nothing placed", wide, kPlaceNothing, 0},
               {"square photo counts as landscape", square, kPlaceTurnedToFrames, 1},
               {"portrait photo", portrait, kPlaceTurnedToFrames, 0},
               {"unreadable size", unreadable, kPlaceTurnedToFrames, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(PlacementOrientation(*model_, 0, c.path.c_str(), c.method), c.orientation) << c.what;
  }
  // The placement stores each photo's turn.
  ASSERT_TRUE(PlacePhotos(*model_, {wide, portrait}, kPlaceTurnedToFrames, 1, Progress()));
  int orientation = -1;
  ASSERT_EQ(model_->GetPlacedImage(0, nullptr, &orientation, nullptr), 1);
  EXPECT_EQ(orientation, 1);
  ASSERT_EQ(model_->GetPlacedImage(1, nullptr, &orientation, nullptr), 1);
  EXPECT_EQ(orientation, 0);
  // In a landscape frame a portrait photo turns.
  BuildGrid(1, 2);
  EXPECT_EQ(PlacementOrientation(*model_, 0, portrait.c_str(), kPlaceTurnedToFrames), 1);
}

TEST_F(AutoPlacementTest, ACancelStopsAfterThePhotoInHandAndKeepsAConsistentPublication) {
  BuildGrid(1, 1);
  const auto photos = Photos(4);
  CPublishProgress& progress = Progress();
  // The user presses Cancel while the first photo is being placed.
  PostMessageW(progress.m_hWnd, WM_COMMAND, MAKEWPARAM(CPublishProgress::kCancelId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(progress.m_hWnd, CPublishProgress::kCancelId)));
  EXPECT_FALSE(PlacePhotos(*model_, photos, kPlaceAsTheyAre, 1, progress));
  EXPECT_TRUE(progress.IsCancelled());
  EXPECT_EQ(model_->GetOutputPageCount(), 1);
  EXPECT_EQ(model_->GetPlacedImage(0, nullptr, nullptr, nullptr), 1) << "the photo in hand is placed";
  EXPECT_EQ(model_->GetPlacedImage(1, nullptr, nullptr, nullptr), 0);
  // The publication stands as it was left: its export is a sound PDF of one page and one image.
  const auto pdf = ExportPdf(model_->GetOutputDocument(), "cancelled.pdf");
  Run("/usr/bin/qpdf", {"--check", pdf.string()});
  EXPECT_NE(Run("/usr/bin/pdfinfo", {pdf.string()}).find("Pages:           1\n"), std::string::npos);
  const std::string images = Run("/usr/bin/pdfimages", {"-list", pdf.string()});
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2 + 1) << images;
  // And placement goes on from there.
  ASSERT_EQ(model_->PlaceImage(0, photos[1].c_str(), 1, 0, 1), 1);
}

}  // namespace
