// SPDX-License-Identifier: GPL-3.0-or-later
// The texts the bitmap core loads from the support library's resource module at its start:
// format names, shell names, compression names and codec texts.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cwchar>
#include <string>

#include "kba/kim/codec_texts.h"
#include "kba/kim/format_table.h"
#include "kba/kim_formats.h"
#include "kba/res/resource_ids.h"
#include "kba/runtime/library_frame.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"

namespace {

using StartedTexts = StartedLibrary;

// Loads a string straight from the resource module, so tests can compare it with what the format
// and codec functions report. The zeroed buffer makes an id without a string come back as empty
// text, which the callers treat as a failure. The tests run on a started library and reach the
// same names by several ways: the import and export lists in wide and narrow form, the shell name
// call, and text ids taken from the format rows and compression codes.
std::wstring LoadResourceText(UINT id) {
  std::array<wchar_t, 256> buffer = {};
  LoadStringW(KbaGetResourceModule(), id, buffer.data(), static_cast<int>(buffer.size()));
  return buffer.data();
}

}  // namespace

TEST_F(StartedTexts, EveryImportAndExportFormatHasAName) {
  // Import and export share one set of signatures, so a single loop can walk both lists in both
  // character widths.
  struct List {
    const char* name;
    WORD (*count)();
    int (*enumerate_wide)(int, KimFormatEnumRecord*);
    int (*enumerate_narrow)(int, KimFormatEnumRecordA*);
  };
  const List lists[] = {
      {"import", KIMCountImportFormats, KIMEnumerateImportFormatsW, KIMEnumerateImportFormats},
      {"export", KIMCountExportFormats, KIMEnumerateExportFormatsW, KIMEnumerateExportFormats},
  };
  for (const List& list : lists) {
    const int count = list.count();
    // Without this check an empty list would skip the loop and pass without testing a single name.
    ASSERT_GT(count, 0) << list.name;
    for (int i = 0; i < count; ++i) {
      // A fresh zeroed record for each index, so an entry without a name cannot pass on the name
      // of the one before it.
      KimFormatEnumRecord record = {};
      ASSERT_EQ(list.enumerate_wide(i, &record), 1) << list.name << " " << i;
      EXPECT_GT(std::wcslen(record.name), 0u) << list.name << " " << kp::WideToUtf8(record.extension);
      KimFormatEnumRecordA narrow = {};
      ASSERT_EQ(list.enumerate_narrow(i, &narrow), 1) << list.name << " " << i;
      EXPECT_GT(std::strlen(narrow.name), 0u) << list.name << " " << narrow.extension;
    }
  }
}

TEST_F(StartedTexts, KnownFormatsCarryTheirNames) {
  struct Case {
    int import_index;
    const wchar_t* extension;
    const wchar_t* name;
  };
  // The indexes fix the order of the import list as well as the names: moving a row, for instance
  // .srw away from 63, fails here.
  for (const Case& c : {Case{3, L".bmp", L"Windows Bitmap"}, Case{10, L".jpg", L"JPEG"}, Case{2, L".tif", L"TIFF"},
                        Case{13, L".png", L"PNG"}, Case{63, L".srw", L"Camera RAW (SRW)"}}) {
    KimFormatEnumRecord record = {};
    ASSERT_EQ(KIMEnumerateImportFormatsW(c.import_index, &record), 1) << c.import_index;
    EXPECT_STREQ(record.extension, c.extension);
    EXPECT_STREQ(record.name, c.name) << kp::WideToUtf8(c.extension);
  }
  KimFormatEnumRecordA narrow = {};
  // The export list is numbered on its own; BMP happens to be at index 3 in both.
  ASSERT_EQ(KIMEnumerateExportFormats(3, &narrow), 1);
  EXPECT_STREQ(narrow.name, "Windows Bitmap");
}

TEST_F(StartedTexts, ShellNamesOfKnownFormats) {
  struct Case {
    UINT format_id;
    const char* name;
  };
  for (const Case& c : {Case{kKimFormatBMP, "Bitmap Image"}, Case{kKimFormatJPEG, "JPEG Image"},
                        Case{kKimFormatRAW, "Camera RAW Image"}}) {
    char buffer[64];
    ASSERT_EQ(KIMGetFormatNameForShell(c.format_id, buffer, sizeof(buffer)), 1) << c.format_id;
    EXPECT_STREQ(buffer, c.name) << c.format_id;
  }
  // Only the presence of a text is checked for the remaining rows, so a new row needs a shell name
  // string in the resources too.
  for (const KimFormatRow& row : KimFormatRows())
    EXPECT_FALSE(LoadResourceText(row.shell_name_text_id).empty()) << kp::WideToUtf8(row.extension);
}

TEST_F(StartedTexts, EveryCompressionCodeHasAName) {
  // Codes 0 to 25 are checked without gaps; each is first mapped to a text id and then loaded, so
  // either a wrong mapping or a missing string leaves empty text.
  for (UINT code = 0; code <= 25; ++code) EXPECT_FALSE(LoadResourceText(KimCompressionTextId(code)).empty()) << code;
  EXPECT_EQ(LoadResourceText(KimCompressionTextId(1)), L"Uncompressed");
  EXPECT_EQ(LoadResourceText(KimCompressionTextId(4)), L"Compressed");
}

TEST_F(StartedTexts, CodecTextsAreLoaded) {
  struct Case {
    UINT id;
    const wchar_t* text;
  };
  // The CMYK text is a suffix and starts with a comma and a space, which must survive loading so
  // that it can follow a codec name.
  for (const Case& c : {Case{IDS_COMPRESSION_NONE, L"Uncompressed"}, Case{IDS_COMPRESSION_RLE8, L"RLE8"},
                        Case{IDS_CODEC_JPEG_YCBCR, L"JPEG, YCbCr"}, Case{IDS_CODEC_SUFFIX_CMYK, L", CMYK"},
                        Case{IDS_CODEC_JPEG2000, L"JPEG 2000"}}) {
    EXPECT_STREQ(KimGetCodecText(c.id), c.text) << c.id;
  }
}
