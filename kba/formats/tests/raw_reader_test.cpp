// SPDX-License-Identifier: GPL-3.0-or-later
// The LibRaw-backed readers on the sample files of many makers: which reader takes which file,
// the sizes against LibRaw's identify program and exiftool, previews, a full development of a
// real DNG through the bitmap core against LibRaw's own development program, and refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "kba/formats/tests/memory_stream.h"
#include "kba/formats/dcraw_program.h"
#include "kba/formats/raw_decoder.h"
#include "kba/formats/rwz_library.h"
#include "kba/formats/tiff_codec.h"
#include "kba/formats/tests/raw_test_support.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/runtime/last_error.h"

namespace {

using namespace raw_test;  // NOLINT: test-local helpers

// A stream reader together with the format number that it must report for a file of its kind.
struct Reader {
  StreamReader read;
  int32_t id;
};
const Reader kReaders[] = {{&ReadCameraRaw, 150},        {&KimLoadDNGFromStream, 180}, {&KimLoadCRWFromStream, 190},
                           {&KimLoadRAFFromStream, 200}, {&KimLoadX3FFromStream, 250}};

using RawReader = RawTest;

TEST_F(RawReader, EachFileGoesToTheReaderOfItsKindAndNoOther) {
  KELVO_NEED_CORPORA();
  const struct {
    const char* name;
    int32_t id;  // 0: no reader takes it
  } cases[] = {{"CanonRaw.crw", 190}, {"DNG.dng", 180},       {"FujiFilm.raf", 200}, {"KyoceraRaw.raw", 150},
               {"Minolta.mrw", 150},  {"Nikon.nef", 150},     {"Panasonic.rw2", 150}, {"PhaseOne.iiq", 150},
               {"Sigma.x3f", 250},    {"ExifTool.tif", 0},   {"ExifTool.jpg", 0},    {"PNG.png", 0}};
  for (const auto& c : cases) {
    // Every file is offered to every reader, 12 x 5 = 60 loads, so a reader that takes too much
    // shows up as well as one that takes too little. An id of 0 equals no reader's, so all five
    // must refuse that file.
    for (const Reader& reader : kReaders) {
      // Declared inside the loop, so that no result of the reader before is left in the context.
      Loaded loaded;
      LoadFile(reader.read, Sample(c.name), KIMLOAD_FORMAT_INFO, loaded);
      const bool mine = reader.id == c.id;
      // A reader must answer a foreign file with the wrong-format code in particular; another
      // error fails the test too.
      EXPECT_EQ(loaded.code, mine ? kKbaOk : kKbaWrongFormat) << c.name << " by " << reader.id;
      if (mine) {
        EXPECT_EQ(loaded.context.formatId, c.id) << c.name;
      }
    }
  }
}

TEST_F(RawReader, SizesAgreeWithLibRawsIdentifyProgram) {
  KELVO_NEED_CORPORA();
  const struct {
    const char* name;
    StreamReader read;
  } cases[] = {{"CanonRaw.crw", &KimLoadCRWFromStream}, {"DNG.dng", &KimLoadDNGFromStream},
               {"Nikon.nef", &ReadCameraRaw},           {"Minolta.mrw", &ReadCameraRaw},
               {"Panasonic.rw2", &ReadCameraRaw},       {"PhaseOne.iiq", &ReadCameraRaw}};
  for (const auto& c : cases) {
    Loaded loaded;
    LoadFile(c.read, Sample(c.name), KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE, loaded);
    ASSERT_EQ(loaded.code, kKbaOk) << c.name;
    // The expected size is asked of the program while the test runs, so replacing a sample needs
    // no new numbers here.
    const std::string size = Field(Tool("raw-identify", {"-v", Sample(c.name).string()}), "Image size:");
    EXPECT_EQ(std::to_string(loaded.context.width) + " x " + std::to_string(loaded.context.height), size) << c.name;
    EXPECT_EQ(loaded.context.bitsPerPixel, 48);
    // Asking for format and size alone must not develop a picture.
    EXPECT_EQ(loaded.context.image, HIMAGE{0});
  }
}

TEST_F(RawReader, SuperCcdRafSizeComesFromTheRafDirectory) {
  KELVO_NEED_CORPORA();
  Loaded loaded;
  LoadFile(&KimLoadRAFFromStream, Sample("FujiFilm.raf"), KIMLOAD_SIZE, loaded);
  ASSERT_EQ(loaded.code, kKbaOk);
  // exiftool shows the cropped size entry as width x height of the sensor's half rows.
  const std::string cropped = Field(Tool("exiftool", {"-s", "-RawImageCroppedSize", Sample("FujiFilm.raf").string()}),
                                    "RawImageCroppedSize             :");
  // stoi stops at the first character that is no digit, so it reads the width in front of the x. A
  // text of 100x50 gives 100 here and 50 on the next line.
  const int width = std::stoi(cropped);
  const int rows = std::stoi(cropped.substr(cropped.find('x') + 1));
  EXPECT_EQ(loaded.context.width, width);
  // The entry counts half rows, so 50 of them make a picture 100 high.
  EXPECT_EQ(loaded.context.height, 2 * rows);
}

TEST_F(RawReader, OlderInformationReaderFillsTheRecord) {
  KELVO_NEED_CORPORA();
  tagKimFileRecord record{};
  ASSERT_EQ(KimGetDNGFileInfoW(&record, FullSample().wstring().c_str(), 0), KIM_OLD_OK);
  EXPECT_EQ(record.width, 1734);
  EXPECT_EQ(record.height, 1156);
  // The older record reports 24 bits for RAW files, whereas the stream readers report 48.
  EXPECT_EQ(record.bitsPerPixel, 24);
  EXPECT_EQ(record.fileSize, static_cast<int32_t>(fs::file_size(FullSample())));
  // The general RAW function leaves DNG files to the DNG one and answers with the same code as for
  // a PNG.
  EXPECT_EQ(KimGetRawFileInfoW(&record, FullSample().wstring().c_str(), 0), KIM_OLD_WRONG_FORMAT);
  EXPECT_EQ(KimGetRawFileInfoW(&record, Sample("PNG.png").wstring().c_str(), 0), KIM_OLD_WRONG_FORMAT);
  // A file that cannot be opened has a code of its own, apart from the wrong-format one.
  EXPECT_EQ(KimGetCRWFileInfo(&record, L"/nonexistent/file.crw", 0), KIM_OLD_CANNOT_OPEN);
}

TEST_F(RawReader, MetadataLoadsAnswerTheSizeItemsWithThePicturesSize) {
  KELVO_NEED_CORPORA();
  const fs::path folder = kelvo::test::MakeTempDir("items");
  const fs::path nef = folder / "Nikon.nef";
  fs::copy_file(Sample("Nikon.nef"), nef);
  const KimImageRef image(
      KimLoadImageFromFileW(nef.wstring().c_str(), 0, 0, KIMLOAD_METADATA | KIMLOAD_SIZE, nullptr, nullptr, nullptr));
  ASSERT_TRUE(image) << KbaGetLastError();
  const std::string size = Field(Tool("raw-identify", {"-v", nef.string()}), "Image size:");
  // Reads one information item as a number. A missing item gives -1, which cannot match a real
  // size, so it shows up in the comparisons below.
  auto item = [&image](uint32_t id) {
    InfoItemDetails details{};
    details.id = id;
    return KimInfoGetDataValue(image.Get(), nullptr, &details) ? details.value.integer : -1;
  };
  // Item 99 answers the width and item 100 the height.
  EXPECT_EQ(std::to_string(item(99)) + " x " + std::to_string(item(100)), size);
  EXPECT_EQ(item(101), 32);  // 48 bits, rounded as item 101 rounds depths
}

TEST(RafSizeRecord, TakesTheCroppedSizeEntryOnly) {
  // Builds one directory entry: tag and data length as two bytes each, high byte first, then the
  // data. Tag 0x111 with "ab" becomes 01 11 00 02 61 62. The high byte of the length is fixed at
  // 0, so the data must stay short.
  auto entry = [](uint16_t tag, const std::string& data) {
    return std::string{static_cast<char>(tag >> 8), static_cast<char>(tag), 0, static_cast<char>(data.size())} + data;
  };
  // The bytes are 0x03E8 = 1000 half rows and 0x0BB8 = 3000 columns, height before width, hence
  // the expected 3000 x 2000.
  const std::string size_values("\x03\xE8\x0B\xB8", 4);  // 1000, 3000
  // Each directory opens with a four-byte entry count, and its string needs an explicit length
  // because it begins with zero bytes. The cases cover an entry of another tag before the right
  // one, a cropped-size entry too short to hold two numbers, a directory without the tag, and one
  // that announces three entries but ends after the first.
  const struct {
    std::string directory;
    int width;
    int height;
    int bits;
  } cases[] = {
      {std::string("\0\0\0\2", 4) + entry(0x100, "abcd") + entry(0x111, size_values), 3000, 2000, 48},
      {std::string("\0\0\0\2", 4) + entry(0x111, "ab") + entry(0x111, size_values), 3000, 2000, 48},
      {std::string("\0\0\0\1", 4) + entry(0x110, size_values), 7, 9, 24},
      {std::string("\0\0\0\3", 4) + entry(0x100, ""), 7, 9, 24},  // cut short
  };
  for (const auto& c : cases) {
    MemoryStream stream(c.directory);
    tagKimLoadContext context{};
    // Start values unlike any result: where no usable entry is found, 7 x 9 at 24 bits must still
    // stand afterwards.
    context.width = 7;
    context.height = 9;
    context.bitsPerPixel = 24;
    RafReadImageSizeRecord(stream.stream(), &context);
    EXPECT_EQ(context.width, c.width);
    EXPECT_EQ(context.height, c.height);
    EXPECT_EQ(context.bitsPerPixel, c.bits);
  }
}

TEST_F(RawReader, PreviewIsTheEmbeddedThumbnail) {
  KELVO_NEED_CORPORA();
  Loaded loaded;
  LoadFile(&KimLoadRAFFromStream, Sample("FujiFilm.raf"), KIMLOAD_PREVIEW, loaded, 160);
  ASSERT_EQ(loaded.code, kKbaOk);
  ASSERT_NE(loaded.context.image, HIMAGE{0});
  const std::string thumb = Field(Tool("raw-identify", {"-v", Sample("FujiFilm.raf").string()}), "Thumb size:");
  // The preview must have the size of the thumbnail stored in the file, as the identify program
  // reports it.
  EXPECT_EQ(std::to_string(KIMWidth(loaded.context.image)) + " x " + std::to_string(KIMHeight(loaded.context.image)),
            thumb);
}

TEST_F(RawReader, FilesWithoutImageDataFailWithoutAnImage) {
  KELVO_NEED_CORPORA();
  for (const char* name : {"DNG.dng", "Nikon.nef", "CanonRaw.crw"}) {
    Loaded loaded;
    // The std::string on one side makes this compare the text; two plain char pointers would
    // compare addresses.
    LoadFile(name == std::string("DNG.dng") ? &KimLoadDNGFromStream
             : name == std::string("CanonRaw.crw") ? &KimLoadCRWFromStream
                                                   : &ReadCameraRaw,
             Sample(name), KIMLOAD_PIXELS, loaded);
    // Failure codes are negative, so this accepts any of them and not one in particular.
    EXPECT_LT(loaded.code, 0) << name;
    EXPECT_EQ(loaded.context.image, HIMAGE{0}) << name;
  }
}

TEST_F(RawReader, DngDevelopsLikeLibRawsOwnProgram) {
  KELVO_NEED_CORPORA();
  const fs::path folder = kelvo::test::MakeTempDir("raw");
  // dcraw_emu puts its output beside its input, so a copy is developed, and the same copy is
  // loaded through the bitmap core.
  const fs::path copy = folder / "chart.dng";
  fs::copy_file(FullSample(), copy);
  const KimImageRef image(KimLoadImageFromFileW(copy.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr,
                                                nullptr));
  ASSERT_TRUE(image) << KbaGetLastError();
  ASSERT_EQ(KIMbpp(image.Get()), 24);
  // Camera white balance, sRGB, 8 bits: the same settings as the bitmap core's load.
  Tool("dcraw_emu", {"-w", "-o", "1", copy.string()});
  const std::string ppm = kelvo::test::ReadFileBytes(copy.string() + ".ppm");
  const std::string header = "P6\n" + std::to_string(KIMWidth(image.Get())) + " " +
                             std::to_string(KIMHeight(image.Get())) + "\n255\n";
  // The header carries width, height and depth, so a match also means the sample offsets below fit
  // both pictures.
  ASSERT_EQ(ppm.compare(0, header.size(), header), 0) << ppm.substr(0, 20);
  int differing = 0;
  const int width = KIMWidth(image.Get());
  const int height = KIMHeight(image.Get());
  for (int y = 0; y < height; ++y) {
    // The picture's rows run bottom-up and the PPM's top-down, so the row is counted from the
    // other end.
    const BYTE* row = KIMGetBits(image.Get()) + static_cast<int64_t>(height - 1 - y) * KIMGetScanBytes(image.Get());
    const char* theirs = ppm.data() + header.size() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      // Adds 1 for each unequal sample, with red and blue swapped by 2 - c. The cast is needed
      // where char is signed: a level of 200 would otherwise read as -56 and never equal the BYTE.
      for (int c = 0; c < 3; ++c) differing += row[3 * x + c] != static_cast<BYTE>(theirs[3 * x + 2 - c]);
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(RawReader, TruncatedAndForeignStreamsAreRefused) {
  KELVO_NEED_CORPORA();
  const std::string full = kelvo::test::ReadFileBytes(FullSample());
  // Nothing at all, a bare start, a few kilobytes, and half the file, so that reading breaks off
  // at different stages.
  for (size_t length : {size_t{0}, size_t{8}, size_t{4096}, full.size() / 2}) {
    MemoryStream stream(full.substr(0, length));
    tagKimLoadContext context{};
    context.flags = KIMLOAD_PIXELS | KIMLOAD_SIZE;
    const int32_t code = KimLoadDNGFromStream(stream.stream(), &context, nullptr, nullptr);
    EXPECT_LT(code, 0) << length;
    EXPECT_EQ(context.image, HIMAGE{0}) << length;
    // After a refusal the stream stands at its start again, ready to be offered to another reader.
    EXPECT_EQ(stream.position(), 0) << length;
    // The context is filled by a direct call here, so each turn has to release it itself.
    KimFreeLoadContextData(&context);
  }
}

TEST_F(RawReader, TiffReaderHandsRawAndDngFilesOn) {
  KELVO_NEED_CORPORA();
  const fs::path folder = kelvo::test::MakeTempDir("handoff");
  const fs::path plain = folder / "maker.tif";
  Tool("convert", {"rose:", plain.string()});
  // Gives an ordinary TIFF the maker and model of a camera, to show below that these tags alone do
  // not make it a RAW file.
  Tool("exiftool", {"-q", "-overwrite_original", "-Make=Nikon", "-Model=D70", plain.string()});
  EXPECT_EQ(KimRecognizeRawInTiff(Sample("Nikon.nef").wstring().c_str()), kKimFormatRAW);
  EXPECT_EQ(KimRecognizeRawInTiff(FullSample().wstring().c_str()), kKimFormatDNG);
  EXPECT_EQ(KimRecognizeRawInTiff(plain.wstring().c_str()), kKimFormatTIFF);
  EXPECT_EQ(KimRecognizeRawInTiff(Sample("ExifTool.tif").wstring().c_str()), kKimFormatTIFF);

  Loaded nef;
  // The call goes to the TIFF reader, yet the context must name the format of the reader that took
  // over, as it does for the DNG below.
  LoadFile(&KimLoadTIFFFromStream, Sample("Nikon.nef"), KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE, nef);
  ASSERT_EQ(nef.code, kKbaOk);
  EXPECT_EQ(nef.context.formatId, static_cast<int32_t>(kKimFormatRAW));
  EXPECT_EQ(nef.context.width, 3039);
  Loaded dng;
  LoadFile(&KimLoadTIFFFromStream, FullSample(), KIMLOAD_PIXELS, dng);
  ASSERT_EQ(dng.code, kKbaOk);
  EXPECT_EQ(dng.context.formatId, static_cast<int32_t>(kKimFormatDNG));
  EXPECT_EQ(KIMWidth(dng.context.image), 1734);
  Loaded tiff;
  LoadFile(&KimLoadTIFFFromStream, plain, KIMLOAD_PIXELS, tiff);
  ASSERT_EQ(tiff.code, kKbaOk);
  // The counterpart: the TIFF with camera tags stays with the TIFF reader and is decoded as one.
  EXPECT_EQ(tiff.context.formatId, static_cast<int32_t>(kKimFormatTIFF));
}

TEST_F(RawReader, XmpLoadsTakeTheTiffStructuresOwnPacket) {
  KELVO_NEED_CORPORA();
  // A camera RAW file of TIFF structure with a packet of its own, written by exiftool.
  const fs::path folder = kelvo::test::MakeTempDir("raw-xmp");
  const fs::path nef = folder / "rated.nef";
  fs::copy_file(Sample("Nikon.nef"), nef);
  // Writes a rating and a title into the copy, whose values are read back at the end of the test.
  Tool("exiftool", {"-q", "-m", "-overwrite_original", "-XMP-xmp:Rating=4", "-XMP-dc:Title=Harbour", nef.string()});
  const struct {
    fs::path file;
    StreamReader read;
    bool tiff;  // starts with a TIFF header (RW2 has a magic of its own, CRW and RAF other structures)
  } cases[] = {{Sample("DNG.dng"), &KimLoadDNGFromStream, true},
               {nef, &ReadCameraRaw, true},
               {Sample("Nikon.nef"), &ReadCameraRaw, true},
               {Sample("Panasonic.rw2"), &ReadCameraRaw, false},
               {Sample("CanonRaw.crw"), &KimLoadCRWFromStream, false},
               {Sample("FujiFilm.raf"), &KimLoadRAFFromStream, false}};
  for (const auto& c : cases) {
    // The packet as exiftool extracts it is the reference. Files without a TIFF header get an
    // empty text, and with it the expectation that no packet is loaded.
    const std::string theirs = c.tiff ? Tool("exiftool", {"-xmp", "-b", c.file.string()}) : std::string();
    Loaded loaded;
    LoadFile(c.read, c.file, KIMLOAD_XMP | KIMLOAD_SIZE, loaded);
    ASSERT_EQ(loaded.code, kKbaOk) << c.file;
    if (theirs.empty()) {
      EXPECT_EQ(loaded.context.xmp, nullptr) << c.file << " holds no packet in a TIFF directory";
      continue;
    }
    ASSERT_NE(loaded.context.xmp, nullptr) << c.file;
    // Compared byte for byte, so the packet must arrive unaltered and not merely with the same
    // properties.
    EXPECT_EQ(std::string(loaded.context.xmp->packet.begin(), loaded.context.xmp->packet.end()), theirs) << c.file;
  }

  // Through the bitmap core's file load, the packet answers its properties.
  const KimImageRef image(
      KimLoadImageFromFileW(nef.wstring().c_str(), 0, 0, KIMLOAD_METADATA | KIMLOAD_SIZE, nullptr, nullptr, nullptr));
  ASSERT_TRUE(image) << KbaGetLastError();
  // Held to the end of the test because the XMP data is read through it. Declared after the image
  // reference, it is destroyed first, while the picture still exists.
  const KimImageLock lock(image.Get(), kKimLockRead);
  ASSERT_NE(lock.Get(), nullptr);
  const KimXMPData* xmp = lock.Get()->xmp_data;
  ASSERT_NE(xmp, nullptr);
  int32_t rating = 0;
  EXPECT_TRUE(xmp->GetInteger("http://ns.adobe.com/xap/1.0/", "Rating", rating));
  EXPECT_EQ(rating, 4);
  std::string title;
  // The title is a text with language alternatives, so it is read by a different call from the
  // plain number above.
  EXPECT_TRUE(xmp->GetLangAlt("http://purl.org/dc/elements/1.1/", "title", title));
  EXPECT_EQ(title, "Harbour");
}

TEST_F(RawReader, RwzLibraryAnswersThatItIsNotPresent) {
  MemoryStream stream(std::string(64, 'x'));
  tagKimLoadContext context{};
  context.flags = KIMLOAD_PIXELS;
  EXPECT_EQ(KimLoadRWZFromStream(stream.stream(), &context, nullptr, nullptr), kKbaUnsupported);
  // The refusal leaves the stream where it was.
  EXPECT_EQ(stream.position(), 0);
  EXPECT_EQ(KimDecompressRWZ(L"a.rwz", L"a.raw"), 0);
  // The function's 0 says just that it failed; the reason is in the last error, which is read
  // before the next call can replace it.
  EXPECT_EQ(KbaGetLastError(), kKbaUnsupported);
  EXPECT_EQ(KimDecompressRWZ(nullptr, L"a.raw"), 0);
  // A null path is reported as a bad argument, not as the missing library, so the arguments are
  // looked at first.
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
}

TEST_F(RawReader, X3fSizesComeFromDcrawsIdentification) {
  KELVO_NEED_CORPORA();
  for (const char* name : {"Sigma.x3f", "SigmaDP2.x3f"}) {
    Loaded loaded;
    LoadFile(&KimLoadX3FFromStream, Sample(name), KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE, loaded);
    ASSERT_EQ(loaded.code, kKbaOk) << name;
    EXPECT_EQ(loaded.context.formatId, static_cast<int32_t>(kKimFormatX3F));
    // The size of the picture dcraw writes: Sigma.x3f stands upright.
    const std::string size = Field(Tool("dcraw", {"-i", "-v", Sample(name).string()}), "Output size:");
    // The size expected is that of the picture as dcraw would write it, after turning, and not
    // that of the sensor.
    EXPECT_EQ(std::to_string(loaded.context.width) + " x " + std::to_string(loaded.context.height), size) << name;
    EXPECT_EQ(loaded.context.bitsPerPixel, 48);
  }
  tagKimFileRecord record{};
  // The older record must give fixed numbers for one of the two samples, independent of what dcraw
  // prints.
  ASSERT_EQ(KimGetX3FFileInfo(&record, Sample("SigmaDP2.x3f").wstring().c_str(), 0), KIM_OLD_OK);
  EXPECT_EQ(record.width, 2688);
  EXPECT_EQ(record.height, 1792);
}

TEST_F(RawReader, X3fPreviewIsTheEmbeddedPictureAndPixelsNeedImageData) {
  KELVO_NEED_CORPORA();
  Loaded preview;
  LoadFile(&KimLoadX3FFromStream, Sample("SigmaDP2.x3f"), KIMLOAD_PREVIEW, preview, 160);
  ASSERT_EQ(preview.code, kKbaOk);
  ASSERT_NE(preview.context.image, HIMAGE{0});
  const std::string thumb = Field(Tool("dcraw", {"-i", "-v", Sample("SigmaDP2.x3f").string()}), "Thumb size:");
  // The program may pad this field with blanks, so they are skipped before the texts are compared.
  EXPECT_EQ(std::to_string(KIMWidth(preview.context.image)) + " x " + std::to_string(KIMHeight(preview.context.image)),
            thumb.substr(thumb.find_first_not_of(' ')));
  // The samples hold headers only: nothing to develop.
  for (const char* name : {"Sigma.x3f", "SigmaDP2.x3f"}) {
    // Read through a stream of the test's own and not through LoadFile, because the position after
    // the refusal is checked as well.
    MemoryStream stream(kelvo::test::ReadFileBytes(Sample(name)));
    tagKimLoadContext context{};
    context.flags = KIMLOAD_PIXELS;
    EXPECT_LT(KimLoadX3FFromStream(stream.stream(), &context, nullptr, nullptr), 0) << name;
    EXPECT_EQ(context.image, HIMAGE{0});
    EXPECT_EQ(stream.position(), 0);
    KimFreeLoadContextData(&context);
  }
}

TEST(DcrawProgram, OutputIsBoundedAndFailuresGiveNothing) {
  KELVO_NEED_CORPORA();
  const std::string chart = FullSample().string();
  const std::string header = "P6\n1734 1156\n255\n";
  // The exact length of the output: 17 bytes of header and 1734 x 1156 x 3 = 6013512 of pixels,
  // 6013529 together.
  const size_t whole = header.size() + size_t{1734} * 1156 * 3;
  // The limit equals the output's length, so this also shows that output which just fits is
  // accepted; the first failure case below allows one byte less.
  const std::optional<std::string> developed = RawRunDcraw({"-c", "-w", chart}, whole);
  ASSERT_TRUE(developed);
  EXPECT_EQ(developed->size(), whole);
  EXPECT_EQ(developed->compare(0, header.size(), header), 0);
  // Shows that the collected output can be decoded as a picture, not merely that its length and
  // header are right.
  const KimImageRef picture(RawDecodePicture(developed->data(), developed->size(), false, false, 0, 0));
  ASSERT_TRUE(picture);
  EXPECT_EQ(KIMWidth(picture.Get()), 1734);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    size_t limit;
    // A time limit in milliseconds. The second case allows 1, far less than developing the chart
    // takes.
    int limit_ms;
  } failures[] = {{"more than the limit", {"-c", "-w", chart}, whole - 1, kDcrawLimitMs},
                  {"out of time", {"-c", "-w", chart}, whole, 1},
                  {"not a RAW file", {"-i", Sample("PNG.png").string()}, 4096, kDcrawLimitMs}};
  // Each failure must give an empty optional, so output cut off by either limit is not passed on
  // as a result.
  for (const auto& c : failures) EXPECT_FALSE(RawRunDcraw(c.arguments, c.limit, c.limit_ms)) << c.name;
}

}  // namespace
