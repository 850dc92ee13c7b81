// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata page: each switch committed to the record, its registry value and the support
// library, with the change bits of the read sources; the two inverted text switches hidden
// unless all settings are shown; the source list offering XMP only while XMP is read.
#include "klu/dialogs/preferences/metadata_page.h"

#include <filesystem>
#include <string>

#include "kba/kim_info.h"
#include "kba/kim_info_files.h"
#include "kba/kim_settings.h"
#include "klu/dialogs/preferences/tests/one_page_sheet.h"
#include "tests/support/photo_tools.h"

namespace {

constexpr wchar_t kKey[] = L"Preferences\\Info";
using P = CSetupInfoPage;
using MetadataPageTest = PreferencePageTest;

TEST_F(MetadataPageTest, EachSwitchReachesTheRecordTheRegistryAndTheLibrary) {
  KbaSaveRegIntW(L"", L"ShowAllSettings", 1, 0);
  const struct {
    int id;
    const wchar_t* value;
    int (*library)();
    bool sourceBits;
  } cases[] = {
      {P::kKeepMakerNoteId, L"ExifKeepMakerNote", KimExifGetKeepMakerNote, false},
      {P::kDngSidecarId, L"DNGSidecarXMP", KimGetUseForDNGSidecarXMP, true},
      {P::kWriteKeywordsToExifId, L"WriteKeywsToExif", KimGetWriteKeywordsToEXIF, false},
      {P::kReadKeywordsFromIptcId, L"ReadKeywsFromIPTC", KimGetReadKeywordsFromIPTC, false},
      {P::kNoTextToExifId, L"WriteTextToEXIF11", KimGetWriteTextToEXIF, false},
      {P::kNoTextToIptcId, L"WriteTextToIPTC11", KimGetWriteTextToIPTC, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.value)));
    KbaDeleteRegKeyW(nullptr, kKey);
    KbaSaveRegIntW(kKey, c.value, 1, 0);
        Open<P>();
    const bool inverted = c.id == P::kNoTextToExifId || c.id == P::kNoTextToIptcId;
    EXPECT_EQ(Checked(c.id), !inverted);
    Click(c.id);
    EXPECT_TRUE(Modified());
    Apply();
    EXPECT_EQ(StoredInt(kKey, c.value), 0);
    EXPECT_EQ(c.library(), 0);
    const uint32_t sourceBits = OC_INFO_SOURCE | OC_INFO_REINDEX;
    EXPECT_EQ(coordinator_->ChangeMask & sourceBits, c.sourceBits ? sourceBits : 0u);
  }
}

TEST_F(MetadataPageTest, TheTextSwitchesAreHiddenUnlessAllSettingsShowButStillReset) {
  KbaSaveRegIntW(kKey, L"WriteTextToEXIF11", 0, 0);
    Open<P>();
  EXPECT_FALSE(Visible(P::kNoTextToExifId));
  EXPECT_FALSE(Visible(P::kNoTextToIptcId));
  EXPECT_FALSE(Visible(P::kAllSettingsNoteId));
  Defaults();
  EXPECT_TRUE(Modified()) << "texts to EXIF are written by default";
  Apply();
  EXPECT_EQ(StoredInt(kKey, L"WriteTextToEXIF11"), 1);
  EXPECT_TRUE(KimGetWriteTextToEXIF());
}

TEST_F(MetadataPageTest, TheSourceListOffersXmpOnlyWhileXmpIsReadAndTheDefaultsTurnItOn) {
  KbaSaveRegIntW(kKey, L"AdobeXMP", 0, 0);
  KbaSaveRegIntW(kKey, L"ReadFrom", 4, 0);
    Open<P>();
  EXPECT_EQ(ComboCount(P::kReadFromId), 2);
  EXPECT_EQ(Chosen(P::kReadFromId), -1) << "the stored XMP source is not offered";
  Choose(P::kReadFromId, 1);
  EXPECT_TRUE(Modified());
  Defaults();
  EXPECT_EQ(ComboCount(P::kReadFromId), 3);
  EXPECT_EQ(Chosen(P::kReadFromId), 2);
  Apply();
  EXPECT_EQ(StoredInt(kKey, L"AdobeXMP"), 1);
  EXPECT_EQ(StoredInt(kKey, L"ReadFrom"), 4);
  EXPECT_TRUE(KimGetReadFromAdobeXMP());
  EXPECT_EQ(KimInfoGetPrimarySourceRead(), 4);
  EXPECT_NE(coordinator_->ChangeMask & OC_INFO_SOURCE, 0u);
}

// What a switch committed on the page does to a photo's texts written afterwards, as exiftool
// reads the file: the title and keywords written as the library's texts call writes them.
TEST_F(MetadataPageTest, CommittedSwitchesShowInPhotosWrittenAfterwards) {
  KELVO_NEED_CORPORA();
  KbaSaveRegIntW(L"", L"ShowAllSettings", 1, 0);
  const struct {
    int id;  // 0: no switch clicked
    std::string description, keywords;
  } cases[] = {
      {0, "Harbour at dawn", "boats;sea"},
      {P::kNoTextToExifId, "", "boats;sea"},
      {P::kWriteKeywordsToExifId, "Harbour at dawn", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    KbaSaveRegIntW(kKey, L"WriteTextToEXIF11", 1, 0);
    KbaSaveRegIntW(kKey, L"WriteKeywsToExif", 1, 0);
    Open<P>();
    if (c.id != 0) Click(c.id);
    Apply();
    const auto photo = WritableCorpusPhoto("Canon.jpg");
    ASSERT_TRUE(KimSetImageTextDataW(photo.wstring().c_str(), L"Harbour at dawn", nullptr, nullptr, nullptr,
                                     L"boats\0sea\0", nullptr, 0, kKimTextTitle | kKimTextKeywords));
    EXPECT_EQ(ExifValue(photo, "EXIF:ImageDescription"), c.description);
    EXPECT_EQ(ExifValue(photo, "EXIF:XPKeywords"), c.keywords);
  }
}


// The character-set list stores a code page, which the library uses for IPTC texts without a
// marker: a photo's legacy IPTC text written afterwards stays in the chosen code page (no
// CodedCharacterSet), while the Western default turns texts it cannot hold into UTF-8.
TEST_F(MetadataPageTest, TheChosenCharacterSetIsTheCodePageOfIptcTextsWrittenAfterwards) {
  const struct {
    int entry;
    int codePage;
    std::string marker;
  } cases[] = {{0, 0, "UTF8"}, {2, 1251, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    KbaSaveRegIntW(kKey, L"IPTCCharset", 1253, 0);
    Open<P>();
    Choose(P::kIptcCharsetId, c.entry);
    Apply();
    EXPECT_EQ(StoredInt(kKey, L"IPTCCharset"), c.codePage);
    EXPECT_EQ(KimInfoGetPrimaryIPTCEncoding(), c.codePage);
    const auto photo = kelvo::test::MakeTempDir("charset") / "harbour.jpg";
    MakeTaggedPhoto(photo, {"-IPTC:ObjectName=Harbour"});
    ASSERT_TRUE(KimSetImageTextDataW(photo.wstring().c_str(), L"Гавань", nullptr, nullptr, nullptr, nullptr, nullptr,
                                     0, kKimTextTitle));
    EXPECT_EQ(ExifValue(photo, "IPTC:CodedCharacterSet"), c.marker);
    const std::string charset = c.codePage == 0 ? "UTF8" : "cp" + std::to_string(c.codePage);
    const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool",
                                              {"-s3", "-charset", "iptc=" + charset, "-IPTC:ObjectName", photo.string()});
    EXPECT_EQ(tool.out, "Гавань\n");
  }
  KimInfoSetPrimaryIPTCEncoding(0);
}

}  // namespace
