// SPDX-License-Identifier: GPL-3.0-or-later
// The sound program for the engine's tests, found first on the search path: the suite's own
// sonorel, or a stand-in that with "-p list" writes the list's total length of a 440 Hz tone
// as 48 kHz 16-bit stereo PCM in pieces of varying size, and with "-T file" prints the length
// written in the file's first line.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_support.h"

namespace kmo_test {

inline void PutFirstOnPath(const std::filesystem::path& folder) {
  const char* path = std::getenv("PATH");
  setenv("PATH", (folder.string() + ":" + (path ? path : "")).c_str(), 1);
}

// The suite's sound program, as the slideshow maker finds it beside itself.
inline void InstallRealSoundProgram(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(kelvo::test::BinDir() / "sonorel", folder / "sonorel");
  PutFirstOnPath(folder);
}

inline void InstallSoundProgram(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path program = folder / "sonorel";
  std::ofstream(program) << R"(#!/usr/bin/python3
import math, struct, sys
if sys.argv[1] == '-p':
    text = open(sys.argv[2], 'rb').read().decode('utf-16')
    seconds = sum(float(line.split()[3] if '"' in line else line.split()[0])
                  for line in text.splitlines() if line.strip())
    frames = int(round(seconds * 48000))
    out = sys.stdout.buffer
    sizes = [1000, 50000, 300000]
    k = 0
    done = 0
    while done < frames:
        n = min(frames - done, sizes[k % 3] // 4)
        k += 1
        out.write(b''.join(struct.pack('<hh', *(2 * [int(8000 * math.sin(2 * math.pi * 440 * (done + i) / 48000))]))
                           for i in range(n)))
        out.flush()
        done += n
else:
    print(open(sys.argv[2]).readline().strip())
)";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  PutFirstOnPath(folder);
}

}  // namespace kmo_test
