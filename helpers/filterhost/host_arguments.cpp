// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/filterhost/host_arguments.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Turns the command line into a HostArguments. ParseHostArguments splits each argument at its
// colon, and Take looks the name up in two tables of member pointers, storing text as it is and
// integers through Number. Fields that no argument names keep their defaults.
int32_t Number(const char* text) {
  const long long value = std::strtoll(text, nullptr, 10);
  // strtoll itself stops at the 64-bit limits, so the clamp sees a usable value however long the
  // digits: 3000000000 becomes 2147483647.
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

void Take(HostArguments& arguments, std::string_view name, const char* value) {
  struct Text {
    const char* name;
    std::string HostArguments::*field;
  };
  struct Integer {
    const char* name;
    int32_t HostArguments::*field;
  };
  // A new argument needs a field and a row in the table of its type; the loops below need no
  // change.
  static constexpr Text texts[] = {{"pluginPath", &HostArguments::pluginPath},
                                   {"srcPath", &HostArguments::srcPath},
                                   {"destPath", &HostArguments::destPath},
                                   {"maskPath", &HostArguments::maskPath}};
  static constexpr Integer integers[] = {{"maskrectLeft", &HostArguments::maskrectLeft},
                                         {"maskrectTop", &HostArguments::maskrectTop},
                                         {"maskrectRight", &HostArguments::maskrectRight},
                                         {"maskrectBottom", &HostArguments::maskrectBottom},
                                         {"mainHwnd", &HostArguments::mainHwnd},
                                         {"progressHwnd", &HostArguments::progressHwnd}};
  for (const Text& text : texts) {
    if (name == text.name) arguments.*text.field = value;
  }
  for (const Integer& integer : integers) {
    if (name == integer.name) arguments.*integer.field = Number(value);
  }
}

}  // namespace

HostArguments ParseHostArguments(int argc, const char* const* argv) {
  HostArguments arguments;
  for (int i = 1; i < argc; ++i) {
    const char* colon = std::strchr(argv[i], ':');
    // The name is a view because no zero ends it at the colon; the value runs to the argument's
    // own terminator, which Number relies on.
    if (colon) Take(arguments, std::string_view(argv[i], static_cast<size_t>(colon - argv[i])), colon + 1);
  }
  return arguments;
}
