// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <thread>

#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_drawing.h"
#include "platform/gdi/objects.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

namespace {

using kim_test::PixelBytes;

// Reads the clipboard's data of a format back into a new image.
HIMAGE ReadBack(UINT format) {
  // A clipboard that cannot be opened gives 0, which the caller's ASSERT_TRUE turns into a
  // failure.
  if (!OpenClipboard(nullptr)) return 0;
  const HANDLE data = GetClipboardData(format);
  const HIMAGE image = format == CF_DIB ? KIMCreateImageFromGlobal(data)
                                        : KIMCreateImageFromBitmap(static_cast<HBITMAP>(data));
  // The handle belongs to the clipboard, so the image is built from it before the clipboard is
  // closed.
  CloseClipboard();
  return image;
}

TEST(ClipboardTest, ImagesRoundTripAsPackedDibAndAsBitmap) {
  for (UINT format : {CF_DIB, CF_BITMAP}) {
    for (int bits : {1, 8, 24}) {
      SCOPED_TRACE(testing::Message() << "format " << format << ", " << bits << " bits");
      // Rows of 32 pixels take 4, 32 and 96 bytes at the three depths, all multiples of four, so
      // no padding enters the byte comparison.
      const KimImageRef image(KIMCreateImage(32, 3, bits));
      kim_test::FillPattern(image.Get());
      ASSERT_EQ(KIMCopyImageToClipboard(nullptr, image.Get(), format, TRUE), 1);
      EXPECT_TRUE(IsClipboardFormatAvailable(format));
      // A bitmap is offered as a packed DIB too (with 32-bit rows).
      EXPECT_EQ(CountClipboardFormats(), format == CF_BITMAP ? 2 : 1);
      const KimImageRef back(ReadBack(format));
      ASSERT_TRUE(back);
      EXPECT_EQ(PixelBytes(back.Get()), PixelBytes(image.Get()));
      // For CF_BITMAP this reads the additional DIB; for CF_DIB it reads the same data again,
      // which shows that reading does not use it up.
      const KimImageRef as_dib(ReadBack(CF_DIB));
      ASSERT_TRUE(as_dib);
      EXPECT_EQ(KIMWidth(as_dib.Get()), 32);
      EXPECT_EQ(KIMHeight(as_dib.Get()), 3);
    }
  }
}

TEST(ClipboardTest, RefusesWhatItCannotPut) {
  // Counted before the image below exists, so the one extra image expected later is that image
  // itself.
  const LONG live = KimLiveImageCount();
  const KimImageRef deep(KimCreateImageEx(2, 2, 48, 1, 1));
  EXPECT_EQ(KIMCopyImageToClipboard(nullptr, deep.Get(), CF_BITMAP, TRUE), 0);
  EXPECT_EQ(KimLiveImageCount(), live + 1);  // no copy left behind
  EXPECT_EQ(KIMCopyImageToClipboard(nullptr, deep.Get(), CF_TEXT, TRUE), 0);
  EXPECT_EQ(KIMCopyImageToClipboard(nullptr, 0, CF_DIB, TRUE), 0);
  // Closed again after each attempt: another thread can open it.
  bool opened = false;
  // The lambda closes what it opened, and the join makes the flag ready to read.
  std::thread([&] {
    opened = OpenClipboard(nullptr);
    CloseClipboard();
  }).join();
  EXPECT_TRUE(opened);
}

TEST(ClipboardTest, OneThreadAtATimeAndOwnedData) {
  // The window handle is a mere number, used to recognise the owner below.
  ASSERT_TRUE(OpenClipboard(reinterpret_cast<HWND>(0x10)));
  bool other_opened = true;
  std::thread([&] { other_opened = OpenClipboard(nullptr); }).join();
  EXPECT_FALSE(other_opened);
  // Emptying makes the window that opened the clipboard its owner, so this comes before the owner
  // is asked for.
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), reinterpret_cast<HWND>(0x10));
  const HGLOBAL first = GlobalAlloc(GHND, 4);
  const HGLOBAL second = GlobalAlloc(GHND, 4);
  // A block that is accepted passes to the clipboard, which is why the test frees neither of the
  // two.
  EXPECT_EQ(SetClipboardData(CF_DIB, first), first);
  EXPECT_EQ(SetClipboardData(CF_DIB, second), second);
  EXPECT_EQ(GlobalSize(first), 0u);  // replaced data is freed
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(GlobalSize(second), 0u);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  // With the clipboard closed, data is refused.
  EXPECT_EQ(SetClipboardData(CF_DIB, GlobalAlloc(GHND, 1)), nullptr);
  const UINT format = RegisterClipboardFormatW(L"Kelvo Image");
  // Registered formats start at 0xC000, and their names are compared without regard to case.
  EXPECT_GE(format, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatW(L"KELVO IMAGE"), format);
  EXPECT_NE(RegisterClipboardFormatW(L"Other"), format);
  EXPECT_EQ(RegisterClipboardFormatW(L""), 0u);
}

TEST(GlobalMemoryTest, LocksCountAndStaleHandlesFail) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
  ASSERT_NE(block, nullptr);
  auto* memory = static_cast<BYTE*>(GlobalLock(block));
  EXPECT_EQ(memory[7], 0);
  EXPECT_EQ(GlobalLock(block), memory);
  // Two locks are held: the first unlock leaves one and answers true, the second reaches zero and
  // answers false, as does one too many.
  EXPECT_TRUE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block));
  const HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
  // The handle of a fixed block is its address.
  EXPECT_EQ(GlobalLock(fixed), fixed);
  EXPECT_EQ(GlobalFree(block), nullptr);
  // GlobalFree answers null on success and hands the handle back on failure, here because the
  // block is already gone.
  EXPECT_EQ(GlobalFree(block), block);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalFree(fixed), nullptr);
}

}  // namespace
