// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor profiles that the desktop publishes on its root window reach GetICMProfileW as
// cached files holding the same bytes: the profile of the monitor that shows most of the
// device context's window, else the desktop's; without one there is none. Two monitors are
// made on the virtual X server with xrandr, the properties are read back with xprop and the
// profiles handed out are checked with Little CMS's transicc.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/icm/icm.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kProfiles = "/usr/share/color/icc/ghostscript";

// Sets (or, with empty bytes, deletes) a property of the root window.
void PublishProfile(const std::string& bytes, const std::string& name = "_ICC_PROFILE") {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11->connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
                            nullptr),
      &std::free);
  ASSERT_TRUE(atom);
  if (bytes.empty()) {
    xcb_delete_property(connection, root, atom->atom);
  } else {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8,
                        static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // a round trip
}

// The root window's property as xprop reads it: "NAME = 12, 0, 255, ..." for 8-bit values.
std::string XpropBytes(const std::string& name) {
  const auto run = kelvo::test::RunProgram("/usr/bin/xprop", {"-root", "-notype", name});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const size_t equals = run.out.find(" = ");
  if (equals == std::string::npos) return {};
  std::istringstream values(run.out.substr(equals + 3));
  std::string bytes;
  for (std::string value; std::getline(values, value, ',');) bytes.push_back(static_cast<char>(std::stoi(value)));
  return bytes;
}

std::string ProfilePathOf(HDC dc) {
  wchar_t name[MAX_PATH_ICM] = {};
  DWORD size = MAX_PATH_ICM;
  if (!GetICMProfileW(dc, &size, name)) return {};
  return fs::path(name).string();
}

// The profile that GetICMProfileW names for a window's device context.
std::string ProfilePathOf(HWND window) {
  const HDC dc = GetDC(window);
  const std::string path = ProfilePathOf(dc);
  ReleaseDC(window, dc);
  return path;
}

// Whether Little CMS takes the file as the input profile of a transform to sRGB.
bool TransiccAccepts(const std::string& path) {
  const auto run = kelvo::test::RunProgram(
      "/bin/sh", {"-c", "echo 200 100 50 | /usr/bin/transicc -n -i \"$0\" -o '*sRGB'", path});
  return run.exit_code == 0 && !run.out.empty();
}

// Whether the desktop host's screens are these monitors, in this order.
bool ScreensAre(const std::vector<RECT>& monitors) {
  const std::vector<kp::ui::HostScreen> screens = kp::ui::HostScreens();
  if (screens.size() != monitors.size()) return false;
  for (size_t i = 0; i < screens.size(); ++i) {
    if (!EqualRect(&screens[i].monitor, &monitors[i])) return false;
  }
  return true;
}

// Two monitors side by side on the virtual X server for the life of the object, 640 pixels
// wide each; the desktop host has seen them once the constructor returns. The host may see
// the steps between one screen and two, so the wait is for the final pair.
class TwoMonitors {
 public:
  TwoMonitors() {
    Xrandr({"--setmonitor", "kelvo-left", "640/169x1024/270+0+0", "screen"});
    Xrandr({"--setmonitor", "kelvo-right", "640/169x1024/270+640+0", "none"});
    desktop_test::PumpUntil([] { return ScreensAre(kPair); });
  }
  ~TwoMonitors() {
    Xrandr({"--delmonitor", "kelvo-right"});
    Xrandr({"--delmonitor", "kelvo-left"});
    desktop_test::PumpUntil([] { return ScreensAre({RECT{0, 0, 1280, 1024}}); });
  }
  static inline const std::vector<RECT> kPair = {RECT{0, 0, 640, 1024}, RECT{640, 0, 1280, 1024}};
  TwoMonitors(const TwoMonitors&) = delete;
  TwoMonitors& operator=(const TwoMonitors&) = delete;

 private:
  static void Xrandr(const std::vector<std::string>& arguments) {
    const auto run = kelvo::test::RunProgram("/usr/bin/xrandr", arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
  }
};

HWND OpenPopup(int left, int width) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"MonitorProfileTestWindow";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"monitor profile", WS_POPUP | WS_VISIBLE, left, 100, width, 200, nullptr,
                         nullptr, nullptr, nullptr);
}

TEST(MonitorProfile, TheRootWindowsProfileIsCachedAndNamed) {
  kp::ui::qt_host::Scope host;
  const std::string profile = "not checked here: any bytes the desktop publishes";
  PublishProfile(profile);
  const fs::path file = ProfilePathOf(HDC{});
  EXPECT_EQ(file, fs::path(std::getenv("XDG_CACHE_HOME")) / "kelvo" / "monitor.icc");
  EXPECT_EQ(kelvo::test::ReadFileBytes(file), profile);

  PublishProfile("");
  EXPECT_EQ(ProfilePathOf(HDC{}), "");
}

// A window gets the profile of the monitor that shows most of it: the second monitor's own
// one, the desktop's on the first monitor, and the desktop's again once the second monitor
// publishes none.
TEST(MonitorProfile, AWindowGetsTheProfileOfTheMonitorThatShowsMostOfIt) {
  kp::ui::qt_host::Scope host;
  const TwoMonitors monitors;
  ASSERT_TRUE(ScreensAre(TwoMonitors::kPair));
  const std::string desktop = kelvo::test::ReadFileBytes(kProfiles / "srgb.icc");
  const std::string second = kelvo::test::ReadFileBytes(kProfiles / "a98.icc");
  ASSERT_NE(desktop, second);
  PublishProfile(desktop);
  PublishProfile(second, "_ICC_PROFILE_1");
  EXPECT_TRUE(XpropBytes("_ICC_PROFILE") == desktop);
  EXPECT_TRUE(XpropBytes("_ICC_PROFILE_1") == second);

  struct Case {
    int left;
    int width;
    const std::string* profile;
  };
  // The last three straddle the monitors' border at x 640; of two that show as much, the first
  // one wins.
  const Case cases[] = {
      {100, 300, &desktop}, {800, 300, &second}, {540, 300, &second}, {440, 300, &desktop}, {480, 320, &desktop}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    const HWND window = OpenPopup(c.left, c.width);
    ASSERT_NE(window, nullptr);
    const std::string path = ProfilePathOf(window);
    EXPECT_TRUE(kelvo::test::ReadFileBytes(path) == *c.profile) << path;
    EXPECT_TRUE(TransiccAccepts(path)) << path;
    DestroyWindow(window);
  }

  // The first monitor's path keeps its bytes while the second monitor's profile is asked for.
  const HWND left = OpenPopup(100, 300), right = OpenPopup(800, 300);
  const std::string left_path = ProfilePathOf(left);
  EXPECT_NE(ProfilePathOf(right), left_path);
  EXPECT_TRUE(kelvo::test::ReadFileBytes(left_path) == desktop);

  PublishProfile("", "_ICC_PROFILE_1");
  EXPECT_EQ(XpropBytes("_ICC_PROFILE_1"), "");
  EXPECT_TRUE(kelvo::test::ReadFileBytes(ProfilePathOf(right)) == desktop);
  DestroyWindow(left);
  DestroyWindow(right);
  PublishProfile("");
}

}  // namespace
