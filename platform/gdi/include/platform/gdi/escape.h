// SPDX-License-Identifier: GPL-3.0-or-later
// Printer escapes. No device here is a PostScript printer, so QUERYESCSUPPORT answers no for the
// pass-through escape and the escape itself is refused, except on a device context that a
// PassThroughRecorder watches: that one takes the pass-through data and keeps its bytes, so
// that code writing PostScript can be run and its text read.
#pragma once

#include <string>

#include "platform/gdi/dc.h"

constexpr int QUERYESCSUPPORT = 8;
// Data sent straight to a PostScript printer: a 16-bit byte count, then the bytes.
constexpr int PASSTHROUGH = 4115;

// QUERYESCSUPPORT: `in` holds the escape asked about (an int); answers nonzero when it is
// supported. PASSTHROUGH: answers the bytes taken, 0 where it is not supported, and SP_ERROR
// when the count does not fit the data. Other escapes answer 0 (not supported).
extern "C" KPLATFORM_API int Escape(HDC dc, int escape, int in_size, const char* in, void* out);

constexpr int SP_ERROR = -1;

namespace kp::gdi {

// While it lives, the device context takes pass-through data and appends its bytes to `Text()`.
class KPLATFORM_API PassThroughRecorder {
 public:
  explicit PassThroughRecorder(HDC dc);
  ~PassThroughRecorder();
  PassThroughRecorder(const PassThroughRecorder&) = delete;
  PassThroughRecorder& operator=(const PassThroughRecorder&) = delete;
  std::string Text() const;

 private:
  HDC dc_;
};

}  // namespace kp::gdi
