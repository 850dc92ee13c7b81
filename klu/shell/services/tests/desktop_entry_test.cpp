// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop entry reader: the untranslated name and the Exec line's program, quoted or not,
// and damaged entries refused.
#include "klu/shell/services/desktop_entry.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopEntry, ReadsTheNameAndTheProgramOfTheEntryGroup) {
  const struct {
    const char* text;
    bool read;
    const char* name;
    const char* program;
  } cases[] = {
      {"[Desktop Entry]\nName=Painter\nName[de]=Maler\nExec=/usr/bin/painter %F\n", true, "Painter", "/usr/bin/painter"},
      {"# c\n[Desktop Entry]\r\nExec = \"/opt/my tools/a;$(b)\\\\\\$c\" --x %U\r\nName = Tools\\sKit\r\n", true,
       "Tools Kit", "/opt/my tools/a;$(b)\\$c"},
      {"[Other]\nName=No\nExec=/bin/no\n[Desktop Entry]\nExec=gimp\n", true, "", "gimp"},
      {"[Desktop Entry]\nName=Open\nExec=\"/bin/open\n", false, "Open", ""},
      {"[Desktop Entry]\nName=Empty\nExec=\n", false, "Empty", ""},
      {"Name=Loose\nExec=/bin/loose\n", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    DesktopProgram program;
    EXPECT_EQ(ReadDesktopProgram(row.text, &program), row.read);
    EXPECT_EQ(program.name, row.name);
    if (row.read) EXPECT_EQ(program.program, row.program);
  }
}

}  // namespace
