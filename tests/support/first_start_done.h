// SPDX-License-Identifier: GPL-3.0-or-later
// Fresh user folders in which klu finds its first start done: the first-run wizard, which waits
// for the user, does not show. For the programs that start klu in user folders of their own.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kelvo::test {

// The settings store below the configuration folder `configHome` ($XDG_CONFIG_HOME) made new
// with only "Preferences" -> "PreventFirstRunWizard" = 1 below klu's settings root, written by
// the sqlite3 program in the platform's form of a store (the calling process may keep another
// store open for its own registry calls). False when the store existed or sqlite3 failed.
inline bool PlantFirstStartDone(const std::filesystem::path& configHome) {
  static const char kSql[] =
      "PRAGMA user_version = 1;"
      "CREATE TABLE keys (id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER REFERENCES keys (id),"
      " name TEXT NOT NULL, folded TEXT NOT NULL, last_write INTEGER NOT NULL, UNIQUE (parent, folded));"
      "CREATE TABLE key_values (key INTEGER NOT NULL REFERENCES keys (id), name TEXT NOT NULL,"
      " folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY (key, folded)) WITHOUT ROWID;"
      "INSERT INTO keys VALUES (1, NULL, '', '', 0), (2, 1, 'Software', 'SOFTWARE', 0),"
      " (3, 2, 'KELVO', 'KELVO', 0), (4, 3, 'Kelvo Lumiva 13', 'KELVO LUMIVA 13', 0),"
      " (5, 4, 'Preferences', 'PREFERENCES', 0);"
      "INSERT INTO key_values VALUES (5, 'PreventFirstRunWizard', 'PREVENTFIRSTRUNWIZARD', 4, X'01000000');";
  std::error_code error;
  std::filesystem::create_directories(configHome / "kelvo", error);
  std::string store = (configHome / "kelvo" / "registry.db").string(), sql = kSql, program = "sqlite3";
  char* argv[] = {program.data(), store.data(), sql.data(), nullptr};
  pid_t child = 0;
  if (std::filesystem::exists(store, error) || posix_spawnp(&child, "sqlite3", nullptr, nullptr, argv, environ) != 0) {
    return false;
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kelvo::test
