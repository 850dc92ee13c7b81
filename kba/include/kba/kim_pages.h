// SPDX-License-Identifier: GPL-3.0-or-later
// Pages and animation frames of images, and the planar header view of an image.
//
// Pages: the image a caller holds is page 1; pages 2 to n hang in its page list, each held by
// one reference. Operations that change which image is first answer the new first page, and
// the caller continues with that handle.
//
// Frames: frame 0 is the image a caller holds; each frame links the next one (holding one
// reference), so releasing frame 0 releases the chain. Placement, timing and texts of a frame
// and the data of the whole animation lie in the frames' GIF data records.
//
// No function lets an exception out; failures answer 0 or null.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// ---- Extension records of a frame; a caller frees the copies it receives with delete ----

// A plain-text extension: the text grid on the logical screen and its text.
struct KimGifTextRecord {
  uint16_t grid_left = 0;
  uint16_t grid_top = 0;
  uint16_t grid_width = 0;
  uint16_t grid_height = 0;
  uint8_t cell_width = 0;
  uint8_t cell_height = 0;
  uint8_t foreground_index = 0;
  uint8_t background_index = 0;
  std::string text;
};

// An application extension: the application's identifier and its data as text.
struct KimGifApplicationRecord {
  std::string identifier;
  std::string data;
};

// A frame drawn as an enhanced metafile. This system has no enhanced metafiles, so frames
// never carry one: the field of KimFrameInfo stays null on read and is ignored on write.
struct KimGifMetafileRecord;

// Extension blocks kept as they were read, one byte vector per block.
struct KimGifRawBlockRecord {
  std::vector<std::vector<BYTE>> blocks;
};

// ---- Caller records ----

struct KimFrameInfo {
  uint32_t width;         // filled on read, ignored on write
  uint32_t height;        // filled on read, ignored on write
  uint32_t left;          // offset within the logical screen
  uint32_t top;
  uint32_t delay;         // hundredths of a second
  uint32_t disposal;      // GIF codes: 2 restores the background, 3 the previous picture
  // Read: 0, or the palette index with bit 24 set when the frame has exactly one colour key
  // and it is a palette-index key. Write: lowest byte the index, highest byte 1 to use it.
  int32_t transparency;
  char* note;             // new[] copies on read, owned by the caller
  char* title;
  KimGifTextRecord* text_record;
  KimGifApplicationRecord* application_record;
  KimGifMetafileRecord* metafile_record;
  KimGifRawBlockRecord* raw_block_record;
  uint32_t keep_transparency;  // write: nonzero leaves the colour keys alone; 0 on read
};

struct KimAnimateInfo {
  uint32_t screen_width;
  uint32_t screen_height;
  uint32_t frame_count;   // filled on read only
  int32_t loop_count;     // -1 for none; 16 bits are stored
  char* comment;          // new[] copy on read, owned by the caller
};

// ---- Pages ----

// 0 for an invalid image, else 1 + the pages in its list.
extern "C" KBA_API int KimGetPageCount(HIMAGE image);
// Page 0 and 1: the image itself, untested; page k >= 2: the stored page or 0. No reference
// is taken.
extern "C" KBA_API HIMAGE KimGetPage(HIMAGE image, int page);
// Inserts the image (or all pages of a document) so that it becomes page position + 1;
// position <= 0 puts it first. The image's reference passes into the list.
extern "C" KBA_API HIMAGE KimAddPage(HIMAGE document, HIMAGE image, int position);
// Deletes page `page` (0 and 1 the first). Deleting the only page deletes the document and
// answers 0.
extern "C" KBA_API HIMAGE KimDeletePage(HIMAGE document, int page);
// Puts the image in place of page `page`; the old page is deleted and its extended data goes
// to the new image (for the first page only with `copy_data`, its ICC data only with `icc`).
extern "C" KBA_API HIMAGE KimReplacePage(HIMAGE document, HIMAGE image, int page, int copy_data, int icc);
// Deletes the target's pages and moves the source's page list to it; 1 on success.
extern "C" KBA_API int KimTransferPages(HIMAGE target, HIMAGE source);

// ---- Frames ----

extern "C" KBA_API int KIMGetImageFramesNum(HIMAGE animation);
// The frame with the 0-based index (low 16 bits), or 0 past the end; no reference is taken.
extern "C" KBA_API HIMAGE KIMGetImageFramesImage(HIMAGE animation, int index);
// Fills the delays of the first frames; answers how many were filled.
extern "C" KBA_API int KIMGetImageFramesDelay(HIMAGE animation, uint32_t* delays, int capacity);
extern "C" KBA_API int KIMGetImageFramesInfo(HIMAGE frame, KimFrameInfo* info);
// Replaces the frame's GIF data by the record (frame 0 thereby loses its animation data).
extern "C" KBA_API int KIMSetImageFramesInfo(HIMAGE frame, const KimFrameInfo* info);
extern "C" KBA_API int KIMGetAnimateInfo(HIMAGE animation, KimAnimateInfo* info);
extern "C" KBA_API int KIMSetAnimateInfo(HIMAGE animation, const KimAnimateInfo* info);
// The loop count as an unsigned 16-bit value (65535 for none; also without GIF data); -1 for
// a null handle.
extern "C" KBA_API int KIMGetImagesRepeatCycle(HIMAGE animation);
extern "C" KBA_API int KIMWidthFrameScreenReal(HIMAGE image);
extern "C" KBA_API int KIMHeightFrameScreenReal(HIMAGE image);
// Links the frame in as frame `position` (0 first, negative or past the end last); the
// frame's reference passes into the chain. With position 0 the frame is the new handle.
extern "C" KBA_API int KIMAddImageFrame(HIMAGE animation, HIMAGE frame, int position);
