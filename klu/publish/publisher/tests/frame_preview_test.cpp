// SPDX-License-Identifier: GPL-3.0-or-later
// The publication's preview on a window of the headless host: the view it makes, the frames of
// the page it shows mapped into the window, and the frames drawn over each drawing (an empty
// frame hatched in grey, a filled one left alone until it is highlighted in red), read back
// from the window's pixels by ImageMagick.

#include "kba/orv_device_type.h"
#include "kba/thread_calls.h"
#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/tests/publication_fixture.h"
#include "klu/publish/publisher/tests/window_colours.h"
#include "platform/ui/host_null.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace {

constexpr int kWidth = 500, kHeight = 300;

class FramePreviewTest : public PublicationTest {
 protected:
  void SetUp() override {
    PublicationTest::SetUp();
    window_ = PlainWindow(0, 0, kWidth, kHeight);
    BuildTwoFrames();
  }
  void TearDown() override {
    if (view_) view_->Release();
    DestroyWindow(window_);
    PublicationTest::TearDown();
  }
  // The window once the view has drawn, as ImageMagick's colour count for each frame's inside.
  std::map<std::string, long> ColoursInside(int frame) {
    EXPECT_EQ(view_->Synchronize(), S_OK);
    tcProcessCalls(0);
    RECT bounds{};
    EXPECT_EQ(model_->GetFrameBounds(view_, frame, &bounds), 1);
    return ColoursIn(window_, bounds, folder_ / "preview.png");
  }
  HWND window_ = nullptr;
  IOrvView* view_ = nullptr;
  kp::ui::null_host::Scope host_;
};

TEST_F(FramePreviewTest, TheViewShowsPageOneWholeAsAPrintedSheet) {
  ASSERT_EQ(model_->CreatePreviewView(window_, &view_), 1);
  uint32_t state = 0, page = 0;
  tagDEVICETYPE device{};
  EXPECT_EQ(view_->GetDrawState(&state), S_OK);
  EXPECT_EQ(state, 0x20010u);
  EXPECT_EQ(view_->GetCurrentPage(&page), S_OK);
  EXPECT_EQ(page, 1u);
  EXPECT_EQ(view_->GetDeviceType(&device), S_OK);
  EXPECT_EQ(device.kind & 0x600, 0x200u) << "text as outlines, no interactive screen";
  // Both frames lie inside the window, the first left of the second, the second's corners
  // mapped in the frame's own order.
  int first = -1, last = -1;
  ASSERT_EQ(model_->GetFrameRange(view_, &first, &last), 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1);
  RECT left{}, right{};
  ASSERT_EQ(model_->GetFrameBounds(view_, 0, &left), 1);
  ASSERT_EQ(model_->GetFrameBounds(view_, 1, &right), 1);
  EXPECT_GE(left.left, 0);
  EXPECT_LT(left.right, right.left);
  EXPECT_LE(right.right, kWidth);
  EXPECT_GT(left.bottom - left.top, 50);
  POINT corners[4];
  ASSERT_EQ(model_->GetFrameCorners(view_, 1, corners), 1);
  EXPECT_EQ(corners[0].x, right.left);
  EXPECT_EQ(corners[2].y, right.bottom);
  EXPECT_EQ(model_->GetFrameCorners(view_, 2, corners), 0) << "beyond the last frame";
}

TEST_F(FramePreviewTest, EmptyFramesAreHatchedAndTheHighlightedOneOutlinedInRed) {
  const auto photo = Photo("green.jpg", "#00c000", "60x40");
  ASSERT_EQ(model_->PlaceImage(1, kp::Utf8ToWide(photo.string()).c_str(), 0, 0, 0), 1);
  ASSERT_EQ(model_->CreatePreviewView(window_, &view_), 1);
  const auto empty = ColoursInside(0);
  EXPECT_GT(PixelsOf(empty, "#808080"), 200) << "the empty frame's hatch";
  const auto filled = ColoursInside(1);
  EXPECT_EQ(filled.count("#808080"), 0u) << "a filled frame is not drawn over";
  EXPECT_EQ(filled.count("#FF0000"), 0u);

  model_->SetHighlightedFrame(1);
  view_->DrawDocument(nullptr);
  const auto highlighted = ColoursInside(1);
  EXPECT_GT(PixelsOf(highlighted, "#FF0000"), 100) << "the highlight's outline";
  EXPECT_EQ(highlighted.count("#808080"), 0u) << "no hatch over the photo";
  EXPECT_EQ(ColoursInside(0).count("#FF0000"), 0u);
}

TEST_F(FramePreviewTest, OtherDocumentsViewsGetNoFrames) {
  IOrvViewServer* server = nullptr;
  ASSERT_EQ(model_->GetTemplateDocument()->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server)), S_OK);
  ASSERT_EQ(server->CreateView(&view_, window_, 3), S_OK);
  server->Release();
  view_->SetDrawState(0x20010);
  view_->SetCurrentPage(1);
  view_->Zoom(1, nullptr);
  const auto colours = ColoursInside(0);
  EXPECT_EQ(colours.count("#808080"), 0u);
}

}  // namespace
