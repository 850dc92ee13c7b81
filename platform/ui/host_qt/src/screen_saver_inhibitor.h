// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the desktop session's screen saver from starting through the session bus's screen
// saver service. The service ties each inhibition to the bus connection that asked for it, so it
// ends with the process at the latest, also when the process crashes.
#pragma once

#include <QDBusConnection>
#include <optional>

namespace kp::ui::qt_host {

class ScreenSaverInhibitor {
 public:
  ScreenSaverInhibitor();
  // Lets go of an inhibition it still holds.
  ~ScreenSaverInhibitor();
  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

  // Inhibits the screen saver, or ends the inhibition; nothing when it already is so, and
  // nothing without a session bus or its screen saver service.
  void Set(bool inhibit);

 private:
  // The session bus, connected on first need: the address the session gives, else the
  // session's socket in the user's runtime folder; never a bus started for the purpose.
  bool Connect();
  void Disconnect();
  void Inhibit();
  void UnInhibit();

  QDBusConnection bus_;
  std::optional<uint32_t> cookie_;
};

}  // namespace kp::ui::qt_host
