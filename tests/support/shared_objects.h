// SPDX-License-Identifier: GPL-3.0-or-later
// Which shared objects the test process has mapped, for the tests of libraries loaded on first
// use; a library of its own, so that the window programs, which have no test main, use it too.
#pragma once

#include <string>

namespace kelvo::test {

// Whether a shared object of that file name ("libfoo.so.1") is mapped into this process.
bool SharedObjectMapped(const std::string& file_name);

}  // namespace kelvo::test
