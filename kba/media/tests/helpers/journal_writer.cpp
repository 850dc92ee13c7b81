// SPDX-License-Identifier: GPL-3.0-or-later
// Posts a run of change reports to the folder change journal: "journal_writer <name> <count>"
// reports "/<name>/0" to "/<name>/<count - 1>", one call each.
#include <cstdlib>
#include <string>

#include "kba/change_journal.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    const std::string path = "/" + std::string(argv[1]) + "/" + std::to_string(i);
    KluJournalNotifyChangeOrAddFileOrFolderA(path.c_str());
  }
  return 0;
}
