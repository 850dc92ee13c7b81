// SPDX-License-Identifier: GPL-3.0-or-later
// File-type rows from format records and from the format lists, the row of every supported
// format, and finding rows and extensions in a filter text.
#include "kbadlgs/filedlg/file_filters.h"

#include <gtest/gtest.h>

#include "kba/runtime.h"
#include "kba/vector_formats.h"
#include "platform/win/text.h"

namespace {

// The support library started, as the program does first: it fills the format lists.
class FileFilters : public testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
};

// The cases cover the shorter extension going first, a cut description meeting one that differs in
// case, and the order within a joined row: ".mng" and ".PNG" are equally long and sort by letters,
// and ".apng" follows as the longer one. The bitmap row offers only "*.bmp", since patterns come
// from the extension field and not from the description.
TEST_F(FileFilters, OpenRowsAreCutSortedAndJoinedByDescription) {
  const struct Case {
    std::vector<FileFormatEntry> formats;
    std::wstring rows;
  } cases[] = {
      {{{L".tiff", 1, L"TIFF"}, {L".tif", 2, L"TIFF"}}, L"TIFF|*.tif;*.tiff|"},
      {{{L".jpg", 1, L"JPEG files (*.jpg)"}, {L".jpeg", 2, L"jpeg FILES"}, {L".bmp", 3, L"Bitmap (*.bmp;*.dib)"}},
       L"Bitmap|*.bmp|JPEG files|*.jpg;*.jpeg|"},
      {{{L".PNG", 1, L"png"}, {L".apng", 2, L"PNG"}, {L".mng", 3, L"PNG"}}, L"PNG|*.mng;*.PNG;*.apng|"},
      {{}, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildOpenRows(c.formats), c.rows);
  }
}

// The three texts end in two bars, in none, and are empty. Only the joined row is lowered; "*.JPG"
// keeps its case in its own row.
TEST_F(FileFilters, TheAllFormatsRowJoinsEveryRowsPatternsInLowerCase) {
  const std::wstring format = L"All|%s|%s";
  EXPECT_EQ(BuildAllFormatsFilter(L"JPEG|*.JPG;*.jpeg|PNG|*.png||", format, L"none"),
            L"All|*.jpg;*.jpeg;*.png|JPEG|*.JPG;*.jpeg|PNG|*.png|");
  EXPECT_EQ(BuildAllFormatsFilter(L"Text|*.txt", format, L"none"), L"All|*.txt|Text|*.txt|");
  EXPECT_EQ(BuildAllFormatsFilter(L"", format, L"none"), L"none");
}

TEST_F(FileFilters, RowsComeFromTheFormatListsWithoutPreviewOnlyVectorFormats) {
  std::vector<std::wstring> preview_only;
  // The preview-only extensions are read from the list itself, so the test follows whatever
  // formats the library has.
  for (int i = 0; i < KVLCountImportFormats(); ++i) {
    KimFormatEnumRecord record{};
    ASSERT_TRUE(KVLEnumerateImportFormatsW(i, &record));
    if (KVLIsPreviewOnlyFormat(record.format_id)) preview_only.push_back(record.extension);
  }
  // With no such format the loop below would check nothing and still pass.
  ASSERT_FALSE(preview_only.empty()) << "the vector list has formats that can only be previewed";
  const std::wstring rows = BuildOpenRows(ReadableFormats(0x0010));
  const std::wstring filter = BuildAllFormatsFilter(rows, L"All|%s|%s", L"none");
  for (const std::wstring& extension : preview_only) {
    // A pattern in the filter is followed by a semicolon or a bar. Searching with both endings
    // keeps a longer extension with the same beginning from counting as a hit.
    EXPECT_EQ(filter.find(L"*" + extension + L";"), std::wstring::npos) << kp::WideToUtf8(extension);
    EXPECT_EQ(filter.find(L"*" + extension + L"|"), std::wstring::npos) << kp::WideToUtf8(extension);
  }
  const std::wstring raster = BuildOpenRows(ReadableFormats(0x0008));
  for (const wchar_t* pattern : {L"*.jpg", L"*.png", L"*.tif"}) {
    EXPECT_NE(raster.find(pattern), std::wstring::npos) << kp::WideToUtf8(pattern);
  }
}

TEST_F(FileFilters, EachSaveRowOffersItsFormatsExtensionInTheListsOrder) {
  const std::vector<FileFormatEntry> formats = WritableFormats(0x0008);
  ASSERT_FALSE(formats.empty());
  const std::wstring rows = BuildSaveRows(formats);
  for (size_t i = 0; i < formats.size(); ++i) {
    // Row numbers start at 1, so format i is found in row i + 1.
    EXPECT_EQ(GetFilterRowExtension(rows, static_cast<int>(i) + 1), formats[i].extension);
  }
  EXPECT_EQ(GetFilterRowExtension(rows, 0), L"");
  EXPECT_EQ(GetFilterRowExtension(rows, static_cast<int>(formats.size()) + 1), L"");
  EXPECT_EQ(GetFilterRowExtension(L"Images|*.jpg;*.png|All|*|", 1), L".jpg");
  // The asterisk is removed from "*", which leaves no extension although the row exists.
  EXPECT_EQ(GetFilterRowExtension(L"Images|*.jpg;*.png|All|*|", 2), L"");
}

// The fallback 7 lies beyond the four rows, so it cannot be mistaken for a match. ".TIF" gives row
// 2 and not 3, because the search stops at the first fit.
TEST_F(FileFilters, ANamesExtensionFindsTheFirstRowWhoseFirstPatternBeginsWithIt) {
  const std::wstring filter = L"JPEG|*.jpg;*.jpeg|TIFF|*.tiff;*.tif|Also TIFF|*.tif|Raw|*.crw;*.cr2|";
  const struct Case {
    const wchar_t* name;
    int row;
  } cases[] = {
      {L"/photos/a.TIF", 2},     // ".tif" begins ".tiff", without case
      {L"a.jpeg", 7},            // only a row's first pattern counts
      {L"a.cr2", 7},
      {L"a.crw", 4},
      {L"/photos.d/name", 7},    // the dot is in a folder
      {L"C:\\photos.d\\name", 7},
      {L"name", 7},
      {L"x.JPG", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindFilterRowByExtension(filter, c.name, 7), c.row) << kp::WideToUtf8(c.name);
  }
}

}  // namespace
