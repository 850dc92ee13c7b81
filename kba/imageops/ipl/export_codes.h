// SPDX-License-Identifier: GPL-3.0-or-later
// The failure codes of the IPL exports, thrown inside an export and caught before it returns,
// and the error mode an export sets for the length of its call.
#pragma once

#include "kba/imageops/ipl/ipl_image.h"

// -1 bad arguments or format, -2 no header, -3 a layer status after an operation, -4 no
// pixels, -5 no region or a refused quadrangle, -13 an exception inside a warp.
struct IplExportCode {
  int code;
};

[[noreturn]] inline void IplFail(int code) { throw IplExportCode{code}; }

// The error mode of an export for the call; the caller's is restored afterwards.
class IplErrorModeScope {
 public:
  explicit IplErrorModeScope(int mode) : saved_(iplGetErrMode()) { iplSetErrMode(mode); }
  ~IplErrorModeScope() { iplSetErrMode(saved_); }
  IplErrorModeScope(const IplErrorModeScope&) = delete;
  IplErrorModeScope& operator=(const IplErrorModeScope&) = delete;

 private:
  int saved_;
};
