// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kba/formats/gif_data.h"
#include "kba/imageops/transparency.h"
#include "kba/kim.h"
#include "kba/kim/maker_notes.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/metadata/image_records.h"
#include "kba/metadata/info_container.h"
#include "kba/metadata/special_data.h"
#include "platform/gdi/objects.h"

namespace {

using kim_test::Object;

// Checks the life of image objects: sharing by reference count, release, detaching the bitmap,
// locking, and the records an image owns. Handles are checked against the live images, so a stale
// or foreign one gets an empty answer and, on release, this debugger line. The count of live
// images is shared by the whole process, so a test that leaves an image behind disturbs the leak
// report test. Several tests reach into the object through Object() to attach records that the
// release must then free.
constexpr char kInvalidRelease[] = "KIM32: PERMISSION!!! ->>> IODelete\n";

// The debugger output written while `action` runs.
template <typename Action>
std::string DebuggerOutput(Action action) {
  // Only one capture of stderr can be active at a time, so an action must not call DebuggerOutput
  // itself.
  testing::internal::CaptureStderr();
  action();
  return testing::internal::GetCapturedStderr();
}

// Sharing returns the same handle and raises the count to 2, so each share needs its own
// KIMDeleteImage. The return value is 1 for both releases and does not tell whether the image is
// gone.
TEST(ImageRelease, SharedReferenceKeepsTheImageUntilTheLastRelease) {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  EXPECT_EQ(KIMCreateImageFrom(image, 1), image);
  EXPECT_EQ(KimGetImageReferenceCount(image), 2);
  EXPECT_EQ(KIMDeleteImage(image), 1);
  EXPECT_EQ(KimGetImageReferenceCount(image), 1);
  EXPECT_EQ(KIMWidth(image), 4);
  EXPECT_EQ(KIMDeleteImage(image), 1);
  EXPECT_FALSE(KimIsLiveImage(image));
}

// The low half of 0x10000 is zero, so the call makes a separate copy and leaves the count of the
// source at 1.
TEST(ImageRelease, OnlyTheLowSixteenBitsOfTheShareFlagCount) {
  const HIMAGE image = KIMCreateImage(4, 4, 8);
  const HIMAGE copy = KIMCreateImageFrom(image, 0x10000);
  EXPECT_NE(copy, image);
  EXPECT_EQ(KimGetImageReferenceCount(image), 1);
  KIMDeleteImage(copy);
  KIMDeleteImage(image);
}

// A share raises the count of the transparency image too, and each release lowers both. The mask
// therefore lives exactly as long as the image that took it over, and the last release removes two
// live images.
TEST(ImageRelease, SharingReachesTheLinkedImages) {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  const HIMAGE mask = KIMCreateImage(4, 4, 1);
  ASSERT_EQ(KIMSetImageTransparentEx(image, mask), 1);
  KIMCreateImageFrom(image, 1);
  EXPECT_EQ(KimGetImageReferenceCount(mask), 2);
  KIMDeleteImage(image);
  EXPECT_EQ(KimGetImageReferenceCount(mask), 1);
  EXPECT_EQ(KIMGetImageTransparentImageEx(image), mask);
  const LONG live = KimLiveImageCount();
  KIMDeleteImage(image);
  EXPECT_FALSE(KimIsLiveImage(mask));
  EXPECT_EQ(KimLiveImageCount(), live - 2);
}

// Setting the mask takes over one reference and adds none. The extra share made first brings its
// count to 2, the image's release takes it to 1, and the test drops that last one.
TEST(ImageRelease, TransparencyImageReferencedElsewhereStaysAlive) {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  const HIMAGE mask = KIMCreateImage(4, 4, 8);
  KIMCreateImageFrom(mask, 1);
  ASSERT_EQ(KIMSetImageTransparentEx(image, mask), 1);
  KIMDeleteImage(image);
  EXPECT_TRUE(KimIsLiveImage(mask));
  EXPECT_EQ(KimGetImageReferenceCount(mask), 1);
  KIMDeleteImage(mask);
}

// No image is created after the release, because a new object could get the same address and make
// the old handle valid again. Releasing a stale handle still answers 1; only the debugger line
// shows the mistake.
TEST(ImageRelease, StaleHandleIsRefusedWithoutReadingFreedMemory) {
  const HIMAGE image = KIMCreateImage(8, 8, 24);
  KIMDeleteImage(image);
  // Under the address sanitizer any read of the freed object would end the test here.
  EXPECT_EQ(DebuggerOutput([&] { EXPECT_EQ(KIMDeleteImage(image), 1); }), kInvalidRelease);
  EXPECT_EQ(KIMWidth(image), 0);
  EXPECT_EQ(KIMGetBits(image), nullptr);
  EXPECT_EQ(KimGetImageReferenceCount(image), 0);
  EXPECT_EQ(KIMCreateImageFrom(image, 1), 0u);
  EXPECT_EQ(KIMCreateImageFrom(image, 0), 0u);
  EXPECT_EQ(KimLockImage(image, kKimLockRead), nullptr);
  EXPECT_EQ(HIMAGE2QIMAGE(image).bits, nullptr);
}

TEST(ImageRelease, ForeignAddressesAreNotImages) {
  int local = 0;
  auto block = std::make_unique<uintptr_t[]>(64);
  block[0] = reinterpret_cast<uintptr_t>(block.get());  // looks like an object pointing at itself
  for (HIMAGE handle : {reinterpret_cast<HIMAGE>(&local), reinterpret_cast<HIMAGE>(block.get()), HIMAGE{0x1234}}) {
    EXPECT_FALSE(KimIsLiveImage(handle));
    EXPECT_EQ(KIMHeight(handle), 0);
    EXPECT_EQ(DebuggerOutput([&] { KIMDeleteImage(handle); }), kInvalidRelease);
  }
}

// A null handle answers 0 on release, unlike a stale one, which answers 1. KIMDeleteImageSafe also
// clears the caller's variable, so a second call through it finds null.
TEST(ImageRelease, NullHandlesAnswerZero) {
  EXPECT_EQ(KIMDeleteImage(0), 0);
  EXPECT_EQ(KIMDeleteImageSafe(nullptr), 0);
  HIMAGE none = 0;
  EXPECT_EQ(KIMDeleteImageSafe(&none), 0);
  HIMAGE image = KIMCreateImage(2, 2, 8);
  EXPECT_EQ(KIMDeleteImageSafe(&image), 1);
  EXPECT_EQ(image, 0u);
  EXPECT_EQ(KIMDeleteImageDetach(0), nullptr);
}

// After a detach the bitmap belongs to the caller, who must delete it with DeleteObject. A 48-bit
// image has no bitmap to hand over: the answer is null, yet the image is released all the same.
TEST(ImageRelease, DetachHandsTheDibSectionToTheCaller) {
  const HIMAGE image = KIMCreateImage(6, 6, 24);
  const HBITMAP bitmap = KIMGetBitmap(image);
  EXPECT_EQ(KIMDeleteImageDetach(image), bitmap);
  EXPECT_FALSE(KimIsLiveImage(image));
  BITMAP info{};
  EXPECT_EQ(GetObjectW(bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
  EXPECT_EQ(info.bmWidth, 6);
  EXPECT_TRUE(DeleteObject(bitmap));

  const HIMAGE plain = KIMCreateImage(6, 6, 48);
  EXPECT_EQ(KIMDeleteImageDetach(plain), nullptr);
  EXPECT_FALSE(KimIsLiveImage(plain));
}

// While other references remain, detaching only drops one of them and answers null, since the
// section is still in use by the remaining holders.
TEST(ImageRelease, DetachKeepsTheSectionOfAStillSharedImage) {
  const HIMAGE image = KIMCreateImage(6, 6, 24);
  KIMCreateImageFrom(image, 1);
  EXPECT_EQ(KIMDeleteImageDetach(image), nullptr);
  EXPECT_EQ(KimGetImageReferenceCount(image), 1);
  EXPECT_NE(KIMGetBitmap(image), nullptr);
  KIMDeleteImage(image);
}

// An image carrying one of every record; the sanitizer's leak check and the live count show
// that its release frees them all.
TEST(ImageRelease, FreesEverythingTheImageOwns) {
  const LONG live = KimLiveImageCount();
  const HIMAGE image = KIMCreateImage(4, 4, 8);
  tagKimImage& object = Object(image);
  object.exif_data = new CExifData;
  object.gif_data = new CGifData;
  object.gif_data->background = KIMCreateImage(4, 4, 8);
  object.gif_data->comment = std::make_unique<char[]>(8);
  // The second slot stays 0 to show that the release copes with a page that has no image.
  object.pages = new HIMAGE[2]{KIMCreateImage(2, 2, 24), 0};
  object.page_count = 2;
  object.special_data = new KimSpecialDataSection{60, {{0xFFE6, {1, 2, 3}}}};
  object.metadata_container = InfoDataAccessContainerCreate();
  object.icc_profile = new BYTE[16]();
  object.icc_profile_size = 16;
  object.iptc_data = new PhotoInfo;
  object.maker_notes = new KimMakerNoteList;
  // Eleven bytes, the terminating zero included, are too long to be kept inside the item, so this
  // also covers freeing its separate block.
  object.maker_notes->Append(KimMakerNoteItem::Create(7, "long value", 11));
  object.cache_data_source = new CCacheImageDataSource;
  // release() gives the object up to the image; keeping the smart pointer would free it twice.
  object.xmp_data = KimXMPData::Create(reinterpret_cast<const BYTE*>("<x/>"), 4).release();
  object.next_frame = KIMCreateImage(4, 4, 8);
  object.rotated_image = KIMCreateImage(4, 4, 8);
  object.color_key_mask = KIMCreateImage(4, 4, 1);
  // The six are the image itself, the GIF background, the one filled page, the next frame, the
  // rotated image and the colour key mask.
  EXPECT_EQ(KimLiveImageCount(), live + 6);
  KIMDeleteImage(image);
  EXPECT_EQ(KimLiveImageCount(), live);
}

// The report gives an exact number, so the test needs a start with no live image. An empty image
// without a header counts like any other.
TEST(ImageRelease, LeakReportCountsLiveImages) {
  ASSERT_EQ(KimLiveImageCount(), 0);
  EXPECT_EQ(DebuggerOutput(KimReportLeakedImages), "");
  const HIMAGE first = KIMCreateImage(2, 2, 8);
  const HIMAGE second = KIMCreateEmptyImage();
  EXPECT_EQ(DebuggerOutput(KimReportLeakedImages), "KIM32: Leaked images (2) !\n");
  KIMDeleteImage(first);
  KIMDeleteImage(second);
  EXPECT_EQ(DebuggerOutput(KimReportLeakedImages), "");
}

// The main thread keeps its own reference throughout, so the count cannot reach zero while the
// threads share and release. The empty images they create and delete meanwhile make the set of
// live images change under the lookups.
TEST(ImageRelease, ThreadsShareAndReleaseOneImage) {
  const HIMAGE image = KIMCreateImage(16, 16, 24);
  const HIMAGE mask = KIMCreateImage(16, 16, 1);
  KIMSetImageTransparentEx(image, mask);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([image] {
      for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(KIMCreateImageFrom(image, 1), image);
        KIMDeleteImage(image);
        const HIMAGE own = KIMCreateEmptyImage();
        KIMDeleteImage(own);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(KimGetImageReferenceCount(image), 1);
  EXPECT_EQ(KimGetImageReferenceCount(mask), 1);
  KIMDeleteImage(image);
  EXPECT_FALSE(KimIsLiveImage(mask));
}

// Unlocking sets the caller's pointer to null, which makes a second unlock through the same
// pointer harmless.
TEST(ImageLock, LockAnswersTheObjectOfValidHandlesOnly) {
  const HIMAGE image = KIMCreateImage(2, 2, 8);
  tagKimImage* object = KimLockImage(image, kKimLockWrite);
  EXPECT_EQ(object, &Object(image));
  KimUnlockImage(&object);
  EXPECT_EQ(object, nullptr);
  KimUnlockImage(&object);
  KimUnlockImage(nullptr);
  EXPECT_EQ(KimLockImage(0, kKimLockRead), nullptr);
  KIMDeleteImage(image);
}

// The lock of an image that has a critical section keeps other threads out until unlocked,
// and the release frees the section.
TEST(ImageLock, ImageWithACriticalSectionIsLockedAgainstOtherThreads) {
  const HIMAGE image = KIMCreateImage(2, 2, 8);
  // The section passes to the image once stored in its lock field; the test must not delete or
  // free it itself.
  auto* section = static_cast<CRITICAL_SECTION*>(std::calloc(1, sizeof(CRITICAL_SECTION)));
  InitializeCriticalSection(section);
  Object(image).lock = section;
  // A critical section can be entered again by the thread that holds it, so only another thread
  // can tell whether it is locked. The join comes before the result is read.
  auto other_thread_enters = [section] {
    bool entered = false;
    std::thread([&] {
      entered = TryEnterCriticalSection(section);
      if (entered) LeaveCriticalSection(section);
    }).join();
    return entered;
  };
  tagKimImage* object = KimLockImage(image, kKimLockRead);
  ASSERT_NE(object, nullptr);
  EXPECT_FALSE(other_thread_enters());
  KimUnlockImage(&object);
  EXPECT_TRUE(other_thread_enters());

  CRITICAL_SECTION* holder = section;
  EnterCriticalSection(section);
  KimLeaveSection(&holder);
  EXPECT_TRUE(other_thread_enters());
  KimLeaveSection(nullptr);
  KIMDeleteImage(image);
}

// Setting returns the previous pointer, so a caller can put it back later. The image only stores
// the pointer: the values here are locals of the test.
TEST(ImageObject, KeepsTheCallersUserData) {
  const HIMAGE image = KIMCreateEmptyImage();
  int first = 0;
  int second = 0;
  EXPECT_EQ(KimSetImageUserData(image, &first), nullptr);
  EXPECT_EQ(KimSetImageUserData(image, &second), &first);
  EXPECT_EQ(KimGetImageUserData(image), &second);
  EXPECT_EQ(KimGetImageUserData(0), nullptr);
  EXPECT_EQ(KimSetImageUserData(0, &first), nullptr);
  KIMDeleteImage(image);
}

// There is nothing to compare; the test passes if blocks from operator new are freed without a
// crash.
TEST(ImageObject, KimDeleteFreesCallerBlocks) {
  KimDelete(nullptr);
  KimDelete(::operator new(24));
  KimDNGSDKFreeWhiteBalanceSettings(::operator new(8));
}

// Tags may repeat: with two items of tag 1, Find gives the one appended first, and the list still
// counts three. A clone copies the items and their value blocks, so it does not depend on the list
// it came from.
TEST(MakerNotes, ItemsKeepShortValuesInsideAndLongOnesInABlock) {
  KimMakerNoteList list;
  const uint32_t short_value = 0x01020304;
  ASSERT_TRUE(list.Append(KimMakerNoteItem::Create(1, &short_value, 4)));
  ASSERT_TRUE(list.Append(KimMakerNoteItem::Create(2, "abcdefgh", 9)));
  ASSERT_TRUE(list.Append(KimMakerNoteItem::Create(1, "second", 7)));
  const KimMakerNoteItem* first = list.Find(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::memcmp(first->value(), &short_value, 4), 0);
  EXPECT_EQ(list.Find(3), nullptr);

  const std::unique_ptr<KimMakerNoteList> clone = list.Clone();
  ASSERT_EQ(clone->size(), 3u);
  const KimMakerNoteItem* copied = clone->Find(2);
  EXPECT_NE(copied, list.Find(2));
  EXPECT_NE(copied->value(), list.Find(2)->value());
  EXPECT_STREQ(reinterpret_cast<const char*>(copied->value()), "abcdefgh");
  EXPECT_EQ(KimMakerNoteItemCopy(nullptr), nullptr);
  list.Free();
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.Find(1), nullptr);
}

}  // namespace
