// SPDX-License-Identifier: GPL-3.0-or-later
// Searches arbitrary bytes for JPEG streams into a scratch folder, and checks that every file
// kept is a complete stream of more than 150 bytes from start of image to end of image.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "klu/acquire/pdf/fuzz/fuzz_file.h"
#include "klu/acquire/pdf/jpeg_stream_extraction.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("jpeg-carver-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const FuzzFile file(data, size);
  const int kept =
      ExtractJPEGStreams(kp::Utf8ToWide(file.Path()), kp::Utf8ToWide(folder.string() + "/"), false, AcquireProgress{});
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() <= 150 || bytes.compare(0, 2, "\xFF\xD8") != 0 ||
        bytes.compare(bytes.size() - 2, 2, "\xFF\xD9") != 0) {
      __builtin_trap();
    }
    ++found;
  }
  if (kept >= 0 && kept != found) __builtin_trap();
  std::filesystem::remove_all(folder);
  return 0;
}
