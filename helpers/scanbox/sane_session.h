// SPDX-License-Identifier: GPL-3.0-or-later
// The scanners SANE offers, and one page scanned from one of them with the device's current
// options. Every call comes from one thread.
#pragma once

#include <sane/sane.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scanbox {

struct ScannerDevice {
  std::string name;   // SANE's device name, which opens it
  std::string label;  // what the user sees: vendor, model and the name
};

// One page: rows of `bytesPerLine` bytes, samples of `depth` bits (1: a set bit is black).
struct ScannedPage {
  int width = 0, height = 0;
  int depth = 8;
  int channels = 1;  // 1 grey, 3 RGB
  int bytesPerLine = 0;
  double dpi = 0;    // 0 when the device has no resolution option
  std::vector<uint8_t> pixels;
};

class SaneSession {
 public:
  SaneSession();
  ~SaneSession();
  SaneSession(const SaneSession&) = delete;
  SaneSession& operator=(const SaneSession&) = delete;

  bool Started() const { return started_; }
  std::vector<ScannerDevice> Devices();
  // One page of the device; nothing, with `error` saying why, when it cannot be scanned.
  std::optional<ScannedPage> Scan(const std::string& device, std::string& error);

 private:
  bool started_ = false;
};

// Whether a frame of these parameters can become a page: grey or RGB in one pass, 1, 8 or 16
// bits, rows long enough for their pixels, and no larger than the page limit.
bool AcceptsFrame(const SANE_Parameters& parameters, std::string& error);

}  // namespace scanbox
