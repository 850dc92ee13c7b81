// SPDX-License-Identifier: GPL-3.0-or-later
// The DWORD values of one registry key as the sqlite3 program reads them from the hive: the
// key `name` directly below the key `parent`.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

inline std::map<std::string, int> StoredDwords(const std::string& parent, const std::string& name) {
  const std::string db = std::string(std::getenv("XDG_CONFIG_HOME")) + "/kelvo/registry.db";
  const std::string query =
      "SELECT v.name, hex(v.data) FROM key_values v JOIN keys k ON v.key = k.id JOIN keys p ON k.parent = p.id "
      "WHERE v.type = 4 AND k.name = '" + name + "' AND p.name = '" + parent + "';";
  FILE* pipe = popen(("sqlite3 -separator '|' '" + db + "' \"" + query + "\"").c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::map<std::string, int> values;
  if (!pipe) return values;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    const std::string text(line);
    const size_t bar = text.find('|');
    uint32_t value = 0;
    for (size_t byte = 4; byte-- > 0;) {
      value = value << 8 | static_cast<uint32_t>(std::stoul(text.substr(bar + 1 + 2 * byte, 2), nullptr, 16));
    }
    values[text.substr(0, bar)] = static_cast<int>(value);
  }
  pclose(pipe);
  return values;
}
