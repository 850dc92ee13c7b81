// SPDX-License-Identifier: GPL-3.0-or-later
// The debug registry of live named engine objects and the leak report written when the
// library unloads. It is switched on once, at load, by a marker folder named
// "KelvoDebuggingEnviroment" beside the executable; switched off it costs one flag test.
#pragma once

#include <array>
#include <mutex>

class ITIEReferenceable;

class CTIEObjectRegistry {
 public:
  static constexpr int kSlotCount = 65536;

  explicit CTIEObjectRegistry(bool enabled);
  CTIEObjectRegistry(const CTIEObjectRegistry&) = delete;
  CTIEObjectRegistry& operator=(const CTIEObjectRegistry&) = delete;

  // The library's one registry; its end (at unload) runs the leak report.
  static CTIEObjectRegistry& Instance();
  // Whether the marker folder lies beside the running executable.
  static bool MarkerPresent();

  bool Enabled() const { return enabled_; }
  // Stores the object in the first free slot; a full registry drops it silently.
  void Register(ITIEReferenceable* object);
  // Clears the first slot that holds the object; nothing when none does.
  void Unregister(ITIEReferenceable* object);
  // Lists every object still registered, in slot order, on the debugger output; nothing at
  // all is written when none is. With `clear` the listed slots are emptied.
  void ReportLeaks(bool clear);

 private:
  const bool enabled_;
  std::mutex lock_;
  std::array<ITIEReferenceable*, kSlotCount> slots_{};
};
