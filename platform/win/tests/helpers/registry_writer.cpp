// SPDX-License-Identifier: GPL-3.0-or-later
// A second process for the registry tests. It runs the commands of its command line in
// order and prints one line per command: the command's name and its result code.
//   create <hive> <key>                    creates the key
//   set-dword <hive> <key> <name> <value>  sets a REG_DWORD value of an existing key
//   get-dword <hive> <key> <name>          prints the code and the value
//   fill <hive> <key> <prefix> <count>     sets <prefix>-0 ... <prefix>-<count-1> to their index
//   stored <database> <name>               prints the stored bytes of a value in hex, read
//                                          straight from the database file
//   drop-privileges                        when running as root, goes on as user "nobody"
//   crash                                  ends the process with SIGKILL at once
// <hive> is HKCU or HKLM; <key> uses '\' as its separator.
#include <grp.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/registry.h"

namespace {

constexpr uid_t kNobody = 65534;

HKEY Hive(const char* name) { return std::string(name) == "HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

LONG SetDword(HKEY hive, const char* key_path, const char* name, DWORD value) {
  HKEY key = nullptr;
  LONG result = RegOpenKeyExA(hive, key_path, 0, KEY_SET_VALUE, &key);
  if (result != ERROR_SUCCESS) return result;
  result = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  return result;
}

void Create(char** args) {
  HKEY key = nullptr;
  const LONG result = RegCreateKeyExA(Hive(args[0]), args[1], 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                      nullptr, &key, nullptr);
  if (result == ERROR_SUCCESS) RegCloseKey(key);
  std::printf("create %ld\n", static_cast<long>(result));
}

void SetDwordCommand(char** args) {
  const auto value = static_cast<DWORD>(std::strtoul(args[3], nullptr, 10));
  std::printf("set-dword %ld\n", static_cast<long>(SetDword(Hive(args[0]), args[1], args[2], value)));
}

void GetDword(char** args) {
  HKEY key = nullptr;
  DWORD value = 0;
  LONG result = RegOpenKeyExA(Hive(args[0]), args[1], 0, KEY_QUERY_VALUE, &key);
  if (result == ERROR_SUCCESS) {
    DWORD size = sizeof value;
    result = RegQueryValueExA(key, args[2], nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
  }
  std::printf("get-dword %ld %lu\n", static_cast<long>(result), static_cast<unsigned long>(value));
}

void Fill(char** args) {
  const long count = std::strtol(args[3], nullptr, 10);
  LONG result = ERROR_SUCCESS;
  for (long i = 0; i < count && result == ERROR_SUCCESS; ++i) {
    const std::string name = std::string(args[2]) + "-" + std::to_string(i);
    result = SetDword(Hive(args[0]), args[1], name.c_str(), static_cast<DWORD>(i));
  }
  std::printf("fill %ld\n", static_cast<long>(result));
}

void Stored(char** args) {
  sqlite3* db = nullptr;
  int result = sqlite3_open_v2(args[0], &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  if (result == SQLITE_OK)
    result = sqlite3_prepare_v2(db, "SELECT hex(data) FROM key_values WHERE name = ?1", -1, &statement, nullptr);
  if (result == SQLITE_OK) sqlite3_bind_text(statement, 1, args[1], -1, SQLITE_TRANSIENT);
  const bool found = result == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW;
  std::printf("stored %s\n", found ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) : "-");
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

// Leaves root's rights behind, so that file permissions apply as they do to every user.
void DropPrivileges(char**) {
  int result = 0;
  if (geteuid() == 0) {
    result = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 ? 0 : 1;
    prctl(PR_SET_DUMPABLE, 1);  // keeps the leak checker able to inspect this process
  }
  std::printf("drop-privileges %d\n", result);
}

void Crash(char**) { raise(SIGKILL); }

struct Command {
  const char* name;
  int argument_count;
  void (*run)(char** args);
};

constexpr Command kCommands[] = {
    {"create", 2, Create}, {"set-dword", 4, SetDwordCommand},      {"get-dword", 3, GetDword}, {"fill", 4, Fill},
    {"stored", 2, Stored}, {"drop-privileges", 0, DropPrivileges}, {"crash", 0, Crash},
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc;) {
    const Command* command = nullptr;
    for (const Command& candidate : kCommands) {
      if (std::string(argv[i]) == candidate.name) command = &candidate;
    }
    if (!command || command->argument_count > argc - i - 1) {
      std::fprintf(stderr, "bad command: %s\n", argv[i]);
      return 2;
    }
    command->run(argv + i + 1);
    std::fflush(stdout);
    i += 1 + command->argument_count;
  }
  return 0;
}
