// SPDX-License-Identifier: GPL-3.0-or-later
// The frame and animation data of an image read from an animated file: placement, timing and
// disposal of the frame, the logical screen, the loop count, the texts of the file and the
// records of the suite's own GIF application blocks. The image owns its record and deletes it
// through the virtual destructor; the GIF codec also uses one record as the collector of the
// blocks that come before a frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_pages.h"
#include "platform/gdi/font.h"

// Transparency codes: the high byte 1 says that bits 16 to 23 hold the transparent palette
// index; any other high byte (0xFF when written) means no transparent colour.
constexpr uint32_t kGifNoTransparency = 0xFF000000;
constexpr uint32_t GifTransparencyCode(uint8_t index) { return (0x100u + index) << 16; }
constexpr bool GifHasTransparentIndex(uint32_t code) { return code >> 24 == 1; }
constexpr uint8_t GifTransparentIndex(uint32_t code) { return static_cast<uint8_t>(code >> 16); }

// The text overlay of a frame (application blocks "KMVTEXTI5" and "KMVTEXTI4.0"). None of the
// values is interpreted; they travel unchanged from file to file.
struct tagGifTextInfo {
  uint32_t values[6] = {};
  uint8_t bytes[4] = {};
  LOGFONTW font = {};
  uint64_t wideValues[4] = {};
  uint32_t value = 0;
  uint8_t pair[2] = {};
  int16_t shortValue = 0;
  uint32_t tail[4] = {};
  std::string text;
};

// The control record of a frame (application block "KMVCTRLI5"). A text is absent or present,
// and a present text may be empty.
struct tagGifControlInfo {
  uint32_t value = 0;
  uint8_t bytes[6] = {};
  int16_t shortValue = 0;
  uint32_t values[4] = {};
  uint8_t reserved[68] = {};  // always zero in memory
  std::optional<std::string> text1;
  std::optional<std::string> text2;
};

// The vector drawing of a frame (application block "KMVVECTI5"). This system keeps the
// drawing as the bytes of its enhanced metafile; empty means no drawing.
struct tagGifVectorInfo {
  uint8_t head[16] = {};
  uint32_t value = 0;
  std::vector<uint8_t> metafile;
  uint32_t values[4] = {};
  uint64_t wideValues[4] = {};
  uint32_t value2 = 0;
  uint8_t bytes[3] = {};
  uint32_t tail[5] = {};
};

// The NP image data of a frame (application block "KMVNPIMGI5"). An array that is absent is
// empty while its size may still be stated.
struct tagGifNpImageInfo {
  uint32_t sizeA = 0;
  std::vector<uint8_t> dataA;
  uint32_t sizeB = 0;
  std::vector<uint8_t> dataB;
  uint32_t values[2] = {};
  uint32_t sizeC = 0;
  std::vector<uint8_t> dataC;
  uint32_t sizeD = 0;
  std::vector<uint8_t> dataD;
  uint32_t countE = 0;
  std::vector<uint32_t> dataE;
  uint32_t tail[4] = {};
};

class CGifData {
 public:
  CGifData() = default;
  CGifData(const CGifData&) = delete;
  // Clear, then copies of the texts, of each block record, of the saved background (a full
  // copy of its pixels) and of the numeric members.
  CGifData& operator=(const CGifData& other);
  // Frees what Clear frees except `background`, whose reference the image's release (or the
  // core's frame setter) gives back before it deletes the record.
  virtual ~CGifData();

  // Frees the texts, the four block records and the saved background; the numeric members
  // keep their values.
  void Clear();
  // Each setter replaces the record of its kind by a copy of `source`.
  void SetTextInfo(const tagGifTextInfo& source);
  void SetControlInfo(const tagGifControlInfo& source);
  void SetVectorInfo(const tagGifVectorInfo& source);
  // Array B is copied only together with array A, array E only together with array D.
  void SetNpImageInfo(const tagGifNpImageInfo& source);

  uint32_t frame_delay = 0;  // hundredths of a second
  int32_t frame_left = 0;
  int32_t frame_top = 0;
  uint32_t screen_width = 0;
  uint32_t screen_height = 0;
  uint32_t disposal = 0;
  int32_t loop_count = -1;  // 16 bits are stored; -1 = none
  uint32_t transparency = 0;  // transparency code, see GifHasTransparentIndex
  std::unique_ptr<char[]> frame_note;  // the frame's comment
  std::unique_ptr<char[]> frame_title;
  std::unique_ptr<char[]> comment;  // the comment of the whole animation
  // Renderer state: disposal and area of the frame drawn last, and the pixels under it.
  uint32_t disposal_state = 0;
  RECT drawn_rect = {};
  // The background saved for the frame's disposal; the image's release gives back its reference.
  HIMAGE background = 0;
  // Optional extension blocks of the frame.
  std::unique_ptr<KimGifTextRecord> text_record;
  std::unique_ptr<KimGifApplicationRecord> application_record;
  std::unique_ptr<KimGifRawBlockRecord> raw_block_record;
  // The suite's own application blocks.
  std::unique_ptr<tagGifTextInfo> text_info;
  std::unique_ptr<tagGifControlInfo> control_info;
  std::unique_ptr<tagGifVectorInfo> vector_info;
  std::unique_ptr<tagGifNpImageInfo> np_image_info;
};

// A new[] copy of a zero-terminated text, null for null.
std::unique_ptr<char[]> GifCopyText(const char* text);
// A new[] copy of `length` bytes with a terminator added.
std::unique_ptr<char[]> GifCopyText(const char* text, size_t length);
