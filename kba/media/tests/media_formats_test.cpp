// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/media_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_gif.h"
#include "kba/kim_pages.h"
#include "kba/kim_saving.h"
#include "kba/media/kvl_library.h"
#include "kba/media/media_loader.h"
#include "kba/multimedia_formats.h"
#include "kba/vector_formats.h"
#include "platform/win/files.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The table is built once the library is up and before each test body. The filter and first-bytes
// tests further down use plain TEST and so run without a started library.
class MediaFormats : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KdaFormatBuildTable();
  }
};

TEST_F(MediaFormats, TableStartsWithAnimationsThenMediaThenRasterFormatsOnceEach) {
  ASSERT_GT(KdaFormatGetCount(), 26);
  DWORD kind = 0;
  EXPECT_EQ(std::wstring(KdaFormatGetInfoW(0, &kind)), L"FLI");
  EXPECT_EQ(kind, KDA_FORMAT_FROM_LISTS | KDA_FORMAT_MOTION);
  EXPECT_EQ(std::wstring(KdaFormatGetInfoW(1, nullptr)), L"FLC");
  EXPECT_EQ(std::wstring(KdaFormatGetInfoW(2, &kind)), L"AVI");
  EXPECT_EQ(kind, KDA_FORMAT_FROM_MEDIA_FRAMEWORK | KDA_FORMAT_MOTION);
  // Entries 2 to 23 are the media block, so its last one is checked here and the raster formats
  // have to begin at 24. Adding a format to an earlier block shifts all these positions.
  EXPECT_EQ(std::wstring(KdaFormatGetInfoW(23, &kind)), L"RMI");
  EXPECT_EQ(kind, KDA_FORMAT_FROM_MEDIA_FRAMEWORK | KDA_FORMAT_AUDIO);
  ASSERT_NE(KdaFormatGetInfoW(24, &kind), nullptr);
  // The mask keeps the low byte, which holds the class, so the check does not depend on the source
  // the entry came from.
  EXPECT_EQ(kind & 0xFF, KDA_FORMAT_RASTER);
  int jpg = 0, pdf = 0;
  // The whole table is scanned because a format known to more than one source could otherwise
  // appear twice without any fixed position showing it.
  for (int i = 0; i < KdaFormatGetCount(); ++i) {
    const std::wstring extension = KdaFormatGetInfoW(i, &kind);
    jpg += extension == L"JPG";
    if (extension == L"PDF") {
      ++pdf;
      EXPECT_EQ(kind & 0xFF, KDA_FORMAT_DOCUMENT);
    }
  }
  EXPECT_EQ(jpg, 1);
  EXPECT_EQ(pdf, 1);
  // The marker value must survive both calls: an index just below or just past the table gives
  // null and leaves the output untouched.
  kind = 77;
  EXPECT_EQ(KdaFormatGetInfoW(-1, &kind), nullptr);
  EXPECT_EQ(KdaFormatGetInfoW(KdaFormatGetCount(), &kind), nullptr);
  EXPECT_EQ(kind, 77u);
}

TEST_F(MediaFormats, VectorEngineExtensionsJoinCutAndMergedWithoutKvs) {
  const int before = KdaFormatGetCount();
  KdaFormatAddDocumentExtensions(L"*.kvs;*.Abcdefghijklmn;*.JPG;*.new;*.tail");
  // Five names raise the count by three only, so not every name gets an entry of its own.
  ASSERT_EQ(KdaFormatGetCount(), before + 3);
  DWORD kind = 0;
  // The 14 letters are cut to 11 and put in capitals. This is the first new entry although kvs
  // stands before it in the list, so kvs was left out.
  EXPECT_EQ(std::wstring(KdaFormatGetInfoW(before, &kind)), L"ABCDEFGHIJK");
  EXPECT_EQ(kind, KDA_FORMAT_FROM_VECTOR_ENGINE | KDA_FORMAT_DOCUMENT);
  EXPECT_EQ(std::wstring(KdaFormatGetInfoW(before + 2, nullptr)), L"NEW");
}

TEST(ExtFilter, GrowsInStepsAndKeepsEveryExtensionInOrder) {
  KdaExtFilter* filter = KdaFormatCreateExtFilter();
  EXPECT_EQ(filter->size, 512);
  const int32_t initial = filter->capacity;
  // A filter without extensions gives null and not an empty string.
  EXPECT_EQ(KdaFormatGetExtString(filter), nullptr);
  // Adding returns the filter to use from then on, so the result must replace the old pointer.
  filter = KdaFormatAddExtensionW(filter, L"JPG");
  EXPECT_EQ(std::wstring(KdaFormatGetExtString(filter)), L"*.jpg;");
  std::wstring expected = L"*.jpg;";
  // The 300 names bring the text to 6 + 50 + 540 + 1400 = 1996 characters, enough to make the
  // filter grow repeatedly. Comparing the complete text afterwards shows that nothing was lost or
  // reordered on the way.
  for (int i = 0; i < 300; ++i) {
    filter = KdaFormatAddExtensionW(filter, (L"E" + std::to_wstring(i)).c_str());
    ASSERT_NE(filter, nullptr);
    expected += L"*.e" + std::to_wstring(i) + L";";
  }
  EXPECT_EQ(std::wstring(KdaFormatGetExtString(filter)), expected);
  EXPECT_EQ((filter->capacity - initial) % 256, 0);
  EXPECT_GT(filter->capacity, initial);
  KdaExtFilter* copy = KdaFormatDuplicateExtFilter(filter);
  // The copy has a text buffer of its own, so each filter is deleted separately.
  EXPECT_NE(copy->text, filter->text);
  EXPECT_EQ(std::wstring(copy->text), expected);
  KdaFormatDeleteExtFilter(copy);
  KdaFormatDeleteExtFilter(filter);
  KdaExtFilter* fromEmpty = KdaFormatCreateExtFilterFrom(L"");
  EXPECT_EQ(fromEmpty->size, 512);
  KdaFormatDeleteExtFilter(fromEmpty);
  KdaExtFilter* fromText = KdaFormatCreateExtFilterFrom(L"*.TIF;");
  // Text given at creation is kept as written, whereas an added extension is turned to lower case.
  EXPECT_EQ(std::wstring(KdaFormatGetExtString(fromText)), L"*.TIF;");
  KdaFormatDeleteExtFilter(fromText);
  EXPECT_EQ(KdaFormatAddExtensionW(nullptr, L"x"), nullptr);
  EXPECT_EQ(KdaFormatGetExtString(nullptr), nullptr);
}

TEST_F(MediaFormats, ClassifiesPathsByNameAndFrames) {
  const fs::path dir = kelvo::test::MakeTempDir("media_formats");
  const fs::path single = dir / "one.gif";
  const HIMAGE frame = KIMCreateImage(8, 8, 8);
  const tagKbaFormatInfo gif{kKimFormatGIF, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(KimSaveImageToFileW(single.wstring().c_str(), frame, &gif, nullptr, nullptr, nullptr));
  const fs::path animated = dir / "two.gif";
  // The second frame is attached to the same image, which is why one delete below is enough for
  // both. The file saved earlier keeps its single frame.
  ASSERT_TRUE(KIMAddImageFrame(frame, KIMCreateImage(8, 8, 8), 1));
  // This function reports success as 0, the opposite of the save call above.
  ASSERT_EQ(KimSaveGIFAnimation(frame, animated.string().c_str()), 0);
  KIMDeleteImage(frame);

  struct Case {
    std::wstring path;
    BOOL check, frames;
    int kind;
    DWORD capabilities;
  };
  // The first flag asks for a look at the file itself and the second for a count of its frames.
  // Without the count a GIF remains unexamined, and with a look a missing file or a folder is no
  // medium. Without either, paths that do not exist are judged by name alone.
  for (const Case& c : {Case{single.wstring(), TRUE, TRUE, KDA_MEDIA_RASTER, 3},
                        Case{single.wstring(), TRUE, FALSE, KDA_MEDIA_GIF_UNEXAMINED, 3},
                        Case{animated.wstring(), TRUE, TRUE, KDA_MEDIA_ANIMATED_GIF, 3},
                        Case{L"C:\\", TRUE, TRUE, KDA_MEDIA_NONE, 0}, Case{L"/x/a.fli", FALSE, FALSE, KDA_MEDIA_FLIC, 3},
                        Case{L"/x/a.AVI", FALSE, FALSE, KDA_MEDIA_VIDEO, 3}, Case{L"/x/a.mp3", FALSE, FALSE, KDA_MEDIA_AUDIO, 1},
                        Case{L"/x/a.pdf", FALSE, FALSE, KDA_MEDIA_DOCUMENT, 2}, Case{L"/x/a.txt", FALSE, FALSE, KDA_MEDIA_NONE, 0},
                        Case{L"/x/missing.jpg", TRUE, TRUE, KDA_MEDIA_NONE, 0}, Case{dir.wstring(), TRUE, TRUE, KDA_MEDIA_NONE, 0}}) {
    // The start value fits no case, so a 0 afterwards proves that the output is also written for
    // paths of no kind.
    DWORD capabilities = 99;
    EXPECT_EQ(KdaGetImageTypeExW(c.path.c_str(), c.check, nullptr, c.frames, &capabilities), c.kind) << c.path;
    EXPECT_EQ(capabilities, c.capabilities) << c.path;
  }
  EXPECT_EQ(KdaGetImageTypeW(single.wstring().c_str()), KDA_MEDIA_RASTER);
  EXPECT_EQ(KdaClassifyMediaFileW(single.wstring().c_str()), KdaMediaClass::kRaster);
  EXPECT_EQ(KdaClassifyMediaFileW(animated.wstring().c_str()), KdaMediaClass::kFrames);
  // Starting from the invalid marker makes it visible that the call filled in the attributes. The
  // capabilities output may be null.
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  KdaGetImageTypeExW(single.wstring().c_str(), TRUE, &attributes, TRUE, nullptr);
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(KdaFormatIsAnimation(L"a.flc"));
  EXPECT_TRUE(KdaFormatIsRaster(L"a.png"));
  EXPECT_TRUE(KdaFormatIsDocument(L"a.eps"));
  EXPECT_FALSE(KdaFormatIsRaster(L".a"));
}

TEST_F(MediaFormats, VectorListsAndLookupsByName) {
  ASSERT_EQ(KVLCountImportFormats(), 13);
  ASSERT_EQ(KVLCountExportFormats(), 2);
  KimFormatEnumRecord record{};
  ASSERT_TRUE(KVLEnumerateImportFormatsW(12, &record));
  EXPECT_EQ(std::wstring(record.extension), L".pdf");
  EXPECT_EQ(std::wstring(record.name), L"Portable Document Format");
  // With 13 formats, 12 is the last valid index. The low word of -1 is 65535, so it lies outside
  // the bound even when only that word counts.
  EXPECT_FALSE(KVLEnumerateImportFormatsW(13, &record));
  EXPECT_FALSE(KVLEnumerateImportFormatsW(-1, &record));
  ASSERT_TRUE(KVLEnumerateExportFormatsW(1, &record));
  EXPECT_EQ(record.format_id, 1020u);
  EXPECT_FALSE(KVLEnumerateExportFormatsW(2, &record));
  // Only the index's low word counts, and it is what the bound is checked on.
  ASSERT_TRUE(KVLEnumerateExportFormatsW(0x10001, &record));
  EXPECT_EQ(record.format_id, 1020u);
  KimFormatEnumRecordA narrow{};
  ASSERT_TRUE(KVLEnumerateImportFormats(0, &narrow));
  EXPECT_STREQ(narrow.extension, ".wmf");
  EXPECT_STREQ(narrow.name, "Windows Metafile");
  EXPECT_EQ(KVLGetFormatFileNDAW(L"/a/b.KVD"), 1041u);
  EXPECT_EQ(KVLGetFormatFileNDAW(L"*"), 0u);
  EXPECT_EQ(KVLGetFormatFileNDAW(L"*.cdr"), 0u);
  // This lookup accepts a pattern and takes its extension, while the file lookups above answer 0
  // for the same text.
  EXPECT_EQ(KVLGetFormatFileExt("*.cdr"), 1060u);
  EXPECT_EQ(KVLGetFormatFileExt("*"), 0u);
  EXPECT_EQ(KVLGetFormatFileNDA("/a/b.Eps"), 1090u);
  EXPECT_EQ(KVLGetFormatFileNDAW(L"/a/b.txt"), 0u);
  EXPECT_TRUE(KVLIsPreviewOnlyFormat(1110));
  EXPECT_FALSE(KVLIsPreviewOnlyFormat(1010));
  EXPECT_FALSE(KVLIsPreviewOnlyFormat(2000));
  char shell[32];
  ASSERT_TRUE(KVLGetFormatNameForShell(1130, shell, sizeof shell));
  EXPECT_STREQ(shell, "CMX Drawing");
  for (UINT id : {1000u, 2000u, 1999u}) {
    // The buffer is filled beforehand so that a zero in front proves the call empties it even when
    // it finds no name.
    std::memset(shell, 'x', sizeof shell);
    EXPECT_FALSE(KVLGetFormatNameForShell(id, shell, sizeof shell)) << id;
    EXPECT_EQ(shell[0], 0) << id;
  }
}

void WriteBytes(const fs::path& path, std::vector<uint8_t> bytes, size_t size) {
  // The bytes are padded with zeros, or cut, to the exact size, since some cases turn on length
  // alone. The vector is a copy, so the caller's list keeps its length.
  bytes.resize(size);
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before a test reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

TEST_F(MediaFormats, VectorLibraryBindingsAreCountedAndAllFreedAtShutdown) {
  KVLInitLibraries();
  KVLInitLibraries();
  EXPECT_EQ(KvlBindingCount(), 2);
  KVLFreeLibraries();
  EXPECT_EQ(KvlBindingCount(), 1);
  // KVLDone drops whatever bindings are left in one go, and a later free must stay at 0 instead of
  // going negative.
  KVLDone();
  EXPECT_EQ(KvlBindingCount(), 0);
  KVLFreeLibraries();
  EXPECT_EQ(KvlBindingCount(), 0);
}

TEST(VectorFormats, FirstBytesOverrideTheName) {
  const fs::path dir = kelvo::test::MakeTempDir("vector_content");
  struct Case {
    const char* name;
    std::vector<uint8_t> start;
    size_t size;
    UINT id;
  };
  const std::vector<uint8_t> stream = {0, 0, 0, 0, 0xDD, 0x5A, 0x01, 0xD4, 0x78, 0x56, 0x34, 0x12, 1, 0, 0, 0};
  std::vector<uint8_t> newerStream = stream;
  // Only this byte differs between the two streams, and it alone moves the result from 1040 to
  // 1110.
  newerStream[12] = 2;
  // Content wins over the name when its signature is complete. The same four bytes give 1010 at 22
  // bytes, but at 21 the file falls back to its eps name and gives 1090. In the two older files
  // the third byte decides: 5 gives 1030 and 6 gives 1060.
  for (const Case& c : {Case{"placeable.dat", {0xD7, 0xCD, 0xC6, 0x9A}, 22, 1010},
                        Case{"plain.bin", {1, 0, 9, 0, 0, 3}, 40, 1010},
                        Case{"short.eps", {0xD7, 0xCD, 0xC6, 0x9A}, 21, 1090},
                        Case{"older.x", {0x9A, 0x02, 5, 0}, 8, 1030},
                        Case{"older6.cdr", {0x9A, 0x02, 6, 0}, 8, 1060},
                        Case{"doc.pdf", stream, 92, 1040},
                        Case{"doc2.pdf", newerStream, 92, 1110},
                        Case{"none.txt", {'a', 'b'}, 100, 0}}) {
    WriteBytes(dir / c.name, c.start, c.size);
    EXPECT_EQ(KVLGetFormatFile((dir / c.name).string().c_str()), c.id) << c.name;
  }
  // A file that cannot be read leaves only its name to go by.
  EXPECT_EQ(KVLGetFormatFile((dir / "missing.wmf").string().c_str()), 1010u);
}

TEST_F(MediaFormats, MultimediaListsAndFilesByNameAndFirstBytes) {
  EXPECT_EQ(KNLACountImportFormats(), 11);
  EXPECT_EQ(KNLSCountExportFormats(), 9);
  KimFormatEnumRecordA record{};
  // Eleven formats make 10 the last valid index, and 11 is refused below.
  ASSERT_TRUE(KNLAEnumerateImportFormats(10, &record));
  EXPECT_STREQ(record.extension, ".qt");
  EXPECT_EQ(record.format_id, 2110u);
  EXPECT_FALSE(KNLAEnumerateImportFormats(11, &record));
  EXPECT_FALSE(KNLSEnumerateImportFormats(-1, &record));
  ASSERT_TRUE(KNLGetFormatName(3020, &record));
  EXPECT_STREQ(record.name, "MIDI Sequence");
  EXPECT_FALSE(KNLGetFormatName(3000, &record));
  EXPECT_FALSE(KNLGetFormatName(1010, &record));

  const fs::path dir = kelvo::test::MakeTempDir("multimedia_content");
  // Video and sound share the first four bytes and differ only in bytes 8 to 11, so twelve bytes
  // are needed to tell them apart.
  const std::vector<uint8_t> avi = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};
  const std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const std::vector<uint8_t> midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  struct Case {
    const char* name;
    std::vector<uint8_t> start;
    size_t size;
    UINT id;
  };
  // Recognised content beats the name, so clip.mov counts as AVI, while clip2.mov with unknown
  // content goes by its extension. A file of 11 bytes gets 0 in spite of its avi name, unlike the
  // vector lookup, which falls back to the name for short files.
  for (const Case& c : {Case{"clip.mov", avi, 12, 2010}, Case{"clip2.mov", {'x'}, 12, 2100},
                        Case{"anim.flc", {'x'}, 12, 2030}, Case{"abc.mpg", {'A', 'B', 'C'}, 12, 0},
                        Case{"sound.bin", wave, 12, 3010}, Case{"tune.x", midi, 12, 3020},
                        Case{"tune.wav", {'x'}, 12, 3010}, Case{"song.mp3", {'x'}, 12, 0},
                        Case{"short.avi", avi, 11, 0}}) {
    WriteBytes(dir / c.name, c.start, c.size);
    EXPECT_EQ(KNLGetFormatFile((dir / c.name).string().c_str()), c.id) << c.name;
  }
  EXPECT_EQ(KNLGetFormatFile("*.avi"), 0u);
}

}  // namespace
