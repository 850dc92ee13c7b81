// SPDX-License-Identifier: GPL-3.0-or-later
// A view's window messages as tool events: every message kind gives its event code and record
// at a page document's tool host; scripted keys and mouse input on the headless host go through
// the engine's hooks into modifier events; a document owned by another thread receives the
// events there.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "kba/thread_calls.h"
#include "kba/tool_events.h"
#include "kba/vector/document/tests/counted_view.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "platform/com/hresult.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace kelvo::test {
namespace {

struct Received {
  uint32_t code;
  std::vector<uint8_t> record;
  DWORD thread;
};

// A tool that keeps every input event with the bytes of its record and takes it.
class InputTool final : public IOrvTool {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvTool) ? this : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT OnEvent(IOrvTool*, uint32_t code, void* data) override {
    const bool input = code <= 32 || code == kToolViewSized || code == kToolViewActive || code == kToolViewInactive;
    if (code == kToolStarted || !input || code == kToolSuspend || code == kToolResume) return S_OK;
    if (code == kToolViewAttached || code == kToolViewDetached || code == kToolStopped) return S_OK;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint32_t size = bytes ? *reinterpret_cast<const uint32_t*>(bytes) : 0;
    received.push_back({code, std::vector<uint8_t>(bytes, bytes + size), GetCurrentThreadId()});
    return S_OK;
  }
  std::atomic<ULONG> references{1};
  std::vector<Received> received;
};

template <typename Record>
std::vector<uint8_t> Bytes(const Record& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

struct Expected {
  uint32_t code;
  std::vector<uint8_t> record;
};

std::vector<Expected> None() { return {}; }
Expected Key(uint32_t code, uint32_t value) { return {code, Bytes(tagTOOLEVENT_KEY{12, 0, value})}; }

constexpr POINT kWindowAt{100, 50};

class ToolEventsTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = L"ToolEventsTestWindow";
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, L"ToolEventsTestWindow", L"", WS_POPUP | WS_VISIBLE, kWindowAt.x, kWindowAt.y, 200,
                              100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    SetForegroundWindow(window_);
    SetFocus(window_);
    ASSERT_EQ(document_->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&host_)), S_OK);
    ASSERT_EQ(host_->AddTool(&tool_, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    host_->Start();
    tool_.received.clear();
  }
  void TearDown() override {
    KvdSetKeyTrackingHost(nullptr);
    if (window_) DestroyWindow(window_);
    if (host_) {
      host_->RemoveTool(&tool_);
      host_->Release();
    }
    DocumentTest::TearDown();
  }

  IOrvView* View() { return view_.View(); }

  // Reads the queue as a view's message loop does: key messages to the view's own key
  // handling, the rest through the translators; what they did not take goes to the window.
  void Pump() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      const UINT kind = message.message;
      const bool key = kind == WM_KEYDOWN || kind == WM_KEYUP || kind == WM_SYSKEYDOWN || kind == WM_SYSKEYUP;
      const HRESULT taken = key ? KvdTranslateKeyMessage(&message) : ProcessViewMessage(View(), host_, nullptr, &message);
      if (taken != S_OK) DispatchMessageW(&message);
    }
  }

  void ExpectReceived(const std::vector<Expected>& expected, const std::string& what) {
    const std::vector<Received> received = std::move(tool_.received);
    tool_.received.clear();
    ASSERT_EQ(received.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(received[i].code, expected[i].code) << what << " #" << i;
      EXPECT_EQ(received[i].record, expected[i].record) << what << " #" << i << " code " << expected[i].code;
    }
  }

  Expected Mouse(uint32_t code, int32_t x, int32_t y) { return {code, Bytes(tagTOOLEVENT_MOUSE{24, 1, View(), x, y})}; }
  Expected ViewEvent(uint32_t code) { return {code, Bytes(tagORVEVENT_VIEW{16, 1, View()})}; }

  kp::ui::null_host::Scope null_host_;
  HWND window_ = nullptr;
  IOrvToolHost* host_ = nullptr;
  InputTool tool_;
  CountedView view_;
};

// Each message kind of a view gives its event and record; messages of no translator's kind and
// control characters give none.
TEST_F(ToolEventsTest, ViewMessagesBecomeEventsWithTheirRecords) {
  const LPARAM at = MAKELPARAM(static_cast<WORD>(-5), 40);
  struct Row {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<Expected> events;
  };
  const Row rows[] = {
      {WM_SIZE, 0, MAKELPARAM(200, 100), {ViewEvent(kToolViewSized)}},
      {WM_ACTIVATE, 1, 0, {ViewEvent(kToolViewActive)}},
      {WM_ACTIVATE, WA_INACTIVE, 0, {ViewEvent(kToolViewInactive)}},
      {WM_SETCURSOR, 0, 0, {ViewEvent(kToolSetCursor)}},
      {WM_TIMER, 77, 0, {{kToolTimer, Bytes(tagTOOLEVENT_TIMER{24, 1, View(), 77})}}},
      {WM_LBUTTONDOWN, 0, at, {Mouse(kToolLeftDown, -5, 40)}},
      {WM_LBUTTONUP, 0, at, {Mouse(kToolLeftUp, -5, 40)}},
      {WM_LBUTTONDBLCLK, 0, at, {Mouse(kToolLeftDouble, -5, 40)}},
      {WM_RBUTTONDOWN, 0, at, {Mouse(kToolRightDown, -5, 40)}},
      {WM_RBUTTONUP, 0, at, {Mouse(kToolRightUp, -5, 40)}},
      {WM_RBUTTONDBLCLK, 0, at, {Mouse(kToolRightDouble, -5, 40)}},
      {WM_MBUTTONDOWN, 0, at, {Mouse(kToolMiddleDown, -5, 40)}},
      {WM_MBUTTONUP, 0, at, {Mouse(kToolMiddleUp, -5, 40)}},
      {WM_MBUTTONDBLCLK, 0, at, {Mouse(kToolMiddleDouble, -5, 40)}},
      {WM_MOUSEMOVE, 0, MAKELPARAM(7, 9), {Mouse(kToolMouseMove, 7, 9)}},
      // The wheel's point is on the screen: 30 and 30 into the window's client area.
      {WM_MOUSEWHEEL,
       MAKEWPARAM(0, static_cast<WORD>(-120)),
       MAKELPARAM(130, 80),
       {{kToolMouseWheel, Bytes(tagTOOLEVENT_WHEEL{28, 1, View(), 30, 30, -120})}}},
      {WM_CHAR, 'a', 0, {Key(kToolChar, 'a')}},
      {WM_SYSCHAR, 0x20AC, 0, {Key(kToolChar, 0x20AC)}},
      {WM_DEADCHAR, '^', 0, {Key(kToolDeadChar, '^')}},
      {WM_SYSDEADCHAR, '`', 0, {Key(kToolDeadChar, '`')}},
      {WM_CHAR, 9, 0, None()},
      {WM_KEYDOWN, VK_ESCAPE, 0, None()},
      {WM_PAINT, 0, 0, None()},
  };
  for (const Row& row : rows) {
    const MSG message{window_, row.message, row.wParam, row.lParam, 0, {}};
    const HRESULT result = ProcessViewMessage(View(), host_, nullptr, &message);
    EXPECT_EQ(result, row.events.empty() ? S_FALSE : S_OK) << std::hex << row.message;
    ExpectReceived(row.events, "message " + std::to_string(row.message));
  }
}

// Ten queued moves are one move event at the last position, and the queue is empty after it.
TEST_F(ToolEventsTest, QueuedMovesAreOneEventAtTheLastPosition) {
  for (int i = 0; i < 10; ++i) PostMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(i, 2 * i));
  MSG first{};
  ASSERT_TRUE(PeekMessageW(&first, window_, 0, 0, PM_REMOVE));
  EXPECT_EQ(KvdTranslateMouseMessage(View(), host_, nullptr, &first), S_OK);
  ExpectReceived({Mouse(kToolMouseMove, 9, 18)}, "moves");
  MSG left{};
  EXPECT_FALSE(PeekMessageW(&left, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
}

// Keys with a code reach the tracked host as event 23; the others are not the view's; Alt's
// system key-up is taken so that the window menu stays shut.
TEST_F(ToolEventsTest, KeysWithACodeBecomeKeyEvents) {
  ASSERT_EQ(KvdSetKeyTrackingHost(host_), S_OK);
  struct Row {
    WPARAM vk;
    uint32_t code;
  };
  const Row rows[] = {{VK_ESCAPE, 1}, {VK_RETURN, 2}, {VK_BACK, 3},  {VK_TAB, 4},    {VK_PRIOR, 5},  {VK_NEXT, 6},
                      {VK_HOME, 7},   {VK_END, 8},    {VK_INSERT, 9}, {VK_DELETE, 10}, {VK_LEFT, 11}, {VK_RIGHT, 12},
                      {VK_UP, 13},    {VK_DOWN, 14},  {VK_F1, 15},    {VK_F12, 26},   {VK_APPS, 27},  {'A', 0},
                      {VK_F1 + 12, 0}, {VK_SHIFT, 0}};
  for (const Row& row : rows) {
    for (UINT kind : {WM_KEYDOWN, WM_SYSKEYDOWN}) {
      const MSG message{window_, kind, row.vk, 0, 0, {}};
      EXPECT_EQ(KvdTranslateKeyMessage(&message), row.code ? S_OK : S_FALSE) << row.vk;
      ExpectReceived(row.code ? std::vector<Expected>{Key(kToolKey, row.code)} : None(), "key " + std::to_string(row.vk));
    }
  }
  const MSG alt_up{window_, WM_SYSKEYUP, VK_MENU, 0, 0, {}};
  EXPECT_EQ(KvdTranslateKeyMessage(&alt_up), S_OK);
  const MSG escape_up{window_, WM_KEYUP, VK_ESCAPE, 0, 0, {}};
  EXPECT_EQ(KvdTranslateKeyMessage(&escape_up), S_FALSE);
  ExpectReceived(None(), "key-ups");
}

// Scripted keys and clicks go through the engine's hooks: the modifier events and state follow
// them, right Ctrl and right Alt by the extended-key flag.
TEST_F(ToolEventsTest, ScriptedInputGivesModifierEvents) {
  ASSERT_EQ(KvdSetKeyTrackingHost(host_), S_OK);
  const POINT inside{kWindowAt.x + 50, kWindowAt.y + 20};
  const auto click = [&](bool down) { kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, down, inside); };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<Expected> events;
    uint32_t state;
  };
  const Step steps[] = {
      {"right Ctrl down", [] { kp::ui::InjectKey(VK_RCONTROL, true, 0, true); }, {Key(21, 0x20)}, 0x20},
      // A click whose key flags lack Ctrl releases it.
      {"click without Ctrl",
       [&] { PostMessageW(window_, WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4)); },
       {Key(22, 0x20), Mouse(kToolLeftDown, 3, 4)},
       0x8},
      {"right Ctrl up", [] { kp::ui::InjectKey(VK_RCONTROL, false, 0, true); }, None(), 0x8},
      {"button up", [&] { PostMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(3, 4)); }, {Mouse(kToolLeftUp, 3, 4)}, 0},
      {"left Ctrl down", [] { kp::ui::InjectKey(VK_LCONTROL, true); }, {Key(21, 0x2)}, 0x2},
      {"left Ctrl up", [] { kp::ui::InjectKey(VK_LCONTROL, false); }, {Key(22, 0x2)}, 0},
      {"right Alt down", [] { kp::ui::InjectKey(VK_RMENU, true, 0, true); }, {Key(21, 0x40)}, 0x40},
      {"right Alt up", [] { kp::ui::InjectKey(VK_RMENU, false, 0, true); }, {Key(22, 0x40)}, 0},
      // Alt+F opens a menu: the system takes F, Alt goes up for the tools, no character comes.
      {"left Alt down", [] { kp::ui::InjectKey(VK_LMENU, true); }, {Key(21, 0x4)}, 0x4},
      {"F with Alt", [] { kp::ui::InjectKey('F', true); }, {Key(22, 0x4)}, 0},
      {"F and Alt up",
       [] {
         kp::ui::InjectKey('F', false);
         kp::ui::InjectKey(VK_LMENU, false);
       },
       None(),
       0},
      // Shift from the keyboard, then a click with Shift in its flags changes nothing.
      {"Shift down", [] { kp::ui::InjectKey(VK_LSHIFT, true); }, {Key(21, 0x1)}, 0x1},
      {"click with Shift", [&] { click(true); }, {Mouse(kToolLeftDown, 50, 20)}, 0x9},
      {"release with Shift", [&] { click(false); }, {Mouse(kToolLeftUp, 50, 20)}, 0x1},
      {"Shift up", [] { kp::ui::InjectKey(VK_LSHIFT, false); }, {Key(22, 0x1)}, 0},
      {"Space down",
       [] { kp::ui::InjectKey(VK_SPACE, true); },
       {Key(21, 0x80000000u), Key(kToolChar, ' ')},
       0x80000000u},
      {"Space up", [] { kp::ui::InjectKey(VK_SPACE, false); }, {Key(22, 0x80000000u)}, 0},
      {"Tab", [] { kp::ui::InjectKey(VK_TAB, true); }, {Key(kToolKey, kToolKeyTab)}, 0},
      {"Tab up", [] { kp::ui::InjectKey(VK_TAB, false); }, None(), 0},
      {"a typed", [] { kp::ui::InjectKey('A', true); }, {Key(kToolChar, 'a')}, 0},
      {"a up", [] { kp::ui::InjectKey('A', false); }, None(), 0},
  };
  for (const Step& step : steps) {
    step.act();
    Pump();
    ExpectReceived(step.events, step.what);
    uint32_t state = 0;
    ASSERT_EQ(host_->GetInputState(&state), S_OK);
    EXPECT_EQ(state, step.state) << step.what;
  }
}

// Another application taking the keyboard releases every modifier held, in a fixed order; so
// does a change of the tracked host, whose old host sees the releases.
TEST_F(ToolEventsTest, LosingTheKeyboardReleasesEveryModifier) {
  ASSERT_EQ(KvdSetKeyTrackingHost(host_), S_OK);
  const auto hold_all = [this] {
    for (UINT vk : {VK_SPACE, VK_LSHIFT, VK_LCONTROL}) kp::ui::InjectKey(vk, true);
    kp::ui::InjectKey(VK_RMENU, true, 0, true);
    Pump();
    tool_.received.clear();
  };
  hold_all();
  SendMessageW(window_, WM_ACTIVATEAPP, 0, 0);
  ExpectReceived({Key(22, 0x2), Key(22, 0x1), Key(22, 0x40), Key(22, 0x80000000u)}, "application left");
  uint32_t state = 1;
  ASSERT_EQ(KvdGetModifierState(&state), S_OK);
  EXPECT_EQ(state, 0u);
  for (UINT vk : {VK_SPACE, VK_LSHIFT, VK_LCONTROL}) kp::ui::InjectKey(vk, false);
  kp::ui::InjectKey(VK_RMENU, false, 0, true);
  Pump();
  ExpectReceived(None(), "keys up after leaving");

  hold_all();
  EXPECT_EQ(KvdReleaseKeyTracking(nullptr), S_FALSE);
  ASSERT_EQ(KvdSetKeyTrackingHost(nullptr), S_OK);
  ExpectReceived({Key(22, 0x1), Key(22, 0x2), Key(22, 0x40), Key(22, 0x80000000u)}, "host changed");
  EXPECT_EQ(KvdReleaseKeyTracking(host_), S_FALSE);
  EXPECT_EQ(KvdGetModifierState(nullptr), E_INVALIDARG);
  for (UINT vk : {VK_SPACE, VK_LSHIFT, VK_LCONTROL}) kp::ui::InjectKey(vk, false);
  kp::ui::InjectKey(VK_RMENU, false, 0, true);
  Pump();
}

// Waiting input that a long operation gives way to: mouse messages and modifier changes. Each
// message is taken from the queue after the look, so that the engine's hook sees its key go
// down or up; looking alone changes nothing.
TEST_F(ToolEventsTest, InputIsPendingForMouseMessagesAndModifierChanges) {
  struct Row {
    UINT message;
    WPARAM wParam;
    int pending;
  };
  const Row rows[] = {{WM_COMMAND, 0, 0},         {WM_MOUSEMOVE, 0, 1},        {WM_RBUTTONUP, 0, 1},
                      {WM_KEYDOWN, 'A', 0},       {WM_KEYUP, VK_SHIFT, 0},     {WM_KEYDOWN, VK_SHIFT, 1},
                      {WM_KEYDOWN, VK_SHIFT, 0},  {WM_KEYUP, VK_SHIFT, 1},     {WM_SYSKEYDOWN, VK_MENU, 1},
                      {WM_SYSKEYUP, VK_MENU, 1},  {WM_CHAR, VK_SPACE, 0},      {WM_TIMER, 1, 0}};
  EXPECT_EQ(KvdIsInputPending(), 0);
  for (const Row& row : rows) {
    PostMessageW(window_, row.message, row.wParam, 0);
    EXPECT_EQ(KvdIsInputPending(), row.pending) << std::hex << row.message << " " << row.wParam;
    MSG taken{};
    while (PeekMessageW(&taken, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&taken);
  }
}

// A document owned by another thread receives the events there, and the translator gets the
// tool's answer back.
TEST_F(ToolEventsTest, EventsReachADocumentOnItsOwnThread) {
  std::atomic<DWORD> owner{0};
  std::atomic<bool> stop{false};
  std::thread document_thread([&] {
    tcAttachThread();
    document_->SetThread();
    owner = GetCurrentThreadId();
    while (!stop) {
      tcCallAvaiable(1);
      tcProcessCalls(0);
    }
    tcDetachThread();
  });
  while (owner == 0) std::this_thread::yield();
  const MSG press{window_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(11, 12), 0, {}};
  EXPECT_EQ(ProcessViewMessage(View(), host_, nullptr, &press), S_OK);
  stop = true;
  tcAsyncCall(owner, [](void*, void*) { return 0; }, nullptr, nullptr);
  document_thread.join();
  ASSERT_EQ(document_->SetThread(), S_OK);
  ASSERT_EQ(tool_.received.size(), 1u);
  EXPECT_EQ(tool_.received[0].thread, owner.load());
  ExpectReceived({Mouse(kToolRightDown, 11, 12)}, "from another thread");
}

}  // namespace
}  // namespace kelvo::test
