// SPDX-License-Identifier: GPL-3.0-or-later
// The older loaders: the file loader that runs a format's information and row-by-row readers
// under the named mutex, and the loaders over an OLE or callback stream.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kba/formats/gif_data.h"
#include "kba/formats/tests/bmp_test_support.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/image_object.h"
#include "kba/kim/older_loader.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "platform/com/stream.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

// Runs the older loaders on small generated bitmaps and compares each result, colour by colour,
// with what the newer stream reader makes of the same bytes. Test files go into a folder of the
// fixture, under names whose extension can decide whether a load works. Further tests cover
// progress reports, GIF data, the shared mutex and refused input, where the stream loaders must
// also put the position back.
class OlderLoader : public StartedLibrary {
 protected:
  std::filesystem::path dir_ = kelvo::test::MakeTempDir("older");

  std::string Write(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    kelvo::test::WriteFileBytes(path, bytes);
    return path.string();
  }
};

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // Values wrap at 256: the bytes start 5, 42, 79, 116, and index 7 gives 264, stored as 8. As 37
  // is odd, 256 bytes in a row all differ, so shifted or swapped pixels show up.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 37 + 5);
  return bytes;
}

// Bitmaps of several layouts, 3 x 2 pixels unless said otherwise.
std::vector<std::pair<const char*, std::string>> Bitmaps() {
  BmpFile rgb;
  rgb.width = 3;
  // A row of 3 pixels takes 9 bytes and is padded to 12, so two rows need 24.
  rgb.data = Pattern(24);
  BmpFile top_down = rgb;
  // A negative height means that the rows are stored from the top down.
  top_down.height = -2;
  BmpFile indexed = rgb;
  indexed.bitsPerPixel = 8;
  // 256 palette entries of 4 bytes make 1024; each row of 3 index bytes is padded to 4, giving 8
  // for the two rows.
  indexed.extra = Pattern(1024);
  indexed.data = Pattern(8);
  BmpFile wide = rgb;
  // The 24 bytes taken over from rgb still fit: 3 pixels of 4 bytes, in two rows.
  wide.bitsPerPixel = 32;
  // Rows longer than 64 KiB.
  BmpFile long_rows = wide;
  // 17000 pixels of 4 bytes make a row of 68000 bytes, above 65536.
  long_rows.width = 17000;
  long_rows.height = 1;
  long_rows.data = Pattern(4 * 17000);
  // The order matters: other tests take the first entry as the 24-bit bitmap and entry 2 as the
  // 8-bit one.
  return {{"24 bits", rgb.Bytes()}, {"top-down", top_down.Bytes()}, {"8 bits", indexed.Bytes()},
          {"32 bits", wide.Bytes()}, {"long rows", long_rows.Bytes()}};
}

// The image that the stream reader makes of the bytes.
KimImageRef Reference(const std::string& bytes) {
  LoadResult loaded = LoadBmp(bytes);
  EXPECT_EQ(loaded.code, kKbaOk);
  return KimImageRef(loaded.context.image);
}

void ExpectSameImage(HIMAGE actual, HIMAGE expected) {
  ASSERT_NE(actual, 0u);
  ASSERT_EQ(KIMWidth(actual), KIMWidth(expected));
  ASSERT_EQ(KIMHeight(actual), KIMHeight(expected));
  ASSERT_EQ(KIMbpp(actual), KIMbpp(expected));
  for (int y = 0; y < KIMHeight(actual); ++y) {
    // Colours are compared rather than raw bytes, so row padding plays no part.
    for (int x = 0; x < KIMWidth(actual); ++x) EXPECT_EQ(ColourAt(actual, x, y), ColourAt(expected, x, y)) << x << "," << y;
  }
}

// The progress callback is a plain function without a context argument, so it records into this
// global; a test has to clear it before loading.
std::vector<std::pair<int, int>> g_progress;
void RecordProgress(int done, int total) { g_progress.emplace_back(done, total); }

HIMAGE LoadOld(const std::string& path, int32_t offset = 0, KimOldProgressFunction progress = nullptr) {
  // The record is dropped on return; a test that needs what the loader puts there calls the loader
  // directly.
  tagKimFileRecord record{};
  return KimLoadImageFileOld(nullptr, path.c_str(), offset, 0, &record, -3, progress);
}

}  // namespace

TEST_F(OlderLoader, LoadsBitmapsLikeTheStreamReader) {
  for (const auto& [name, bytes] : Bitmaps()) {
    SCOPED_TRACE(name);
    KimImageRef image(LoadOld(Write("picture.bmp", bytes)));
    // The reference image is a temporary that lives until this whole statement ends, so its handle
    // stays valid during the comparison.
    ExpectSameImage(image.Get(), Reference(bytes).Get());
  }
}

TEST_F(OlderLoader, FindsTheFormatAtAnOffsetAndReportsRows) {
  const std::string bytes = Bitmaps().front().second;
  g_progress.clear();
  // The four extra bytes match the offset of 4. The .dat name says nothing about the format, so it
  // has to be found from the bytes at the offset.
  KimImageRef image(LoadOld(Write("inside.dat", "abcd" + bytes), 4, &RecordProgress));
  ExpectSameImage(image.Get(), Reference(bytes).Get());
  // A report carries the row's index counted from zero, so two rows give 0 and 1 and no final {2,
  // 2}.
  EXPECT_EQ(g_progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
}

TEST_F(OlderLoader, GivesNoImageForFilesItCannotRead) {
  const std::string bytes = Bitmaps().front().second;
  BmpFile unsupported;
  unsupported.compression = 9;
  // unknown.xyz holds a complete bitmap that loads under a .bmp name, so at offset 0 the name
  // alone is enough to refuse it.
  for (const std::string& path : {Write("short.bmp", bytes.substr(0, 60)), Write("unknown.xyz", bytes),
                                  Write("odd.bmp", unsupported.Bytes()), Write("empty.bmp", ""),
                                  (dir_ / "missing.bmp").string()}) {
    EXPECT_EQ(LoadOld(path), 0u) << path;
  }
  EXPECT_EQ(KimLoadImageFileOld(nullptr, nullptr, 0, 0, nullptr, -3, nullptr), 0u);
}

TEST_F(OlderLoader, GifFrameDataGoesToTheImageAndStaysInTheRecordForTheCaller) {
  const KimImageRef saved(KIMCreateImage(6, 3, 8));
  tagKimTransparentKey key{};
  key.kind = 1;
  key.blue = 3;
  ASSERT_TRUE(KIMSetImageTransparent(saved.Get(), &key, 1));
  const std::string path = (dir_ / "keyed.gif").string();
  ASSERT_EQ(KIMSaveImageA(saved.Get(), path.c_str(), kKimFormatGIF, 0, 0, nullptr), 1);

  tagKimFileRecord record{};
  const KimImageRef image(KimLoadImageFileOld(nullptr, path.c_str(), 0, 0, &record, -3, nullptr));
  ASSERT_TRUE(image);
  // The caller owns the record's GIF data and frees it here. The image must therefore hold a
  // separate object, as the pointer comparison below checks; a shared one would be freed twice.
  const std::unique_ptr<CGifData> produced(record.gifData);
  ASSERT_TRUE(produced);
  EXPECT_EQ(produced->transparency, GifTransparencyCode(3));
  // Declared after the image, so the lock is released before the image is.
  const KimImageLock object(image.Get(), kKimLockRead);
  ASSERT_NE(object->gif_data, nullptr);
  EXPECT_NE(object->gif_data, produced.get());
  EXPECT_EQ(object->gif_data->transparency, GifTransparencyCode(3));
}

// A process that died holding the loaders' mutex leaves it abandoned: the next load takes it
// over and releases it, so that loads on other threads go on as well.
TEST_F(OlderLoader, AMutexLeftByADeadProcessIsTakenOver) {
  const auto run = kelvo::test::RunProgram(kelvo::test::TestBinDir() / "kba_kim_mutex_holder", {"KIMLoadImageMutex"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string path = Write("after.bmp", Bitmaps().front().second);
  EXPECT_TRUE(KimImageRef(LoadOld(path)));
  // A mutex belongs to a thread, and its owner can take it again. A second load on the same thread
  // would thus pass even if the first had not released it; another thread shows the release.
  std::thread other([&] { EXPECT_TRUE(KimImageRef(LoadOld(path))); });
  other.join();
}

TEST_F(OlderLoader, FileLoadDispatchRefusesFormatsWithoutRowReader) {
  tagKimFileRecord record{};
  for (UINT id : {0u, 130u, 240u, 999u}) EXPECT_EQ(KimLoadFileByFormat(&record, "a", 0, id, nullptr), KIM_OLD_WRONG_FORMAT);
  EXPECT_EQ(KimLoadFileByFormat(nullptr, "a", 0, 40, nullptr), KIM_OLD_WRONG_FORMAT);
}

TEST_F(OlderLoader, LoadsFromACallbackStreamAtItsPosition) {
  for (const auto& [name, bytes] : Bitmaps()) {
    SCOPED_TRACE(name);
    MemoryStream stream("junk" + bytes);
    // Skips "junk", so the loader has to start at the current position and not at the beginning of
    // the stream.
    stream.set_position(4);
    KimImageRef image(KIMLoadImageStreamCB(stream.stream(), nullptr));
    ExpectSameImage(image.Get(), Reference(bytes).Get());
  }
}

TEST_F(OlderLoader, StreamLoadersGiveNoImageAndKeepThePositionOnFailure) {
  const std::string bytes = Bitmaps().front().second;
  // A cut-off bitmap, a whole bitmap behind foreign bytes, a bare GIF signature and no data: each
  // must leave the position at 4, however far reading got.
  for (const std::string& data : {bytes.substr(0, 60), std::string("KelvoBMI") + bytes, std::string("GIF89a"),
                                  std::string()}) {
    MemoryStream stream("junk" + data);
    stream.set_position(4);
    EXPECT_EQ(KIMLoadImageStreamCB(stream.stream(), nullptr), 0u) << data.size();
    EXPECT_EQ(stream.position(), 4);
  }
  EXPECT_EQ(KIMLoadImageStreamCB(nullptr, nullptr), 0u);
  EXPECT_EQ(KIMLoadImageOleStream(nullptr, nullptr, nullptr), 0u);
}

TEST_F(OlderLoader, LoadsFromAnOleStreamWithProgress) {
  const std::string bytes = Bitmaps()[2].second;
  IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  ASSERT_NE(stream, nullptr);
  g_progress.clear();
  KimImageRef image(KIMLoadImageOleStream(nullptr, stream, &RecordProgress));
  ExpectSameImage(image.Get(), Reference(bytes).Get());
  EXPECT_EQ(g_progress.size(), 2u);
  // Gives back the reference from SHCreateMemStream, which the loader has left with the caller.
  stream->Release();
}
