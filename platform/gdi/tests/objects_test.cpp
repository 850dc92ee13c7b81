// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/objects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/tests/gdi_test_support.h"
#include "platform/win/errors.h"

namespace {

using kelvo::test::InfoHeader;
using kelvo::test::MakeDib;
using kelvo::test::OwnedGdiObject;
using kelvo::test::PackedDib;

// Checks the rules that GDI object handles keep, with DIB sections and palettes as the examples:
// what GetObject and GetObjectType report, how deleted, null, made-up and wrong-kind handles are
// refused, and how handle values behave over many creations and under several threads. MakePalette
// supplies palettes of zeroed entries, held by owning wrappers that delete them. A test that
// deletes an object itself creates a raw handle instead. SetLastError(0) comes before calls whose
// error is checked, so that an older error can't satisfy the check.
OwnedGdiObject<HPALETTE> MakePalette(WORD count) {
  // One 32-bit word holds the version and count, and each PALETTEENTRY takes another, so 37
  // entries need 38 words. The word type also aligns the structure.
  std::vector<uint32_t> storage(1 + count);
  auto* description = reinterpret_cast<LOGPALETTE*>(storage.data());
  description->palVersion = 0x300;
  description->palNumEntries = count;
  return OwnedGdiObject<HPALETTE>(CreatePalette(description));
}

using GetObjectFunction = int (*)(HGDIOBJ, int, void*);
// Neither a bitmap nor a palette description contains text, so the wide and narrow forms must give
// identical answers.
const GetObjectFunction kGetObjectForms[] = {GetObjectW, GetObjectA};

TEST(GdiObjects, BitmapsDescribeThemselvesByTheSizeAsked) {
  void* bits = nullptr;
  const auto dib = MakeDib(PackedDib(InfoHeader(5, -3, 24)), &bits);
  ASSERT_TRUE(dib);
  struct Case {
    int size;
    int expected;
  };
  // The answer is a whole DIBSECTION, a whole BITMAP or nothing, never a cut-off structure: one
  // byte short of a DIBSECTION falls back to BITMAP.
  const Case cases[] = {
      {sizeof(DIBSECTION) + 16, sizeof(DIBSECTION)},
      {sizeof(DIBSECTION), sizeof(DIBSECTION)},
      {sizeof(DIBSECTION) - 1, sizeof(BITMAP)},
      {sizeof(BITMAP), sizeof(BITMAP)},
      {sizeof(BITMAP) - 1, 0},
      {0, 0},
      {-1, 0},
  };
  for (const GetObjectFunction get_object : kGetObjectForms) {
    // Asking with a null buffer gives the BITMAP size even for a DIB section, so a caller who
    // wants the longer DIBSECTION has to ask for it by size.
    EXPECT_EQ(get_object(dib.get(), 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "size " << c.size);
      unsigned char buffer[sizeof(DIBSECTION) + 16];
      std::memset(buffer, 0xEE, sizeof(buffer));
      ASSERT_EQ(get_object(dib.get(), c.size, buffer), c.expected);
      // The 0xEE filling shows that nothing is written past the returned size; when that is 0, the
      // whole buffer must be untouched.
      for (size_t i = c.expected; i < sizeof(buffer); ++i) ASSERT_EQ(buffer[i], 0xEE) << "byte " << i;
      if (c.expected == 0) continue;
      BITMAP bitmap;
      // BITMAP is the first member of DIBSECTION, so the same leading bytes serve both result
      // sizes.
      std::memcpy(&bitmap, buffer, sizeof(bitmap));
      EXPECT_EQ(bitmap.bmWidth, 5);
      // The header's height was -3, which marks top-down rows; the description gives the height
      // without the sign.
      EXPECT_EQ(bitmap.bmHeight, 3);
      // Five pixels of 24 bits take 15 bytes, and rows are padded to a multiple of four.
      EXPECT_EQ(bitmap.bmWidthBytes, 16);
      EXPECT_EQ(bitmap.bmBitsPixel, 24);
      EXPECT_EQ(bitmap.bmBits, bits);
    }
  }
}

TEST(GdiObjects, PalettesDescribeThemselvesByTheirEntryCount) {
  const auto palette = MakePalette(37);
  ASSERT_TRUE(palette);
  for (const GetObjectFunction get_object : kGetObjectForms) {
    EXPECT_EQ(get_object(palette.get(), 0, nullptr), static_cast<int>(sizeof(WORD)));
    WORD count[2] = {0, 0xEEEE};
    // One byte can't hold the WORD count, so the call fails; the four-byte buffer below gets two
    // bytes and keeps its second word.
    EXPECT_EQ(get_object(palette.get(), 1, count), 0);
    EXPECT_EQ(get_object(palette.get(), sizeof(count), count), static_cast<int>(sizeof(WORD)));
    EXPECT_EQ(count[0], 37);
    EXPECT_EQ(count[1], 0xEEEE);
  }
}

TEST(GdiObjects, ReportTheirType) {
  const auto dib = MakeDib(PackedDib(InfoHeader(1, 1, 32)));
  const auto palette = MakePalette(2);
  EXPECT_EQ(GetObjectType(dib.get()), OBJ_BITMAP);
  EXPECT_EQ(GetObjectType(palette.get()), OBJ_PAL);
  SetLastError(0);
  EXPECT_EQ(GetObjectType(nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(GdiObjects, DeletedHandlesNameNothing) {
  HBITMAP dib = CreateDIBSection(nullptr, PackedDib(InfoHeader(1, 1, 32)).get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  EXPECT_TRUE(DeleteObject(dib));
  SetLastError(0);
  EXPECT_FALSE(DeleteObject(dib));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  BITMAP bitmap;
  EXPECT_EQ(GetObjectW(dib, sizeof(bitmap), &bitmap), 0);
  EXPECT_EQ(GetObjectType(dib), 0u);
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(uintptr_t{0x12345678})));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(~uintptr_t{0})));
}

TEST(GdiObjects, AStaleHandleNeverReachesALaterObject) {
  HPALETTE stale = MakePalette(1).get();  // deleted at the end of the statement
  std::vector<OwnedGdiObject<HPALETTE>> later;
  // Even rounds delete the palette just made and odd rounds keep theirs, so slots are reused while
  // the table also grows to 1500 live palettes.
  for (int i = 0; i < 3000; ++i) {
    later.push_back(MakePalette(2));
    ASSERT_TRUE(later.back());
    ASSERT_NE(later.back().get(), stale);
    if (i % 2 == 0) later.pop_back();  // churn, so freed slots come round again
  }
  EXPECT_EQ(GetObjectType(stale), 0u);
  EXPECT_FALSE(DeleteObject(stale));
}

TEST(GdiObjects, HandlesFitIn31Bits) {
  const auto dib = MakeDib(PackedDib(InfoHeader(1, 1, 32)));
  const auto palette = MakePalette(1);
  // A value in this range survives a trip through a signed 32-bit integer.
  EXPECT_LE(reinterpret_cast<uintptr_t>(dib.get()), uintptr_t{0x7FFFFFFF});
  EXPECT_LE(reinterpret_cast<uintptr_t>(palette.get()), uintptr_t{0x7FFFFFFF});
}

TEST(GdiObjects, AHandleOfAnotherKindIsRefused) {
  // The bitmap has a colour table and the palette has entries, so a result of 0 below comes from
  // the wrong kind of handle and not from an empty object.
  const auto dib = MakeDib(PackedDib(InfoHeader(2, 2, 8)).AppendTestColors(256));
  const auto palette = MakePalette(4);
  PALETTEENTRY entries[4];
  RGBQUAD colors[4];
  SetLastError(0);
  EXPECT_EQ(GetPaletteEntries(reinterpret_cast<HPALETTE>(dib.get()), 0, 4, entries), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  SetLastError(0);
  EXPECT_EQ(kp::gdi::DibSectionColorTable(reinterpret_cast<HBITMAP>(palette.get()), 0, 4, colors), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(GdiObjects, TheTableServesManyThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 400;
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and the main thread reads them after joining, so no
  // lock is needed.
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int round = 0; round < kRounds; ++round) {
        HBITMAP dib = CreateDIBSection(nullptr, PackedDib(InfoHeader(8, 8, 32)).get(), DIB_RGB_COLORS, nullptr,
                                       nullptr, 0);
        BITMAP bitmap{};
        // The second delete must fail even if another thread has created an object in the freed
        // slot in the meantime.
        const bool ok = dib && GetObjectW(dib, sizeof(bitmap), &bitmap) == sizeof(bitmap) && bitmap.bmWidth == 8 &&
                        DeleteObject(dib) && !DeleteObject(dib);
        if (!ok) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

}  // namespace
