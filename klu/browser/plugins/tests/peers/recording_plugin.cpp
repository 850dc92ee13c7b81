// SPDX-License-Identifier: GPL-3.0-or-later
// A plug-in program for the tests: writes its arguments, each ended by a zero byte, into the
// file that KELVO_PLUGIN_RECORD names (through a temporary name, so the file appears whole).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* record = std::getenv("KELVO_PLUGIN_RECORD");
  if (!record) return 2;
  const std::string partial = std::string(record) + ".part";
  FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) return 3;
  for (int i = 0; i < argc; ++i) std::fwrite(argv[i], 1, std::char_traits<char>::length(argv[i]) + 1, file);
  if (std::fclose(file) != 0) return 4;
  return std::rename(partial.c_str(), record) == 0 ? 0 : 5;
}
