// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/dialog/tests/dialog_test_support.h"
#include "platform/ui/host_null.h"
#include "platform/ui/monitor.h"
#include "platform/ui/window_host.h"
#include "platform/win/text.h"

namespace {

using namespace dialog_test;

using MessageBoxes = OwnerTest;

// A scripted key press: the box's own loop reads it from the queue.
struct Stroke {
  // Letter keys have their upper-case ASCII code as virtual key, so 'Y' can stand here directly.
  UINT vk;
};

void Post(const Stroke& stroke) {
  kp::ui::InjectKey(stroke.vk, true);
  kp::ui::InjectKey(stroke.vk, false);
}

TEST_F(MessageBoxes, ShowTheButtonSetAndAnswerTheKeysPressed) {
  const struct Case {
    UINT type;
    // Captions in child order, with the & of their mnemonics.
    std::vector<std::wstring> buttons;
    // Played in order. For the MB_YESNO case with two keys, Escape has to leave the box open, as
    // there is no Cancel button, and 'Y' then gives IDYES. For MB_YESNOCANCEL, Tab moves the focus
    // from Yes to No and Return presses No.
    std::vector<Stroke> keys;
    int answer;
  } cases[] = {
      {MB_OK, {L"OK"}, {{VK_RETURN}}, IDOK},
      {MB_OK | MB_ICONINFORMATION, {L"OK"}, {{VK_ESCAPE}}, IDOK},
      {MB_OKCANCEL, {L"OK", L"Cancel"}, {{VK_ESCAPE}}, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {L"&Yes", L"&No"}, {{VK_RETURN}}, IDNO},
      {MB_YESNO, {L"&Yes", L"&No"}, {{VK_ESCAPE}, {'Y'}}, IDYES},
      {MB_YESNOCANCEL | MB_ICONWARNING, {L"&Yes", L"&No", L"Cancel"}, {{VK_TAB}, {VK_RETURN}}, IDNO},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONERROR, {L"&Abort", L"&Retry", L"&Ignore"}, {{VK_RETURN}},
       IDIGNORE},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, {L"&Retry", L"Cancel"}, {{VK_RETURN}}, IDCANCEL},
      {MB_CANCELTRYCONTINUE, {L"Cancel", L"&Try Again", L"&Continue"}, {{'C'}}, IDCONTINUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<std::wstring> shown;
    std::wstring text;
    std::wstring caption;
    OnIdle() = [&](HWND box) {
      // The callback may run more than once for a box. Since every button set has at least one
      // button, a filled list means the work is done; a second pass would list the buttons twice
      // and queue the keys again.
      if (!shown.empty()) return;
      for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        // 0xFFFF is the id under which the message text is read below, so children with it are not
        // counted as buttons.
        if (GetDlgCtrlID(child) != 0xFFFF) shown.push_back(TextOf(child));
      }
      text = TextOf(GetDlgItem(box, 0xFFFF));
      caption = TextOf(box);
      for (const Stroke& stroke : c.keys) Post(stroke);
    };
    // GoogleTest allows one stderr capture at a time, so each one is closed by GetCapturedStderr
    // before the next begins.
    testing::internal::CaptureStderr();
    const int answer = MessageBoxW(owner_, L"Save the changes?", L"Kelvo", c.type);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::StartsWith("Kelvo: Save the changes?\n"));
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(shown, c.buttons);
    EXPECT_EQ(text, L"Save the changes?");
    EXPECT_EQ(caption, L"Kelvo");
    // A modal box disables its owner while open; it must be usable again once the box has
    // returned.
    EXPECT_TRUE(IsWindowEnabled(owner_));
  }
}

TEST_F(MessageBoxes, LongTextWrapsInsideAWiderBox) {
  std::wstring long_text;
  // 40 times 5 characters make a text of 200, with a space after each word where a line can break.
  for (int i = 0; i < 40; ++i) long_text += L"word ";
  RECT short_box{};
  RECT long_box{};
  // One callback measures both boxes: it writes through this pointer, which is moved to long_box
  // between the two calls.
  RECT* target = &short_box;
  OnIdle() = [&](HWND box) {
    GetWindowRect(box, target);
    Post({VK_RETURN});
  };
  testing::internal::CaptureStderr();
  MessageBoxW(owner_, L"Done.", nullptr, MB_OK);
  target = &long_box;
  MessageBoxA(owner_, kp::WideToUtf8(long_text).c_str(), "Notice", MB_OK);
  testing::internal::GetCapturedStderr();
  EXPECT_GT(long_box.right - long_box.left, short_box.right - short_box.left);
  // More height together with more width shows that the text was broken into lines and not merely
  // stretched.
  EXPECT_GT(long_box.bottom - long_box.top, short_box.bottom - short_box.top);
  // Boxes are centred on the work area and fit the screen.
  MONITORINFO monitor{};
  // GetMonitorInfoW needs the size set beforehand and fails without it.
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTOPRIMARY), &monitor));
  const RECT& work = monitor.rcWork;
  for (const RECT& box : {short_box, long_box}) {
    // left + right is twice the centre, which avoids halving. The tolerance of 1 covers an odd
    // remainder: a box 301 wide in a work area from 0 to 1000 can sit at 349 to 650, a sum of 999
    // against 1000.
    EXPECT_LE(std::abs((box.left + box.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((box.top + box.bottom) - (work.top + work.bottom)), 1);
  }
  EXPECT_LT(long_box.right - long_box.left, work.right - work.left);
}

// Pixels of the box's surface inside `rect` (client coordinates) that `match` accepts.
template <typename Match>
int CountPixels(HWND box, RECT rect, Match match) {
  const kp::ui::SurfaceView surface = kp::ui::TopLevelSurface(box);
  RECT window{};
  GetWindowRect(box, &window);
  POINT origin{0, 0};
  ClientToScreen(box, &origin);
  // The surface starts at the window's corner, frame included, so client coordinates are moved by
  // the distance between the two origins. With the window at (100, 50) and its client area at
  // (103, 75), the rectangle shifts by (3, 25).
  OffsetRect(&rect, origin.x - window.left, origin.y - window.top);
  // Clipping to the surface keeps the loop inside the pixel array; a rectangle wholly outside
  // gives a count of 0.
  const int left = std::max(0, static_cast<int>(rect.left));
  const int right = std::min(surface.width, static_cast<int>(rect.right));
  const int top = std::max(0, static_cast<int>(rect.top));
  const int bottom = std::min(surface.height, static_cast<int>(rect.bottom));
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    // Rows lie `stride` pixels apart, which need not equal the width.
    for (int x = left; x < right; ++x) count += match(surface.pixels[y * surface.stride + x]) ? 1 : 0;
  }
  return count;
}

TEST_F(MessageBoxes, PaintsItsIconAndText) {
  // -1 means not measured yet: it makes the callback work once, and it fails the checks at the end
  // if the callback does not run.
  int red = -1;
  int dark = -1;
  OnIdle() = [&](HWND box) {
    if (red >= 0) return;
    // Carries out pending painting at once, so the pixels read below are the finished ones.
    UpdateWindow(box);
    // In dialog units, which MapDialogRect turns into pixels of the box's font.
    RECT icon{7, 7, 28, 28};
    MapDialogRect(box, &icon);
    // Red is in bits 16 to 23 and green in bits 8 to 15. Testing both keeps out a light
    // background: white has red 255 but also green 255, which is not below 90.
    red = CountPixels(box, icon, [](uint32_t p) { return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 90; });
    RECT text{};
    HWND label = GetDlgItem(box, 0xFFFF);
    GetWindowRect(label, &text);
    // A count of 2 treats the rectangle as its two corner points, taken from screen to client
    // coordinates.
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&text), 2);
    dark = CountPixels(box, text, [](uint32_t p) { return (p & 0xFF) < 100 && (p >> 8 & 0xFF) < 100; });
    Post({VK_RETURN});
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(owner_, L"The file could not be written.", L"Export", MB_OK | MB_ICONERROR), IDOK);
  testing::internal::GetCapturedStderr();
  EXPECT_GT(red, 0);
  EXPECT_GT(dark, 0);
}

// Each icon in its colour and shape, with the text beside it; a box without an icon starts
// its text at the margin.
TEST_F(MessageBoxes, EachIconHasItsColourAndShapeBesideTheText) {
  // Each channel may be off by up to 23, so a red of 200 is matched from 177 to 223.
  const auto is = [](uint32_t pixel, int r, int g, int b) {
    return std::abs(static_cast<int>(pixel >> 16 & 0xFF) - r) < 24 &&
           std::abs(static_cast<int>(pixel >> 8 & 0xFF) - g) < 24 && std::abs(static_cast<int>(pixel & 0xFF) - b) < 24;
  };
  const struct {
    UINT icon;
    int r, g, b;
    // Whether the fill reaches the lower left corner of the icon, which a triangle does and a disc
    // does not.
    bool triangle;
  } cases[] = {{MB_ICONERROR, 200, 32, 32, false},
               {MB_ICONWARNING, 240, 176, 0, true},
               {MB_ICONINFORMATION, 32, 96, 200, false},
               {MB_ICONQUESTION, 32, 96, 200, false}};
  // The margin, taken from the icon's left edge in the first case and compared at the end with the
  // text of a box without an icon.
  LONG plain_text_left = -1;
  for (const auto& c : cases) {
    int filled = -1, ink = -1, bottom_corner = -1;
    LONG text_left = -1;
    OnIdle() = [&](HWND box) {
      if (filled >= 0) return;
      UpdateWindow(box);
      RECT icon{7, 7, 28, 28};
      MapDialogRect(box, &icon);
      const auto colour = [&](uint32_t p) { return is(p, c.r, c.g, c.b); };
      filled = CountPixels(box, icon, colour);
      // The symbol's ink lies in the middle of the icon.
      RECT middle{(icon.left + icon.right) / 2 - 2, (icon.top + icon.bottom) / 2 - 2,
                  (icon.left + icon.right) / 2 + 3, icon.bottom - 2};
      // Whatever lacks the fill colour in this strip, five pixels wide around the centre line,
      // counts as ink of the symbol.
      ink = CountPixels(box, middle, [&](uint32_t p) { return !colour(p); });
      RECT corner{icon.left, icon.bottom - 3, icon.left + 3, icon.bottom};
      bottom_corner = CountPixels(box, corner, colour);
      RECT text{};
      GetWindowRect(GetDlgItem(box, 0xFFFF), &text);
      MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&text), 2);
      text_left = text.left;
      if (plain_text_left < 0) plain_text_left = icon.left;
      Post({VK_RETURN});
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(owner_, L"The folder is not writable.", L"Export", MB_OK | c.icon), IDOK);
    testing::internal::GetCapturedStderr();
    EXPECT_GT(filled, 40) << c.icon;
    EXPECT_GT(ink, 0) << c.icon;
    EXPECT_EQ(bottom_corner > 0, c.triangle) << c.icon;
    // The text must start well clear of the margin, leaving room for the icon.
    EXPECT_GT(text_left, plain_text_left + 20) << c.icon;
  }
  LONG text_left = -1;
  OnIdle() = [&](HWND box) {
    if (text_left >= 0) return;
    RECT text{};
    GetWindowRect(GetDlgItem(box, 0xFFFF), &text);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&text), 2);
    text_left = text.left;
    Post({VK_RETURN});
  };
  testing::internal::CaptureStderr();
  MessageBoxW(owner_, L"The folder is not writable.", L"Export", MB_OK);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(text_left, plain_text_left);
}

}  // namespace

namespace {

// Without a window host (start-up, before any window exists) nobody can answer: the line on
// stderr is all there is, and the box answers as declined.
TEST(MessageBoxWithoutHost, WritesTheLineAndAnswersAsDeclined) {
  // With a host installed the calls below would open boxes that no callback here answers, so the
  // test stops at once.
  ASSERT_EQ(kp::ui::CurrentWindowHost(), nullptr);
  // Declining means Cancel where there is one, otherwise No or Abort; a box with OK alone has no
  // other answer than IDOK.
  const struct {
    UINT type;
    int answer;
  } cases[] = {{MB_OK | MB_ICONERROR, IDOK}, {MB_YESNO, IDNO}, {MB_ABORTRETRYIGNORE, IDABORT},
               {MB_YESNOCANCEL, IDCANCEL}};
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, L"Cannot load module", nullptr, c.type), c.answer);
    // The null caption is written as "Error". The whole output is compared, so nothing may follow
    // the line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Cannot load module\n");
  }
  // dwStyle stays 0, which is MB_OK, hence the IDOK below.
  MSGBOXPARAMSW params{};
  params.cbSize = sizeof(params);
  params.lpszText = L"Disk full";
  params.lpszCaption = L"Export";
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxIndirectW(&params), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Export: Disk full\n");
}

}  // namespace
