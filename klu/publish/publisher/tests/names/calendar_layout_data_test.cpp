// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar layout page beside the test's calendar data files, on the headless host: the
// free-day, holiday and name-day controls show only for a calendar language that has them.
#include <gtest/gtest.h>

#include "klu/publish/publisher/calendar_layout_page.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/publish/publisher/tests/publish_wizard_fixture.h"
#include "platform/ui/host_null.h"
#include "platform/ui/property_sheet.h"

namespace {

using C = CPublishCalendar2;

class CalendarLayoutDataTest : public PublishWizardFixture {
 protected:
  CalendarLayoutDataTest() : PublishWizardFixture("Software\\KelvoCalendarLayoutDataTest", {"a.jpg"}) {}
};

TEST_F(CalendarLayoutDataTest, TheExtraDayControlsShowOnlyForALanguageThatHasThem) {
  // English has free days and holidays; the test's own data has neither, own names none.
  const struct {
    const wchar_t* suffix;
    bool shown;
  } cases[] = {{L".en", true}, {L".tst", false}, {L"", false}, {L".missing", false}};
  CPublishWizard wizard(nullptr, 0, kPublishKey, 19, context_, handle_, nullptr, kCalendarPublication);
  wizard.SetTemplatePattern(TemplatePattern());
  kp::ui::null_host::WhenIdle([&] {
    [&] {
      wizard.PressButton(PSBTN_NEXT);
      auto* page = dynamic_cast<C*>(wizard.GetSlotPage(kCalendar2Slot));
      ASSERT_NE(page, nullptr);
      wizard.SetActivePage(page);
      ASSERT_EQ(wizard.GetActivePage(), page);
      for (const auto& c : cases) {
        SCOPED_TRACE(kp::WideToUtf8(c.suffix));
        wizard.m_calendar.dataSuffix = c.suffix;
        page->UpdateFromSettings();
        for (int id : {C::kFreeDays, C::kHolidays, C::kNameDays, C::kExtraStyle, C::kExtraHeading}) {
          EXPECT_EQ(::IsWindowVisible(::GetDlgItem(page->m_hWnd, id)) != FALSE, c.shown) << id;
        }
      }
    }();
    wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(wizard.DoModal(), -1);
}

}  // namespace
