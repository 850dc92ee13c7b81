// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "kba/kim/kim_init.h"
#include "kba/kim_settings.h"
#include "tests/support/started_library.h"

namespace {

// Checks the library's global options through a table that ties each getter to its setter and to
// the value it has after a start. Two tests walk the whole table, one for the start values and one
// for storing, and the rest cover options with a range, a fixed answer or a text. The options live
// in the library and outlast a single call, so tests that need a known state set it themselves or
// run KIMDone and then KIMInit.
struct IntOption {
  const char* name;
  int (*get)();
  void (*set)(int);  // null for the setters that answer a result
  int (*set_answering)(int);
  int start_value;
};

// Exactly one of the two setters is present in a row, and a row with neither would call a null
// pointer. The answer is dropped, so this suits callers that check the stored value afterwards.
void Set(const IntOption& option, int value) {
  if (option.set) option.set(value);
  else option.set_answering(value);
}

const IntOption kOptions[] = {
    {"DefaultJpegQuality", KimGetDefaultJpegQuality, nullptr, KimSetDefaultJpegQuality, 95},
    {"KeepMakerNote", KimExifGetKeepMakerNote, nullptr, KimExifSetKeepMakerNote, 1},
    {"ReadFromXmp", KimGetReadFromAdobeXMP, nullptr, KimSetReadFromAdobeXMP, 1},
    {"DngSidecarXmp", KimGetUseForDNGSidecarXMP, nullptr, KimSetUseForDNGSidecarXMP, 1},
    {"WriteKeywordsToExif", KimGetWriteKeywordsToEXIF, nullptr, KimSetWriteKeywordsToEXIF, 1},
    {"ReadKeywordsFromIptc", KimGetReadKeywordsFromIPTC, nullptr, KimSetReadKeywordsFromIPTC, 1},
    {"WriteTextToExif", KimGetWriteTextToEXIF, nullptr, KimSetWriteTextToEXIF, 1},
    {"WriteTextToIptc", KimGetWriteTextToIPTC, nullptr, KimSetWriteTextToIPTC, 1},
    {"PrimaryIptcEncoding", KimInfoGetPrimaryIPTCEncoding, KimInfoSetPrimaryIPTCEncoding, nullptr, 0},
    {"PreserveSubsampling", KimGetPreserveSubsamplingSetting, nullptr, KimSetPreserveSubsamplingSetting, 1},
    {"ExifPreviews", KimIsExifPreviewsEnabled, nullptr, KimExifPreviewsEnable, 1},
    {"FullScreenPreview", KimGetUseFullScreenPreview, KimSetUseFullScreenPreview, nullptr, 0},
    {"LargePreview", KimGetUseLargePreview, KimSetUseLargePreview, nullptr, 1},
    {"Allow16BitsPerChannel", KimGetAllow16BitsPerChannel, KimSetAllow16BitsPerChannel, nullptr, 1},
    {"AutoRotate", KimGetAutoRotateImage, KimSetAutoRotateImage, nullptr, 1},
    {"ResizeOnAsymmetricResolution", KimGetResizeOnAsymmetricResolution, KimSetResizeOnAsymmetricResolution,
     nullptr, 1},
    {"FixCanonExposureValues", KimGetFixCanonExpositionValues, KimSetFixCanonExpositionValues, nullptr, 1},
    {"PreferMakerNote", KimGetPreferMakernoteOverExif, KimSetPreferMakernoteOverExif, nullptr, 0},
    {"FocalLengthPrecision", KimGetFocalLengthPrecision, KimSetFocalLengthPrecision, nullptr, -1},
    {"RawLargeThumb", KimRawGetUseLargeThumb, KimRawSetUseLargeThumb, nullptr, 0},
    {"RawInterpolation", KimRawGetInterpolation, KimRawSetInterpolation, nullptr, 0},
    {"FileToStreamMode", KimGetFileToStreamMode, KimSetFileToStreamMode, nullptr, 2},
};

using SettingsOptions = StartedLibrary;

}  // namespace

TEST_F(SettingsOptions, StartSetsEveryOptionToItsStartValue) {
  // 7 is no option's start value, so an option that the start leaves out is noticed. It also lies
  // within the ranges of the JPEG quality and the focal length precision, so neither refuses or
  // limits it.
  for (const IntOption& option : kOptions) Set(option, 7);
  KimSetApplicationName(L"Before");
  KIMDone();
  KIMInit();
  for (const IntOption& option : kOptions) EXPECT_EQ(option.get(), option.start_value) << option.name;
  EXPECT_STREQ(KimGetApplicationName(), L"");
}

TEST_F(SettingsOptions, SettersStoreValuesAndTheMarkedOnesAnswerOne) {
  for (const IntOption& option : kOptions) {
    // The JPEG quality's range has its own test.
    if (option.get == KimGetDefaultJpegQuality) continue;
    // All three values lie within the focal length precision's limits, so that option can stay in
    // the loop. The JPEG quality refuses 0 and has to be skipped.
    for (int value : {0, 1, 5}) {
      if (option.set_answering) EXPECT_EQ(option.set_answering(value), 1) << option.name << " " << value;
      else option.set(value);
      EXPECT_EQ(option.get(), value) << option.name << " " << value;
    }
  }
}

TEST_F(SettingsOptions, JpegQualityOutsideOneToHundredIsRefused) {
  struct Case {
    int quality;
    int answer;
    int stored;
  };
  for (const Case& c : {Case{0, 0, 95}, Case{101, 0, 95}, Case{-3, 0, 95}, Case{100, 1, 100}, Case{1, 1, 1}}) {
    // Going back to 95 before each case makes the cases independent: reading 95 after a refused
    // 101 shows that the old value was kept.
    KimSetDefaultJpegQuality(95);
    EXPECT_EQ(KimSetDefaultJpegQuality(c.quality), c.answer) << c.quality;
    EXPECT_EQ(KimGetDefaultJpegQuality(), c.stored) << c.quality;
  }
}

// A value out of range is moved to the nearest limit, unlike the JPEG quality, which keeps its old
// value: 12 is stored as 8 and -5 as -1.
TEST_F(SettingsOptions, FocalLengthPrecisionIsLimitedToMinusOneToEight) {
  struct Case {
    int precision;
    int stored;
  };
  for (const Case& c : {Case{-5, -1}, Case{-1, -1}, Case{0, 0}, Case{3, 3}, Case{8, 8}, Case{12, 8}}) {
    KimSetFocalLengthPrecision(c.precision);
    EXPECT_EQ(KimGetFocalLengthPrecision(), c.stored) << c.precision;
  }
}

TEST_F(SettingsOptions, RawInsideTiffIsAlwaysRecognised) {
  EXPECT_EQ(KimRawGetRecognizeInTiff(), 1);
  // The setter has no effect on what the getter answers.
  KimRawSetRecognizeInTiff(0);
  EXPECT_EQ(KimRawGetRecognizeInTiff(), 1);
}

TEST_F(SettingsOptions, RawAutoWhiteBalanceIsNotSetByTheStart) {
  KimRawSetUseAutoWB(1);
  // A full stop and start runs between setting and reading, yet the 1 is still there.
  KIMDone();
  KIMInit();
  EXPECT_EQ(KimRawGetUseAutoWB(), 1);
  // Since a start does not reset this option, the test clears it by hand so that later tests do
  // not inherit it.
  KimRawSetUseAutoWB(0);
  EXPECT_EQ(KimRawGetUseAutoWB(), 0);
}

TEST_F(SettingsOptions, ApplicationNameKeepsAtMost254Characters) {
  const std::wstring long_name(300, L'n');
  KimSetApplicationName(long_name.c_str());
  // Of the 300 characters the first 254 remain; a longer name is cut and not refused.
  EXPECT_EQ(std::wstring(KimGetApplicationName()), long_name.substr(0, 254));

  KimSetApplicationName(L"Kelvo Photo");
  EXPECT_STREQ(KimGetApplicationName(), L"Kelvo Photo");

  // A null name clears the stored one, and the getter then gives an empty text instead of null.
  KimSetApplicationName(nullptr);
  EXPECT_STREQ(KimGetApplicationName(), L"");
}
