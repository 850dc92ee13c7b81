// SPDX-License-Identifier: GPL-3.0-or-later
// The floating-point state of the IPL exports: every exception masked, rounding to nearest and
// denormal numbers kept (neither flushed nor read as zero). The scope restores the caller's
// state when it ends, so an export leaves the calling thread's settings as it found them.
#pragma once

#include <cfenv>

class IplFloatingPointScope {
 public:
  IplFloatingPointScope();
  ~IplFloatingPointScope();
  IplFloatingPointScope(const IplFloatingPointScope&) = delete;
  IplFloatingPointScope& operator=(const IplFloatingPointScope&) = delete;

 private:
  std::fenv_t saved_;
  unsigned saved_control_;
};
