// SPDX-License-Identifier: GPL-3.0-or-later
// The progress object's percentages and its answers without a sink or a range, the sink that
// turns a signalled event into a cancel request, and the status object that passes texts on.
#include "vexport/model/progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win/sync.h"
#include "vexport/model/tests/progress_sink.h"

namespace {

using namespace vexport;

// The tests call progress and status objects that forward to whichever sink is installed for the
// process at the time of the call. Recording sinks install themselves when constructed and remove
// themselves when destroyed, so a sink's scope decides which calls reach it. A range has to be set
// while a sink is there before positions can be reported.
TEST(ProgressTest, PositionsBecomePercentagesOfTheRange) {
  // Mode 1 adds to the position, 2 sets it, and 3 leaves it and reports again. An empty range (10
  // to 10) gives 0 per cent, and adding 80 in a range of 50 stops at 50, which is 100 per cent.
  const struct {
    int32_t minimum, maximum;
    std::vector<std::pair<int32_t, int32_t>> steps;  // mode, value
    std::vector<int32_t> percents;                    // after the range's own move to the minimum
    int32_t position;
  } cases[] = {
      {10, 10, {{2, 10}}, {0, 0}, 10},
      {0, 50, {{1, 80}}, {0, 100}, 50},
      {0, 4, {{1, 1}, {1, 1}, {1, 1}}, {0, 25, 50, 75}, 3},
      {0, 4, {{2, 2}, {3, 1}}, {0, 50, 50}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maximum);
    test::RecordingProgressSink sink;
    COrvaneProgress* progress = CreateProgress();
    ASSERT_EQ(progress->SetRange(c.minimum, c.maximum), S_OK);
    for (const auto& [mode, value] : c.steps) EXPECT_EQ(progress->SetPos(mode, value, 1), S_OK);
    EXPECT_EQ(sink.percents, c.percents);
    EXPECT_EQ(progress->Position(), c.position);
    progress->Release();
  }
}

TEST(ProgressTest, WithoutSinkOrRangeNothingIsReported) {
  COrvaneProgress* progress = CreateProgress();
  EXPECT_EQ(progress->SetRange(0, 10), E_NOTIMPL);
  EXPECT_EQ(progress->SetPos(1, 1, 1), E_NOTIMPL);
  EXPECT_EQ(progress->Show(1), E_NOTIMPL);
  {
    test::RecordingProgressSink sink;
    // The SetRange refused above left no range behind.
    EXPECT_EQ(progress->SetPos(1, 1, 1), E_UNEXPECTED) << "before a range";
    EXPECT_EQ(progress->SetText("IDP_LOAD"), S_OK);
    EXPECT_EQ(sink.captions, std::vector<std::string>{"IDP_LOAD"});
    sink.answer = kProgressCancel;
    // The move to the minimum is answered with cancel too, yet SetRange still returns S_OK.
    ASSERT_EQ(progress->SetRange(0, 10), S_OK);
    EXPECT_EQ(progress->SetPos(1, 1, 1), kProgressCancel) << "the sink's cancel comes back";
  }
  void* unknown = nullptr;
  EXPECT_EQ(progress->QueryInterface(IID_IOrvaneProgressCtrl, &unknown), E_NOINTERFACE);
  progress->Release();
}

TEST(ProgressTest, ASignalledEventAsksToCancel) {
  // Manual reset and not signalled at first: once set, the event stays set however often it is
  // tested.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  auto* control = new CCancelProgressCtrl(event);
  control->AddRef();
  EXPECT_EQ(control->SetPercent(10, 0), S_FALSE);
  SetEvent(event);
  EXPECT_EQ(control->SetPercent(20, 0), kProgressCancel);
  // Only SetPercent passes on the cancel; Show answers the same with the event set.
  EXPECT_EQ(control->Show(1), S_FALSE);
  control->Release();
  CloseHandle(event);
  // Without an event there is nothing to cancel on.
  CCancelProgressCtrl without(nullptr);
  EXPECT_EQ(without.SetPercent(0, 0), S_FALSE);
}

TEST(ProgressTest, TheStatusPassesTextsToTheSink) {
  COrvaneStatus* status = CreateStatus();
  EXPECT_EQ(status->SetPaneText(1, "none"), S_FALSE);
  test::RecordingStatusSink sink;
  sink.reserved = E_NOTIMPL;
  EXPECT_EQ(status->SetPaneText(2, "IDS_STATUS_READY"), S_OK);
  EXPECT_EQ(status->Reserved(0), E_NOTIMPL);
  SetModuleStatusCtrl(nullptr);
  // The text sent before the sink existed was dropped, not kept for later.
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_EQ(sink.texts[0].first, 2);
  EXPECT_EQ(sink.texts[0].second, "IDS_STATUS_READY");
  status->Release();
}

}  // namespace
