// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/media_formats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/kim.h"
#include "kba/kim/tests/started_library.h"
#include "kba/kim_formats.h"
#include "kba/kim_gif.h"
#include "kba/kim_pages.h"
#include "kba/kim_saving.h"
#include "kba/media/media_loader.h"
#include "kba/vector_formats.h"
#include "platform/win/files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class MediaFormats : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KdaFormatBuildTable();
  }
};

TEST_F(MediaFormats, TableStartsWithAnimationsThenRasterFormatsOnceEach) {
  ASSERT_GT(KdaFormatGetCount(), 4);
  DWORD kind = 0;
  EXPECT_EQ(std::wstring(KdaFormatGetInfoW(0, &kind)), L"FLI");
  EXPECT_EQ(kind, KDA_FORMAT_FROM_LISTS | KDA_FORMAT_MOTION);
  EXPECT_EQ(std::wstring(KdaFormatGetInfoW(1, nullptr)), L"FLC");
  ASSERT_NE(KdaFormatGetInfoW(2, &kind), nullptr);
  EXPECT_EQ(kind & 0xFF, KDA_FORMAT_RASTER);
  int jpg = 0, pdf = 0;
  for (int i = 0; i < KdaFormatGetCount(); ++i) {
    const std::wstring extension = KdaFormatGetInfoW(i, &kind);
    jpg += extension == L"JPG";
    if (extension == L"PDF") {
      ++pdf;
      EXPECT_EQ(kind & 0xFF, KDA_FORMAT_DOCUMENT);
    }
    EXPECT_NE(extension, L"AVI");  // no media framework plays them yet
  }
  EXPECT_EQ(jpg, 1);
  EXPECT_EQ(pdf, 1);
  kind = 77;
  EXPECT_EQ(KdaFormatGetInfoW(-1, &kind), nullptr);
  EXPECT_EQ(KdaFormatGetInfoW(KdaFormatGetCount(), &kind), nullptr);
  EXPECT_EQ(kind, 77u);
}

TEST(ExtFilter, GrowsInStepsAndKeepsEveryExtensionInOrder) {
  KdaExtFilter* filter = KdaFormatCreateExtFilter();
  EXPECT_EQ(filter->size, 512);
  const int32_t initial = filter->capacity;
  EXPECT_EQ(KdaFormatGetExtString(filter), nullptr);
  filter = KdaFormatAddExtensionW(filter, L"JPG");
  EXPECT_EQ(std::wstring(KdaFormatGetExtString(filter)), L"*.jpg;");
  std::wstring expected = L"*.jpg;";
  for (int i = 0; i < 300; ++i) {
    filter = KdaFormatAddExtensionW(filter, (L"E" + std::to_wstring(i)).c_str());
    ASSERT_NE(filter, nullptr);
    expected += L"*.e" + std::to_wstring(i) + L";";
  }
  EXPECT_EQ(std::wstring(KdaFormatGetExtString(filter)), expected);
  EXPECT_EQ((filter->capacity - initial) % 256, 0);
  EXPECT_GT(filter->capacity, initial);
  KdaExtFilter* copy = KdaFormatDuplicateExtFilter(filter);
  EXPECT_NE(copy->text, filter->text);
  EXPECT_EQ(std::wstring(copy->text), expected);
  KdaFormatDeleteExtFilter(copy);
  KdaFormatDeleteExtFilter(filter);
  KdaExtFilter* fromEmpty = KdaFormatCreateExtFilterFrom(L"");
  EXPECT_EQ(fromEmpty->size, 512);
  KdaFormatDeleteExtFilter(fromEmpty);
  KdaExtFilter* fromText = KdaFormatCreateExtFilterFrom(L"*.TIF;");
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
  ASSERT_TRUE(KIMAddImageFrame(frame, KIMCreateImage(8, 8, 8), 1));
  ASSERT_EQ(KimSaveGIFAnimation(frame, animated.string().c_str()), 0);
  KIMDeleteImage(frame);

  struct Case {
    std::wstring path;
    BOOL check, frames;
    int kind;
    DWORD capabilities;
  };
  for (const Case& c : {Case{single.wstring(), TRUE, TRUE, KDA_MEDIA_RASTER, 3},
                        Case{single.wstring(), TRUE, FALSE, KDA_MEDIA_GIF_UNEXAMINED, 3},
                        Case{animated.wstring(), TRUE, TRUE, KDA_MEDIA_ANIMATED_GIF, 3},
                        Case{L"C:\\", TRUE, TRUE, KDA_MEDIA_NONE, 0}, Case{L"/x/a.fli", FALSE, FALSE, KDA_MEDIA_FLIC, 3},
                        Case{L"/x/a.AVI", FALSE, FALSE, KDA_MEDIA_VIDEO, 3}, Case{L"/x/a.mp3", FALSE, FALSE, KDA_MEDIA_AUDIO, 1},
                        Case{L"/x/a.pdf", FALSE, FALSE, KDA_MEDIA_DOCUMENT, 2}, Case{L"/x/a.txt", FALSE, FALSE, KDA_MEDIA_NONE, 0},
                        Case{L"/x/missing.jpg", TRUE, TRUE, KDA_MEDIA_NONE, 0}, Case{dir.wstring(), TRUE, TRUE, KDA_MEDIA_NONE, 0}}) {
    DWORD capabilities = 99;
    EXPECT_EQ(KdaGetImageTypeExW(c.path.c_str(), c.check, nullptr, c.frames, &capabilities), c.kind) << c.path;
    EXPECT_EQ(capabilities, c.capabilities) << c.path;
  }
  EXPECT_EQ(KdaGetImageTypeW(single.wstring().c_str()), KDA_MEDIA_RASTER);
  EXPECT_EQ(KdaClassifyMediaFileW(single.wstring().c_str()), KdaMediaClass::kRaster);
  EXPECT_EQ(KdaClassifyMediaFileW(animated.wstring().c_str()), KdaMediaClass::kFrames);
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  KdaGetImageTypeExW(single.wstring().c_str(), TRUE, &attributes, TRUE, nullptr);
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(KdaFormatIsAnimation(L"a.flc"));
  EXPECT_TRUE(KdaFormatIsRaster(L"a.png"));
  EXPECT_TRUE(KdaFormatIsDocument(L"a.eps"));
  EXPECT_FALSE(KdaFormatIsRaster(L".a"));
}

TEST(VectorFormats, ListAndLookups) {
  ASSERT_EQ(KVLCountImportFormats(), 13);
  KimFormatEnumRecord record{};
  ASSERT_TRUE(KVLEnumerateImportFormatsW(12, &record));
  EXPECT_EQ(std::wstring(record.extension), L".pdf");
  EXPECT_FALSE(KVLEnumerateImportFormatsW(13, &record));
  EXPECT_FALSE(KVLEnumerateImportFormatsW(-1, &record));
  EXPECT_EQ(KVLGetFormatFileNDAW(L"/a/b.KVD"), 1041u);
  EXPECT_EQ(KVLGetFormatFileNDAW(L"*"), 0u);
  EXPECT_EQ(KVLGetFormatFileNDAW(L"/a/b.txt"), 0u);
  EXPECT_TRUE(KVLIsPreviewOnlyFormat(1110));
  EXPECT_FALSE(KVLIsPreviewOnlyFormat(1010));
  EXPECT_FALSE(KVLIsPreviewOnlyFormat(2000));
}

}  // namespace
