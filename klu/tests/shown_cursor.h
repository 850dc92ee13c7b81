// SPDX-License-Identifier: GPL-3.0-or-later
// The cursor that the X server shows now, read back through its XFIXES extension, against a
// cursor of the language module: size, hot spot and every pixel (premultiplied, as the server
// keeps them). The real-window programs check with it what the pointer shows over a control.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "klu/tests/run_quietly.h"
#include "klu/utils/language_cursor.h"
#include "platform/ui/cursor.h"

namespace shown_cursor {

// A pixel 0xAARRGGBB with its colour weighed by its alpha.
inline uint32_t Premultiplied(uint32_t pixel) {
  const uint32_t a = pixel >> 24;
  const auto weigh = [a](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | weigh(pixel >> 16 & 0xFF) << 16 | weigh(pixel >> 8 & 0xFF) << 8 | weigh(pixel & 0xFF);
}

// What the server shows: width, height, hot spot and premultiplied pixels; empty pixels when
// the server cannot tell.
inline kp::ui::CursorImage ShownNow() {
  kp::ui::CursorImage shown;
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> x(xcb_connect(nullptr, nullptr),
                                                                           xcb_disconnect);
  if (xcb_connection_has_error(x.get())) return shown;
  free(xcb_xfixes_query_version_reply(x.get(), xcb_xfixes_query_version(x.get(), 4, 0), nullptr));
  xcb_xfixes_get_cursor_image_reply_t* reply =
      xcb_xfixes_get_cursor_image_reply(x.get(), xcb_xfixes_get_cursor_image(x.get()), nullptr);
  if (!reply) return shown;
  shown.width = reply->width;
  shown.height = reply->height;
  shown.hotspot = POINT{reply->xhot, reply->yhot};
  const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply);
  shown.pixels.assign(pixels, pixels + xcb_xfixes_get_cursor_image_cursor_image_length(reply));
  free(reply);
  return shown;
}

// Writes the shown picture as a PNG file through ImageMagick, for a look at it.
inline void Photograph(const kp::ui::CursorImage& shown, const std::string& pngPath) {
  const std::string raw = pngPath + ".bgra";
  FILE* file = std::fopen(raw.c_str(), "wb");
  if (!file) return;
  std::fwrite(shown.pixels.data(), sizeof(uint32_t), shown.pixels.size(), file);
  std::fclose(file);
  const std::string size = std::to_string(shown.width) + "x" + std::to_string(shown.height);
  RunQuietly({"convert", "-size", size, "-depth", "8", "bgra:" + raw, pngPath});
  std::remove(raw.c_str());
}

// Empty when the server shows the language module's cursor `id`, else what differs. The
// shown picture is photographed into `pngPath` when one is given.
inline std::string Differences(UINT id, const std::string& pngPath = {}) {
  kp::ui::CursorImage resource;
  if (!kp::ui::GetCursorImage(LoadLanguageCursor(id, IDC_ARROW), &resource) || resource.pixels.empty()) {
    return "the language module has no cursor " + std::to_string(id);
  }
  const kp::ui::CursorImage shown = ShownNow();
  if (shown.pixels.empty()) return "the X server tells no cursor";
  if (!pngPath.empty()) Photograph(shown, pngPath);
  if (shown.width != resource.width || shown.height != resource.height) {
    return "the shown cursor is " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
  }
  if (shown.hotspot.x != resource.hotspot.x || shown.hotspot.y != resource.hotspot.y) {
    return "the shown cursor's hot spot is " + std::to_string(shown.hotspot.x) + "," + std::to_string(shown.hotspot.y);
  }
  for (size_t i = 0; i < shown.pixels.size(); ++i) {
    if (shown.pixels[i] != Premultiplied(resource.pixels[i])) return "pixel " + std::to_string(i) + " differs";
  }
  return {};
}

}  // namespace shown_cursor
