// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/exif_special_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/started_library.h"
#include "kba/kim_settings.h"

namespace {

// Builds special-data blocks from square images with KimSpecialDataToIFD and reads them back with
// KimSpecialDataFromIFD. What comes back lands in a load context, the preview as an image handle
// and the marker as a bit. The tests own both results: the block goes into a BYTE array pointer
// and the preview into a KimImageRef.
class SpecialDataBlock : public StartedLibrary {};

struct BlockCase {
  int size;           // of the square image
  int marker;
  // False when there is neither preview nor marker to store: the call returns 0 and leaves the
  // data pointer null.
  bool built;
  int preview_width;  // 0: no preview
  int preview_height;
};

// The preview follows the image's size, the marker the flag, and both read back.
TEST_F(SpecialDataBlock, PreviewAndMarkerFollowTheImageAndReadBack) {
  KimExifPreviewsEnable(1);
  // Size 1300 gives a 256 preview, 900 gives 120 and 500 gives none, so a 500 image yields a block
  // only when the marker is set.
  const BlockCase cases[] = {{1300, 1, true, 256, 256}, {900, 0, true, 120, 120}, {500, 1, true, 0, 0},
                             {500, 0, false, 0, 0}};
  for (const BlockCase& c : cases) {
    const KimImageRef image(KIMCreateImage(c.size, c.size, 24));
    BYTE* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(KimSpecialDataToIFD(&data, &size, image.Get(), c.marker) != 0, c.built) << c.size;
    // Taken over before the branch, so that every path frees the block; a null pointer is fine
    // here.
    const std::unique_ptr<BYTE[]> block(data);
    if (!c.built) {
      EXPECT_EQ(data, nullptr);
      continue;
    }
    EXPECT_LE(size, kKimSpecialDataLimit);
    tagKimLoadContext context{};
    // The wanted 100 lies below both preview sizes, 256 and 120, so neither is turned down as too
    // small.
    context.width = 100;
    context.height = 100;
    ASSERT_NE(KimSpecialDataFromIFD(data, size, &context), 0) << c.size;
    const KimImageRef preview(context.image);
    // Bit 4 of infoBits carries the marker.
    EXPECT_EQ((context.infoBits & 4) != 0, c.marker != 0) << c.size;
    EXPECT_EQ(KIMWidth(preview.Get()), c.preview_width) << c.size;
    EXPECT_EQ(KIMHeight(preview.Get()), c.preview_height) << c.size;
  }
}

// A preview smaller than wanted, a request without a wanted size and damaged blocks give no
// image.
TEST_F(SpecialDataBlock, SmallPreviewsAndDamagedBlocksGiveNoImage) {
  KimExifPreviewsEnable(1);
  const KimImageRef image(KIMCreateImage(900, 900, 24));
  BYTE* data = nullptr;
  uint32_t size = 0;
  ASSERT_NE(KimSpecialDataToIFD(&data, &size, image.Get(), 0), 0);
  const std::unique_ptr<BYTE[]> block(data);
  // The 900 image has a 120 preview, too small for a wanted 200. The read itself still succeeds;
  // only the image handle stays 0.
  for (const int wanted : {200, 0}) {
    tagKimLoadContext context{};
    context.width = wanted;
    context.height = wanted;
    ASSERT_NE(KimSpecialDataFromIFD(data, size, &context), 0);
    EXPECT_EQ(context.image, 0u) << wanted;
  }
  std::vector<BYTE> damaged(data, data + size);
  damaged[7] = 0xF0;  // the directory offset past the end
  tagKimLoadContext context{};
  EXPECT_EQ(KimSpecialDataFromIFD(damaged.data(), static_cast<uint32_t>(damaged.size()), &context), 0);
  // Seven bytes end just before byte 7, which belongs to the directory offset, so the offset is
  // incomplete.
  EXPECT_EQ(KimSpecialDataFromIFD(data, 7, &context), 0);
  EXPECT_EQ(KimSpecialDataFromIFD(nullptr, size, &context), 0);
  EXPECT_EQ(KimSpecialDataToIFD(nullptr, &size, image.Get(), 1), 0);
}

}  // namespace
