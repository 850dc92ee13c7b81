// SPDX-License-Identifier: GPL-3.0-or-later
// Transforms one image file, so that tests can watch a transform die at a named step
// (KELVO_CRASH_AT) or fail half-way when the process may write no more than a given number of
// bytes into one file.
//
//   file_transformer <source> <destination> <code> [file size limit in bytes]
//
// Exits with 0 when the transform succeeded, 1 when it failed, 2 for bad arguments.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "kba/kim_file_transforms.h"
#include "kba/runtime.h"
#include "platform/win/text.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  KbaInit();
  if (argc > 4) {
    // Writes past the limit fail with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = std::strtoull(argv[4], nullptr, 10);
    const rlimit value{limit, limit};
    setrlimit(RLIMIT_FSIZE, &value);
  }
  const std::wstring source = kp::Utf8ToWide(argv[1]), destination = kp::Utf8ToWide(argv[2]);
  const int done = KimTransformBitmapW(source.c_str(), destination.c_str(), std::atoi(argv[3]), 0, 1);
  KbaDone();
  return done ? 0 : 1;
}
