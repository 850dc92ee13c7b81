// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar layout page in the print publisher wizard on the headless host, over the
// installed month template, with scripted input: each control's bits in the calendar the
// publication is built with, the bits it leaves alone, the enabling of the neighbour months and
// the frame and line fields, the widths in millimetres and inches, a text style dialog's change,
// the descriptor for template authors, the months both calendar previews draw, and the page
// format page showing the template and turning to its orientation.
#include "klu/publish/publisher/calendar_layout_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <string>

#include "kba/orv_document.h"
#include "kba/orv_view.h"
#include "kba/thread_calls.h"
#include "klu/publish/publisher/calendar_date_page.h"
#include "klu/publish/publisher/calendar_text_dialog.h"
#include "klu/publish/publisher/document_objects.h"
#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/page_format_page.h"
#include "klu/publish/publisher/publish_template.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/publish/publisher/tests/inspect/build_templates.h"
#include "klu/publish/publisher/tests/publish_wizard_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/property_sheet.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;
using C = CPublishCalendar2;

// Opens a calendar wizard over the built month templates and operates its pages from an idle
// callback while DoModal runs. A step changes a control through Select, SetBox or TypeWidth, then
// compares the settings the publication was built with, read by Built, and sometimes the wizard's
// own record. PreviewTexts reads what the template document holds on its calendar layer, Drawn
// what really reached the preview window, so a calendar that is built but not painted is noticed.
// Steps within a test share one wizard, so later ones see the choices of earlier ones.
class CalendarLayoutPageTest : public PublishWizardFixture {
 protected:
  CalendarLayoutPageTest() : PublishWizardFixture("Software\\KelvoCalendarLayoutPageTest", {"a.jpg"}) {}

  // Runs a calendar wizard over the installed templates from March 2027 to its calendar layout
  // page; the steps run on the page, then the wizard is cancelled.
  void Run(const std::function<void(CPublishWizard&, C&)>& steps) {
    CPublishWizard wizard(nullptr, 0, kPublishKey, 19, context_, handle_, nullptr, kCalendarPublication);
    wizard.SetTemplatePattern(BuildTemplatePattern());
    // Queued before DoModal, which returns only when the wizard closes. Capturing by reference is
    // sound because the callback runs while Run is still on the stack.
    host::WhenIdle([&] {
      // A failed ASSERT returns from the function it stands in. The inner lambda confines that
      // return, so the cancel after it is still posted and DoModal can end.
      [&] {
        wizard.PressButton(PSBTN_NEXT);
        wizard.PressButton(PSBTN_NEXT);
        ASSERT_NE(dynamic_cast<CPublishCalendar1*>(wizard.GetActivePage()), nullptr);
        // Set while the date page is active and before Next, so that the layout page opens on a
        // calendar that starts in March 2027.
        wizard.SetCalendarDate(2027, 3, 1, 0, 0);
        wizard.PressButton(PSBTN_NEXT);
        auto* page = dynamic_cast<C*>(wizard.GetActivePage());
        ASSERT_NE(page, nullptr);
        steps(wizard, *page);
      }();
      wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_NE(wizard.DoModal(), -1);
  }
  static void Select(C& page, int id, int item) { SelectListItem(page.m_hWnd, id, item); }
  // CheckDlgButton alone sends no notification, so the click is sent as well to make the page take
  // over the new state.
  static void SetBox(C& page, int id, bool on) {
    ::CheckDlgButton(page.m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
  }
  static bool Checked(C& page, int id) { return ::IsDlgButtonChecked(page.m_hWnd, id) == BST_CHECKED; }
  static bool Enabled(C& page, int id) { return ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, id)) != FALSE; }
  static void TypeWidth(C& page, int id, const wchar_t* typed) {
    // The width control is a window of its own with the edit field inside. Setting the text
    // doesn't yet commit it; WM_EXT_FLUSHCHANGE makes the control pass the value on.
    const HWND placeholder = ::GetDlgItem(page.m_hWnd, id);
    ::SetDlgItemTextW(placeholder, kValueEditId, typed);
    ::SendMessageW(placeholder, WM_EXT_FLUSHCHANGE, 0, 0);
  }
  static std::wstring ShownWidth(C& page, int id) {
    wchar_t text[64] = {};
    ::GetDlgItemTextW(::GetDlgItem(page.m_hWnd, id), kValueEditId, text, 64);
    return text;
  }
  // The calendar the publication is built with.
  static const PublishCalendarSettings& Built(CPublishWizard& wizard) {
    const PublishCalendarSettings* built = wizard.GetDocument().GetCalendarSettings();
    EXPECT_NE(built, nullptr);
    // Stands in when there are no settings, so the function can still return a valid reference.
    // The expectation above has already failed the test by then, and the caller's reads find
    // zeros.
    static const PublishCalendarSettings none{};
    return built != nullptr ? *built : none;
  }
  // The texts the template's calendar preview layer holds, without their paragraph ends.
  static std::vector<std::wstring> PreviewTexts(CPublishWizard& wizard) {
    std::vector<std::wstring> texts;
    IOrvDocument* shown = wizard.GetDocument().GetTemplateDocument();
    if (shown == nullptr) return texts;
    for (const tagOBJECTDATA& object : LayerObjects(shown, 1, kLayerCalendarPreview)) {
      std::wstring text = ObjectText(shown, object);
      while (!text.empty() && text.back() < L' ') text.pop_back();
      // Characters below the space have been cut from the end by now, so paragraph ends don't get
      // in the way of the exact comparison in Holds.
      texts.push_back(text);
    }
    return texts;
  }
  static bool Holds(const std::vector<std::wstring>& texts, const std::wstring& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // The pixels of a preview window as the document's view drew them, as an ImageMagick
  // signature; empty when nothing could be read.
  std::string Drawn(HWND window, IOrvDocument* document) const {
    COrvSmartPtr<IOrvViewServer> server;
    COrvSmartPtr<IOrvView> view;
    if (document == nullptr || FAILED(document->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server))) ||
        FAILED(server->FindView(window, &view)) || !view) {
      return {};
    }
    ::InvalidateRect(window, nullptr, TRUE);
    ::UpdateWindow(window);
    // The repaint is requested first, then the view is synchronized and pending calls processed,
    // so the dump taken next holds the finished drawing.
    view->Synchronize();
    tcProcessCalls(0);
    const HWND root = ::GetAncestor(window, GA_ROOT);
    const std::string png = (root_ / "preview.png").string();
    if (!host::DumpSurfacePng(root, png)) return {};
    RECT inside{};
    ::GetClientRect(window, &inside);
    ::MapWindowPoints(window, root, reinterpret_cast<POINT*>(&inside), 2);
    // The dump covers the whole top-level window with its border and caption, but the mapped
    // rectangle counts from the client area. The difference between client origin and window
    // corner is added: with left 10, client origin 104 and window corner 100 on the screen, the
    // crop starts at 14.
    POINT origin{0, 0};
    ::ClientToScreen(root, &origin);
    RECT frame{};
    ::GetWindowRect(root, &frame);
    const std::string crop = std::to_string(inside.right - inside.left) + "x" + std::to_string(inside.bottom - inside.top) +
                             "+" + std::to_string(inside.left + origin.x - frame.left) + "+" +
                             std::to_string(inside.top + origin.y - frame.top);
    // %k counts the distinct colours. A single one means an evenly filled window, which is
    // reported as nothing drawn, so a non-empty result proves that there is some picture.
    const auto colours = kelvo::test::RunProgram("/usr/local/bin/convert", {png, "-crop", crop, "-format", "%k", "info:"});
    if (colours.exit_code != 0 || std::stoul(colours.out) < 2) return {};
    // %# is a hash over the pixels, so two drawings can be compared as plain strings. The image
    // file is overwritten by the next call; only the signature is kept.
    const auto ran = kelvo::test::RunProgram("/usr/local/bin/convert", {png, "-crop", crop, "-format", "%#", "info:"});
    return ran.exit_code == 0 ? ran.out : std::string();
  }
};

TEST_F(CalendarLayoutPageTest, EachControlSetsItsBitsOfTheCalendarAndLeavesTheOthers) {
  Run([&](CPublishWizard& wizard, C& page) {
    const uint32_t kept = 0x3F00000Fu;  // the calendar's kind and the alignments
    const uint32_t keptBefore = Built(wizard).flags & kept;
    // The mask leaves out bits 4 to 7, since the name day and holiday boxes below change 0x10 and
    // 0x20 there.
    const uint32_t alignmentsExBefore = Built(wizard).flagsEx & 0xF0Fu;
    struct Choice {
      int id;
      int item;
      uint32_t mask, value;
    };
    // The month label is a four-bit number from bit 16, so item 5 gives 5 << 16 = 0x50000. The
    // weekday label sits the same way at bit 12, where item 2 gives 0x2000, and the week axis is
    // the single bit 0x800.
    const Choice choices[] = {{C::kMonthLabel, 0, 0xF0000, 0},       {C::kMonthLabel, 1, 0xF0000, 0x10000},
                              {C::kMonthLabel, 2, 0xF0000, 0x20000}, {C::kMonthLabel, 3, 0xF0000, 0x30000},
                              {C::kMonthLabel, 4, 0xF0000, 0x40000}, {C::kMonthLabel, 5, 0xF0000, 0x50000},
                              {C::kWeekDayLabel, 0, 0xF000, 0},      {C::kWeekDayLabel, 1, 0xF000, 0x1000},
                              {C::kWeekDayLabel, 2, 0xF000, 0x2000}, {C::kWeekAxis, 1, 0x800, 0x800},
                              {C::kWeekAxis, 0, 0x800, 0}};
    for (const Choice& c : choices) {
      SCOPED_TRACE(testing::Message() << c.id << " item " << c.item);
      Select(page, c.id, c.item);
      EXPECT_EQ(Built(wizard).flags & c.mask, c.value);
    }
    struct Box {
      int id;
      bool ex;  // a bit of CalendarFlagsEx
      uint32_t bit;
    };
    // The special day boxes have consecutive ids and consecutive bits from 0x10: the box at offset
    // 3 sets 0x10 << 3 = 0x80, the one at offset 6 sets 0x400, just below the week axis bit.
    const Box boxes[] = {{C::kSpecialMonday, false, 0x10},      {C::kSpecialMonday + 3, false, 0x80},
                         {C::kSpecialMonday + 6, false, 0x400}, {C::kFreeDays, false, 0x40000000},
                         {C::kNeighbourMonths, false, 0x80000000}, {C::kDayFrame, false, 0x100000},
                         {C::kWeekLines, false, 0x200000},      {C::kNameDays, true, 0x10},
                         {C::kHolidays, true, 0x20}};
    for (const Box& b : boxes) {
      // On comes before off, so that clearing is tried on a bit that was set.
      for (bool on : {true, false}) {
        SCOPED_TRACE(testing::Message() << b.id << (on ? " on" : " off"));
        SetBox(page, b.id, on);
        const PublishCalendarSettings& built = Built(wizard);
        EXPECT_EQ((b.ex ? built.flagsEx : built.flags) & b.bit, on ? b.bit : 0u);
      }
    }
    // Compared only after all choices and boxes have been through, so a control that wrote outside
    // its own bits at any step and left the change behind shows up here.
    EXPECT_EQ(Built(wizard).flags & kept, keptBefore);
    EXPECT_EQ(Built(wizard).flagsEx & 0xF0Fu, alignmentsExBefore);
    const int year = wizard.m_calendar.record.year;
    EXPECT_EQ(year, 2027) << "the date stays";
  });
}

TEST_F(CalendarLayoutPageTest, NoMonthLabelDisablesTheNeighbourMonthsAndAHiddenFrameItsFields) {
  Run([&](CPublishWizard&, C& page) {
    // The box is ticked while a label is shown, so that the later check can tell a kept tick from
    // one that was never there.
    Select(page, C::kMonthLabel, 3);
    SetBox(page, C::kNeighbourMonths, true);
    Select(page, C::kMonthLabel, 0);
    EXPECT_FALSE(Enabled(page, C::kNeighbourMonths));
    Select(page, C::kMonthLabel, 5);
    EXPECT_TRUE(Enabled(page, C::kNeighbourMonths));
    EXPECT_TRUE(Checked(page, C::kNeighbourMonths)) << "the value stays";
    for (auto [box, colour, width] : {std::tuple{C::kDayFrame, C::kDayFrameColour, C::kDayFrameWidth},
                                      std::tuple{C::kWeekLines, C::kWeekLineColour, C::kWeekLineWidth}}) {
      SetBox(page, box, false);
      // Both fields have to be disabled; the expectation fails as soon as one of them is still
      // enabled.
      EXPECT_FALSE(Enabled(page, colour) || Enabled(page, width)) << box;
      SetBox(page, box, true);
      EXPECT_TRUE(Enabled(page, colour) && Enabled(page, width)) << box;
    }
  });
}

TEST_F(CalendarLayoutPageTest, WidthsAreStoredInMicrometresAndShownInTheCalendarsUnit) {
  Run([&](CPublishWizard& wizard, C& page) {
    wizard.m_calendar.pageFormat.units = 1;
    wizard.m_calendar.record.nDayFrameWidth = 1000;
    // The record was written directly, past the controls, so the page has to be told to show it
    // again. Units 1 means inches: 1000 micrometres / 25400 = 0.03937, and only the first five
    // characters are compared.
    page.UpdateFromSettings();
    EXPECT_EQ(ShownWidth(page, C::kDayFrameWidth).substr(0, 5), L"0.039") << kp::WideToUtf8(ShownWidth(page, C::kDayFrameWidth));
    struct Case {
      int units;
      const wchar_t* typed;
      int32_t micrometres;
    };
    // Units 0 takes millimetres, so 0.25 becomes 250 micrometres; units 1 takes inches at 25400
    // each, so 0.1 becomes 2540 and 0.05 becomes 1270.
    for (const Case& c : {Case{0, L"2", 2000}, Case{0, L"0.25", 250}, Case{1, L"0.1", 2540}, Case{1, L"0.05", 1270}}) {
      SCOPED_TRACE(kp::WideToUtf8(c.typed));
      wizard.m_calendar.pageFormat.units = c.units;
      page.UpdateFromSettings();
      // The width fields are enabled only while their box is ticked, so both boxes are set before
      // anything is typed.
      SetBox(page, C::kDayFrame, true);
      SetBox(page, C::kWeekLines, true);
      TypeWidth(page, C::kDayFrameWidth, c.typed);
      const int32_t frame = Built(wizard).nDayFrameWidth;
      EXPECT_EQ(frame, c.micrometres);
      TypeWidth(page, C::kWeekLineWidth, c.typed);
      const int32_t lines = Built(wizard).nWeekLineWidth;
      EXPECT_EQ(lines, c.micrometres);
    }
  });
}

TEST_F(CalendarLayoutPageTest, AStyleDialogsOkReachesTheCalendarAndCancelKeepsIt) {
  Run([&](CPublishWizard& wizard, C& page) {
    // Cancel has to come first: OK leaves the style bold, and the second round would then fail the
    // assertion that it starts at 0.
    for (auto [end, bold] : {std::pair{IDCANCEL, 0}, std::pair{IDOK, 1}}) {
      // Queued before the click below, which doesn't return until the modal dialog closes. The
      // copy in the capture is needed because C++17 doesn't let a lambda capture a structured
      // binding by reference.
      host::WhenIdle([end = end] {
        const HWND dialog = ::GetActiveWindow();
        ::CheckDlgButton(dialog, CPublishCalendarTextDlg::kBold, BST_CHECKED);
        ::SendDlgItemMessageW(dialog, end, BM_CLICK, 0, 0);
      });
      const int before = Built(wizard).dayStyle.bold;
      ASSERT_EQ(before, 0);
      ::SendDlgItemMessageW(page.m_hWnd, C::kMonthStyle + static_cast<int>(kCalendarDayText), BM_CLICK, 0, 0);
      // The value is read in two places, the calendar of the publication and the wizard's own
      // record, since the dialog's result must reach both or neither.
      const int built = Built(wizard).dayStyle.bold, kept = wizard.m_calendar.record.dayStyle.bold;
      EXPECT_EQ(built, bold) << end;
      EXPECT_EQ(kept, bold) << end;
    }
  });
}

TEST_F(CalendarLayoutPageTest, ShiftAndControlOnTheMonthStyleWriteTheDescriptorAndTellWhere) {
  const fs::path runtime = root_ / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  // Points the runtime folder into the test's own directory before the wizard starts, so the
  // descriptor isn't written to the user's session folder. The variable stays set for the rest of
  // the process.
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  Run([&](CPublishWizard&, C& page) {
    std::wstring told;
    host::WhenIdle([&] {
      const HWND box = ::GetActiveWindow();
      wchar_t text[512] = {};
      ::GetDlgItemTextW(box, 0xFFFF, text, 512);
      told = text;
      ::SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
    });
    // Both keys must be down while the click is handled, and the click returns only after the
    // notice is closed, so they are released after it.
    host::KeyDown(VK_SHIFT);
    host::KeyDown(VK_CONTROL);
    ::SendDlgItemMessageW(page.m_hWnd, C::kMonthStyle, BM_CLICK, 0, 0);
    host::KeyUp(VK_CONTROL);
    host::KeyUp(VK_SHIFT);
    const fs::path written = runtime / "kelvo" / "calendar.txt";
    EXPECT_NE(told.find(kp::Utf8ToWide(written.string())), std::wstring::npos) << kp::WideToUtf8(told);
  });
  const std::string bytes = kelvo::test::ReadFileBytes(runtime / "kelvo" / "calendar.txt");
  ASSERT_GE(bytes.size(), 2u);
  // FF FE is the byte order mark of little-endian UTF-16. The length 12 in the next search is
  // given explicitly, because the zero bytes would end a plain C string after the P.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_NE(bytes.find(std::string("P\0r\0e\0s\0e\0t\0", 12)), std::string::npos) << "the preset's name in UTF-16";
}

// Both previews draw the calendar the settings make: the date page's from the first month
// chosen, the layout page's with the month label chosen on it.
TEST_F(CalendarLayoutPageTest, ThePreviewsDrawTheMonthsTheSettingsMake) {
  Run([&](CPublishWizard& wizard, C& page) {
    Select(page, C::kMonthLabel, 4);
    EXPECT_TRUE(Holds(PreviewTexts(wizard), L"3/2027")) << "the number with the year";
    // Kept as the picture with the title; after the label is switched off the same window must
    // give a different signature.
    const std::string titled = Drawn(page.Preview().GetPreviewCtrl().m_hWnd, wizard.GetDocument().GetTemplateDocument());
    EXPECT_FALSE(titled.empty()) << "the view draws the calendar into the preview";
    Select(page, C::kMonthLabel, 0);
    EXPECT_FALSE(Holds(PreviewTexts(wizard), L"3/2027"));
    EXPECT_NE(Drawn(page.Preview().GetPreviewCtrl().m_hWnd, wizard.GetDocument().GetTemplateDocument()), titled)
        << "the title is no longer drawn";
    // The label is switched on again so that the date page's preview has a title from which the
    // month can be read.
    Select(page, C::kMonthLabel, 4);

    wizard.PressButton(PSBTN_BACK);
    auto* date = dynamic_cast<CPublishCalendar1*>(wizard.GetActivePage());
    ASSERT_NE(date, nullptr);
    // The list counts from 0, so item 10 is November, shown as 11/2027.
    SelectListItem(date->m_hWnd, CPublishCalendar1::kMonth, 10);
    EXPECT_TRUE(Holds(PreviewTexts(wizard), L"11/2027")) << "the first month chosen";
    EXPECT_FALSE(Drawn(date->Preview().GetPreviewCtrl().m_hWnd, wizard.GetDocument().GetTemplateDocument()).empty());
    // Drawing a preview works through months of the calendar; the settings must still name the
    // first month afterwards, or the publication would start too late.
    const int month = wizard.GetDocument().GetCalendarSettings()->month;
    EXPECT_EQ(month, 11) << "a preview does not move the calendar on";
  });
}

// The page format page shows the chosen template and turns the calendar's page to the
// template's orientation.
TEST_F(CalendarLayoutPageTest, ThePageFormatPageShowsTheTemplateAndTurnsToItsOrientation) {
  Run([&](CPublishWizard& wizard, C&) {
    wizard.PressButton(PSBTN_BACK);
    // A copy of the format the template gave, kept for comparison, as the wizard's own one is
    // changed next.
    const PageFormat templates = wizard.m_calendar.pageFormat;
    PageFormat turned = templates;
    std::swap(turned.formatWidth, turned.formatHeight);
    // Width and height are exchanged while the date page is still shown; going back then opens the
    // format page on the wrong orientation, and opening it has to restore the template's.
    wizard.SetCalendarFormat(turned);
    wizard.PressButton(PSBTN_BACK);
    auto* format = dynamic_cast<CPublishFormat*>(wizard.GetActivePage());
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(wizard.m_calendar.pageFormat.formatWidth, templates.formatWidth);
    EXPECT_EQ(wizard.m_calendar.pageFormat.formatHeight, templates.formatHeight);
    EXPECT_FALSE(Drawn(format->CalendarPreview().GetPreviewCtrl().m_hWnd, wizard.GetDocument().GetTemplateDocument()).empty())
        << "the preview draws the template";
    // Going on from the format page leads to the date page again, so turning the page has not
    // blocked the way forward.
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_NE(dynamic_cast<CPublishCalendar1*>(wizard.GetActivePage()), nullptr);
  });
}

}  // namespace
