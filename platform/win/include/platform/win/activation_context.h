// SPDX-License-Identifier: GPL-3.0-or-later
// Activation contexts select which side-by-side versions of system libraries a call uses.
// This system has no such versions, so the guard that brackets a call with the library's
// context takes, activates, deactivates and releases nothing. It marks the calls that run
// inside the library's context, so they keep one shape with the other entry points.
#pragma once

namespace kp {

class ActivationContextScope {
 public:
  ActivationContextScope() {}
  ~ActivationContextScope() {}
  ActivationContextScope(const ActivationContextScope&) = delete;
  ActivationContextScope& operator=(const ActivationContextScope&) = delete;
};

}  // namespace kp
