// SPDX-License-Identifier: GPL-3.0-or-later
// What the filter engine's tests share: the started library with its media services and a
// private settings root, a window on the headless host that logs what the queue posts, and
// photos made and read by ImageMagick.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_loading.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/filters/filter_queue.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "tests/support/test_support.h"

namespace filters_test {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

inline std::wstring Wide(const fs::path& path) { return path.wstring(); }
inline std::string Narrow(const std::wstring& text) { return fs::path(text).string(); }

// A photo ImageMagick makes: `spec` is its source ("gradient:navy-orange", "xc:red").
inline fs::path MakePhoto(const fs::path& path, const std::string& size = "64x48",
                          const std::string& spec = "gradient:navy-orange", const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args{"-size", size, spec};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(path.string());
  const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", args);
  EXPECT_EQ(made.exit_code, 0) << made.err;
  return path;
}

// What `identify -format` says of a file; empty when it cannot read it.
inline std::string Identify(const fs::path& path, const std::string& format = "%m %wx%h") {
  const auto tool = kelvo::test::RunProgram("/usr/bin/identify", {"-format", format, path.string()});
  return tool.exit_code == 0 ? tool.out : std::string();
}

// The value exiftool reads for the tag, without its line end.
inline std::string ExifTag(const fs::path& file, const std::string& tag) {
  const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-" + tag, file.string()});
  std::string out = tool.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Every file of a folder (not below it), by name.
inline std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The library and its media services, started for as long as the object lives.
class StartedServices {
 public:
  StartedServices() {
    KbaInit();
    KdaInit();
  }
  ~StartedServices() {
    KdaDone();
    KbaDone();
  }
  StartedServices(const StartedServices&) = delete;
  StartedServices& operator=(const StartedServices&) = delete;
};

// The library, its media services and the headless host, with a settings root of its own. The
// services start before a derived fixture's members are made and stop after they are gone, so
// that the images those members hold are given back while the library still runs.
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaSetRegRoot("Software\\KelvoFilterTest");
    KbaDeleteRegKeyRecursiveW(L"", 0);
    dir_ = kelvo::test::MakeTempDir("filters");
  }
  fs::path dir_;
  null_host::Scope host_;
  StartedServices services_;
};

// A window that collects the queue's messages; Pump delivers what was posted.
class NotifyWindow {
 public:
  NotifyWindow() : log_(L"FilterNotify") {
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message < 0x808F || message > 0x8092) return std::nullopt;
      received_.push_back({nullptr, message, wParam, lParam});
      return 0;
    });
    hwnd_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr);
  }
  ~NotifyWindow() {
    Pump();
    ReleaseResults();
    DestroyWindow(hwnd_);
  }
  HWND Handle() const { return hwnd_; }
  void Pump() { PumpMessages(nullptr, 0, 0); }
  // Pumps until the message has come (a minute at most): whether it came.
  bool WaitFor(UINT message) {
    for (int i = 0; i < 6000; ++i) {
      Pump();
      if (!Received(message).empty()) return true;
      Sleep(10);
    }
    return false;
  }
  std::vector<null_host::LoggedMessage> Received(UINT message) const {
    std::vector<null_host::LoggedMessage> found;
    for (const auto& m : received_)
      if (m.message == message) found.push_back(m);
    return found;
  }
  // The percentages of the progress messages posted, in order.
  std::vector<WPARAM> Percents() const {
    std::vector<WPARAM> percents;
    for (const auto& m : Received(WM_FILTER_PROGRESS))
      if (m.lParam == 100) percents.push_back(m.wParam);
    return percents;
  }
  // The results posted with WM_FILTER_RESULT and WM_FILTER_NAMES belong to the receiver.
  void ReleaseResults() {
    for (auto& m : received_) {
      if ((m.message == WM_FILTER_RESULT || m.message == WM_FILTER_NAMES) && m.lParam != 0)
        reinterpret_cast<sFilterResult*>(m.lParam)->Release();
      m.lParam = 0;
    }
  }
  void Clear() {
    ReleaseResults();
    received_.clear();
  }

 private:
  null_host::MessageLog log_;
  HWND hwnd_ = nullptr;
  std::vector<null_host::LoggedMessage> received_;
};

}  // namespace filters_test
