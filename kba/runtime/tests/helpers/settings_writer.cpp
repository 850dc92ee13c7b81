// SPDX-License-Identifier: GPL-3.0-or-later
// A second process for the settings tests. It sets the registry root given as its first
// argument and runs one command on the settings key "Shared":
//   write <prefix> <count>  saves the integers "<prefix>-0" ... "<prefix>-<count-1>", each
//                           holding its index, and the string "<prefix>-text" = "<prefix>"
//   read                    prints the integer "Number", the float "Ratio" and the wide
//                           string "Text", one "name=value" line each
// Exit code 0 after a command, 2 for a command line it does not know.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "kba/registry.h"
#include "platform/win/text.h"

namespace {

constexpr char kKey[] = "Shared";

void Write(const std::string& prefix, int count) {
  for (int i = 0; i < count; ++i) KbaSaveRegInt(kKey, (prefix + "-" + std::to_string(i)).c_str(), i, 0);
  KbaSaveRegString(kKey, (prefix + "-text").c_str(), prefix.c_str(), 0);
}

void Read() {
  std::printf("Number=%d\n", KbaLoadRegInt(kKey, "Number", -1, 0, 0, 0));
  std::printf("Ratio=%.2f\n", static_cast<double>(KbaLoadRegFloat(kKey, "Ratio", -1, 0, 0, 0)));
  const std::unique_ptr<wchar_t[]> text(KbaLoadRegStringW(L"Shared", L"Text", L"", 0));
  std::printf("Text=%s\n", kp::WideToUtf8(text.get()).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  KbaSetRegRoot(argv[1]);
  const std::string command = argv[2];
  if (command == "write" && argc == 5) {
    Write(argv[3], std::atoi(argv[4]));
    return 0;
  }
  if (command == "read" && argc == 3) {
    Read();
    return 0;
  }
  return 2;
}
