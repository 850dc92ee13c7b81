// SPDX-License-Identifier: GPL-3.0-or-later
// The video graph of a project's slideshow: its items built from the pictures (spans, motions,
// transitions, captions outside the menu's entry), a run that writes one packet per frame to a
// real pipe read by a thread of the test, an empty slideshow that ends at once, and the
// operations of a graph without a timeline.
#include "kmo/engine/kmo_video_graph.h"

#include <gtest/gtest.h>

#include <kba/registry.h>

#include <memory>
#include <string>

#include "kmo/engine/tests/pipe_reader.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

class VideoGraph : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    // The settings are read under a key of this test's own, so the user's real ones neither
    // influence the result nor are changed.
    KbaSetRegRoot(root_.c_str());
    project_ = std::make_unique<SKmoProject>();
    project_->bSubtitlesInVideo = 1;
    // Both slideshows get the same two pictures, so a difference between their items can come only
    // from the slot.
    for (int slot : {0, kKmoMenuSlot}) {
      for (int i = 0; i < 2; ++i) {
        SKmoImageFile& image = project_->slideshows[static_cast<size_t>(slot)].images.emplace_back();
        // These files do not exist. The tests look at times, settings and stream sizes, and not at
        // what the frames show.
        image.cImageFileName = L"/nowhere/" + std::to_wstring(i) + L".jpg";
        image.cImageTitle = L"Title";
        // The spans are 0 to 0.2 and 0.16 to 0.36. They overlap by 0.04 s, which is just the
        // second picture's transition, 0.16 to 0.2.
        image.dSpanStart = i * 0.16;
        image.dSpanEnd = image.dSpanStart + 0.2;
        image.dTransitionStart = image.dSpanStart;
        image.dTransitionEnd = image.dSpanStart + (i == 0 ? 0 : 0.04);
        image.eTransition = i == 0 ? 0 : 5;
        image.bFullFrame = i;
        image.drcBegin[2] = 0.5;
      }
    }
  }

  void TearDown() override {
    // The root is reset before the base class tears down and while root_, whose characters were
    // passed in, still exists.
    KbaSetRegRoot(nullptr);
    StartedLibrary::TearDown();
  }

  const std::string root_ = "Software\\KmoVideoGraphTest\\" + kelvo::test::MakeTempDir("root").filename().string();
  std::unique_ptr<SKmoProject> project_;
};

TEST_F(VideoGraph, ThePicturesBecomeItemsOfTheTimeline) {
  CKmoVideoGraph graph;
  // One graph is built twice, so the second build must replace the first timeline: two items are
  // expected again, not four.
  for (const int slot : {0, kKmoMenuSlot}) {
    SCOPED_TRACE(slot);
    ASSERT_EQ(graph.BuildEncoder(*project_, slot, nullptr), S_OK);
    const auto& items = graph.GetTimeline()->GetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_DOUBLE_EQ(items[1]->m_SourceConfig.m_dStart, 0.16);
    EXPECT_DOUBLE_EQ(items[1]->m_SourceConfig.m_dEnd, 0.36);
    EXPECT_EQ(items[1]->m_SourceConfig.m_bFullFrame, 1);
    EXPECT_EQ(items[0]->m_SourceConfig.m_PanAndZoom.Evaluate(0).right, 0.5) << "the begin rectangle at the start";
    EXPECT_EQ(items[0]->m_SourceConfig.m_PanAndZoom.Evaluate(0.2).right, 1.0) << "the end rectangle at the end";
    EXPECT_EQ(items[1]->m_TransitionConfig.m_eKind, 5);
    EXPECT_DOUBLE_EQ(items[1]->m_TransitionConfig.m_dEnd, 0.2);
    EXPECT_EQ(items[1]->GetPrevious(), items[0]);
    EXPECT_EQ(items[0]->m_SourceConfig.m_bCaptions, slot == kKmoMenuSlot ? 0 : 1) << "no texts on the menu's entry";
    EXPECT_EQ(graph.GetTimeline()->GetFrameFormat().nColorModel, CM_YUV);
  }
}

TEST_F(VideoGraph, ARunWritesOnePacketPerFrameToTheEncodersPipe) {
  // Declared outside the block so that it outlives the graph, whose destruction comes before the
  // stream is read.
  kmo_test::PipeReader encoder;
  {
    CKmoVideoGraph graph;
    ASSERT_EQ(graph.BuildEncoder(*project_, 0, encoder.WriteEnd()), S_OK);
    // A pipe reader sees the end only when the last write end is closed. If the test kept this one
    // open, reading the stream to its end would never return.
    encoder.CloseWriteEnd();
    ASSERT_EQ(graph.Start(TRUE), S_OK);
    EXPECT_EQ(graph.WaitResult(), S_OK);
  }
  // Nine frames of 0.04 s up to 0.36 s, each a 16-byte header and 1080 x 576 bytes.
  EXPECT_EQ(encoder.Stream().size(), 9u * (16 + 622080));
}

TEST_F(VideoGraph, AnEmptySlideshowEndsAtOnceAndAnEmptyGraphRefuses) {
  CKmoVideoGraph empty;
  EXPECT_EQ(empty.Start(TRUE), E_UNEXPECTED);
  EXPECT_EQ(empty.WaitResult(), E_UNEXPECTED);
  EXPECT_EQ(empty.SetCallback(nullptr, 0), E_UNEXPECTED);
  // Unlike the calls above, Stop succeeds without a timeline, so cleaning up needs no check
  // whether anything was built.
  EXPECT_EQ(empty.Stop(TRUE), S_OK);
  empty.Teardown();
  CKmoVideoGraph graph;
  // SetUp fills only slot 0 and the menu's slot, so slot 3 has no pictures.
  ASSERT_EQ(graph.BuildEncoder(*project_, 3, nullptr), S_OK);
  EXPECT_TRUE(graph.GetTimeline()->GetItems().empty());
  ASSERT_EQ(graph.Start(TRUE), S_OK);
  EXPECT_EQ(graph.WaitResult(), S_OK);
  ASSERT_EQ(graph.BuildEncoder(*project_, 3, nullptr), S_OK);
  CSlideshow* timeline = graph.GetTimeline();
  // The timeline is started directly and not through the graph, so that its own waits can be
  // observed after the run.
  ASSERT_EQ(timeline->Start(FALSE), S_OK);
  ASSERT_TRUE(timeline->WaitFinished(60000));
  EXPECT_FALSE(timeline->WaitStarted(0)) << "a run that has ended is not seen started";
  EXPECT_TRUE(timeline->WaitStartedOrEnded(0)) << "so a start waits for either";
  // The timeline pointer was fetched without taking a reference, so it must not be used after this
  // new build.
  ASSERT_EQ(graph.BuildEncoder(*project_, 0, nullptr), S_OK);
  graph.Teardown();
  EXPECT_EQ(graph.GetTimeline(), nullptr) << "a graph built but never started tears down";
}

}  // namespace
