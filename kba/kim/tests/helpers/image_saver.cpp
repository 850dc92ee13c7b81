// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a 24-bit test image of the given size as a BMP file, so that tests can watch a save
// die at a named step (KELVO_CRASH_AT) or fail half-way when the process may write no more
// than a given number of bytes into one file.
//
//   image_saver <target> <width> <height> [file size limit in bytes]
//
// Exits with 0 when the save succeeded, 1 when it failed, 2 for bad arguments.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "kba/kim.h"
#include "kba/kim_saving.h"
#include "kba/runtime.h"
#include "platform/win/text.h"

namespace {

// Writes past the limit then fail with EFBIG instead of ending the process.
void LimitFileSize(const char* bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlim_t limit = std::strtoull(bytes, nullptr, 10);
  const rlimit value{limit, limit};
  setrlimit(RLIMIT_FSIZE, &value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  KbaInit();
  const HIMAGE image = KIMCreateImage(std::atoi(argv[2]), std::atoi(argv[3]), 24);
  if (!image) return 2;
  if (argc > 4) LimitFileSize(argv[4]);
  tagKbaFormatInfo settings{};
  settings.format_id = 40;
  const std::wstring target = kp::Utf8ToWide(argv[1]);
  const int saved = KimSaveImageToFileW(target.c_str(), image, &settings, nullptr, nullptr, nullptr);
  KIMDeleteImage(image);
  KbaDone();
  return saved ? 0 : 1;
}
