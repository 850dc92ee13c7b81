// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/early_frame.h"

#include <cstdlib>
#include <memory>

namespace kp::ui::qt_host {
namespace {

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
  return geometry->depth == EarlyPutter::kDepth ? EarlyFrame::kPut : EarlyFrame::kLeftToQt;
}

}  // namespace

EarlyFrame PutEarlyFrame(xcb_connection_t* connection, xcb_window_t window, const SurfaceView& surface,
                         EarlyPutter& putter) {
  if (!surface.pixels || surface.width <= 0 || surface.height <= 0) return EarlyFrame::kNotYetShown;
  const EarlyFrame state = Viewable(connection, window);
  if (state != EarlyFrame::kPut) return state;
  const QRect whole(0, 0, surface.width, surface.height);
  return putter.Put(connection, window, surface, whole) ? EarlyFrame::kPut : EarlyFrame::kLeftToQt;
}

}  // namespace kp::ui::qt_host
