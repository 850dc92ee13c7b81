// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor profile that the desktop publishes on its root window reaches GetICMProfileW as
// a cached file holding the same bytes; without one there is none.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/icm/icm.h"
#include "platform/ui/host_qt.h"
#include "tests/support/test_support.h"

namespace {

// Sets (or, with empty bytes, deletes) the root window's _ICC_PROFILE property.
void PublishProfile(const std::string& bytes) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11->connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const std::string name = "_ICC_PROFILE";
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

TEST(MonitorProfile, TheRootWindowsProfileIsCachedAndNamed) {
  kp::ui::qt_host::Scope host;
  const std::string profile = "not checked here: any bytes the desktop publishes";
  PublishProfile(profile);
  wchar_t name[MAX_PATH_ICM] = {};
  DWORD size = MAX_PATH_ICM;
  ASSERT_TRUE(GetICMProfileW(nullptr, &size, name));
  const std::filesystem::path file(name);
  EXPECT_EQ(file, std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "kelvo" / "monitor.icc");
  EXPECT_EQ(kelvo::test::ReadFileBytes(file), profile);

  PublishProfile("");
  size = MAX_PATH_ICM;
  EXPECT_FALSE(GetICMProfileW(nullptr, &size, name));
}

}  // namespace
