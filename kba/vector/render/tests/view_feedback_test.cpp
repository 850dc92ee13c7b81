// SPDX-License-Identifier: GPL-3.0-or-later
// A tool's exclusive-or marks on a real view's window: the marks a tool keeps with its hide
// counter and the marks it paints when the host asks for its feedback survive the view's
// repaints drawn exactly once, and the host draws and takes away the feedback of every view.
#include <gtest/gtest.h>

#include <string>

#include "kba/orv_tool_host.h"
#include "kba/vector/render/tests/view_fixture.h"
#include "kba/vector/tools/base_tool.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/mark_hide_counter.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace kelvo::test {
namespace {

// Keeps a frame's resize handles on the view with its hide counter (events 10 and 11) and
// paints a rectangle as its feedback (event 12), both in exclusive-or.
class MarksTool final : public CBaseTool {
 public:
  explicit MarksTool(IOrvView* view) : view_(view) {}

  int painted = 0;

 protected:
  void OnHideMarks() override {
    if (hidden_.Hide()) DrawHandles();
  }
  void OnShowMarks() override {
    if (hidden_.Show()) DrawHandles();
  }
  void OnPaintMarks(IOrvView*, IOrvMapper*, HDC dc) override {
    ++painted;
    if (!dc) return;
    const int mode = SetROP2(dc, R2_NOTXORPEN);
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 150, 60, 260, 200);
    SelectObject(dc, brush);
    SetROP2(dc, mode);
  }

 private:
  void DrawHandles() {
    HDC dc = nullptr;
    if (FAILED(view_->GetDeviceDC(&dc)) || !dc) return;
    const int mode = SetROP2(dc, R2_NOTXORPEN);
    DrawResizeHandles(dc, RECT{40, 30, 200, 150});
    SetROP2(dc, mode);
    view_->ReleaseDeviceDC(dc);
  }

  IOrvView* view_;
  MarkHideCounter hidden_{1};  // shown by the host's event 11 as the tool joins
};

class ViewFeedback : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_EQ(document_->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&host_tools_)), S_OK);
    // The host's suspension of construction ends as a window would end it.
    ASSERT_EQ(host_tools_->Start(), S_FALSE);
  }
  void TearDown() override {
    if (host_tools_) host_tools_->Release();
    ViewTest::TearDown();
  }
  void Redraw(IOrvView* view) {
    ASSERT_EQ(view->DrawDocument(nullptr), S_OK);
    ASSERT_EQ(view->Synchronize(), S_OK);
    tcProcessCalls(0);
  }

  IOrvToolHost* host_tools_ = nullptr;
};

TEST_F(ViewFeedback, MarksSurviveRepaintsAndTheHostDrawsAndErasesTheFeedbackOfEachView) {
  ASSERT_EQ(Boxes(30, 5), 30);
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Synchronize(), S_OK);
  tcProcessCalls(0);
  const std::string plain = Photograph(view, "plain");

  auto* tool = new MarksTool(view);
  tool->AddRef();
  ASSERT_EQ(host_tools_->AddTool(tool, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  const std::string handles = Photograph(view, "handles");
  ASSERT_GT(Difference(plain, handles), 0) << "the tool shows its handles as it joins";

  ASSERT_EQ(host_tools_->DrawFeedback(nullptr, nullptr), S_OK);
  EXPECT_EQ(tool->painted, 1);
  const std::string both = Photograph(view, "both");
  ASSERT_GT(Difference(handles, both), 0) << "the feedback is painted into the view's context";

  Redraw(view);
  EXPECT_EQ(Difference(both, Photograph(view, "repainted")), 0) << "every mark once after a repaint";

  ASSERT_EQ(host_tools_->DrawFeedback(view, tool), S_OK);
  EXPECT_EQ(Difference(handles, Photograph(view, "feedback off")), 0) << "painted twice, the feedback is gone";
  ASSERT_EQ(host_tools_->DrawFeedback(view, tool), S_OK);

  // Locked, the feedback is taken away by a redraw of the view without it.
  ASSERT_EQ(host_tools_->LockFeedback(1), S_OK);
  const int painted = tool->painted;
  ASSERT_EQ(host_tools_->EraseFeedback(nullptr, tool), S_OK);
  EXPECT_EQ(tool->painted, painted);
  EXPECT_EQ(Difference(handles, Photograph(view, "erased")), 0);
  ASSERT_EQ(host_tools_->LockFeedback(0), S_OK);

  // A view that shows no tool feedback is passed over.
  ASSERT_EQ(view->SetDrawState(kDrawStateInitial & ~kDrawToolFeedback), S_OK);
  ASSERT_EQ(host_tools_->DrawFeedback(nullptr, tool), S_OK);
  EXPECT_EQ(tool->painted, painted);

  ASSERT_EQ(host_tools_->OnEvent(nullptr, 10, nullptr), S_FALSE);
  EXPECT_EQ(Difference(plain, Photograph(view, "hidden")), 0) << "the handles hidden";
  ASSERT_EQ(host_tools_->RemoveTool(tool), S_OK);
  tool->Release();
}

}  // namespace
}  // namespace kelvo::test
