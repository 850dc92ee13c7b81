// SPDX-License-Identifier: GPL-3.0-or-later
// Turns damaged JPEG and TIFF files on disk in place by every code, strict or not. A transform
// that fails must leave the file byte for byte as it was, and no transform may leave a working
// file beside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kba/kim/fuzz/fuzz_library.h"
#include "kba/kim_file_transforms.h"

namespace {

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  kim_fuzz::FuzzLibrary& library = kim_fuzz::FuzzLibrary::Get();
  const int code = data[0] % 13;  // 12 is refused
  const int strict = data[0] >= 128;
  const std::filesystem::path folder = library.File("transforms");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  const std::filesystem::path file = folder / ((data[1] & 1) ? "photo.tif" : "photo.jpg");
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
  }
  const std::string before = Bytes(file);
  const std::wstring path = file.wstring();
  const int done = KimTransformBitmapW(path.c_str(), path.c_str(), code, strict, 1);
  if (!done) Check(Bytes(file) == before);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.path() == file ? 1 : 100;
  Check(files == 1);
  return 0;
}
