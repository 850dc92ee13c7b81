// SPDX-License-Identifier: GPL-3.0-or-later
// The layout writers on a real page document: a styled rectangle inside its pen, a rectangle
// with neither pen nor fill, and text bands hanging from or standing on their line with their
// text and their own frame.
#include "klu/publish/publisher/publish_object_writers.h"

#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "klu/publish/publisher/tests/publication_fixture.h"

namespace {

// Writes rectangles and text bands through a document's mapped channel, then reads their corners
// and texts back from the document. SetUp makes a blank template, asks it for its transport
// interface and opens the channel that the writers need along with that interface. Test cases
// write to layers of their own, so what is read back belongs to one case. TearDown closes the
// channel while core_ is still held, then lets go of both pointers before the base class shuts
// down.
class ObjectWritersTest : public PublicationTest {
 protected:
  void SetUp() override {
    PublicationTest::SetUp();
    document_.Attach(CreateBlankTemplate(model_->GetGlobal(), 210000, 297000, 10000, 10000, 10000, 10000));
    ASSERT_TRUE(document_);
    ASSERT_EQ(document_->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core_)), S_OK);
    ASSERT_EQ(core_->OpenMappedDocumentChannel(&channel_), S_OK);
  }
  void TearDown() override {
    // gtest runs TearDown even when SetUp stopped at a failed ASSERT. channel_ is then still null
    // and core_ may be empty, so the check keeps it from being used.
    if (channel_) core_->CloseChannel(channel_, 0);
    core_.Clear();
    document_.Clear();
    PublicationTest::TearDown();
  }
  COrvSmartPtr<IOrvDocument> document_;
  COrvSmartPtr<IOrvTransportCore> core_;
  void* channel_ = nullptr;
};

TEST_F(ObjectWritersTest, AStyledRectangleLiesInsideItsPen) {
  // The rectangle is drawn inset by half the pen width: 100 moves the edges of 0, 0, 1000, 500 to
  // 50, 50, 950, 450. The third case has no pen (-1), yet its width still insets the fill.
  const struct {
    int pen, width, fill, force;
    size_t objects;
    RECT expected;
  } cases[] = {
      {0, 100, -1, 0, 1, {50, 50, 950, 450}},
      {0, 1, 0xFFFFFF, 0, 1, {0, 0, 1000, 500}},  // half of 1 moves no edge
      {-1, 100, 0x00FF00, 0, 1, {50, 50, 950, 450}},
      {-1, 0, -1, 0, 0, {}},                 // neither pen nor fill: nothing
      {-1, 0, -1, 1, 1, {0, 0, 1000, 500}},  // unless forced
  };
  int layer = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(layer);
    ASSERT_TRUE(WriteActivePosition(core_.get(), channel_, 1, layer));
    EXPECT_TRUE(WriteStyledRectangle(core_.get(), channel_, 0, 0, 1000, 500, c.pen, c.width, c.fill, c.force));
    const auto corners = Corners(document_.get(), 1, layer++);
    ASSERT_EQ(corners.size(), c.objects);
    // Writing nothing still counts as success, so the writer returned true here, but there are no
    // corners to index.
    if (!c.objects) continue;
    const RECT& e = c.expected;
    // Corner 0 is the top left and corner 2 the bottom right, which together fix the whole
    // rectangle.
    EXPECT_EQ(corners[0][0].x, e.left);
    EXPECT_EQ(corners[0][0].y, e.top);
    EXPECT_EQ(corners[0][2].x, e.right);
    EXPECT_EQ(corners[0][2].y, e.bottom);
  }
  EXPECT_FALSE(WriteStyledRectangle(nullptr, channel_, 0, 0, 1, 1, 0, 1, 0, 1));
  EXPECT_FALSE(WriteActivePosition(core_.get(), nullptr, 1, 0));
}

TEST_F(ObjectWritersTest, ATextBandHangsFromOrStandsOnItsLine) {
  GridTextStyle style;
  style.faceName = L"Arial";
  style.frameHeight = 500;
  // The line is at y 2000 and the band 500 high: with 1 it hangs from the line, 2000 to 2500, and
  // with 0 it stands on it, 1500 to 2000.
  const struct {
    int top;
    LONG expectedTop, expectedBottom;
  } cases[] = {{1, 2000, 2500}, {0, 1500, 2000}};
  int layer = 3;
  for (const auto& c : cases) {
    EXPECT_EQ(WriteTextFrame(core_.get(), channel_, c.top, &style, nullptr, layer, 1000, 2000, 4000, L"Caption"), 1);
    const auto corners = Corners(document_.get(), 1, layer);
    ASSERT_EQ(corners.size(), 1u);
    EXPECT_EQ(corners[0][0].y, c.expectedTop);
    EXPECT_EQ(corners[0][3].y, c.expectedBottom);
    // The 4000 passed in is a width, not a right edge: 1000 + 4000 = 5000.
    EXPECT_EQ(corners[0][1].x, 5000);
    EXPECT_EQ(Texts(document_.get(), 1, layer), std::vector<std::wstring>{L"Caption"});
    ++layer;
  }
  // A missing style is no error: the call returns 1 and the layer stays empty.
  EXPECT_EQ(WriteTextFrame(core_.get(), channel_, 1, nullptr, nullptr, 7, 0, 0, 100, L"x"), 1);
  EXPECT_TRUE(LayerObjects(document_.get(), 1, 7).empty()) << "no style, no band";
}

TEST_F(ObjectWritersTest, ABandsFrameIsDrawnAroundItAndPadsTheText) {
  GridTextStyle style;
  style.faceName = L"Arial";
  style.frameHeight = 3000;
  const GridFrameStyle frame{0x000000, 200, 0xFFFFFF};
  ASSERT_EQ(WriteTextFrame(core_.get(), channel_, 1, &style, &frame, 5, 1000, 1000, 10000, L"Header"), 1);
  // The band covers x 1000 to 11000 and y 1000 to 4000. Its frame goes to layer 0, inset by half
  // the pen of 200, so left is 1100 and bottom 3900; the text on layer 5 is inset by the full pen,
  // giving 1200 and 3800.
  const auto outline = Corners(document_.get(), 1, 0);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0][0].x, 1100) << "the frame is inset by half its pen";
  EXPECT_EQ(outline[0][2].y, 3900);
  const auto text = Corners(document_.get(), 1, 5);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0][0].x, 1200) << "the text lies inside the pen";
  EXPECT_EQ(text[0][2].y, 3800);
}

}  // namespace
