// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kba/formats/gif_data.h"
#include "kba/imageops/transparency.h"
#include "kba/kim.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_pages.h"

namespace {

using kim_test::Object;

// Checks how images are linked into an animation and how the frame and animation records are
// written and read back. The helpers build frames that carry GIF data, which the record calls need
// in order to succeed. Frames hang off the first one: each points back to it, and deleting it
// deletes the whole chain, so the tests delete only the head. The animation's own fields live in
// the GIF data of frame 0, which is why replacing that data also resets them.
HIMAGE NewFrame(uint32_t delay = 0) {
  const HIMAGE frame = KIMCreateImage(3, 2, 8);
  Object(frame).gif_data = new CGifData;
  Object(frame).gif_data->frame_delay = delay;
  return frame;
}

// An animation whose frame i has delay i + 1.
HIMAGE NewAnimation(int frames) {
  const HIMAGE first = NewFrame(1);
  // Position -1 appends, so the delays run 1, 2, 3 and so on in frame order.
  for (int i = 1; i < frames; ++i) KIMAddImageFrame(first, NewFrame(i + 1), -1);
  return first;
}

TEST(FrameChain, AddsFrameAtEndWithScreenSize) {
  const HIMAGE first = NewFrame();
  // Only the first frame gets a screen size; after linking, the second must answer the same 40 x
  // 30.
  Object(first).gif_data->screen_width = 40;
  Object(first).gif_data->screen_height = 30;
  const HIMAGE second = NewFrame();
  EXPECT_EQ(KIMAddImageFrame(first, second, -1), 1);
  EXPECT_EQ(KIMGetImageFramesNum(first), 2);
  EXPECT_EQ(KIMGetImageFramesImage(first, 1), second);
  EXPECT_EQ(KIMGetImageFramesImage(first, 2), 0u);
  EXPECT_EQ(Object(second).first_frame, first);
  EXPECT_EQ(KIMWidthFrameScreenReal(second), 40);
  EXPECT_EQ(KIMHeightFrameScreenReal(second), 30);
  // A frame that is already in the chain is refused, as linking it twice would corrupt the order.
  EXPECT_EQ(KIMAddImageFrame(first, second, -1), 0);
  const LONG live = KimLiveImageCount();
  KIMDeleteImage(first);
  // Both images are gone after one delete, so the second frame must not be deleted separately.
  EXPECT_EQ(KimLiveImageCount(), live - 2);
}

TEST(FrameChain, InsertsAtPositions) {
  const HIMAGE a = NewFrame(), b = NewFrame(), c = NewFrame(), d = NewFrame();
  // Position 5 lies past the end and therefore appends, giving a, b. Inserting c at 1 gives a, c,
  // b, and d at 0 gives d, a, c, b.
  KIMAddImageFrame(a, b, 5);
  KIMAddImageFrame(a, c, 1);
  EXPECT_EQ(KIMAddImageFrame(a, d, 0), 1);
  const std::vector<HIMAGE> expected{d, a, c, b};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(KIMGetImageFramesImage(d, static_cast<int>(i)), expected[i]);
    // With a new head, the back pointer of every frame has to move from a to d.
    EXPECT_EQ(Object(expected[i]).first_frame, d);
  }
  EXPECT_EQ(KIMAddImageFrame(0, a, 0), 0);
  KIMDeleteImage(d);
}

TEST(FrameChain, FillsDelaysUpToCapacity) {
  const HIMAGE animation = NewAnimation(5);
  uint32_t delays[5] = {};
  // The capacity limits both what is written and what is answered: 2 of the 5 delays here.
  EXPECT_EQ(KIMGetImageFramesDelay(animation, delays, 2), 2);
  EXPECT_EQ(delays[1], 2u);
  EXPECT_EQ(KIMGetImageFramesDelay(animation, delays, 5), 5);
  EXPECT_EQ(delays[4], 5u);
  KIMDeleteImage(animation);
}

TEST(FrameInfo, RoundTripsFrameRecord) {
  const HIMAGE frame = NewFrame();
  KimGifTextRecord text;
  text.text = "hello";
  // It stays empty, and an empty application record is read back as null.
  KimGifApplicationRecord empty_application;
  KimFrameInfo info{};
  info.left = 4;
  info.delay = 7;
  info.disposal = 2;
  info.transparency = 0x01000005;
  info.note = const_cast<char*>("note");
  info.title = const_cast<char*>("a|b");
  info.text_record = &text;
  info.application_record = &empty_application;
  ASSERT_EQ(KIMSetImageFramesInfo(frame, &info), 1);
  KimFrameInfo read{};
  ASSERT_EQ(KIMGetImageFramesInfo(frame, &read), 1);
  // The record passed in left width and height at 0; the values read come from the 3 x 2 image
  // itself.
  EXPECT_EQ(read.width, 3u);
  EXPECT_EQ(read.height, 2u);
  EXPECT_EQ(read.left, 4u);
  EXPECT_EQ(read.delay, 7u);
  EXPECT_EQ(read.disposal, 2u);
  EXPECT_EQ(read.transparency, 0x01000005);
  EXPECT_STREQ(read.note, "note");
  // The bar in the title is replaced by a closing bracket on the way through.
  EXPECT_STREQ(read.title, "a]b");
  ASSERT_NE(read.text_record, nullptr);
  EXPECT_EQ(read.text_record->text, "hello");
  EXPECT_EQ(read.application_record, nullptr);
  // Reading hands out fresh copies that belong to the caller: strings go with delete[], the text
  // record with delete.
  delete[] read.note;
  delete[] read.title;
  delete read.text_record;
  KIMDeleteImage(frame);
}

TEST(FrameInfo, ClearsKeysWithoutIndexRequest) {
  const HIMAGE frame = NewFrame();
  const tagKimTransparentKey key{0, 0, 9, 0, 1, 0, 0};
  KIMSetImageTransparent(frame, &key, 1);
  KimFrameInfo info{};
  info.keep_transparency = 1;
  KIMSetImageFramesInfo(frame, &info);
  EXPECT_EQ(Object(frame).color_key_count, 1);
  info.keep_transparency = 0;
  KIMSetImageFramesInfo(frame, &info);
  EXPECT_EQ(Object(frame).color_key_count, 1);  // a 1-bit mask still describes them
  KIMSetImageTransparent(frame, nullptr, 0);
  KIMSetImageTransparentEx(frame, KIMCreateImage(3, 2, 8));
  KIMSetImageFramesInfo(frame, &info);
  EXPECT_EQ(Object(frame).color_key_count, 0);
  EXPECT_EQ(KIMSetImageFramesInfo(frame, nullptr), 0);
  KIMDeleteImage(frame);
}

TEST(FrameInfo, AnimationRecordAndRepeatCycle) {
  const HIMAGE animation = NewAnimation(2);
  KimAnimateInfo info{10, 20, 0, 3, const_cast<char*>("comment")};
  ASSERT_EQ(KIMSetAnimateInfo(animation, &info), 1);
  KimAnimateInfo read{};
  ASSERT_EQ(KIMGetAnimateInfo(animation, &read), 1);
  EXPECT_EQ(read.screen_width, 10u);
  // The record that was set said 0 frames; the number read is counted from the chain.
  EXPECT_EQ(read.frame_count, 2u);
  EXPECT_EQ(read.loop_count, 3);
  EXPECT_STREQ(read.comment, "comment");
  delete[] read.comment;
  EXPECT_EQ(KIMGetImagesRepeatCycle(animation), 3);
  // A frame record replaces frame 0's GIF data, animation fields included.
  const KimFrameInfo frame{};
  KIMSetImageFramesInfo(animation, &frame);
  // The comment pointer was freed above, so the record is cleared to keep the stale pointer from
  // being taken for a result.
  read = KimAnimateInfo{};
  KIMGetAnimateInfo(animation, &read);
  EXPECT_EQ(read.screen_width, 0u);
  EXPECT_EQ(read.comment, nullptr);
  // Without GIF animation fields the answer is 65535, which keeps it apart from the -1 for an
  // invalid handle.
  EXPECT_EQ(KIMGetImagesRepeatCycle(animation), 65535);
  EXPECT_EQ(KIMGetImagesRepeatCycle(0), -1);
  KIMDeleteImage(animation);
}

TEST(FrameInfo, ImageWithoutGifDataAnswersFailure) {
  const HIMAGE image = KIMCreateImage(2, 2, 8);
  KimAnimateInfo info{};
  EXPECT_EQ(KIMGetAnimateInfo(image, &info), 0);
  // The frame count is filled in even though the call answers 0, so failure does not mean an
  // untouched record.
  EXPECT_EQ(info.frame_count, 1u);
  EXPECT_EQ(KIMSetAnimateInfo(image, &info), 0);
  EXPECT_EQ(KIMWidthFrameScreenReal(image), 0);
  KIMDeleteImage(image);
}

}  // namespace
