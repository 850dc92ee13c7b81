// SPDX-License-Identifier: GPL-3.0-or-later
// The frame and animation data of an image read from an animated file: placement, timing and
// disposal of the frame, the logical screen, the loop count and the texts of the file. The
// image owns its record and deletes it through the virtual destructor.
#pragma once

#include <cstdint>
#include <memory>

#include "kba/kim.h"
#include "kba/kim_pages.h"

class CGifData {
 public:
  CGifData() = default;
  CGifData(const CGifData&) = delete;
  CGifData& operator=(const CGifData&) = delete;
  virtual ~CGifData();

  uint32_t frame_delay = 0;
  int32_t frame_left = 0;
  int32_t frame_top = 0;
  uint32_t screen_width = 0;
  uint32_t screen_height = 0;
  uint32_t disposal = 0;
  int32_t loop_count = -1;  // 16 bits are stored; -1 = none
  std::unique_ptr<char[]> frame_note;
  std::unique_ptr<char[]> frame_title;
  std::unique_ptr<char[]> comment;
  uint32_t disposal_state = 0;
  // The background saved for the frame's disposal; the image's release gives back its reference.
  HIMAGE background = 0;
  // Optional extension blocks of the frame.
  std::unique_ptr<KimGifTextRecord> text_record;
  std::unique_ptr<KimGifApplicationRecord> application_record;
  std::unique_ptr<KimGifRawBlockRecord> raw_block_record;
};
