// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's settings groups in the registry: defaults, a group written and read
// back whole, the old product footers replaced, the paper
// saver's placeholder list (empty without its count, no stale entries after a shorter save),
// the calendar's date taken from the wizard, and the calendar page format shared by templates.
#include "klu/publish/publisher/publisher_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "kba/code_pages.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/publish/publisher/tests/application_texts.h"

namespace {

// Preset keys for the image text and paper saver tests, each one level below its group's base key.
// Tests can share a key because the fixture clears the registry root around each test.
const std::wstring kPreset = std::wstring(kPublishDtiKey) + L"\\Mine";
const std::wstring kSaverPreset = std::wstring(kPublishPaperSaverKey) + L"\\Mine";

class PublisherSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The root moves to a key of the test's own before the deletion, so that the deletion below
    // acts there and values left by a run that broke off are gone.
    KbaSetRegRoot("Software\\KelvoPublisherSettingsTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  void TearDown() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }
  ApplicationTexts texts_;
};

TEST_F(PublisherSettingsTest, ImageTextDefaults) {
  ImageTextSettings s;
  // A value other than the default 4, so that the check below proves the load overwrites what the
  // structure held.
  s.columns = 9;
  LoadImageTextSettings(s, kPreset, TRUE);
  EXPECT_EQ(4, s.columns);
  EXPECT_EQ(5, s.rows);
  EXPECT_EQ(static_cast<int>(0x80FFFFFF), s.clrPageBk);
  EXPECT_EQ(210000, s.pageFormat.formatWidth);
  EXPECT_EQ(L"{DATE}", s.wcsHeader);
  EXPECT_EQ(L"{PAGE} / {PAGES}", s.wcsFooter);
  EXPECT_EQ(L"{TC}", s.wcsImgHeader);
  EXPECT_EQ(L"{NAME#S:\".\"}{EXT}", s.wcsImgFooter);
  EXPECT_EQ(10.0f, s.header.textSize);
  EXPECT_EQ(8.0f, s.footer.textSize);
  EXPECT_EQ(2, s.footer.horzAlignment);
  EXPECT_EQ(1, s.imgFooter.horzAlignment);
  EXPECT_EQ(L"Arial", s.imgHeader.faceName);  // fontconfig stands in an installed face when drawn
  EXPECT_EQ(KvdGetUserDefaultCharSet(), s.header.charset);
  EXPECT_FALSE(s.bHeader);
  EXPECT_TRUE(s.bFooter);
}

TEST_F(PublisherSettingsTest, AnImageTextPresetReadsBackWhole) {
  ImageTextSettings s;
  LoadImageTextSettings(s, kPreset, TRUE);
  s.pageFormat = {1, 215900, 279400, 6350, 7000, 8000, 9000};
  s.columns = 3;
  s.spaceDY = 1234;
  s.imgFooterBK = {0x112233, 250, static_cast<int>(0x80445566)};
  s.bImageBK = TRUE;
  s.imgHeader.faceName = L"Liberation Serif";
  // 11.5 and 1.25 are exact in binary, so the exact comparisons further down do not depend on how
  // the number is rounded when stored.
  s.imgHeader.textSize = 11.5f;
  s.imgHeader.lineSpacing = 1.25f;
  s.imgHeader.bold = TRUE;
  s.imgHeader.useBk = TRUE;
  s.wcsImgHeader = L"{II} of {IC}";
  SaveImageTextSettings(s, kPreset);
  ImageTextSettings back;
  LoadImageTextSettings(back, kPreset, FALSE);
  EXPECT_EQ(1, back.pageFormat.units);
  EXPECT_EQ(279400, back.pageFormat.formatHeight);
  EXPECT_EQ(9000, back.pageFormat.borderBottom);
  EXPECT_EQ(3, back.columns);
  EXPECT_EQ(1234, back.spaceDY);
  EXPECT_EQ(0x112233, back.imgFooterBK.clrBkPen);
  EXPECT_EQ(250, back.imgFooterBK.penWidth);
  EXPECT_EQ(static_cast<int>(0x80445566), back.imgFooterBK.clrBkFill);
  EXPECT_TRUE(back.bImageBK);
  EXPECT_EQ(L"Liberation Serif", back.imgHeader.faceName);
  EXPECT_EQ(11.5f, back.imgHeader.textSize);
  EXPECT_EQ(1.25f, back.imgHeader.lineSpacing);
  EXPECT_TRUE(back.imgHeader.bold);
  EXPECT_TRUE(back.imgHeader.useBk);
  EXPECT_FALSE(back.header.useBk);
  EXPECT_EQ(L"{II} of {IC}", back.wcsImgHeader);
  // Reads past the loader with 0 as the fallback, so a 1 can only come from the stored value.
  EXPECT_EQ(1, KbaLoadRegIntW(kPreset.c_str(), L"units", 0, 0, 0, 0)) << "the values lie under the preset's key";
}

TEST_F(PublisherSettingsTest, EmptyKeySavesAsLastUsedAndOldFootersGiveWayToTheDefault) {
  // The first three texts must come back as the default footer. The one ending in 12 is the
  // counter-case and must survive unchanged, which the conditional below tells apart.
  for (const wchar_t* old : {L"Kelvo Lumiva 9", L"Kelvo Lumiva 10", L"Kelvo Lumiva 11", L"Kelvo Lumiva 12"}) {
    ImageTextSettings s;
    LoadImageTextSettings(s, L"", TRUE);
    s.wcsFooter = old;
    SaveImageTextSettings(s, L"");
    ImageTextSettings back;
    // The save went to an empty key; reading from the base key plus the suffix proves that this is
    // where it landed.
    LoadImageTextSettings(back, std::wstring(kPublishDtiKey) + kLastUsedSuffix, FALSE);
    EXPECT_EQ(std::wstring(old) == L"Kelvo Lumiva 12" ? std::wstring(old) : L"{PAGE} / {PAGES}", back.wcsFooter)
        << "footer " << std::string(old, old + std::wcslen(old));
  }
}

TEST_F(PublisherSettingsTest, PaperSaverPlaceholders) {
  PaperSaverSettings defaults;
  LoadPaperSaverSettings(defaults, kSaverPreset, TRUE);
  ASSERT_EQ(1u, defaults.placeholders.size());
  EXPECT_EQ(101600, defaults.placeholders[0].dx);
  EXPECT_EQ(152400, defaults.placeholders[0].dy);
  EXPECT_EQ(2, defaults.placeholders[0].count);

  // Nothing is saved under this key yet, so this load must stay ahead of the first save; with
  // FALSE the default placeholder does not step in.
  PaperSaverSettings first_use;
  LoadPaperSaverSettings(first_use, kSaverPreset, FALSE);
  EXPECT_TRUE(first_use.placeholders.empty()) << "a group without placeHolderCount has no placeholders";

  PaperSaverSettings s = defaults;
  s.nPHBorder = 3000;
  s.placeholders = {{90000, 130000, 8}, {100000, 150000, 3}, {50000, 50000, 1}};
  SavePaperSaverSettings(s, kSaverPreset);
  // Three entries are saved first and one after them, so the second save has to remove what the
  // first left beyond its own list.
  s.placeholders.resize(1);
  SavePaperSaverSettings(s, kSaverPreset);
  PaperSaverSettings back;
  LoadPaperSaverSettings(back, kSaverPreset, FALSE);
  ASSERT_EQ(1u, back.placeholders.size());
  EXPECT_EQ(90000, back.placeholders[0].dx);
  EXPECT_EQ(8, back.placeholders[0].count);
  EXPECT_EQ(3000, back.nPHBorder);
  // A leftover entry would give its stored dx here; -1 is the fallback for a missing value.
  EXPECT_EQ(-1, KbaLoadRegIntW((kSaverPreset + L"\\placeHolder2").c_str(), L"dx", -1, 0, 0, 0))
      << "a shorter list leaves no stale placeholder behind";
}

TEST_F(PublisherSettingsTest, CalendarGroup) {
  // Only the file name of the template enters the key, so a template keeps its settings when its
  // directory changes.
  const std::wstring key = CalendarTemplateKey(L"/opt/kelvo/Publish/Months.KPT") + kLastUsedSuffix;
  EXPECT_EQ(L"Dialogs\\Publish\\Calendar\\Months.KPT\\LastUsed", key);
  EXPECT_EQ(L"Dialogs\\Publish\\Calendar", CalendarTemplateKey(L""));

  CalendarSettings s;
  s.defaultFont = L"DejaVu Sans";
  s.defaultCharset = 0;
  LoadCalendarSettings(s, key, TRUE, {2027, 3, 10});
  EXPECT_EQ(0x15231401u, s.record.flags);
  EXPECT_EQ(6u, s.record.flagsEx);
  EXPECT_EQ(0xE6E6E6, s.record.clrWeekLineColor);
  EXPECT_EQ(L"DejaVu Sans", CalendarStyleFace(s.record.dayStyle));
  EXPECT_EQ(0.2f, s.record.extraTextStyle.relSize);
  EXPECT_EQ(0x0000FF, s.record.specialDayStyle.colour);
  EXPECT_EQ(2027, s.record.year);

  s.record.flags = 0x15231402;
  s.record.nDayFrameWidth = 750;
  s.record.dayStyle.bold = 1;
  s.record.monthStyle.relSize = 1.5f;
  // An empty key sends the group to LastUsed below the template key, the place the next check
  // reads directly.
  SaveCalendarSettings(s, L"", CalendarTemplateKey(L"/opt/kelvo/Publish/Months.KPT"));
  EXPECT_EQ(2027, KbaLoadRegIntW(key.c_str(), L"nYear", 0, 0, 0, 0));

  CalendarSettings back;
  back.defaultFont = L"DejaVu Sans";
  // The date passed in wins over the stored one: nYear holds 2027, as checked above, yet the
  // record gets 2030.
  LoadCalendarSettings(back, key, FALSE, {2030, 1, 1});
  EXPECT_EQ(0x15231402u, back.record.flags);
  EXPECT_EQ(750, back.record.nDayFrameWidth);
  EXPECT_EQ(1, back.record.dayStyle.bold);
  EXPECT_EQ(1.5f, back.record.monthStyle.relSize);
  EXPECT_EQ(2030, back.record.year) << "the stored year has no effect";
  EXPECT_EQ(1, back.record.month);

  // Nothing is stored for this template, so FALSE falls back to the default flags, ending in 01,
  // and not to the 02 saved for Months.
  CalendarSettings other;
  LoadCalendarSettings(other, CalendarTemplateKey(L"/opt/kelvo/Publish/Weeks.KPT") + kLastUsedSuffix, FALSE,
                       {2030, 1, 1});
  EXPECT_EQ(0x15231401u, other.record.flags) << "another template keeps its own last used settings";
}

TEST_F(PublisherSettingsTest, TheCalendarPageFormatIsSharedAndApartFromThePresets) {
  // US Letter in thousandths of a millimetre: 8.5 inches x 25400 = 215900 and 11 x 25400 = 279400.
  PageFormat letter{1, 215900, 279400, 5000, 5000, 5000, 5000};
  // Takes no template key, which is why both templates below get this format.
  SaveCalendarPageFormat(letter);
  CalendarSettings months, weeks;
  LoadCalendarSettings(months, CalendarTemplateKey(L"Months.KPT"), FALSE, {2027, 1, 1});
  LoadCalendarSettings(weeks, CalendarTemplateKey(L"Weeks.KPT"), FALSE, {2027, 1, 1});
  EXPECT_EQ(215900, months.pageFormat.formatWidth);
  EXPECT_EQ(1, weeks.pageFormat.units);
  // The structure held 215900 from the load before; TRUE passes over the shared format and puts
  // the default width back.
  LoadCalendarSettings(weeks, CalendarTemplateKey(L"Weeks.KPT"), TRUE, {2027, 1, 1});
  EXPECT_EQ(210000, weeks.pageFormat.formatWidth);
}

}  // namespace
