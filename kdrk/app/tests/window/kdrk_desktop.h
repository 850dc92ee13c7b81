// SPDX-License-Identifier: GPL-3.0-or-later
// What the converter's desktop programs share: its main window found mapped by its title,
// pieces of its client area grabbed from the screen, and how bright they are.
#pragma once

#include <QColor>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "tests/support/window_manager.h"

namespace kdrk_desktop {

inline constexpr char kTitle[] = "Kelvo RAW Converter";
// The rebar's height below the menu bar's strip: the window's controls lie lower by it.
inline constexpr int kRebarHeight = 30;

// The screen point of the main window's client area once the window titled for `photo` is
// mapped; an empty text, or what did not happen.
inline std::string FindMainWindow(const std::filesystem::path& photo, std::chrono::seconds patience, POINT* client) {
  const std::string title = std::string(kTitle) + " - " + photo.string();
  std::string id, info;
  if (!window_program::WaitFor(patience, [&] { return !(id = window_program::WindowWithTitle(title.c_str())).empty(); }))
    return "no window titled " + title;
  if (!window_program::WaitFor(patience, [&] {
        info = window_program::CommandOutput({"xwininfo", "-id", id});
        return info.find("Map State: IsViewable") != std::string::npos;
      })) {
    return "the main window was not mapped";
  }
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  *client = POINT{window_program::WindowInfo(info, "Absolute upper-left X") - frame.left,
                  window_program::WindowInfo(info, "Absolute upper-left Y") - frame.top};
  return std::string();
}

// The converter on the desktop while the object lives: a DNG of the library's writer, the
// window manager (openbox), and `kdrk photo` with its main window mapped.
class ConverterSession {
 public:
  // An empty text once the main window shows the photo, else what did not happen.
  std::string Start(const std::filesystem::path& photo, const std::map<std::string, std::string>& env,
                    const std::filesystem::path& folder, std::chrono::seconds patience) {
    window_program::Child maker({std::string(KELVO_TEST_DIR) + "/kba_dng_maker", photo.string()});
    if (maker.ExitCodeWithin(patience) != 0 || !std::filesystem::exists(photo)) return "no DNG was written";
    openbox_ = std::make_unique<window_program::Child>(std::vector<std::string>{"openbox", "--sm-disable"},
                                                       window_program::ChildOptions{.environment = env});
    if (!openbox_->Started()) return "openbox did not start";
    if (!window_program::WaitFor(patience, kelvo::test::WindowManagerRunning)) {
      return "the window manager did not take the screen";
    }
    converter_ = std::make_unique<window_program::Child>(
        std::vector<std::string>{std::string(KELVO_BIN_DIR) + "/kdrk", photo.string()},
        window_program::ChildOptions{.environment = env, .folder = folder});
    if (!converter_->Started()) return "kdrk did not start";
    return FindMainWindow(photo, patience, &client_);
  }

  POINT Client() const { return client_; }
  // The converter's process; null before Start.
  window_program::Child* Converter() { return converter_.get(); }

 private:
  std::unique_ptr<window_program::Child> openbox_, converter_;
  POINT client_{};
};

// The mean of red, green and blue over every fourth pixel of every fourth row.
inline int Brightness(const QImage& image) {
  long sum = 0;
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) {
      const QRgb p = image.pixel(x, y);
      sum += qRed(p) + qGreen(p) + qBlue(p);
    }
  }
  return static_cast<int>(sum / std::max(1, (image.width() / 4) * (image.height() / 4)));
}

// The part `area` of the client area at `client` on the screen, through a PNG in `folder`.
inline QImage Grab(const std::filesystem::path& folder, POINT client, const RECT& area) {
  const std::string png = (folder / "grab.png").string();
  kp::ui::qt_host::GrabScreenPng(png);
  return QImage(QString::fromStdString(png))
      .copy(client.x + area.left, client.y + area.top, area.right - area.left, area.bottom - area.top);
}

}  // namespace kdrk_desktop
