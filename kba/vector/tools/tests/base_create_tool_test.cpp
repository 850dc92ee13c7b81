// SPDX-License-Identifier: GPL-3.0-or-later
// The one-drag tool and the creation base on a real page document and view: scripted drags
// draw the exclusive-or figure as often as the Part's counting asks, end in one new selected
// object in one named undo step with the current fill and pen, or end cancelled without a
// trace; one-shot tools go after their drag; a press on a guide line or a locked layer starts
// nothing; the base tool's style queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kba/vector/render/paint_server.h"
#include "kba/vector/tools/base_create_tool.h"
#include "kba/vector/tools/tests/creation_fixture.h"

namespace kelvo::test {
namespace {

// What a box tool did, kept outside it: the host deletes the tool when it goes.
struct BoxLog {
  // Handler calls in the order they came, one text each; the tests compare whole sequences, so
  // order and repeats count.
  std::vector<std::string> lines;
  std::vector<uint8_t> sent;  // the last object record as it went to the document
  // Set by the tool's destructor, so a test can learn that the tool is gone without touching its
  // pointer.
  bool destroyed = false;
};

std::string Units(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// A creation tool whose drag makes a rectangle on the dragged frame.
class BoxTool final : public CBaseCreateTool {
 public:
  // The tool keeps only the pointer, and its destructor writes through it, so the log must outlive
  // the tool.
  explicit BoxTool(BoxLog* log) : log_(log) {}
  ~BoxTool() override { log_->destroyed = true; }
  void OneShot() { one_shot_ = 1; }
  // Sets a flag of this class only; Finish turns it into the base's keep_once_ during the next
  // drag and clears it, so it serves a single drag.
  void KeepAfterNextDrag() { keep_next_ = true; }
  void SkipGuideLineQuery() { no_guide_line_query_ = 1; }
  void EditAfterCreate() { edit_after_create_ = 1; }
  // The number is compared with the current tool's number when the tool goes; the control tool is
  // asked for only if the two agree.
  void ResetCurrentTool(int32_t number) {
    reset_current_tool_ = 1;
    tool_number_ = number;
  }
  using CBaseTool::GetCurrentStyleId;
  using CBaseTool::GetStyleData;
  using CBaseTool::QueryCurrentStyles;

 protected:
  HRESULT BeginMarks(HDC) override { return Log("begin", S_OK); }
  void EndMarks(HDC) override { Log("end", S_OK); }
  // The figure is drawn in exclusive-or, so a second call with the same points erases the first.
  // The log therefore shows each figure twice: once drawn, once taken away.
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override {
    EXPECT_TRUE(dc && mapper);
    Log("marks " + Units(start) + " " + Units(current), S_OK);
  }
  HRESULT Cancel() override { return Log("cancel", S_OK); }
  // Builds the rectangle record by hand at fixed byte offsets and gives it to the base's
  // CreateObject. The drag may run in any direction, so width and height are absolute differences
  // while the corners keep the drag's own order.
  HRESULT Finish(IOrvMapper*, POINT start, POINT end) override {
    Log("finish " + Units(start) + " " + Units(end), S_OK);
    if (keep_next_) keep_once_ = 1;
    keep_next_ = false;
    // 48 bytes of body follow the 36-byte header, then come four style slots of an id and a role
    // each: 36 + 48 + 4 * 8 = 116 bytes in all.
    ObjectRecord record(kRecordRectangle, 48, 4);
    record.Put<int32_t>(36, std::abs(end.x - start.x));
    record.Put<int32_t>(40, std::abs(end.y - start.y));
    // Corners go round the frame, so 0 and 2 lie on the diagonal: the press point and the release
    // point. Four points of 8 bytes fill offsets 44 to 75, and the next field starts at 76.
    const POINT corners[4] = {start, {end.x, start.y}, end, {start.x, end.y}};
    record.PutBytes(44, corners, sizeof corners);
    record.Put<uint32_t>(76, 1);
    const HRESULT made = CreateObject(record, kUndoNewRectangle, ObjectStyles::kDrawn);
    const auto* bytes = reinterpret_cast<const uint8_t*>(record.Header());
    // Copied after CreateObject, because the styles are not set here: a copy taken earlier would
    // lack the current fill and pen that the test looks for in the slots.
    log_->sent.assign(bytes, bytes + record.Size());
    return made;
  }

 private:
  // Hands the given answer back, so that a handler can log and answer in one statement.
  HRESULT Log(const std::string& line, HRESULT answer) {
    log_->lines.push_back(line);
    return answer;
  }
  BoxLog* log_;
  bool keep_next_ = false;
};

using Lines = std::vector<std::string>;

class BaseCreateToolTest : public CreationTest {
 protected:
  BoxTool* AddBox() {
    auto* tool = new BoxTool(&log_);
    tool->AddRef();
    Add(tool);
    return tool;
  }
  // The destroyed flag is tested first and cuts the check short, so a pointer to a deleted tool is
  // not handed to the host.
  bool InHost(IOrvTool* tool) { return !log_.destroyed && CreationTest::InHost(tool); }
  // Takes the lines out and leaves the log empty, so the next look shows only what came after this
  // one.
  Lines Drawn() { return std::exchange(log_.lines, {}); }

  // Tests reset this by assignment, not by making a new log, so the pointer held by a live tool
  // stays good.
  BoxLog log_;
};

TEST_F(BaseCreateToolTest, ADragMakesOneSelectedObjectInOneNamedStep) {
  BoxTool* tool = AddBox();
  tool->EditAfterCreate();
  commands_->passed.clear();
  // The view shows 254 units a pixel, and its step there, to which the points snap, is 200 units
  // counted from the user origin (2016320, 1351500): each point goes to the next line beyond it.
  EXPECT_EQ(Drag({ViewPoint(100, 80), ViewPoint(150, 100), ViewPoint(200, 150)}), S_OK);
  // The first move draws to 38320,25700; the second erases that and draws to 51120,38300; the
  // release erases again before the end and the finish. The snapped x values all leave 120 when
  // divided by 200, as the origin 2016320 does, and the y values leave 100, as 1351500 does.
  EXPECT_EQ(Drawn(), (Lines{"begin", "marks 25720,20700 38320,25700", "marks 25720,20700 38320,25700", "marks 25720,20700 51120,38300",
                            "marks 25720,20700 51120,38300", "end", "finish 25720,20700 51120,38300"}));
  // Each move passes the position as 109 and the size from the press point as 110: 38320 - 25720 =
  // 12600 and 25700 - 20700 = 5000. The press itself passes neither.
  EXPECT_EQ(commands_->passed, (Lines{"109 38320,25700", "110 12600,5000", "109 51120,38300", "110 25400,17600"}));

  // The record as the tool sent it: header, frame and the four style slots.
  ASSERT_EQ(log_.sent.size(), 116u);
  // Copies the four bytes out, as the byte vector may not be read as 32-bit words directly.
  const auto word = [this](size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, log_.sent.data() + at, 4);
    return value;
  };
  EXPECT_EQ(word(4), kRecordRectangle);
  EXPECT_EQ(word(12), 4u);
  // The ids start at 36 + 48 = 84, and the roles follow the four ids at 84 + 4 * 4 = 100.
  EXPECT_EQ(word(16), 84u);
  EXPECT_EQ(word(24), 100u);
  EXPECT_EQ(word(36), 25400u);
  EXPECT_EQ(word(40), 17600u);
  EXPECT_EQ((std::vector<uint32_t>{word(84), word(88), word(92), word(96)}),
            (std::vector<uint32_t>{fill_, pen_, kNoStyle, kNoStyle}));
  // Roles stand in slot order, which is 1, 2, 4, 3 and not ascending.
  EXPECT_EQ((std::vector<uint32_t>{word(100), word(104), word(108), word(112)}), (std::vector<uint32_t>{1, 2, 4, 3}));

  // The document holds it, selected, on the view's page, as one undo step.
  EXPECT_EQ(ObjectCount(), 1);
  const auto records = SelectedRecords();
  ASSERT_EQ(records.size(), 1u);
  tagORVRECTANGLE_RT stored{};
  // The stored record may be longer than the plain structure, since style slots follow it; a
  // shorter one would make the copy read past its end.
  ASSERT_GE(records[0].size(), sizeof stored);
  std::memcpy(&stored, records[0].data(), sizeof stored);
  EXPECT_EQ(stored.frame[0].x, 25720);
  EXPECT_EQ(stored.frame[0].y, 20700);
  EXPECT_EQ(stored.frame[2].x, 51120);
  EXPECT_EQ(stored.frame[2].y, 38300);
  EXPECT_EQ(UndoName(), "New Rectangle");
  EXPECT_EQ(KvdUndoRevert(document_, 0), S_OK);
  EXPECT_EQ(UndoName(), "none") << "one step only";
  EXPECT_TRUE(InHost(tool)) << "not one-shot";
}

// Gestures and what they draw and answer, event by event. Escape is the key event; the view's
// deactivation is event 422, after which the view is made active again.
TEST_F(BaseCreateToolTest, GesturesAndTheirMarks) {
  // The host's view events give no answer worth comparing, so the step and the loop both use this
  // value and the comparison holds.
  constexpr HRESULT kAny = 12345;
  struct Step {
    uint32_t code;
    POINT at;
    HRESULT answer;
  };
  struct Row {
    const char* what;
    std::vector<Step> steps;
    Lines drawn;
  };
  const POINT a = ViewPoint(100, 80), b = ViewPoint(160, 120), c = ViewPoint(180, 130);
  const Row rows[] = {
      {"a click draws nothing and still finishes",
       {{kToolLeftDown, a, S_OK}, {kToolLeftUp, a, S_OK}},
       {"begin", "end", "finish 25720,20700 25720,20700"}},
      {"a move to the same document point neither erases nor draws",
       {{kToolLeftDown, a, S_OK}, {kToolMouseMove, b, S_OK}, {kToolMouseMove, b, S_OK}, {kToolLeftUp, b, S_OK}},
       {"begin", "marks 25720,20700 40920,30700", "marks 25720,20700 40920,30700", "end", "finish 25720,20700 40920,30700"}},
      {"Escape erases the figure and cancels without finishing",
       {{kToolLeftDown, a, S_OK}, {kToolMouseMove, b, S_OK}, {kToolKey, {}, S_OK}, {kToolLeftUp, c, S_FALSE}},
       {"begin", "marks 25720,20700 40920,30700", "marks 25720,20700 40920,30700", "end", "cancel"}},
      {"the view's deactivation cancels the drag",
       {{kToolLeftDown, a, S_OK}, {kToolMouseMove, c, S_OK}, {kToolViewInactive, {}, kAny}, {kToolLeftUp, c, S_FALSE}},
       {"begin", "marks 25720,20700 45920,33300", "marks 25720,20700 45920,33300", "end", "cancel"}},
      {"moves without a drag are hover only", {{kToolMouseMove, b, S_OK}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BoxTool* tool = AddBox();
    for (const Step& step : row.steps) {
      HRESULT answer = E_FAIL;
      if (step.code == kToolKey) {
        answer = Key(kToolKey, kToolKeyEscape);
      } else if (step.code == kToolViewInactive) {
        tagORVEVENT_VIEW record{16, 1, view_};
        host_->OnEvent(nullptr, kToolViewInactive, &record);
        host_->OnEvent(nullptr, kToolViewActive, &record);
        answer = kAny;
      } else {
        answer = Mouse(step.code, step.at);
      }
      EXPECT_EQ(answer, step.answer) << "event " << step.code;
    }
    EXPECT_EQ(Drawn(), row.drawn);
    // Each row gets its own tool. The log is reset after the removal, because the destructor still
    // writes the destroyed flag into it.
    host_->RemoveTool(tool);
    log_ = {};
  }
}

TEST_F(BaseCreateToolTest, EscapeLeavesNoObjectAndNoStep) {
  AddBox();
  Mouse(kToolLeftDown, ViewPoint(100, 80));
  Mouse(kToolMouseMove, ViewPoint(150, 120));
  commands_->passed.clear();
  EXPECT_EQ(Key(kToolKey, kToolKeyEscape), S_OK);
  // The list was cleared just before the key, so this is what Escape alone passes.
  EXPECT_EQ(commands_->Commands(), (Lines{"113 1"}));
  // The cancelled drag is over, so its late release is not taken and makes no object.
  EXPECT_EQ(Mouse(kToolLeftUp, ViewPoint(150, 120)), S_FALSE);
  EXPECT_EQ(ObjectCount(), 0);
  EXPECT_EQ(UndoName(), "none");
  EXPECT_TRUE(log_.sent.empty());
}

// The drag holds the mouse capture for the view's window from the press to the release or the
// cancel; the host nests requests per view and lets one view at a time hold it.
TEST_F(BaseCreateToolTest, ADragHoldsTheMouseCaptureOfTheViewsWindow) {
  AddBox();
  Mouse(kToolLeftDown, ViewPoint(100, 80));
  EXPECT_EQ(GetCapture(), window_);
  Mouse(kToolLeftUp, ViewPoint(150, 120));
  EXPECT_EQ(GetCapture(), nullptr);
  Mouse(kToolLeftDown, ViewPoint(100, 80));
  Key(kToolKey, kToolKeyEscape);
  EXPECT_EQ(GetCapture(), nullptr) << "a cancel ends it too";

  // A second view needs a window of its own, so that GetCapture can tell which view holds the
  // mouse.
  HWND other_window = CreateWindowExW(0, L"CreationToolView", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                      nullptr, nullptr, nullptr);
  IOrvView* other = nullptr;
  ASSERT_EQ(server_->CreateView(&other, other_window, 0), S_OK);
  EXPECT_EQ(host_->CaptureMouse(nullptr), E_INVALIDARG);
  EXPECT_EQ(host_->ReleaseMouse(nullptr), E_INVALIDARG);
  EXPECT_EQ(host_->ReleaseMouse(view_), E_UNEXPECTED) << "nothing held";
  EXPECT_EQ(host_->CaptureMouse(view_), S_OK);
  EXPECT_EQ(host_->CaptureMouse(view_), S_OK);
  EXPECT_EQ(host_->CaptureMouse(other), E_UNEXPECTED);
  EXPECT_EQ(host_->ReleaseMouse(other), E_UNEXPECTED);
  // Two requests were granted to this view, so the first release answers S_FALSE and keeps the
  // capture; the second answers S_OK and frees it. The refused request of the other view did not
  // count.
  EXPECT_EQ(host_->ReleaseMouse(view_), S_FALSE);
  EXPECT_EQ(GetCapture(), window_) << "one request still stands";
  EXPECT_EQ(host_->ReleaseMouse(view_), S_OK);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(host_->CaptureMouse(other), S_OK) << "free for another view";
  EXPECT_EQ(GetCapture(), other_window);
  EXPECT_EQ(host_->ReleaseMouse(other), S_OK);
  other->Synchronize();
  kp::ui::null_host::PumpMessages();
  other->Release();
  DestroyWindow(other_window);
}

TEST_F(BaseCreateToolTest, OneShotToolsGoAfterTheirDragUnlessKeptOnce) {
  BoxTool* tool = AddBox();
  tool->OneShot();
  // The first drag's Finish sets keep_once_ and the tool stays; the flag is then used up, so the
  // second drag removes it. Both drags make an object.
  tool->KeepAfterNextDrag();
  EXPECT_EQ(Drag({ViewPoint(100, 80), ViewPoint(150, 120)}), S_OK);
  EXPECT_TRUE(InHost(tool)) << "kept for one more drag";
  EXPECT_EQ(Drag({ViewPoint(10, 80), ViewPoint(50, 120)}), S_OK);
  EXPECT_FALSE(InHost(tool));
  EXPECT_EQ(ObjectCount(), 2);

  // Clears the destroyed flag as well, without which InHost would answer false for the new tool.
  log_ = {};
  tool = AddBox();
  tool->OneShot();
  EXPECT_EQ(Key(kToolKey, kToolKeyEscape), S_OK) << "Escape without a drag";
  EXPECT_FALSE(InHost(tool));
  EXPECT_EQ(log_.lines, (Lines{"cancel"}));

  log_ = {};
  tool = AddBox();
  // This tool is not one-shot, so event 302 alone makes it go.
  EXPECT_EQ(host_->OnEvent(nullptr, 302, nullptr), S_FALSE);
  EXPECT_FALSE(InHost(tool)) << "creation tools are transient";
}

TEST_F(BaseCreateToolTest, APressOnAGuideLineIsLeftToTheGuideLineTool) {
  BoxTool* tool = AddBox();
  styles_.guide_line_under_press = true;
  EXPECT_EQ(Mouse(kToolLeftDown, ViewPoint(100, 80)), S_FALSE);
  commands_->passed.clear();
  // The declined press is remembered until the button comes up: moves in between are not taken and
  // pass no position, and the first move after the release does both again.
  EXPECT_EQ(Mouse(kToolMouseMove, ViewPoint(120, 90)), S_FALSE) << "no hover feedback while declined";
  EXPECT_EQ(commands_->passed, Lines{});
  EXPECT_EQ(Mouse(kToolLeftUp, ViewPoint(120, 90)), S_FALSE);
  EXPECT_EQ(Mouse(kToolMouseMove, ViewPoint(121, 90)), S_OK) << "hover again after the release";
  EXPECT_EQ(commands_->passed, (Lines{"109 31120,23100"}));
  EXPECT_EQ(log_.lines, Lines{});

  // The guide line is still reported under the press, so the press being taken, with no event 310
  // sent, shows that the question was not asked.
  tool->SkipGuideLineQuery();
  styles_.sent.clear();
  EXPECT_EQ(Mouse(kToolLeftDown, ViewPoint(100, 80)), S_OK);
  EXPECT_EQ(std::count(styles_.sent.begin(), styles_.sent.end(), 310u), 0);
  EXPECT_EQ(Mouse(kToolLeftUp, ViewPoint(140, 90)), S_OK);
}

TEST_F(BaseCreateToolTest, ALockedOrHiddenLayerRefusesThePress) {
  const uint32_t ids[] = {kLayerVisible, kLayerLocked};
  const struct {
    int64_t visible, locked;
  } layers[] = {{1, 1}, {0, 0}};
  for (const auto& layer : layers) {
    int64_t values[] = {layer.visible, layer.locked};
    ASSERT_EQ(layers_->Properties(1, 0, ids, values, 2), S_OK);
    BoxTool* tool = AddBox();
    tool->OneShot();
    EXPECT_EQ(Mouse(kToolLeftDown, ViewPoint(100, 80)), S_FALSE);
    EXPECT_EQ(log_.lines, Lines{}) << "no drag begun";
    EXPECT_FALSE(InHost(tool)) << "a refused one-shot tool goes";
    // Needed for the next round: the tool just removed has left the destroyed flag set.
    log_ = {};
  }
}

TEST_F(BaseCreateToolTest, AfterTheDragTheNewObjectIsEditedAndTheControlToolComesBack) {
  BoxTool* tool = AddBox();
  tool->EditAfterCreate();
  tool->ResetCurrentTool(7);
  tool->OneShot();
  // The command group answers 7 as the current tool, the number given to the first tool, so its
  // going brings the control tool back. The second tool has 8 and fires nothing.
  commands_->Answer<int32_t>(0, 7);
  styles_.fired.clear();
  EXPECT_EQ(Drag({ViewPoint(100, 80), ViewPoint(150, 120)}), S_OK);
  // Asked of the log, since the one-shot tool is deleted by the end of the drag and its pointer
  // may no longer be used.
  EXPECT_TRUE(log_.destroyed);
  EXPECT_EQ(styles_.fired, (std::vector<uint32_t>{3, 2})) << "edit, then the control tool";

  tool = AddBox();
  tool->ResetCurrentTool(8);
  styles_.fired.clear();
  host_->RemoveTool(tool);
  EXPECT_EQ(styles_.fired, std::vector<uint32_t>{}) << "another tool is current";
}

TEST_F(BaseCreateToolTest, CurrentStylesAnsweredByTheOtherTools) {
  BoxTool* tool = AddBox();
  styles_.current[16] = pen_;
  // With no body the slots start right after the header at 36: three ids, then three roles, six
  // words in all.
  ObjectRecord record(kRecordRectangle, 0, 3);
  const uint32_t kinds[] = {16, 99, 10};
  const uint32_t roles[] = {7, 8, 9};
  EXPECT_EQ(tool->QueryCurrentStyles(nullptr, nullptr, record.Header(), kinds, roles, 3), S_OK);
  uint32_t slots[6]{};
  std::memcpy(slots, reinterpret_cast<uint8_t*>(record.Header()) + 36, sizeof slots);
  // Slots keep the order of the kinds asked: 16 gives the pen, 99 is answered by nobody and gives
  // kNoStyle, 10 gives the fill.
  EXPECT_EQ((std::vector<uint32_t>(slots, slots + 6)), (std::vector<uint32_t>{pen_, kNoStyle, fill_, 7, 8, 9}));

  IOrvStyleManager* styles = nullptr;
  ASSERT_EQ(document_->GetStyleManager(&styles), S_OK);
  IOrvStyle* fill = nullptr;
  ASSERT_EQ(styles->GetStyle(fill_, reinterpret_cast<void**>(&fill), IID_IOrvStyle), S_OK);
  const ULONG uses = fill->GetUseCount();
  EXPECT_EQ(tool->GetCurrentStyleId(10), fill_);
  EXPECT_EQ(fill->GetUseCount(), uses + 1) << "one use for the caller";
  EXPECT_EQ(tool->GetCurrentStyleId(99), kNoStyle);
  void* data = nullptr;
  ASSERT_EQ(fill->GetData(&data), S_OK);
  // The same pointer as the style's own data, not a copy, so the caller has nothing to free.
  EXPECT_EQ(tool->GetStyleData(fill_), data);
  EXPECT_EQ(tool->GetStyleData(kNoStyle), nullptr);
  EXPECT_EQ(tool->GetStyleData(fill_ + 1000), nullptr);
  // Gives back the use that GetCurrentStyleId took for its caller; otherwise the fill would stay
  // counted as used.
  styles->ReleaseUse(fill_);
  fill->Release();
  styles->Release();
}

}  // namespace
}  // namespace kelvo::test
