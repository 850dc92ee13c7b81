// SPDX-License-Identifier: GPL-3.0-or-later
// The option block: setters that mark their change bits always or on change, clamped sizes,
// the cache format rule, exact format names, the special accessors, the colour and metadata
// options taken from the bitmap core, the colour labels and the plug-in folder list.
#include "klu/shell/options/options_record.h"

#include <gtest/gtest.h>

#include <string>

#include "kba/kim_icm.h"
#include "kba/kim_info.h"
#include "kba/kim_settings.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "platform/win/file_ops.h"

namespace {

// Most checks compare the whole mask, not one bit, so a setter that marks an extra bit fails too.
// Bits add up until ClearChanges, which is why it separates the steps.
TEST(OptionsRecord, SettersMarkTheirBitsAlwaysOrOnChange) {
  CKluCoordinator options;
  options.SetUIColorTheme(3);
  EXPECT_EQ(options.ChangeMask, OC_LOOK) << "always, even with the same value";
  options.ClearChanges();
  // No bit after setting 3 means 3 is the starting quality; 2 is then the first real change.
  options.SetImageQuality(3);
  EXPECT_EQ(options.ChangeMask, 0u) << "on change only";
  options.SetImageQuality(2);
  EXPECT_EQ(options.ChangeMask, OC_IMAGE_QUALITY);
  options.ClearChanges();
  // Flags are compared as on or off, not as numbers: the step to 2 marks nothing, the step to 0
  // does.
  options.SetEnableHilite(2);
  EXPECT_EQ(options.ChangeMask, 0u) << "a flag from 1 to 2 stays on";
  options.SetEnableHilite(0);
  EXPECT_EQ(options.ChangeMask, OC_HILITE);
  options.ClearChanges();
  // One setter may mark several bits; this one marks both the rotation and the rebuilding of
  // thumbnails.
  options.SetAutoRotate(FALSE);
  EXPECT_EQ(options.ChangeMask, OC_ROTATION | OC_THUMB_REBUILD);
  // This bit goes to the second mask. The rotation bits are still in the first one, so the
  // ClearChanges below has to empty two masks that are both in use.
  options.SetViewerLoop(FALSE);
  EXPECT_EQ(options.ChangeMask2, OC2_VIEWER);
  options.ClearChanges();
  EXPECT_EQ(options.ChangeMask | options.ChangeMask2, 0u);
}

// Sizes are limited before they are compared with the stored ones, so a change outside the limits
// may be no change at all.
TEST(OptionsRecord, SizesAreClampedAndTheCacheFormatNeedsAKnownFormat) {
  CKluCoordinator options;
  // The width 10 is raised to 48 and the height 500 is lowered to 320.
  options.SetThumbSize(10, 500);
  EXPECT_EQ(options.GetThumbSizeX(), 48);
  EXPECT_EQ(options.GetThumbSizeY(), 320);
  EXPECT_EQ(options.ChangeMask, OC_FOLDER_PREVIEWS | OC_THUMB_REBUILD);
  options.ClearChanges();
  // 1 and 1000 again become 48 and 320, the pair already stored.
  options.SetThumbSize(1, 1000);
  EXPECT_EQ(options.ChangeMask, 0u) << "the clamped size is the same";
  // Format 30 is refused together with its compression: the format stays 0 and the compression
  // reads 75, not 10. Format 90 is accepted below.
  options.SetCacheFormat(30, 10);
  EXPECT_EQ(options.GetCacheFormat(), 0);
  EXPECT_EQ(options.GetCacheCompression(), 75);
  options.SetCacheFormat(90, 80);
  EXPECT_EQ(options.GetCacheFormat(), 90);
  EXPECT_EQ(options.ChangeMask, OC_CACHE_FORMAT);
  // A cache size below the minimum is raised, so 5 reads back as 1000.
  options.SetCacheSize(5);
  EXPECT_EQ(options.GetCacheSize(TRUE), 1000);
  options.ClearChanges();
  // The first call only puts a path in place; its mark is cleared so that the mask shows the
  // effect of the second spelling alone.
  options.SetCachePathEx(L"/Cache");
  options.ClearChanges();
  options.SetCachePathEx(L"/cache");
  EXPECT_EQ(options.ChangeMask, 0u) << "cache paths compare without case";
}

// GetFormatEnabled has three answers: -1 while there is no list, 0 for a name the list lacks and 1
// for an enabled name.
TEST(OptionsRecord, FormatNamesAndSpecialAccessors) {
  CKluCoordinator options;
  EXPECT_EQ(options.GetFormatEnabled(L"JPG"), -1) << "no list yet";
  options.SetFormatNames({L"JPG", L"PNG"});
  EXPECT_EQ(options.GetFormatEnabled(L"JPG"), 1);
  EXPECT_EQ(options.GetFormatEnabled(L"jpg"), 0) << "names compare exactly";
  // The result tells whether the name was found, not the new state: PNG gives 1 although it is
  // being switched off, and the unlisted TIF gives 0.
  EXPECT_EQ(options.SetFormatEnabled(L"PNG", 0), 1);
  EXPECT_EQ(options.ChangeMask, OC_FORMATS);
  EXPECT_EQ(options.SetFormatEnabled(L"TIF", 0), 0);
  // The prefetching flag itself stays on. Passing FALSE combines it with the cache switch, passing
  // TRUE reads it alone.
  options.SetCacheEnabled(FALSE);
  EXPECT_FALSE(options.GetPrefetching(FALSE)) << "prefetching counts only with the cache";
  EXPECT_TRUE(options.GetPrefetching(TRUE));
  // Off is stored as 13, not 0, so the field must be read through its getter and not tested for
  // zero.
  options.SetShowTimelineIndexingMessage(FALSE);
  EXPECT_EQ(options.nNavigatorShowTimelineIndexingMessage, 13);
  EXPECT_FALSE(options.GetShowTimelineIndexingMessage());
  // A null text is stored as an empty one, so the getter still returns a string that can be
  // compared.
  options.SetInfoString(nullptr);
  EXPECT_STREQ(options.GetInfoString(), L"");
  // No setter for these two was called, so these are the starting values.
  EXPECT_EQ(options.GetThumbSizeX(), 160);
  EXPECT_EQ(options.GetFilterPreviewTimer(), 300);
}

}  // namespace

namespace {

// The text getter returns what was set, while GetCropFixedSizes returns the pairs parsed from it.
TEST(OptionsRecord, CropListsParseTheirPairsOrFallBack) {
  CKluCoordinator options;
  std::wstring text;
  options.GetCropFixedSizeText(text);
  EXPECT_EQ(text, L"1x1");
  // Both x and X separate the numbers. The entry 5 has no second number and is dropped without
  // spoiling the two good pairs.
  ASSERT_TRUE(options.SetCropFixedSize(L"4x3;16X9;5"));
  EXPECT_EQ(options.GetCropFixedSizes(), (std::vector<std::pair<int, int>>{{4, 3}, {16, 9}}));
  EXPECT_EQ(options.ChangeMask, OC_CROP);
  // The only entry has no valid height, so the built-in list replaces the text. A lone separator,
  // set next, is kept as it is.
  options.SetCropFixedSize(L"4xa");
  options.GetCropFixedSizeText(text);
  EXPECT_EQ(text, L"640x480;800x600;1024x768;1280x960;1600x1200") << "the built-in list";
  options.SetCropFixedSize(L";");
  options.GetCropFixedSizeText(text);
  EXPECT_EQ(text, L";");
  // Aspects may have a fraction, and 1.5 keeps its written form in the text.
  options.SetCropFixedAspect(L"1.5x1;16x9");
  options.GetCropFixedAspectText(text);
  EXPECT_EQ(text, L"1.5x1;16x9");
}

TEST(OptionsRecord, EditorColourCropAlphaAndCertificate) {
  CKluCoordinator options;
  // The colour does not read back as set: each channel goes in as 128 and comes out as 123.
  options.SetEditorBkColor(0x808080);
  EXPECT_EQ(options.GetEditorBkColor(), 0x7B7B7Bu);
  EXPECT_EQ(options.ChangeMask, OC_EDITOR_BKCOLOR);
  options.SetEditorCropDarkenAlpha(300);
  EXPECT_EQ(options.GetEditorCropDarkenAlpha(), 255);
  options.SetEditorCropDarkenAlpha(-5);
  EXPECT_EQ(options.GetEditorCropDarkenAlpha(), 0);
  BYTE serial[30];
  // Each byte holds its position plus one, so the value 20 at index 19 shows that the first 20
  // bytes were kept in order and the other ten cut off.
  for (int i = 0; i < 30; ++i) serial[i] = static_cast<BYTE>(i + 1);
  options.SetCertificateInfo(serial, 30, "Issuer");
  // The buffer is longer than the 20 bytes reported, because the check below also reads a zero
  // right after them.
  BYTE back[24];
  DWORD length = 0;
  std::string issuer;
  options.GetCertificateInfo(back, &length, &issuer);
  EXPECT_EQ(length, 20u);
  EXPECT_EQ(back[19], 20);
  EXPECT_EQ(back[20], 0);
  EXPECT_EQ(issuer, "Issuer");
  options.ClearChanges();
  options.SetBlowoutsDecolorize(TRUE);
  EXPECT_EQ(options.ChangeMask, OC_BLOWOUTS);
}

TEST(OptionsRecord, TheScratchFolderFallsBackToTheTemporaryFolderAndUserAppsAreCopied) {
  CKluCoordinator options;
  // The temporary folder differs between machines, so the expected path is asked from the system.
  wchar_t temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  EXPECT_STREQ(options.GetEditorScratchPath(), temp);
  options.SetEditorScratchPath(L"/srv/scratch/");
  EXPECT_STREQ(options.GetEditorScratchPath(), L"/srv/scratch/");
  // An empty path does not stay empty but brings the temporary folder back. None of these calls
  // marks a change bit.
  options.SetEditorScratchPath(L"");
  EXPECT_STREQ(options.GetEditorScratchPath(), temp);
  EXPECT_EQ(options.ChangeMask, 0u);
  CUserAppList apps;
  const unsigned id = apps.AddApp(L"Viewer", L"/usr/bin/viewer");
  apps.AddAppToExtension(L"jpg", id);
  options.SetUserApps(apps);
  // Emptying the source after handing it over shows that the options hold their own copy, with the
  // ids unchanged.
  apps.Clear();
  CUserAppList back;
  options.GetUserApps(back);
  ASSERT_EQ(back.Apps().size(), 1u);
  EXPECT_EQ(back.Apps()[0].path, L"/usr/bin/viewer");
  EXPECT_EQ(back.Extensions()[0].appIds[0], id);
}

TEST(OptionsRecord, ColourAndMetadataOptionsStartFromTheBitmapCore) {
  KbaInit();
  // These values must be set before the options are constructed, because the constructor takes its
  // start values from the core.
  KimExifSetKeepMakerNote(0);
  KimInfoSetPrimarySourceRead(2);
  CKluCoordinator options;
  EXPECT_FALSE(options.GetExifKeepMakerNote());
  EXPECT_EQ(options.GetReadFrom(), 2);
  EXPECT_EQ(options.GetUseICM(), KimICMGetUseICM());
  // The core may return null where the options return an empty text, and EXPECT_STREQ treats the
  // two as different.
  EXPECT_STREQ(options.GetWorkingSpaceProfile(), KimICMGetWorkingProfilePath() ? KimICMGetWorkingProfilePath() : L"");

  EXPECT_EQ(options.SetMonitorProfile(nullptr), 1);
  EXPECT_STREQ(options.GetMonitorProfile(), L"");
  EXPECT_EQ(options.ChangeMask, OC_PROFILES);
  options.ClearChanges();
  options.SetWorkingSpaceProfile(L"/profiles/wide.icc");
  // Passing back the current value makes this a call without any change, yet it still marks its
  // bit.
  options.SetConvertToWorkingSpace(options.GetConvertToWorkingSpace());
  EXPECT_EQ(options.ChangeMask, OC_PROFILES | OC_USE_ICM) << "always, even unchanged";
  options.ClearChanges();
  options.SetAutoAssign(2);
  options.SetPrintMode(1);
  EXPECT_EQ(options.ChangeMask, 0u);

  // Metadata flags store and mark only a change between off and on.
  options.SetAdobeXMP(TRUE);
  // The mask stays 0 over both calls, so the option was on from the start.
  options.SetAdobeXMP(2);
  EXPECT_EQ(options.ChangeMask, 0u);
  EXPECT_EQ(options.GetAdobeXMP(), KimGetReadFromAdobeXMP()) << "2 is no change from on";
  // Negating the current value forces a real change whatever the option started with.
  options.SetDNGSidecarXMP(!options.GetDNGSidecarXMP());
  EXPECT_EQ(options.ChangeMask, OC_INFO_SOURCE | OC_INFO_REINDEX);
  options.ClearChanges();
  // 2 is the source given to the core at the top, so it is no change here; 4 is.
  options.SetReadFrom(2);
  EXPECT_EQ(options.ChangeMask, 0u);
  options.SetReadFrom(4);
  EXPECT_EQ(options.ChangeMask, OC_INFO_SOURCE | OC_INFO_REINDEX);
  options.ClearChanges();
  // This setter stores the new value but marks nothing.
  options.SetWriteKeywsToExif(FALSE);
  EXPECT_FALSE(options.GetWriteKeywsToExif());
  EXPECT_EQ(options.ChangeMask, 0u);
  // These two settings belong to the core and not to the options object, so they are set to 1 here
  // for whatever runs later.
  KimExifSetKeepMakerNote(1);
  KimInfoSetPrimarySourceRead(1);
  KbaDone();
}

TEST(OptionsRecord, TheColourLabelTableIsTheBitmapCoresAndStartsBuiltIn) {
  KbaInit();
  sLabelInfo changed[2] = {{L"Keep", RGB(0, 200, 0)}, {L"Print", RGB(0, 0, 255)}};
  // The core gets two other labels first, so the count below shows that the constructor replaced
  // them. A null array asks for the count alone.
  KimInfoSetLabelInfo(2, changed);
  CKluCoordinator options;
  int count = 0;
  ASSERT_TRUE(options.GetLabelInfo(&count, nullptr));
  int builtin = 0;
  ASSERT_TRUE(KimInfoGetDefaultLabelInfo(&builtin, nullptr));
  EXPECT_EQ(count, builtin) << "construction installs the built-in labels";
  EXPECT_TRUE(options.SetLabelInfo(2, changed));
  EXPECT_EQ(options.ChangeMask, OC_LABELS);
  sLabelInfo read[kInfoMaxLabels]{};
  // The count goes in as the room in the array. The array starts zeroed, so the entry after the
  // two labels reads as empty.
  count = kInfoMaxLabels;
  ASSERT_TRUE(options.GetLabelInfo(&count, read));
  EXPECT_STREQ(read[1].name, L"Print");
  EXPECT_EQ(read[1].color, RGB(0, 0, 255));
  EXPECT_STREQ(read[2].name, L"");
  KbaDone();
}

TEST(OptionsRecord, ThePluginFolderListIsCopiedAndWrittenAtOnce) {
  // A root of its own keeps the test's values apart from other settings.
  KbaSetRegRoot("Software\\KelvoOptionsTest");
  CKluCoordinator options;
  EXPECT_EQ(options.GetPluginPathList(), nullptr);
  // Paths are divided by a zero and the list ends with two, the second one added by the compiler.
  // The 26 characters compared below are 12 for the first path, 1 for the zero and 13 for the
  // second path.
  const wchar_t list[] = L"/opt/filters\0/home/ann/8bf\0";
  options.SetPluginPathList(list);
  ASSERT_NE(options.GetPluginPathList(), nullptr);
  EXPECT_EQ(std::wstring(options.GetPluginPathList(), 26), std::wstring(list, 26));
  // Reading the registry directly, with no save call before, shows that the setter wrote the list
  // itself. The caller owns the returned array and frees it with delete[].
  wchar_t* stored = KbaLoadRegDNTStringW(L"Preferences\\General", L"8bfPluginPathList", nullptr, 0);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(std::wstring(stored, 26), std::wstring(list, 26));
  delete[] stored;
  // An empty list removes the stored value too, so both reads give null instead of an empty list.
  options.SetPluginPathList(L"");
  EXPECT_EQ(options.GetPluginPathList(), nullptr);
  EXPECT_EQ(KbaLoadRegDNTStringW(L"Preferences\\General", L"8bfPluginPathList", nullptr, 0), nullptr);
}

}  // namespace
