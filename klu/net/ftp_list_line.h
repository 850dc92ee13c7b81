// SPDX-License-Identifier: GPL-3.0-or-later
// One line of an FTP folder listing, in the forms servers write: EPLF ("+" facts, TAB, name),
// Unix ls, VMS and MultiNet ("NAME.EXT;1 ..."), and MS-DOS or IIS ("04-14-00 03:47PM ...").
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

struct FtpListLine {
  size_t nameStart = 0;  // the name within the line
  size_t nameLength = 0;
  bool changeFolder = false;  // the name can be entered with CWD
  bool retrieve = false;      // the name can be fetched with RETR
  bool hasSize = false;
  int64_t size = 0;
  bool hasTime = false;
  int64_t time = 0;  // seconds since 1970-01-01, as written (no time-zone conversion)
  std::string id;    // EPLF's identifier
};

// Parses the line (without its line end): false when it is none of the forms. A Unix line
// without a year takes the year that puts its moment less than 350 days before `now`.
bool ParseListLine(const char* line, size_t length, FtpListLine& parsed, int64_t now = std::time(nullptr));
