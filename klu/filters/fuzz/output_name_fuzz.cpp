// SPDX-License-Identifier: GPL-3.0-or-later
// The output-name builder over arbitrary templates, folders and counters ({Na-b} ranges, huge
// counters, unclosed braces): it never faults, and the name it gives always stays one entry
// of the output folder.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "kba/runtime.h"
#include "klu/filters/filter_base.h"
#include "klu/utils/path_helpers.h"
#include "platform/win/text.h"

// Turns one input into the arguments of a single CFilterBaseClass::BuildOutputPath call and aborts
// when the last component of the path it gives is not an acceptable item name. Three lines of text
// supply the name template, the extension template and the folder, and the fourth line supplies
// six numbers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    KbaInit();
    return true;
  }();
  (void)started;
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::string nameTemplate, extTemplate, folder, numbers;
  std::getline(input, nameTemplate);
  std::getline(input, extTemplate);
  std::getline(input, folder);
  std::getline(input, numbers);
  std::istringstream values(numbers);
  long long counter = 0, digits = 0, step = 0, letterCase = 0, webSafe = 0, folderMode = 1;
  // Reading stops at the first field that is not a number, and the later ones keep their initial
  // values: "5 x" gives counter 5 and leaves folderMode at 1.
  values >> counter >> digits >> step >> letterCase >> webSafe >> folderMode;
  const std::wstring name = kp::Utf8ToWide(nameTemplate), extension = kp::Utf8ToWide(extTemplate);
  const std::wstring wideFolder = kp::Utf8ToWide(folder);
  std::wstring output = L"/fuzz/in/IMG_0001.JPG";
  // The narrowing wraps, so a counter of 4294967297 arrives as 1.
  int count = static_cast<int>(counter);
  CFilterBaseClass::BuildOutputPath(L"/fuzz/in/IMG_0001.JPG", &output, wideFolder.c_str(),
                                    static_cast<int>(folderMode), 1, name.c_str(), extension.c_str(), &count,
                                    static_cast<int>(digits), static_cast<int>(step), 0,
                                    static_cast<int>(letterCase), static_cast<int>(webSafe));
  const size_t slash = output.find_last_of(L'/');
  // Without a slash the whole output is taken as the name.
  const std::wstring file = slash == std::wstring::npos ? output : output.substr(slash + 1);
  if (!IsAcceptableItemName(file)) std::abort();
  return 0;
}
