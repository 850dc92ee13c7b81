// SPDX-License-Identifier: GPL-3.0-or-later
// The dcraw program, the outside RAW decoder of the files LibRaw leaves out (Sigma X3F): run
// from its installed path with an argument vector (no shell), its output read from a pipe up
// to a bound, and ended when it takes too long or writes too much.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Where Debian's package installs the program.
constexpr char kDcrawProgram[] = "/usr/bin/dcraw";
// How long one run may take.
constexpr int kDcrawLimitMs = 120000;

// The program's standard output when it ran with `arguments` (after the program name) and
// exited with 0 having written at most `limit` bytes; nothing when it is missing, fails, is
// still running after `limit_ms` or writes more (it is then killed).
std::optional<std::string> RawRunDcraw(const std::vector<std::string>& arguments, size_t limit,
                                       int limit_ms = kDcrawLimitMs);
