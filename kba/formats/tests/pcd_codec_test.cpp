// SPDX-License-Identifier: GPL-3.0-or-later
// The Photo CD entry points: the information reader on the corpus sample and on packs that
// ImageMagick writes, the older loader's row delivery and 8-bit forms, and the stream reader
// through the bitmap core, which decodes the highest level.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/pcd_codec.h"
#include "kba/formats/pcd_colour.h"
#include "kba/formats/pcd_engine.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/formats/tests/pcd_test_pack.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/runtime/last_error.h"
#include "platform/win/global_memory.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

class PcdCodec : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    folder_ = MakeTempDir();
  }
  fs::path MakePack(const std::string& name, const std::string& size = "768x512") {
    RunShell(folder_, "convert -size " + size + " plasma:fractal -seed 9 " + name);
    return folder_ / name;
  }
  fs::path folder_;
};

struct InfoCase {
  int16_t selection;
  int width;
  int height;
  int16_t selectionAfter;
};

TEST_F(PcdCodec, InformationOfTheCorpusSample) {
  KELVO_NEED_CORPORA();
  // A header-only pack stored turned by a quarter, with levels up to 16Base: it holds none of
  // them, so none is offered.
  const fs::path sample = kelvo::test::CorporaDir() / "exiftool-images" / "PhotoCD.pcd";
  const InfoCase cases[] = {
      {kPcdSelectLowest, 64, 96, 1}, {kPcdSelectBase, 512, 768, 8}, {kPcdSelectAll, 512, 768, 0}, {16, 512, 768, 16}};
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.selection);
    tagKimFileRecord record{};
    record.resolutionSelection = c.selection;
    ASSERT_EQ(KimGetInfoPCD(&record, sample.wstring().c_str(), 0), KIM_OLD_OK);
    EXPECT_EQ(record.width, c.width);
    EXPECT_EQ(record.height, c.height);
    EXPECT_EQ(record.resolutionSelection, c.selectionAfter);
    EXPECT_EQ(record.bitsPerPixel, 24);
    EXPECT_EQ(record.frameCount, 1);
    EXPECT_EQ(std::wstring(record.description), L"Photo YCC format");
    EXPECT_EQ(record.fileSize, static_cast<int32_t>(fs::file_size(sample)));
    EXPECT_EQ(record.palette[1].green, 255);
  }
  // Its pixel data are missing: the stream reader fails to decode.
  tagSTREAMCB stream{};
  ASSERT_TRUE(KimOpenFileStream(sample.wstring().c_str(), L"rb", 0, &stream, 0));
  tagKimLoadContext context{};
  context.flags = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_PIXELS;
  EXPECT_EQ(KimLoadPCDFromStream(&stream, &context, nullptr, nullptr), kKbaFailed);
  KimCloseFileStream(&stream, 0);
  EXPECT_EQ(context.image, 0u);
  EXPECT_EQ(context.formatId, static_cast<int32_t>(kKimFormatPCD));
  // Nor does the older loader, which the full load falls back to, ask which level to read: it
  // fails at once.
  EXPECT_EQ(KimLoadImageFromFileW(sample.wstring().c_str(), 0, 0, kDecodeFlags, nullptr, nullptr, nullptr), 0u);
}

TEST_F(PcdCodec, CutPackOffersAndDecodesOnlyTheLevelsItHolds) {
  const fs::path whole = MakePack("whole.pcd");
  std::string bytes = ReadFileBytes(whole);
  // Cut inside Base (which fills bytes 196,608 to 786,432): Base/16 and Base/4 are still whole.
  bytes.resize(700000);
  const fs::path cut = folder_ / "cut.pcd";
  WriteFileBytes(cut, bytes);
  tagKimFileRecord record{};
  record.resolutionSelection = kPcdSelectAll;
  ASSERT_EQ(KimGetInfoPCD(&record, cut.wstring().c_str(), 0), KIM_OLD_OK);
  EXPECT_EQ(record.resolutionSelection, 7);
  const KimImageRef image(KimLoadImageFromFileW(cut.wstring().c_str(), 0, 0, kDecodeFlags, nullptr, nullptr, nullptr));
  ASSERT_TRUE(image);
  ASSERT_EQ(KIMWidth(image.Get()), 384);
  ASSERT_EQ(KIMHeight(image.Get()), 256);
  // The level of the whole pack, pixel for pixel.
  PcdPackReader* reader = nullptr;
  ASSERT_EQ(PcdOpen(whole.c_str(), &reader), kPcdOk);
  ASSERT_EQ(PcdSetResolution(reader, 2), kPcdOk);
  HGLOBAL block = nullptr;
  ASSERT_EQ(PcdLoadImage(reader, nullptr, &block), kPcdOk);
  const BYTE* rows = static_cast<const BYTE*>(GlobalLock(block)) + 40 + 1024;
  EXPECT_EQ(std::memcmp(rows, KIMGetBits(image.Get()), 384 * 3 * 256), 0);
  PcdFreeDib(block);
  PcdClose(reader);
}

TEST_F(PcdCodec, StreamReaderDecodesTheHighestLevelThroughTheCore) {
  const fs::path pack = MakePack("a.pcd");
  {
    const KimImageRef image = OpenThroughCore(pack, kKimFormatPCD, 768, 512, 24);
    ASSERT_TRUE(image);
    EXPECT_EQ(KIMbpp(image.Get()), 24);
    // The colour output of the engine's samples.
    PcdPackReader* reader = nullptr;
    ASSERT_EQ(PcdOpen(pack.c_str(), &reader), kPcdOk);
    ASSERT_EQ(PcdSetFormat(reader, kPcdFormatYcc), kPcdOk);
    const PcdRect corner{100, 200, 104, 204};
    HGLOBAL block = nullptr;
    ASSERT_EQ(PcdLoadImage(reader, &corner, &block), kPcdOk);
    const auto* ycc = static_cast<const BYTE*>(GlobalLock(block)) + 40 + 3 * 3 * 4;  // top row, from the left
    const PcdRgb colour = PcdYccToRgb(ycc[0], ycc[1], ycc[2]);
    EXPECT_EQ(PixelRgb16(image.Get(), 200, 100), (std::array<int, 3>{colour.red * 257, colour.green * 257,
                                                                      colour.blue * 257}));
    PcdFreeDib(block);
    PcdClose(reader);
  }
  // With 16Base in the pack, 3072 x 2048 also for a preview request.
  std::string bytes = ReadFileBytes(pack);
  pcdtest::AddFourBase(bytes, 0, 0, nullptr);
  pcdtest::AddSixteenBase(bytes, 0, nullptr, 0, nullptr);
  WriteFileBytes(folder_ / "big.pcd", bytes);
  tagSTREAMCB stream{};
  ASSERT_TRUE(KimOpenFileStream((folder_ / "big.pcd").wstring().c_str(), L"rb", 0, &stream, 0));
  ReaderResult result;
  result.context.flags = KIMLOAD_PREVIEW | KIMLOAD_SIZE | KIMLOAD_PIXELS;
  result.context.width = 160;
  result.context.height = 120;
  result.code = KimLoadPCDFromStream(&stream, &result.context, nullptr, nullptr);
  KimCloseFileStream(&stream, 0);
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(KIMWidth(result.image()), 3072);
  EXPECT_EQ(KIMHeight(result.image()), 2048);
  EXPECT_EQ(result.context.width, 3072);
}

TEST_F(PcdCodec, PackWhoseResidualsDoNotDecodeGivesItsBase) {
  const fs::path whole = MakePack("whole.pcd");
  std::string bytes = ReadFileBytes(whole);
  // The attributes name 4Base, but the sectors after Base hold no residual row.
  bytes[0xE02] = static_cast<char>(bytes[0xE02] | 4);
  bytes.append(4 * pcdtest::kSector, '\0');
  const fs::path damaged = folder_ / "damaged.pcd";
  WriteFileBytes(damaged, bytes);
  const KimImageRef image(
      KimLoadImageFromFileW(damaged.wstring().c_str(), 0, 0, kDecodeFlags, nullptr, nullptr, nullptr));
  ASSERT_TRUE(image);
  const KimImageRef base(KimLoadImageFromFileW(whole.wstring().c_str(), 0, 0, kDecodeFlags, nullptr, nullptr, nullptr));
  ASSERT_TRUE(base);
  ASSERT_EQ(KIMWidth(image.Get()), 768);
  ASSERT_EQ(KIMHeight(image.Get()), 512);
  EXPECT_EQ(std::memcmp(KIMGetBits(image.Get()), KIMGetBits(base.Get()), 768 * 3 * 512), 0);
}

TEST_F(PcdCodec, StreamWithoutAFileNameIsRefusedUnread) {
  MemoryStream stream(std::string(100, 'x'));
  tagKimLoadContext context{};
  context.flags = KIMLOAD_PIXELS;
  EXPECT_EQ(KimLoadPCDFromStream(stream.stream(), &context, nullptr, nullptr), kKbaBadArgument);
  EXPECT_EQ(stream.position(), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
  EXPECT_EQ(KimLoadPCDFromStream(nullptr, &context, nullptr, nullptr), kKbaBadArgument);
}

struct Rows {
  int count = 0;
  int first = -1;
  int last = -1;
};

WORD CountRow(tagKimFileRecord* record, const BYTE*, int32_t row) {
  auto* rows = static_cast<Rows*>(record->rowUser);
  if (rows->first < 0) rows->first = row;
  rows->last = row;
  ++rows->count;
  return KIM_OLD_OK;
}

TEST_F(PcdCodec, OlderLoaderDeliversRowsFromTheBottomInTheChosenForm) {
  const fs::path pack = MakePack("p.pcd", "512x768");
  struct Case {
    int16_t bits;
    int16_t variant;
    int16_t selection;
    int width;
    int height;
  };
  const Case cases[] = {{24, 0, 8, 512, 768}, {8, 0x40, 2, 128, 192}, {8, 0, 1, 64, 96}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    tagKimFileRecord record{};
    record.bitsPerPixel = c.bits;
    record.variantBits = c.variant;
    record.resolutionSelection = c.selection;
    record.width = c.width;
    record.height = c.height;
    Rows rows;
    record.rowSink = &CountRow;
    record.rowUser = &rows;
    ASSERT_EQ(KimLoadPCDFromFile(&record, pack.c_str(), 0, nullptr), KIM_OLD_OK);
    EXPECT_EQ(rows.count, c.height);
    EXPECT_EQ(rows.first, c.height - 1);
    EXPECT_EQ(rows.last, 0);
    if (c.bits == 8) {
      EXPECT_EQ(record.variantBits, kKimPaletteChangedWhileLoading);
      const int entry = 100;
      const int red = c.variant ? PcdDisplayGrey(entry) : 36 * (entry >> 5);
      EXPECT_EQ(record.palette[entry].red, red);
    }
  }
  // A level whose size is not the record's is refused rather than delivered.
  tagKimFileRecord record{};
  record.bitsPerPixel = 24;
  record.resolutionSelection = 1;
  record.width = 512;
  record.height = 768;
  Rows rows;
  record.rowSink = &CountRow;
  record.rowUser = &rows;
  EXPECT_EQ(KimLoadPCDFromFile(&record, pack.c_str(), 0, nullptr), KIM_OLD_WRONG_FORMAT);
  EXPECT_EQ(rows.count, 0);
}

}  // namespace
