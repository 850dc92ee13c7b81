// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/monitor_profile.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace kp::ui::qt_host {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

constexpr uint32_t kLongestProfileWords = 16 * 1024 * 1024 / 4;

std::vector<char> RootProfileBytes() {
  const auto* const x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* const connection = x11 ? x11->connection() : nullptr;
  if (!connection) return {};
  // Screen 0's root window, which Qt's display opens on a desktop without Xinerama.
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const std::string name = "_ICC_PROFILE";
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

std::filesystem::path CacheFile() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const std::filesystem::path base = cache && *cache ? cache : std::filesystem::path(home ? home : "") / ".cache";
  return base / "kelvo" / "monitor.icc";
}

std::vector<char> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::mutex cache_lock;

}  // namespace

std::wstring MonitorProfilePath(HDC) {
  const std::vector<char> bytes = RootProfileBytes();
  if (bytes.empty()) return {};
  const std::lock_guard guard(cache_lock);
  const std::filesystem::path file = CacheFile();
  std::error_code error;
  if (FileBytes(file) != bytes) {
    // The copy is written beside the cache file and renamed over it, so readers never see half.
    std::filesystem::create_directories(file.parent_path(), error);
    const std::filesystem::path fresh = file.string() + ".new";
    {
      std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) return {};
    }
    std::filesystem::rename(fresh, file, error);
    if (error) return {};
  }
  return file.wstring();
}

}  // namespace kp::ui::qt_host
