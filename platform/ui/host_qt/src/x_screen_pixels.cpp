// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/x_screen_pixels.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>
#include <optional>

namespace kp::ui::qt_host {
namespace {

// Has the X server copy part of the root window into shared memory, then rewrites each pixel as
// 0x00RRGGBB in the caller's buffer. The extension and the root visual's layout are checked first,
// so an unsuitable server is turned down before the buffer is touched. The segment lives for one
// call, and its memory holds the image only once the server has replied.
constexpr uint8_t kPixelBits = 32;

// One colour channel of the screen's pixels: where it lies and how wide it is.
struct Channel {
  int shift = 0;
  int bits = 0;
  // The mask's lowest set bit gives the shift and its count of set bits the width, which takes the
  // mask to be one unbroken run: 0x3FF00000 gives shift 20 and 10 bits.
  explicit Channel(uint32_t mask) : shift(std::countr_zero(mask)), bits(std::popcount(mask)) {}
  // The channel's value of a pixel, scaled to eight bits.
  uint32_t Of(uint32_t pixel) const {
    // An empty mask has a shift of 32, which is undefined for a 32-bit value, so this return must
    // come before the shift.
    if (bits == 0) return 0;
    const uint32_t top = (1u << bits) - 1u;
    const uint32_t value = (pixel >> shift) & top;
    // Wide channels lose their low bits (10 bits: 1023 >> 2 = 255); narrow ones are stretched so
    // that full intensity still reaches 255 (5 bits: 16 * 255 / 31 = 131).
    return bits >= 8 ? value >> (bits - 8) : value * 255u / top;
  }
};

struct PixelLayout {
  Channel red, green, blue;
};

// The channels of the root window's visual when it is true colour at 32 bits a pixel.
std::optional<PixelLayout> RootLayout(xcb_connection_t* connection, const xcb_screen_t& screen) {
  const xcb_setup_t* const setup = xcb_get_setup(connection);
  // The image is later read as whole uint32_t values straight from the segment, with no byte
  // swapping.
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return std::nullopt;
  bool wide = false;
  for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format)) {
    // Depth counts the bits that carry colour, not the storage: a depth of 24 may be stored in 32
    // bits. The copy loop steps by whole 32-bit pixels.
    if (format.data->depth == screen.root_depth) wide = format.data->bits_per_pixel == kPixelBits;
  }
  if (!wide) return std::nullopt;
  for (auto depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem; xcb_depth_next(&depth)) {
    for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
      if (visual.data->visual_id != screen.root_visual) continue;
      if (visual.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return std::nullopt;
      return PixelLayout{Channel(visual.data->red_mask), Channel(visual.data->green_mask),
                         Channel(visual.data->blue_mask)};
    }
  }
  return std::nullopt;
}

// A shared-memory segment the server has attached; it goes when both sides let it go.
class SharedSegment {
 public:
  SharedSegment(xcb_connection_t* connection, size_t bytes) : connection_(connection) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return;
    void* const memory = shmat(id, nullptr, SHM_RDONLY);
    if (memory != reinterpret_cast<void*>(-1)) {
      segment_ = xcb_generate_id(connection);
      // The checked request waits for the server's verdict, so the segment is not marked for
      // removal before the server has tried to attach it.
      std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
          xcb_request_check(connection, xcb_shm_attach_checked(connection, segment_, static_cast<uint32_t>(id), 0)),
          &std::free);
      // On failure memory_ stays null, which tells the caller there is no segment and the
      // destructor that nothing is left to detach.
      if (error) {
        shmdt(memory);
      } else {
        memory_ = static_cast<const uint32_t*>(memory);
      }
    }
    // Marked for removal once the server has it (or failed to): the segment ends with its
    // last detach, also when the program is killed. The server writes the image into it.
    shmctl(id, IPC_RMID, nullptr);
  }
  ~SharedSegment() {
    if (!memory_) return;
    xcb_shm_detach(connection_, segment_);
    // Without the flush the detach could wait in xcb's buffer while the server keeps the segment
    // alive.
    xcb_flush(connection_);
    shmdt(memory_);
  }
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;

  const uint32_t* memory() const { return memory_; }
  xcb_shm_seg_t id() const { return segment_; }

 private:
  xcb_connection_t* connection_;
  xcb_shm_seg_t segment_ = 0;
  const uint32_t* memory_ = nullptr;
};

}  // namespace

bool ReadRootPixels(xcb_connection_t* connection, const RECT& area, uint32_t* pixels) {
  const xcb_query_extension_reply_t* const extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (!extension || !extension->present) return false;
  const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const std::optional<PixelLayout> layout = RootLayout(connection, screen);
  if (!layout) return false;
  const size_t area_width = static_cast<size_t>(area.right - area.left);
  std::fill(pixels, pixels + area_width * static_cast<size_t>(area.bottom - area.top), 0u);
  // The server refuses an image request that reaches outside the root window, so only the overlap
  // is asked for: an area from -10 to 90 becomes 0 to 90.
  const RECT shown{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
                   std::min<LONG>(area.right, screen.width_in_pixels), std::min<LONG>(area.bottom, screen.height_in_pixels)};
  // An area wholly off the screen is a success: the buffer is already black.
  if (shown.right <= shown.left || shown.bottom <= shown.top) return true;
  const auto width = static_cast<uint16_t>(shown.right - shown.left);
  const auto height = static_cast<uint16_t>(shown.bottom - shown.top);
  const SharedSegment segment(connection, size_t{width} * height * sizeof(uint32_t));
  if (!segment.memory()) return false;
  const std::unique_ptr<xcb_shm_get_image_reply_t, decltype(&std::free)> image(
      xcb_shm_get_image_reply(connection,
                              xcb_shm_get_image(connection, screen.root, static_cast<int16_t>(shown.left),
                                                static_cast<int16_t>(shown.top), width, height, ~0u,
                                                XCB_IMAGE_FORMAT_Z_PIXMAP, segment.id(), 0),
                              nullptr),
      &std::free);
  if (!image) return false;
  for (uint16_t y = 0; y < height; ++y) {
    const uint32_t* from = segment.memory() + size_t{y} * width;
    // Skips the black margin: with the area's left at -10 and the shown part starting at 0, each
    // row is written from its eleventh pixel.
    uint32_t* to = pixels + static_cast<size_t>(shown.top - area.top + y) * area_width + (shown.left - area.left);
    for (uint16_t x = 0; x < width; ++x, ++from) {
      *to++ = layout->red.Of(*from) << 16 | layout->green.Of(*from) << 8 | layout->blue.Of(*from);
    }
  }
  return true;
}

}  // namespace kp::ui::qt_host
