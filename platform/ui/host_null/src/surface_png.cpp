// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a top-level window's surface as a PNG file, through libpng's simplified API,
// which reports errors as results rather than through longjmp.
#include <png.h>

#include <vector>

#include "platform/ui/host_null.h"

namespace kp::ui::null_host {

bool DumpSurfacePng(HWND hwnd, const std::string& path) {
  const SurfaceView surface = TopLevelSurface(hwnd);
  if (!surface.pixels || surface.width <= 0 || surface.height <= 0) return false;
  std::vector<png_byte> rgb(static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height) * 3);
  size_t at = 0;
  const auto hold = surface.Hold();
  for (int y = 0; y < surface.height; ++y) {
    const uint32_t* row = surface.pixels + static_cast<size_t>(y) * static_cast<size_t>(surface.stride);
    for (int x = 0; x < surface.width; ++x) {
      rgb[at++] = static_cast<png_byte>((row[x] >> 16) & 0xFF);
      rgb[at++] = static_cast<png_byte>((row[x] >> 8) & 0xFF);
      rgb[at++] = static_cast<png_byte>(row[x] & 0xFF);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.width);
  image.height = static_cast<png_uint_32>(surface.height);
  image.format = PNG_FORMAT_RGB;
  const int written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return written != 0;
}

}  // namespace kp::ui::null_host
