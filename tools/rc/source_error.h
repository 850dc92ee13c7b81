// SPDX-License-Identifier: GPL-3.0-or-later
// Places in the resource script and the error that stops compilation at one of them.
#pragma once

#include <stdexcept>
#include <string>

namespace rc {

struct SourcePlace {
  std::string file;
  int line = 0;
};

// Reported as "file:line: message"; compilation stops at the first error.
class SourceError : public std::runtime_error {
 public:
  SourceError(const SourcePlace& place, const std::string& message)
      : std::runtime_error(place.file + ":" + std::to_string(place.line) + ": " + message) {}
};

}  // namespace rc
