// SPDX-License-Identifier: GPL-3.0-or-later
// The tool base's dispatch: which handler each event reaches and what it answers, double
// clicks, suspension, the attach and the active view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/orv_unknown.h"
#include "kba/tool_events.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/tools/base_tool.h"
#include "platform/com/hresult.h"

namespace kelvo::test {
namespace {

// A tool that logs its handlers' calls; the button handlers answer taken.
class LoggingTool final : public CBaseTool {
 public:
  // The log must outlive the tool, as the last release still writes "final" to it.
  explicit LoggingTool(std::vector<std::string>* log) : log_(log) {}
  void WantDoubleClicks() { flags_ |= kWantsDoubleClicks; }
  IOrvView* ActiveView() const { return active_view_; }
  using CBaseTool::ClearStatusSize;
  using CBaseTool::ShowStatusAngle;
  using CBaseTool::ShowStatusMode113;
  using CBaseTool::ShowStatusPosition;
  using CBaseTool::ShowStatusSize;
  using CBaseTool::ShowStatusValue;

 protected:
  HRESULT OnLButtonDown(IOrvView*, POINT at) override { return Log("left down " + std::to_string(at.x), S_OK); }
  HRESULT OnLButtonUp(IOrvView*, POINT) override { return Log("left up", S_OK); }
  HRESULT OnRButtonDown(IOrvView*, POINT) override { return Log("right down", S_OK); }
  // Answers a value that no other handler here gives, so a test can recognise it when the
  // following button-up repeats it.
  HRESULT OnLButtonDblClk(IOrvView*, POINT) override { return Log("left double", E_ABORT); }
  HRESULT OnMouseWheel(IOrvView*, POINT, int32_t delta) override { return Log("wheel " + std::to_string(delta), S_OK); }
  HRESULT OnKeyDown(uint32_t key) override { return Log("key " + std::to_string(key), S_OK); }
  HRESULT OnChar(uint32_t ch) override { return Log("char " + std::to_string(ch), S_OK); }
  void OnViewActivate(IOrvView*) override { Log("activate", S_OK); }
  void OnViewDeactivate(IOrvView*) override { Log("deactivate", S_OK); }
  void OnViewDestroyed(IOrvView*) override { Log("destroyed", S_OK); }
  void OnSuspend() override { Log("suspend", S_OK); }
  void OnResume() override { Log("resume", S_OK); }
  void OnRangeEvent(IOrvTool*, uint32_t code, void*) override { Log("range " + std::to_string(code), S_OK); }
  // Answers not taken, unlike the button handlers, which is why events that end up here give
  // S_FALSE.
  HRESULT OnOtherEvent(IOrvTool*, uint32_t code, void*) override {
    return Log("other " + std::to_string(code), S_FALSE);
  }
  void OnAnyEvent(IOrvTool*, uint32_t code, void*) override { Log("any " + std::to_string(code), S_OK); }
  // Logged when the last reference goes; TearDown relies on it being the last line.
  void OnFinalRelease() override { Log("final", S_OK); }

 private:
  HRESULT Log(const std::string& line, HRESULT answer) {
    log_->push_back(line);
    return answer;
  }
  std::vector<std::string>* log_;
};

// A document and view stand-in: answers every interface with itself, counted.
class Stand final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  IOrvView* View() { return reinterpret_cast<IOrvView*>(this); }
  IOrvToolHost* Host() { return reinterpret_cast<IOrvToolHost*>(this); }
  ULONG references = 1;
};

class BaseToolTest : public testing::Test {
 protected:
  void SetUp() override { tool_->AddRef(); }
  void TearDown() override {
    tool_->Release();
    // Shows that the fixture held the last reference. A test that leaks one fails here, and a test
    // that releases the tool itself must put a new one in its place.
    EXPECT_EQ(log_.back(), "final");
  }
  HRESULT Send(uint32_t code, void* record) { return tool_->OnEvent(nullptr, code, record); }
  HRESULT Mouse(uint32_t code, int32_t x) {
    tagTOOLEVENT_MOUSE record{24, 1, view_.View(), x, 0};
    return Send(code, &record);
  }
  HRESULT ViewEvent(uint32_t code, Stand& view) {
    tagORVEVENT_VIEW record{16, 1, view.View()};
    return Send(code, &record);
  }
  // The handler calls since the last look, without the calls of OnAnyEvent.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const std::string& line : log_) {
      // A match at position 0 means that the line starts with "any ". The clearing below drops
      // those lines too, so tests of OnAnyEvent read the log directly.
      if (line.rfind("any ", 0) != 0) calls.push_back(line);
    }
    log_.clear();
    return calls;
  }

  std::vector<std::string> log_;
  // Declared after the log, whose address it takes.
  LoggingTool* tool_ = new LoggingTool(&log_);
  Stand document_, host_, view_, other_view_;
};

using Lines = std::vector<std::string>;

TEST_F(BaseToolTest, InputReachesItsHandlerUnlessTheToolIsSuspended) {
  tagTOOLEVENT_WHEEL wheel{28, 1, view_.View(), 1, 2, -240};
  tagTOOLEVENT_KEY key{12, 0, kToolKeyEscape};
  // Only the low 16 bits reach the handler: 0x10041 arrives as 0x41, which is 65.
  tagTOOLEVENT_KEY ch{12, 0, 0x10041};
  EXPECT_EQ(Mouse(kToolLeftDown, 5), S_OK);
  EXPECT_EQ(Send(kToolMouseWheel, &wheel), S_OK);
  EXPECT_EQ(Send(kToolKey, &key), S_OK);
  EXPECT_EQ(Send(kToolChar, &ch), S_OK);
  EXPECT_EQ(Mouse(kToolMiddleDown, 0), S_FALSE) << "the base answers not taken";
  EXPECT_EQ(Calls(), (Lines{"left down 5", "wheel -240", "key 1", "char 65"}));

  // Event 27 suspends and 28 resumes. In between, input skips its own handler and falls to the
  // catch-all with its event code, so the press shows as "other 1" and the key as "other 23", both
  // answered S_FALSE.
  EXPECT_EQ(Send(27, nullptr), S_OK);
  EXPECT_EQ(Mouse(kToolLeftDown, 5), S_FALSE);
  EXPECT_EQ(Send(kToolKey, &key), S_FALSE);
  EXPECT_EQ(Send(28, nullptr), S_OK);
  EXPECT_EQ(Mouse(kToolLeftDown, 6), S_OK);
  EXPECT_EQ(Calls(), (Lines{"suspend", "other 1", "other 23", "resume", "left down 6"}));
}

// Without double clicks wanted a double click is a second press; with them, one call of the
// double-click handler, whose answer the button-up after it gives without its handler.
TEST_F(BaseToolTest, DoubleClicksWantedOrNot) {
  // The double click runs the press handler and gives its S_OK; the release after it is an
  // ordinary one.
  EXPECT_EQ(Mouse(kToolLeftDouble, 3), S_OK);
  EXPECT_EQ(Mouse(kToolLeftUp, 3), S_OK);
  EXPECT_EQ(Calls(), (Lines{"left down 3", "left up"}));
  tool_->WantDoubleClicks();
  EXPECT_EQ(Mouse(kToolLeftDown, 3), S_OK);
  EXPECT_EQ(Mouse(kToolLeftUp, 3), S_OK);
  EXPECT_EQ(Mouse(kToolLeftDouble, 3), E_ABORT);
  // The kept answer of the double click is given once and no handler runs; the next release
  // reaches "left up" again, so four lines stand for five events.
  EXPECT_EQ(Mouse(kToolLeftUp, 3), E_ABORT);
  EXPECT_EQ(Mouse(kToolLeftUp, 3), S_OK);
  EXPECT_EQ(Calls(), (Lines{"left down 3", "left up", "left double", "left up"}));
}

// Every event but the cancel of transient tools passes OnAnyEvent first; codes without a
// handler go to the range or the catch-all handler.
TEST_F(BaseToolTest, EventsWithoutAHandler) {
  // The cancel of transient tools leaves no line at all, not even from OnAnyEvent, and this tool
  // answers it with S_FALSE.
  EXPECT_EQ(Send(302, nullptr), S_FALSE);
  EXPECT_EQ(log_, (std::vector<std::string>{}));
  // The range handler returns nothing, so the dispatch itself answers S_FALSE for 450.
  EXPECT_EQ(Send(450, nullptr), S_FALSE);
  EXPECT_EQ(Send(999, nullptr), S_FALSE);
  EXPECT_EQ(log_, (std::vector<std::string>{"any 450", "range 450", "any 999", "other 999"}));
  log_.clear();
}

TEST_F(BaseToolTest, AttachAndTheActiveView) {
  tagORVTOOLSTART start{56, 2, &document_, nullptr, view_.View(), {}, nullptr};
  EXPECT_EQ(Send(kToolStarted, &start), E_INVALIDARG) << "no host";
  tool_->Release();
  tool_ = new LoggingTool(&log_);
  tool_->AddRef();
  // Drops the lines of the first tool, its "final" among them, so that the later comparison starts
  // with the new tool.
  Calls();
  start.host = host_.Host();
  EXPECT_EQ(Send(kToolStarted, &start), S_OK);
  EXPECT_EQ(Send(kToolStarted, &start), E_UNEXPECTED);
  EXPECT_EQ(tool_->ActiveView(), view_.View());
  EXPECT_EQ(view_.references, 2u);
  EXPECT_EQ(document_.references, 1u) << "the document is not held";
  // While one view is active, another can neither become active nor be made inactive; both are
  // refused and call no handler.
  EXPECT_EQ(ViewEvent(kToolViewActive, other_view_), E_UNEXPECTED);
  EXPECT_EQ(ViewEvent(kToolViewInactive, other_view_), E_UNEXPECTED);
  EXPECT_EQ(ViewEvent(kToolViewActive, view_), S_FALSE);
  // Event 16 on the active view runs the deactivate handler, then the destroyed handler, and drops
  // the tool's reference, so the count is back at 1.
  EXPECT_EQ(ViewEvent(16, view_), S_FALSE);
  EXPECT_EQ(view_.references, 1u);
  EXPECT_EQ(ViewEvent(kToolViewInactive, view_), S_FALSE) << "no active view";
  EXPECT_EQ(ViewEvent(kToolViewActive, other_view_), S_FALSE);
  // The start made a view active without calling the activate handler, so the first "activate"
  // comes from the explicit event. The deactivation without an active view left no line.
  EXPECT_EQ(Calls(), (Lines{"activate", "deactivate", "destroyed", "activate"}));
  EXPECT_EQ(other_view_.references, 2u);
  tool_->Release();
  EXPECT_EQ(other_view_.references, 1u) << "the active view goes with the tool";
  // TearDown releases the tool and expects its "final", so the test must leave a live one behind.
  tool_ = new LoggingTool(&log_);
  tool_->AddRef();
}

constexpr IID IID_IOrvUICtrlObject = {0x5A5A0002, 0x1111, 0x2222, {3, 4, 5, 6, 7, 8, 9, 10}};
// The tool finds the status commands by this id; until a group is registered under it, the status
// calls show nothing.
constexpr GUID kDocumentCommands = {0xD0A0A0F3, 0x9672, 0x11D2, {0xAC, 0xE1, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F}};

// A status control that writes down each value it is passed, decoded by its command.
class StatusControl final : public COrvUnknown<IOrvUICtrlObject, IID_IOrvUICtrlObject> {
 public:
  HRESULT StateChanged(uint32_t, uint32_t, uint32_t) override { return S_OK; }
  // The meaning of the value depends on the command: 109 and 110 pass a pointer to two integers or
  // null, 111 the bits of a float, 112 and 113 the number itself. The pointer is read only for the
  // first two.
  HRESULT Invoke(uint32_t, uint32_t item, intptr_t value) override {
    std::string line = std::to_string(item);
    const auto* pair = reinterpret_cast<const int32_t*>(value);
    if (item == 109 || item == 110) line += pair ? " " + std::to_string(pair[0]) + "," + std::to_string(pair[1]) : " none";
    if (item == 111) {
      float degrees = 0;
      // The float lies in the low 32 bits of a value that may be 64 bits wide, so it is narrowed
      // first and its bits are then copied, not converted.
      const auto bits = static_cast<uint32_t>(value);
      std::memcpy(&degrees, &bits, sizeof degrees);
      line += " " + std::to_string(degrees);
    }
    if (item == 112 || item == 113) line += " " + std::to_string(value);
    shown.push_back(line);
    return S_OK;
  }
  HRESULT Query(uint32_t, uint32_t, intptr_t) override { return S_OK; }
  std::vector<std::string> shown;
};

// The status feedback goes to the commands of the document's command group, through the UI
// manager of the source; without that group nothing is shown.
TEST_F(BaseToolTest, StatusFeedbackGoesToTheDocumentCommands) {
  IOrvUIManager* manager = nullptr;
  ASSERT_EQ(KvdConstructUIManager(0)->QueryInterface(IID_IOrvUIManager, reinterpret_cast<void**>(&manager)), S_OK);
  // No group is registered yet, so this call must pass without effect.
  tool_->ShowStatusValue(manager, 5);
  uint32_t index = 0;
  ASSERT_EQ(manager->RegisterGroup(&kDocumentCommands, 120, nullptr, 1, &index), S_OK);
  auto* control = new StatusControl;
  // One control serves all five commands, so its list shows the order across them.
  for (uint32_t command = 109; command <= 113; ++command) manager->SetControl(index, command, control);
  tool_->ShowStatusPosition(manager, -3, 40);
  tool_->ShowStatusSize(manager, 100, 200);
  // Clearing passes a null pair to the size command, which the control writes as "110 none".
  tool_->ClearStatusSize(manager);
  tool_->ShowStatusAngle(manager, 22.5f);
  tool_->ShowStatusValue(manager, -7);
  tool_->ShowStatusMode113(manager);
  EXPECT_EQ(control->shown, (Lines{"109 -3,40", "110 100,200", "110 none", "111 22.500000", "112 -7", "113 1"}));
  manager->UnregisterGroup(index);
  manager->Release();
  tool_->ShowStatusValue(nullptr, 5);  // no document: nothing
}

// Holds for the headless host, whose single screen is 1920 by 1080.
TEST(MaxMonitorSize, IsTheScreenWithOneMonitor) {
  const SIZE size = KvdGetMaxMonitorSize();
  EXPECT_EQ(size.cx, 1920);
  EXPECT_EQ(size.cy, 1080);
}

}  // namespace
}  // namespace kelvo::test
