// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/early_frame.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/ui/host_qt/src/opaque_copy.h"

namespace kp::ui::qt_host {
namespace {

constexpr uint8_t kDepth = 24;  // 32 bits a pixel in memory, the surface's own layout
// Rows go in requests of at most this size, well below any server's request limit.
constexpr size_t kBandBytes = size_t{256} << 10;
constexpr size_t kRequestHeaderBytes = 24;

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Whether the server shows the window, at a depth whose pixels are the surface's.
EarlyFrame Viewable(xcb_connection_t* connection, xcb_window_t window) {
  const auto attributes_cookie = xcb_get_window_attributes(connection, window);
  const auto geometry_cookie = xcb_get_geometry(connection, window);
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, attributes_cookie, nullptr), &std::free);
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometry_cookie, nullptr),
                                                    &std::free);
  if (!attributes || !geometry) return EarlyFrame::kLeftToQt;
  if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) return EarlyFrame::kNotYetShown;
  return geometry->depth == kDepth ? EarlyFrame::kPut : EarlyFrame::kLeftToQt;
}

}  // namespace

EarlyFrame PutEarlyFrame(xcb_connection_t* connection, xcb_window_t window, const SurfaceView& surface) {
  if (!surface.pixels || surface.width <= 0 || surface.height <= 0) return EarlyFrame::kNotYetShown;
  const EarlyFrame state = Viewable(connection, window);
  if (state != EarlyFrame::kPut) return state;
  const QRect whole(0, 0, surface.width, surface.height);
  return PutFrameArea(connection, window, surface, whole) ? EarlyFrame::kPut : EarlyFrame::kLeftToQt;
}

bool PutFrameArea(xcb_connection_t* connection, xcb_window_t window, const SurfaceView& surface, const QRect& area) {
  const QRect part = area & QRect(0, 0, surface.width, surface.height);
  if (!surface.pixels || part.isEmpty()) return true;
  const size_t row_bytes = static_cast<size_t>(part.width()) * sizeof(uint32_t);
  const size_t request_bytes = std::min(kBandBytes, static_cast<size_t>(xcb_get_maximum_request_length(connection)) * 4);
  if (row_bytes + kRequestHeaderBytes > request_bytes) return false;
  const int band_rows = std::min(static_cast<int>((request_bytes - kRequestHeaderBytes) / row_bytes), part.height());
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  xcb_create_gc(connection, gc, window, 0, nullptr);
  std::vector<uint32_t> band(static_cast<size_t>(band_rows) * static_cast<size_t>(part.width()));
  const auto hold = surface.Hold();
  for (int top = part.top(); top <= part.bottom(); top += band_rows) {
    const int rows = std::min(band_rows, part.bottom() + 1 - top);
    CopyOpaque(surface, QRect(part.left(), top, part.width(), rows), band.data(), static_cast<size_t>(part.width()));
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<uint16_t>(part.width()),
                  static_cast<uint16_t>(rows), static_cast<int16_t>(part.left()), static_cast<int16_t>(top), 0, kDepth,
                  static_cast<uint32_t>(static_cast<size_t>(rows) * row_bytes),
                  reinterpret_cast<const uint8_t*>(band.data()));
  }
  xcb_free_gc(connection, gc);
  xcb_flush(connection);
  return true;
}

}  // namespace kp::ui::qt_host
