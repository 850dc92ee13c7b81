// SPDX-License-Identifier: GPL-3.0-or-later
// The template preview window on the headless host, driven by scripted mouse input: clicks that
// select and clear frames, and photos dragged from the image list across the frames of the shown
// page and dropped into one of them or beside them all.
#include "klu/publish/publisher/template_preview_window.h"

#include "kba/thread_calls.h"
#include "klu/publish/publisher/tests/publication_fixture.h"
#include "klu/utils/language_cursor.h"
#include "platform/ui/cursor.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

namespace host = kp::ui::null_host;

constexpr int kWidth = 500, kHeight = 300;

// What the window told the page.
struct RecordingPage : TemplatePreviewListener {
  void UpdateButtons() override { ++updates; }
  void ShowPlacement(int fitMode, int orientation) override {
    shownFit = fitMode;
    shownOrientation = orientation;
  }
  int updates = 0;
  int shownFit = -1, shownOrientation = -1;
};

class TemplatePreviewWindowTest : public PublicationTest {
 protected:
  void SetUp() override {
    PublicationTest::SetUp();
    page_ = PlainWindow(40, 30, kWidth, kHeight);
    pageWnd_.Attach(page_);
    ASSERT_TRUE(preview_.Create(&pageWnd_, RECT{0, 0, kWidth, kHeight}, 22008));
    BuildTwoFrames();
    ASSERT_EQ(model_->CreatePreviewView(preview_.m_hWnd, &view_), 1);
    preview_.Attach(view_, model_.get());
    preview_.SetListener(&recorded_);
    photo_ = kp::Utf8ToWide(Photo("green.jpg", "#00c000", "60x40").string());
  }
  void TearDown() override {
    preview_.Attach(nullptr, nullptr);
    preview_.DestroyWindow();
    if (view_) view_->Release();
    pageWnd_.Detach();
    DestroyWindow(page_);
    PublicationTest::TearDown();
  }
  // A screen point of the frame's middle, of the gap between the frames, of the sheet's margin.
  POINT Screen(POINT client) const {
    ClientToScreen(preview_.m_hWnd, &client);
    return client;
  }
  POINT InFrame(int frame) const {
    RECT b{};
    EXPECT_EQ(model_->GetFrameBounds(view_, frame, &b), 1);
    return Screen({(b.left + b.right) / 2, (b.top + b.bottom) / 2});
  }
  POINT BetweenFrames() const {
    RECT a{}, b{};
    EXPECT_EQ(model_->GetFrameBounds(view_, 0, &a), 1);
    EXPECT_EQ(model_->GetFrameBounds(view_, 1, &b), 1);
    return Screen({(a.right + b.left) / 2, (a.top + a.bottom) / 2});
  }
  POINT AboveFrames() const {
    RECT a{};
    EXPECT_EQ(model_->GetFrameBounds(view_, 0, &a), 1);
    return Screen({(a.left + a.right) / 2, a.top - 4});
  }
  int Filled(int frame, int* fit = nullptr, int* orientation = nullptr, int64_t* value = nullptr) const {
    return model_->GetPlacedImage(frame, fit, orientation, value);
  }
  // The window's colour at a screen point once the view has drawn, read by ImageMagick.
  std::string ColourAt(POINT screen) {
    EXPECT_EQ(view_->Synchronize(), S_OK);
    tcProcessCalls(0);
    host::PumpMessages();
    const std::string png = (folder_ / "preview.png").string();
    EXPECT_TRUE(host::DumpSurfacePng(page_, png));
    ScreenToClient(page_, &screen);
    const std::string at = "%[hex:p{" + std::to_string(screen.x) + "," + std::to_string(screen.y) + "}]";
    return Run("/usr/local/bin/convert", {png, "-format", at, "info:"});
  }

  host::Scope host_;
  HWND page_ = nullptr;
  CWnd pageWnd_;
  CTemplatePreviewWnd preview_;
  IOrvView* view_ = nullptr;
  RecordingPage recorded_;
  std::wstring photo_;
};

TEST_F(TemplatePreviewWindowTest, AClickSelectsTheFrameUnderTheMouseAndASecondClickClearsIt) {
  struct Step {
    const char* where;
    POINT point;
    int selected;
  };
  const Step steps[] = {
      {"first frame", InFrame(0), 0},        {"second frame", InFrame(1), 1},
      {"second frame again", InFrame(1), -1}, {"first frame", InFrame(0), 0},
      {"between the frames", BetweenFrames(), -1}, {"first frame", InFrame(0), 0},
      {"above the frames", AboveFrames(), -1},
  };
  for (const Step& step : steps) {
    const int updates = recorded_.updates;
    host::Click(step.point);
    EXPECT_EQ(preview_.GetSelectedFrame(), step.selected) << step.where;
    EXPECT_EQ(model_->GetHighlightedFrame(), step.selected) << step.where;
    EXPECT_GT(recorded_.updates, updates) << step.where << ": the page's buttons follow";
  }
}

TEST_F(TemplatePreviewWindowTest, SelectingAFrameWithAPhotoShowsHowItWasPlaced) {
  ASSERT_EQ(model_->PlaceImage(1, photo_.c_str(), 0, 4, 0), 1);
  host::Click(InFrame(1));
  EXPECT_EQ(recorded_.shownFit, 0);
  EXPECT_EQ(recorded_.shownOrientation, 4);
  EXPECT_EQ(preview_.GetFitMode(), 0);
  EXPECT_EQ(preview_.GetOrientation(), 4);
  // An empty frame leaves the choices as they are.
  recorded_.shownFit = -1;
  host::Click(InFrame(0));
  EXPECT_EQ(recorded_.shownFit, -1);
  EXPECT_EQ(preview_.GetOrientation(), 4);
}

TEST_F(TemplatePreviewWindowTest, APhotoDraggedAcrossTheFramesDropsIntoTheOneUnderTheMouseAndSelectsIt) {
  const HCURSOR allowed = LoadLanguageCursor(21996, IDC_ARROW), refused = LoadLanguageCursor(21997, IDC_NO);
  ASSERT_NE(allowed, refused);
  preview_.SetPlacement(1, 3);
  preview_.BeginDrag(5, photo_);
  EXPECT_EQ(GetCapture(), preview_.m_hWnd);
  struct Pass {
    const char* where;
    POINT point;
    HCURSOR cursor;
  };
  const Pass passes[] = {{"first frame", InFrame(0), allowed},
                         {"between the frames", BetweenFrames(), refused},
                         {"second frame", InFrame(1), allowed},
                         {"above the frames", AboveFrames(), refused},
                         {"second frame", InFrame(1), allowed}};
  for (const Pass& pass : passes) {
    host::MoveMouse(pass.point);
    EXPECT_EQ(GetCursor(), pass.cursor) << pass.where;
  }
  host::MouseUp(InFrame(1));

  int fit = -1, orientation = -1;
  int64_t value = -1;
  ASSERT_EQ(Filled(1, &fit, &orientation, &value), 1);
  EXPECT_EQ(fit, 1);
  EXPECT_EQ(orientation, 3);
  EXPECT_EQ(value, 5) << "the list index of the dragged photo";
  EXPECT_EQ(Filled(0), 0) << "the frame passed over stays empty";
  EXPECT_FALSE(preview_.IsDragging());
  EXPECT_EQ(GetCapture(), nullptr);
  // The drop selects its frame and stays there: no next frame, no next page.
  EXPECT_EQ(preview_.GetSelectedFrame(), 1);
  EXPECT_EQ(model_->GetHighlightedFrame(), 1);
  uint32_t page = 0;
  EXPECT_EQ(view_->GetCurrentPage(&page), S_OK);
  EXPECT_EQ(page, 1u);
  EXPECT_EQ(model_->GetOutputPageCount(), 1);
  EXPECT_GT(recorded_.updates, 0);
  // The view draws the window, and the selected frame is outlined in red over its drawing.
  RECT bounds{};
  ASSERT_EQ(model_->GetFrameBounds(view_, 1, &bounds), 1);
  EXPECT_EQ(ColourAt(Screen({bounds.left, (bounds.top + bounds.bottom) / 2})).substr(0, 6), "FF0000");
}

TEST_F(TemplatePreviewWindowTest, ADropBesideEveryFramePlacesNothing) {
  host::Click(InFrame(0));
  for (const POINT beside : {BetweenFrames(), AboveFrames()}) {
    preview_.BeginDrag(2, photo_);
    host::MoveMouse(InFrame(1));
    host::MouseUp(beside);
    EXPECT_EQ(Filled(0), 0);
    EXPECT_EQ(Filled(1), 0);
    EXPECT_EQ(preview_.GetSelectedFrame(), 0) << "the selection stays";
    EXPECT_FALSE(preview_.IsDragging());
    EXPECT_EQ(GetCapture(), nullptr);
  }
  // Once the drag is over, moving and releasing over a frame places nothing either.
  host::MoveMouse(InFrame(1));
  host::MouseUp(InFrame(1));
  EXPECT_EQ(Filled(1), 0);
}

TEST_F(TemplatePreviewWindowTest, WithoutAViewNoDragStarts) {
  preview_.Attach(nullptr, nullptr);
  preview_.BeginDrag(0, photo_);
  EXPECT_FALSE(preview_.IsDragging());
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
