// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop input method and an edit control on a real window: the preedit that Qt hands
// the window shows in the edit without changing its text, a commit types the text, and the
// input method's questions are answered from the edit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QWindow>
#include <string>

#include "platform/ui/caret.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/ime.h"
#include "platform/ui/user.h"

namespace {

std::wstring Text(HWND edit) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring Preedit(HWND edit) {
  const HIMC context = ImmGetContext(edit);
  std::wstring text(16, L'\0');
  const LONG bytes =
      ImmGetCompositionStringW(context, GCS_COMPSTR, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)));
  ImmReleaseContext(edit, context);
  text.resize(bytes > 0 ? static_cast<size_t>(bytes) / sizeof(wchar_t) : 0);
  return text;
}

// What the window's messages do to the edit happens when they are read.
void ReadMessages() {
  QCoreApplication::processEvents();
  desktop_test::DispatchQueued();
}

// The edit's own procedure under a subclass that counts how deep calls into it are.
WNDPROC g_edit_proc = nullptr;
int g_edit_depth = 0;

LRESULT DepthCountingEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ++g_edit_depth;
  const LRESULT result = CallWindowProcW(g_edit_proc, hwnd, message, wParam, lParam);
  --g_edit_depth;
  return result;
}

// Counts the input method's questions to a window, and those asked while a call into the
// edit's procedure is still running.
class QueryCounter final : public QObject {
 public:
  int asked = 0;
  int asked_inside_edit = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::InputMethodQuery) return false;
    ++asked;
    if (g_edit_depth > 0) ++asked_inside_edit;
    return false;
  }
};

POINT CaretPos() {
  POINT pos{};
  GetCaretPos(&pos);
  return pos;
}

class InputMethodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kp::ui::RegisterStandardControlClasses();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"InputMethodTestWindow";
    RegisterClassW(&wc);
    top_ = CreateWindowExW(0, L"InputMethodTestWindow", L"input method", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80,
                           320, 160, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top_, nullptr);
    edit_ = CreateWindowExW(0, L"Edit", L"ab", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 30, 200, 24, top_, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(edit_, nullptr);
    SetFocus(edit_);
    SendMessageW(edit_, EM_SETSEL, 2, 2);
    ReadMessages();
    window_ = desktop_test::DesktopWindowOf(top_);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyWindow(top_); }

  QVariant Ask(Qt::InputMethodQuery query) const {
    QInputMethodQueryEvent event(query);
    QCoreApplication::sendEvent(window_, &event);
    return event.value(query);
  }

  void Send(const QString& preedit, int cursor, const QString& commit = {}) {
    QInputMethodEvent event(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, cursor, 1)});
    event.setCommitString(commit);
    QCoreApplication::sendEvent(window_, &event);
    ReadMessages();
  }

  // The caret as the input method should see it: in the top-level window's coordinates.
  QPoint CaretInWindow() const {
    POINT caret = CaretPos();
    ClientToScreen(edit_, &caret);
    RECT rect{};
    GetWindowRect(top_, &rect);
    return {caret.x - rect.left, caret.y - rect.top};
  }

  kp::ui::qt_host::Scope host_;
  HWND top_ = nullptr;
  HWND edit_ = nullptr;
  QWindow* window_ = nullptr;
};

TEST_F(InputMethodTest, AnswersFromTheFocusEdit) {
  EXPECT_TRUE(Ask(Qt::ImEnabled).toBool());
  EXPECT_EQ(Ask(Qt::ImCursorRectangle).toRect().topLeft(), CaretInWindow());
  EXPECT_GT(Ask(Qt::ImCursorRectangle).toRect().height(), 1);
  EXPECT_EQ(Ask(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
  EXPECT_EQ(Ask(Qt::ImCursorPosition).toInt(), 2);
  EXPECT_EQ(Ask(Qt::ImHints).toInt(), static_cast<int>(Qt::ImhNone));

  SetFocus(top_);
  ReadMessages();
  EXPECT_FALSE(Ask(Qt::ImEnabled).toBool());
}

TEST_F(InputMethodTest, ThePreeditShowsInTheEditAndACommitTypesIt) {
  const POINT before = CaretPos();
  Send(QStringLiteral("\u306b\u307b"), 1);
  EXPECT_EQ(Text(edit_), L"ab");
  EXPECT_EQ(Preedit(edit_), L"\u306b\u307b");
  const POINT inside = CaretPos();
  EXPECT_GT(inside.x, before.x);  // after the preedit's first character
  EXPECT_EQ(Ask(Qt::ImCursorRectangle).toRect().topLeft(), CaretInWindow());

  Send(QStringLiteral("\u306b\u307b\u3093"), 3);
  EXPECT_GT(CaretPos().x, inside.x);

  Send({}, 0, QStringLiteral("\u65e5\u672c"));
  EXPECT_EQ(Text(edit_), L"ab\u65e5\u672c");
  EXPECT_EQ(Preedit(edit_), L"");
  EXPECT_EQ(Ask(Qt::ImCursorPosition).toInt(), 4);
}

TEST_F(InputMethodTest, AnEmptyPreeditWithoutCommitCancelsTheComposition) {
  const POINT before = CaretPos();
  Send(QStringLiteral("xyz"), 3);
  EXPECT_NE(CaretPos().x, before.x);
  Send({}, 0);
  EXPECT_EQ(Text(edit_), L"ab");
  EXPECT_EQ(CaretPos().x, before.x);
}

TEST_F(InputMethodTest, ACaretMoveReachesTheInputMethodAfterTheEditsProcedureReturns) {
  // Qt asks the window that has the desktop's focus.
  ASSERT_TRUE(desktop_test::PumpUntil([&] { return QGuiApplication::focusWindow() == window_; }));
  g_edit_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DepthCountingEditProc)));
  QueryCounter counter;
  window_->installEventFilter(&counter);
  SendMessageW(edit_, EM_SETSEL, 0, 0);  // the caret moves to the start
  EXPECT_TRUE(desktop_test::PumpUntil([&] { return counter.asked > 0; }));
  EXPECT_EQ(counter.asked_inside_edit, 0);
}

}  // namespace
