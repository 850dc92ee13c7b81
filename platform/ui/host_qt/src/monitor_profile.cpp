// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/monitor_profile.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/ui/host_qt/src/x_connection.h"
#include "platform/ui/monitor.h"
#include "platform/ui/user.h"

namespace kp::ui::qt_host {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

constexpr uint32_t kLongestProfileWords = 16 * 1024 * 1024 / 4;

const std::string kDesktopProperty = "_ICC_PROFILE";

// The 8-bit property of screen 0's root window (the one Qt's display opens on), or nothing
// when the property or its name is not there.
std::vector<char> RootPropertyBytes(const std::string& name) {
  xcb_connection_t* const connection = QtXcbConnection();
  if (!connection) return {};
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const Reply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()),
                            nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return {};
  const Reply<xcb_get_property_reply_t> property(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, kLongestProfileWords),
          nullptr),
      &std::free);
  if (!property || property->format != 8) return {};
  const auto* bytes = static_cast<const char*>(xcb_get_property_value(property.get()));
  return std::vector<char>(bytes, bytes + xcb_get_property_value_length(property.get()));
}

// How much of an area the monitors show, asked in the order of the host's screens: the
// primary one first, as in the X server's monitor list, whose places the numbers of the
// _ICC_PROFILE_n properties follow.
struct MonitorSearch {
  RECT area{};
  int64_t shown = 0;
  int best = -1;
  int seen = 0;
};

BOOL WeighMonitor(HMONITOR, HDC, LPRECT monitor, LPARAM data) {
  auto& search = *reinterpret_cast<MonitorSearch*>(data);
  RECT common{};
  if (monitor && IntersectRect(&common, monitor, &search.area)) {
    const int64_t shown = int64_t{common.right - common.left} * (common.bottom - common.top);
    // Of monitors that show as much, the first one stays.
    if (shown > search.shown) {
      search.shown = shown;
      search.best = search.seen;
    }
  }
  ++search.seen;
  return TRUE;
}

// The monitor that shows most of the client area of the context's window; -1 for a context
// without a window or one that no monitor shows.
int MonitorShowing(HDC dc) {
  const HWND window = dc ? WindowFromDC(dc) : nullptr;
  MonitorSearch search;
  if (!window || !GetClientRect(window, &search.area)) return -1;
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&search.area), 2);
  if (!EnumDisplayMonitors(nullptr, nullptr, &WeighMonitor, reinterpret_cast<LPARAM>(&search))) return -1;
  return search.best;
}

struct PublishedProfile {
  int monitor;  // 0 for the desktop's profile
  std::vector<char> bytes;
};

// The monitor's own profile when the desktop publishes one, else the desktop's.
PublishedProfile ProfileFor(int monitor) {
  if (monitor > 0) {
    std::vector<char> bytes = RootPropertyBytes(kDesktopProperty + "_" + std::to_string(monitor));
    if (!bytes.empty()) return {monitor, std::move(bytes)};
  }
  return {0, RootPropertyBytes(kDesktopProperty)};
}

// monitor.icc for the desktop's profile, monitor-n.icc for monitor n's, so that a path handed
// out for one monitor keeps its bytes while another monitor's profile is asked for.
std::filesystem::path CacheFile(int monitor) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const std::filesystem::path base = cache && *cache ? cache : std::filesystem::path(home ? home : "") / ".cache";
  return base / "kelvo" / (monitor > 0 ? "monitor-" + std::to_string(monitor) + ".icc" : "monitor.icc");
}

std::vector<char> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::mutex cache_lock;

}  // namespace

std::wstring MonitorProfilePath(HDC dc) {
  const PublishedProfile profile = ProfileFor(MonitorShowing(dc));
  if (profile.bytes.empty()) return {};
  const std::lock_guard guard(cache_lock);
  const std::filesystem::path file = CacheFile(profile.monitor);
  std::error_code error;
  if (FileBytes(file) != profile.bytes) {
    // The copy is written beside the cache file and renamed over it, so readers never see half.
    std::filesystem::create_directories(file.parent_path(), error);
    const std::filesystem::path fresh = file.string() + ".new";
    {
      std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
      out.write(profile.bytes.data(), static_cast<std::streamsize>(profile.bytes.size()));
      if (!out) return {};
    }
    std::filesystem::rename(fresh, file, error);
    if (error) return {};
  }
  return file.wstring();
}

}  // namespace kp::ui::qt_host
