// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher wizard on the headless host over a folder of photos made by ImageMagick:
// the type page's choice and the pages each type brings, the type given by the caller, the
// skipped first page, the settings groups saved as last used when their pages are left and
// loaded again by the next run, the calendar keys, the calendar's stored language and own names,
// and the values kept across runs.
#include "klu/publish/publisher/publish_wizard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/folder_api.h"
#include "kba/kim.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/publish/publisher/own_names_record.h"
#include "klu/publish/publisher/publish_image_select.h"
#include "klu/publish/publisher/publish_type_page.h"
#include "klu/publish/publisher/tests/publish_wizard_fixture.h"
#include "klu/utils/app_media_context.h"
#include "platform/com/com.h"
#include "platform/com/unknown.h"
#include "platform/ui/host_null.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

using publish_test::PublishWizardTest;

// Drives the wizard over three photos and checks its pages, its settings and what reaches the
// registry. Run shows it modally, performs the test's steps once it waits for input and then
// cancels it, so whatever a later run or StoredInt finds was stored in spite of the cancel. A test
// that needs a stored setting writes it before Run, since the wizard reads it while starting. Two
// tests also construct a wizard without showing it, to check a calculation or the values loaded by
// the constructor.
TEST_F(PublishWizardTest, EachTypeBringsItsPagesInOrderAndChoosingAgainReplacesThem) {
  // All four types end with the same three slots and differ in what comes before them. Paper saver
  // has to stay last, because the second run below expects the type chosen last.
  const struct {
    int type;
    std::vector<PublishSlot> slots;
  } cases[] = {
      {kTemplateLayout, {kTemplateSelectSlot, kAutoPlaceSlot, kImagePlaceSlot, kFinishSlot}},
      {kImageWithText, {kFormatSlot, kImageTextSlot, kAutoPlaceSlot, kImagePlaceSlot, kFinishSlot}},
      {kCalendarPublication,
       {kFormatSlot, kCalendar1Slot, kCalendar2Slot, kAutoPlaceSlot, kImagePlaceSlot, kFinishSlot}},
      {kPaperSaver, {kFormatSlot, kPaperSaverSlot, kAutoPlaceSlot, kImagePlaceSlot, kFinishSlot}},
  };
  // A type of -1 means that the caller gives none, so the type page takes part.
  Run(-1, nullptr, [&](CPublishWizard& wizard) {
    ASSERT_EQ(wizard.GetActivePage(), &wizard.GetImageSelectPage());
    ASSERT_EQ(wizard.GetImageSelectPage().GetImageCount(), 3);
    // Unchecking item 1 takes out b.jpg, which leaves a.jpg and c.jpg in their order once Next has
    // collected the paths.
    wizard.GetImageSelectPage().List().SetItemCheck(1, 0);
    wizard.PressButton(PSBTN_NEXT);
    ASSERT_EQ(wizard.GetImagePaths().size(), 2u);
    EXPECT_EQ(fs::path(kp::WideToUtf8(wizard.GetFirstImagePath())).filename(), "a.jpg");
    EXPECT_EQ(fs::path(kp::WideToUtf8(wizard.GetImagePaths()[1])).filename(), "c.jpg");
    ASSERT_EQ(wizard.GetActivePage(), wizard.GetTypePage());
    const HIMAGE strip = wizard.GetTypePage()->Picture(0).GetImage();
    ASSERT_TRUE(strip != 0) << "the type strip is shown";
    // Square cells side by side: one for each of the four types, the paper saver's the last.
    EXPECT_GE(KIMWidth(strip), static_cast<int>(CPublishType::kPictureIds.size()) * KIMHeight(strip));
    for (const auto& c : cases) {
      Choose(wizard, c.type);
      EXPECT_EQ(wizard.GetType(), c.type);
      EXPECT_EQ(StoredInt(kPublishKey, L"type"), c.type);
      EXPECT_EQ(Slots(wizard, 2), c.slots) << c.type;
      // Slots passes over a page that belongs to no slot, so the page count is compared as well:
      // pages left from the type before would show here.
      EXPECT_EQ(wizard.GetPageCount(), 2 + static_cast<int>(c.slots.size())) << c.type;
      EXPECT_EQ(wizard.GetActivePage(), wizard.GetSlotPage(c.slots.front())) << c.type;
      // Choose requires the type page to be active, so every round has to step back to it.
      wizard.PressButton(PSBTN_BACK);
    }
  });
  // The page opens on the type chosen last, in the next run too.
  Run(-1, nullptr, [&](CPublishWizard& wizard) {
    wizard.PressButton(PSBTN_NEXT);
    ASSERT_EQ(wizard.GetActivePage(), wizard.GetTypePage());
    EXPECT_EQ(wizard.GetTypePage()->type, kPaperSaver);
    EXPECT_EQ(::SendDlgItemMessageW(wizard.GetTypePage()->m_hWnd, CPublishType::kRadioIds[3], BM_GETCHECK, 0, 0),
              BST_CHECKED);
  });
}

TEST_F(PublishWizardTest, AGivenTypeSkipsTheTypePage) {
  Run(kPaperSaver, nullptr, [&](CPublishWizard& wizard) {
    // -1 means that the page is not in the sheet at all, rather than present and passed over.
    EXPECT_EQ(wizard.GetPageIndex(wizard.GetTypePage()), -1);
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetType(), kPaperSaver);
    EXPECT_EQ(wizard.GetActivePage(), wizard.GetSlotPage(kFormatSlot));
    // With the type page missing there is one head page, not two, and the five slots of the paper
    // saver follow it.
    EXPECT_EQ(Slots(wizard, 1).size(), 5u);
  });
}

TEST_F(PublishWizardTest, TheFirstPageIsSkippedOnlyWithoutAnOutputPath) {
  KbaSaveRegBOOLW(kPublishKey, L"SkipImageSelectPage", TRUE, 0);
  // With an output path the first page is shown even though the stored setting asks to skip it.
  const struct {
    const wchar_t* output;
    bool skipped;
  } cases[] = {{nullptr, true}, {L"/tmp/out.pdf", false}};
  for (const auto& c : cases) {
    Run(-1, c.output, [&](CPublishWizard& wizard) {
      EXPECT_EQ(wizard.GetActiveIndex(), c.skipped ? 1 : 0);
      // Skipping the page still collects all three photos. When it is shown, the list stays empty
      // until the page is left.
      EXPECT_EQ(wizard.GetImagePaths().size(), c.skipped ? 3u : 0u);
    });
  }
}

TEST_F(PublishWizardTest, LeavingAPageOfAGroupSavesItAsLastUsedForTheNextRun) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    wizard.PressButton(PSBTN_NEXT);
    ASSERT_EQ(wizard.GetActivePage(), wizard.GetSlotPage(kFormatSlot));
    // The settings are copied, changed and handed back through the setter, so the wizard can react
    // to the change.
    ImageTextSettings changed = wizard.m_imageText;
    changed.columns = 3;
    changed.wcsImgHeader = L"{NAME}";
    wizard.SetTextLayoutSettings(changed);
    // The order is width, height, left, top, right, bottom, as the checks for a top border of 6000
    // and a bottom border of 8000 confirm. The values differ so that a mix-up would show.
    wizard.SetTextLayoutFormat(148000, 210000, 5000, 6000, 7000, 8000);
    EXPECT_EQ(StoredInt(L"Dialogs\\Publish\\DTI\\LastUsed", L"columns"), -12345) << "saved only when left";
    // Leaving the format page with Next is what saves the group; the cancel that ends the run does
    // not undo it.
    wizard.PressButton(PSBTN_NEXT);
  });
  const wchar_t* lastUsed = L"Dialogs\\Publish\\DTI\\LastUsed";
  EXPECT_EQ(StoredInt(lastUsed, L"columns"), 3);
  EXPECT_EQ(StoredInt(lastUsed, L"formatWidth"), 148000);
  EXPECT_EQ(StoredInt(lastUsed, L"borderBottom"), 8000);
  // A new wizard must load the group by itself, so nothing is set before the checks in this run.
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.m_imageText.columns, 3);
    EXPECT_EQ(wizard.m_imageText.wcsImgHeader, L"{NAME}");
    EXPECT_EQ(wizard.m_imageText.pageFormat.borderTop, 6000);
    EXPECT_EQ(wizard.m_bTextLayoutValid, 1);
    EXPECT_NE(wizard.GetDocument().GetTemplateDocument(), nullptr) << "the layout is built for the type";
  });
}

TEST_F(PublishWizardTest, ALayoutThatDoesNotFitClearsItsFlagAndNext) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    wizard.PressButton(PSBTN_NEXT);
    // Borders of 15000 on both sides need 30000 of a page only 20000 wide, so no room is left for
    // the layout.
    wizard.SetTextLayoutFormat(20000, 20000, 15000, 15000, 15000, 15000);
    EXPECT_EQ(wizard.m_bTextLayoutValid, 0);
    EXPECT_EQ(wizard.GetDocument().GetTemplateDocument(), nullptr) << "the publication is reset";
    // The button is brought up to date by this call, which the test therefore repeats after the
    // second format.
    wizard.EnableNextForTextLayout();
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(wizard.m_hWnd, ID_WIZNEXT)));
    // A format that fits, 210000 less 20000 of borders leaving 190000, must set the flag again:
    // the failed attempt is not final.
    wizard.SetTextLayoutFormat(210000, 297000, 10000, 10000, 10000, 10000);
    EXPECT_EQ(wizard.m_bTextLayoutValid, 1);
    wizard.EnableNextForTextLayout();
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(wizard.m_hWnd, ID_WIZNEXT)));
  });
}

TEST_F(PublishWizardTest, ACalendarWithoutTemplatesKeepsItsPresetsUnderTheCalendarKey) {
  Run(kCalendarPublication, nullptr, [&](CPublishWizard& wizard) {
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetTemplateKey(), L"Dialogs\\Publish\\Calendar");
    // The page format page keeps the calendar's page format apart; the calendar's own page
    // saves the group when it is left (back, as without templates it offers no Next).
    wizard.PressButton(PSBTN_NEXT);
    wizard.PressButton(PSBTN_BACK);
  });
  // Any value but the -12345 of a missing entry will do; the test is about the group being stored
  // under the calendar's key.
  EXPECT_NE(StoredInt(L"Dialogs\\Publish\\Calendar\\LastUsed", L"CalendarFlags"), -12345);
}

TEST_F(PublishWizardTest, ACalendarTakesTheStoredLanguageAndOwnNamesGoIntoThePublication) {
  const wchar_t* language = L"Dialogs\\Publish\\Calendar\\Language";
  // Month names are stored under their number counted from 1, while monthNames counts from 0, so
  // "1" arrives in monthNames[0].
  KbaSaveRegStringW((std::wstring(language) + L"\\months").c_str(), L"1", L"Primo", 0);
  for (const wchar_t* stored : {L"Custom", L"XYZ"}) {
    SCOPED_TRACE(kp::WideToUtf8(stored));
    KbaSaveRegStringW(language, L"language", stored, 0);
    Run(kCalendarPublication, nullptr, [&](CPublishWizard& wizard) {
      wizard.PressButton(PSBTN_NEXT);
      const CalendarSettings& calendar = wizard.m_calendar;
      EXPECT_EQ(calendar.monthNames[0], L"Primo");
      // The own month name is loaded with either language, but only "Custom" carries it into the
      // publication and leaves the suffix empty. Another language becomes the suffix, and the
      // record of own names stays empty.
      const bool own = std::wstring(stored) == L"Custom";
      EXPECT_EQ(calendar.dataSuffix, own ? L"" : stored);
      EXPECT_EQ(wizard.GetDocument().GetOwnCalendarNames(),
                own ? MakeOwnNamesRecord(calendar) : std::vector<uint8_t>{});
    });
  }
}

TEST_F(PublishWizardTest, TheCalendarPageTurnsAQuarterEitherWay) {
  // With borders of left 1, top 2, right 3 and bottom 4, turn 0 is clockwise: the bottom border
  // becomes the left one, giving 4, 1, 2, 3. Turn 1 goes the other way: the top border becomes the
  // left one, giving 2, 3, 4, 1.
  const struct {
    int turn;
    int left, top, right, bottom;
  } cases[] = {{0, 4, 1, 2, 3}, {1, 2, 3, 4, 1}};
  for (const auto& c : cases) {
    // A new wizard for each case keeps the turns from adding up. It is never shown, as the turn
    // changes just the settings.
    CPublishWizard wizard(nullptr, 0, kPublishKey, 19, context_, handle_, nullptr, -1);
    wizard.m_calendar.pageFormat = {0, 100, 200, 1, 2, 3, 4};  // left, top, right, bottom
    wizard.RotateCalendarFormat(c.turn);
    const PageFormat& f = wizard.m_calendar.pageFormat;
    EXPECT_EQ(f.formatWidth, 200);
    EXPECT_EQ(f.formatHeight, 100);
    EXPECT_EQ((std::vector<int>{f.borderLeft, f.borderTop, f.borderRight, f.borderBottom}),
              (std::vector<int>{c.left, c.top, c.right, c.bottom}))
        << c.turn;
  }
}

TEST_F(PublishWizardTest, TheWizardKeepsItsChoicesAndCalendarDateAcrossRuns) {
  Run(-1, nullptr, [&](CPublishWizard& wizard) {
    // With nothing stored yet, the method starts at 1, so the 2 found later can only come from
    // this run.
    EXPECT_EQ(wizard.PlaceMethod, 1);
    wizard.PlaceMethod = 2;
    wizard.m_bSkipImagePage = TRUE;
    wizard.calendarYear = 2031;
    wizard.calendarMonth = 7;
    wizard.calendarWeek = 27;
    wizard.templateName = L"/somewhere/Wall.KPT";
  });
  // The choices are stored under the publisher's key, the calendar's date under a key of its own.
  EXPECT_EQ(StoredInt(kPublishKey, L"PlaceMethod"), 2);
  EXPECT_EQ(StoredInt(kPublishKey, L"SkipImageSelectPage"), 1);
  EXPECT_EQ(StoredInt(kPublishCalendarKey, L"calendarYear"), 2031);
  EXPECT_EQ(StoredInt(kPublishCalendarKey, L"calendarMonth"), 7);
  EXPECT_EQ(StoredInt(kPublishCalendarKey, L"calendarWeek"), 27);
  // The constructor alone loads the stored values, so they are there before the wizard is shown.
  // The template's name comes back although no such file is needed.
  CPublishWizard next(nullptr, 0, kPublishKey, 19, context_, handle_, nullptr, -1);
  EXPECT_EQ(next.templateName, L"/somewhere/Wall.KPT");
  EXPECT_EQ(next.calendarYear, 2031);
  EXPECT_EQ(next.PlaceMethod, 2);
}

}  // namespace
