// SPDX-License-Identifier: GPL-3.0-or-later
// A later start of the application as far as the hand-off: it reads its command line and offers
// the file to a running instance. Exit code 0 when one took it, 1 when the start would go on.
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/shell/app/command_line.h"
#include "klu/shell/app/running_instance.h"
#include "platform/win/text.h"

int main(int argc, char** argv) {
  KbaSetRegRoot("Software\\KelvoCommWindowTest");
  std::vector<std::wstring> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(kp::Utf8ToWide(argv[i]));
  KluStartFields fields;
  ParseCommandLine(arguments, fields);
  return HandOffToRunningInstance(fields) ? 0 : 1;
}
