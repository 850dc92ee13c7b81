// SPDX-License-Identifier: GPL-3.0-or-later
// Another program's window inside ours under a virtual X server: the peer, a plain X client,
// makes a window of one colour; embedded into a child window it shows at the child's place on
// the screen, follows the child's moves, sizes and visibility, is clipped by the parent's client
// area, and is handed back alive when the embedding or our window ends.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ui/foreign_window.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/errors.h"
#include "tests/support/test_support.h"

namespace {

using desktop_test::PumpUntil;

const QColor kPeerColour(30, 160, 90);
// The top-level window's client area on the screen, and the child's place in it.
constexpr POINT kTop{100, 80};
constexpr RECT kChild{40, 30, 200, 150};
constexpr POINT kPanel{20, 20};
constexpr UINT kShotTickMs = 250;

xcb_connection_t* Connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The X server's own account of the peer's window: its parent, whether mapped, its size.
struct ServerView {
  uint32_t parent = 0;
  bool mapped = false;
  QSize size;
};
ServerView AskServer(uint32_t window) {
  xcb_connection_t* const connection = Connection();
  ServerView view;
  if (auto* const tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr)) {
    view.parent = tree->parent;
    std::free(tree);
  }
  if (auto* const attributes =
          xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr)) {
    view.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
  }
  if (auto* const geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr)) {
    view.size = QSize(geometry->width, geometry->height);
    std::free(geometry);
  }
  return view;
}

uint32_t RootWindow() { return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root; }

QColor Face() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  return QColor(GetRValue(face), GetGValue(face), GetBValue(face));
}

class DesktopForeignWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_test::RegisterFaceClass(L"DesktopForeignTest");
    top_ = CreateWindowExW(0, L"DesktopForeignTest", L"Foreign", WS_POPUP | WS_VISIBLE, kTop.x, kTop.y, 300, 200,
                           nullptr, nullptr, nullptr, nullptr);
    // The child stands in a panel, at (40, 30) of the top-level window's client area.
    panel_ = CreateWindowExW(0, L"DesktopForeignTest", L"", WS_CHILD | WS_VISIBLE, kPanel.x, kPanel.y, 260, 160, top_,
                             nullptr, nullptr, nullptr);
    child_ = CreateWindowExW(0, L"DesktopForeignTest", L"", WS_CHILD | WS_VISIBLE, kChild.left - kPanel.x,
                             kChild.top - kPanel.y, kChild.right - kChild.left, kChild.bottom - kChild.top, panel_,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(top_ && panel_ && child_);
    ASSERT_TRUE(PumpUntil([&] {
      QWindow* const shown = desktop_test::DesktopWindowOf(top_);
      return shown && shown->isExposed();
    }));
    peer_.start(QString::fromStdString((kelvo::test::TestBinDir() / "foreign_window_peer").string()), {});
    ASSERT_TRUE(PumpUntil([&] {
      peer_.waitForReadyRead(10);
      output_ += QString::fromUtf8(peer_.readAllStandardOutput());
      return output_.contains('\n') || peer_.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(output_.startsWith("window ")) << output_.toStdString();
    window_ = output_.section('\n', 0, 0).section(' ', 1).toUInt();
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    embedded_.reset();
    if (IsWindow(top_)) DestroyWindow(top_);
    UnregisterClassW(L"DesktopForeignTest", nullptr);
    if (peer_.state() != QProcess::NotRunning) {
      peer_.kill();
      peer_.waitForFinished();
    }
  }

  // Waits until the screen shows each colour at its point (screen coordinates). A screenshot
  // takes longer than a short tick, which would leave no time for the wait for work that
  // follows the child and the server's events, so it is taken less often.
  static bool ScreenShows(std::initializer_list<std::pair<QPoint, QColor>> expected, const std::string& name) {
    return desktop_test::ScreenShows(desktop_test::ScreenshotPath(name), expected, kShotTickMs);
  }
  // A point of the top-level window's client area on the screen.
  static QPoint OnScreen(int x, int y) { return QPoint(kTop.x + x, kTop.y + y); }

  // Tells the peer to end: true when it destroyed its own window and exited cleanly.
  bool PeerEndsCleanly() {
    peer_.write("quit\n");
    if (!peer_.waitForBytesWritten(desktop_test::kGiveUpMs)) return false;
    if (!PumpUntil([&] { return peer_.state() == QProcess::NotRunning || peer_.waitForFinished(10); })) return false;
    output_ += QString::fromUtf8(peer_.readAllStandardOutput());
    output_ += QString("exit %1\n").arg(peer_.exitCode());
    return peer_.exitStatus() == QProcess::NormalExit && output_.endsWith("bye\nexit 0\n");
  }

  kp::ui::qt_host::Scope host_;
  HWND top_ = nullptr;
  HWND panel_ = nullptr;
  HWND child_ = nullptr;
  QProcess peer_;
  QString output_;
  uint32_t window_ = 0;
  std::unique_ptr<kp::ui::ForeignWindow> embedded_;
};

TEST_F(DesktopForeignWindow, TheWindowStandsAtItsChildsPlaceAndFollowsIt) {
  ShowWindow(child_, SW_HIDE);
  embedded_ = kp::ui::EmbedForeignWindow(child_, window_);
  ASSERT_NE(embedded_, nullptr) << GetLastError();
  EXPECT_FALSE(AskServer(window_).mapped) << "the peer's mapped window, embedded into a hidden child";
  ShowWindow(child_, SW_SHOW);
  EXPECT_TRUE(ScreenShows({{OnScreen(120, 90), kPeerColour}, {OnScreen(41, 31), kPeerColour},
                           {OnScreen(199, 149), kPeerColour}, {OnScreen(250, 90), Face()}, {OnScreen(120, 160), Face()}},
                          "foreign_window"))
      << "over the child's client area, and nowhere beside it";
  EXPECT_EQ(AskServer(window_).size, QSize(160, 120));

  // Moved to (30, 30) of the top-level window, then made smaller there.
  ASSERT_TRUE(SetWindowPos(child_, nullptr, 10, 10, 160, 120, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_TRUE(ScreenShows({{OnScreen(35, 35), kPeerColour}, {OnScreen(195, 145), Face()}}, "foreign_window_moved"));
  ASSERT_TRUE(SetWindowPos(child_, nullptr, 10, 10, 60, 40, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_TRUE(ScreenShows({{OnScreen(85, 65), kPeerColour}, {OnScreen(120, 100), Face()}}, "foreign_window_sized"));
  EXPECT_EQ(AskServer(window_).size, QSize(60, 40));

  ShowWindow(child_, SW_HIDE);
  EXPECT_TRUE(ScreenShows({{OnScreen(50, 50), Face()}}, "foreign_window_hidden"));
  EXPECT_FALSE(AskServer(window_).mapped);
  ShowWindow(child_, SW_SHOW);
  EXPECT_TRUE(ScreenShows({{OnScreen(50, 50), kPeerColour}}, "foreign_window_shown"));

  // Most of the child beyond the panel's client area (260x160): only the part inside shows,
  // and the top-level window's own pixels beyond the panel stay.
  ASSERT_TRUE(SetWindowPos(child_, nullptr, 230, 140, 160, 120, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_TRUE(ScreenShows({{OnScreen(270, 170), kPeerColour}, {OnScreen(285, 170), Face()}, {OnScreen(270, 185), Face()},
                           {OnScreen(290, 190), Face()}},
                          "foreign_window_clipped"));
  EXPECT_EQ(AskServer(window_).size, QSize(160, 120)) << "clipped, not sized";

  EXPECT_TRUE(PeerEndsCleanly()) << output_.toStdString();
}

// However the embedding ends, the window goes back to the root alive and hidden, and its
// program ends it itself.
TEST_F(DesktopForeignWindow, TheEndOfTheEmbeddingOrOfOurWindowHandsTheWindowBack) {
  for (const bool our_window_ends : {false, true}) {
    SCOPED_TRACE(our_window_ends ? "our window ends" : "the embedding ends");
    embedded_ = kp::ui::EmbedForeignWindow(child_, window_);
    ASSERT_NE(embedded_, nullptr) << GetLastError();
    ASSERT_TRUE(ScreenShows({{OnScreen(120, 90), kPeerColour}}, "foreign_window_end"));
    EXPECT_NE(AskServer(window_).parent, RootWindow());
    if (our_window_ends) {
      DestroyWindow(top_);
    } else {
      embedded_.reset();
    }
    EXPECT_TRUE(PumpUntil([&] { return AskServer(window_).parent == RootWindow(); }));
    EXPECT_FALSE(AskServer(window_).mapped);
    embedded_.reset();
  }
  EXPECT_TRUE(PeerEndsCleanly()) << output_.toStdString();
}

// A pop-up of ours handed over for another program to embed (the bar of a window it hosts) shows
// in the X window it was handed over as, which the other program holds.
TEST_F(DesktopForeignWindow, APopUpHandedOverShowsInTheWindowItWasHandedOverAs) {
  const HWND bar = CreateWindowExW(0, L"DesktopForeignTest", L"", WS_POPUP, 0, 0, 120, 20, top_, nullptr, nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  const auto id = static_cast<uint32_t>(kp::ui::CurrentWindowHost()->DesktopWindowForEmbedding(bar));
  ASSERT_NE(id, 0u);
  ShowWindow(bar, SW_SHOWNA);
  EXPECT_TRUE(PumpUntil([&] { return AskServer(id).mapped; }));
}

TEST_F(DesktopForeignWindow, IdsOfNoOtherProgramsWindowAreRefused) {
  embedded_ = kp::ui::EmbedForeignWindow(child_, window_);
  ASSERT_NE(embedded_, nullptr);
  const auto ours = static_cast<uint32_t>(desktop_test::DesktopWindowOf(top_)->winId());
  struct Case {
    const char* what;
    uint32_t id;
  };
  for (const Case& c : {Case{"the root window", RootWindow()}, Case{"a window of ours", ours},
                        Case{"one embedded already", window_}, Case{"no window", window_ + 0x100000}}) {
    SetLastError(0);
    EXPECT_EQ(kp::ui::EmbedForeignWindow(child_, c.id), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
  }
}

}  // namespace
