// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard sheet and its page base on the headless host, run modally: what each option bit
// adds, buttons shown greyed or hidden, pages that keep filling the sheet after it was
// resized (also a page shown for the first time), the header texts a page sets, and the
// preset commands that reach the active page only.
#include "klu/wizards/ext_wizard/ext_wizard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "platform/ui/button.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

namespace host = kp::ui::null_host;

// The tests open a modal wizard through Run, which queues a test's steps for when the sheet is
// idle and then cancels the sheet. TestWizard holds the two pages it shows, and both append the
// preset and layout calls they receive to one shared list, so a test can compare the order of
// calls across pages. The fixture clears that list before a test starts. Positions are compared in
// the sheet's client coordinates, and visibility is read from a window's own style.
constexpr UINT kPageTemplate = 3067;
constexpr UINT kCaption = 31099;
constexpr wchar_t kKey[] = L"Dialogs\\WizardFrameTest";
constexpr UINT kTitleText = 31752;
constexpr UINT kSubtitleText = 31757;

// Casts character by character, which keeps the text right for ASCII; the keys used in these tests
// are ASCII.
std::string Narrow(const CString& text) {
  const std::wstring wide = text.GetString();
  return std::string(wide.begin(), wide.end());
}

// A page that notes the sheet's preset calls it receives.
class RecordingPage : public CExtPropertyPage {
 public:
  explicit RecordingPage(std::string name) : CExtPropertyPage(kPageTemplate), name_(std::move(name)) {}
  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override {
    // The flags print as numbers: LoadSettings(L"K", FALSE, TRUE) on the first page gives
    // "first.Load(K,0,1)", and an empty key leaves nothing before the first comma.
    calls.push_back(name_ + ".Load(" + Narrow(key) + "," + std::to_string(useDefaults) + "," +
                    std::to_string(isLastUsed) + ")");
  }
  void SaveSettings(CString key, BOOL isLastUsed) override {
    calls.push_back(name_ + ".Save(" + Narrow(key) + "," + std::to_string(isLastUsed) + ")");
  }
  void OnPresetApplied() override { calls.push_back(name_ + ".Applied"); }
  void OnSheetLayout() override { calls.push_back(name_ + ".Layout"); }
  // Static, so the fixture can clear it while no page exists and both pages write to the same
  // list.
  static std::vector<std::string> calls;

 private:
  std::string name_;
};
std::vector<std::string> RecordingPage::calls;

class TestWizard : public CExtWizard {
 public:
  // The body runs after both page members are constructed, so their addresses can be handed over
  // here. The order of the two calls makes `first` the opening page and `second` the one behind
  // Next.
  explicit TestWizard(UINT options) : CExtWizard(kCaption, nullptr, 0, kKey, options) {
    AddPage(&first);
    AddPage(&second);
  }
  RecordingPage first{"first"};
  RecordingPage second{"second"};
};

// GetWindowRect gives screen coordinates; mapping from the null window turns them into the
// parent's client coordinates. The count of 2 treats the rectangle as its two corner points.
RECT RectIn(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Reads the window's own style bit instead of asking IsWindowVisible, which would also need every
// parent to be visible. A missing window counts as not visible.
bool Visible(HWND window) { return window != nullptr && (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

class ExtWizardTest : public ShellDialogTest {
 protected:
  ExtWizardTest() : ShellDialogTest("Software\\KelvoExtWizardTest") {}
  void SetUp() override {
    // A fatal failure inside the base SetUp returns from that function alone; the macro makes it
    // end this one too.
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    RecordingPage::calls.clear();
  }
  // The steps run inside DoModal, while the sheet's windows exist. A failing ASSERT in the steps
  // leaves just the steps, so the cancel below is still posted and the modal loop ends.
  static void Run(UINT options, const std::function<void(TestWizard&)>& steps) {
    TestWizard wizard(options);
    host::WhenIdle([&] {
      steps(wizard);
      // Posted, not sent, so the sheet handles the cancel after this callback has returned.
      wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_NE(wizard.DoModal(), -1);
  }
  static HWND Item(CWnd& wizard, int id) { return ::GetDlgItem(wizard.m_hWnd, id); }
};

TEST_F(ExtWizardTest, EachOptionBitAddsItsPart) {
  RECT plainPage{};
  // The run without options gives the page's place with no header; the rows below are measured
  // against it.
  Run(0, [&](TestWizard& wizard) { plainPage = RectIn(wizard.m_hWnd, wizard.first.m_hWnd); });
  // Compared with each other, the rows tie 0x01 to the header, 0x02 to the thick frame, 0x04 to
  // the progress bar and 0x20 to the minimize box, which shows just together with 0x02. 0x1A turns
  // on the tabs and the presets at once; 0x12 and 0x17 in later tests have the presets without
  // 0x08.
  const struct {
    UINT options;
    bool header, progress, tabs, wizardButtons, presets, thickFrame, minimizeBox;
  } cases[] = {
      {0x00, false, false, false, true, false, false, false},
      {0x07, true, true, false, true, false, true, false},   // the panorama wizard
      {0x1A, false, false, true, false, true, true, false},  // the customization sheet
      {0x23, true, false, false, true, false, true, true},
      {0x21, true, false, false, true, false, false, false},  // the minimize box needs a resizable frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "options 0x" << std::hex << c.options);
    Run(c.options, [&](TestWizard& wizard) {
      EXPECT_EQ(wizard.GetHeader().GetSafeHwnd() != nullptr, c.header);
      EXPECT_EQ(wizard.GetProgressBar().GetSafeHwnd() != nullptr, c.progress);
      EXPECT_EQ(Visible(wizard.GetTabControl()->m_hWnd), c.tabs);
      EXPECT_EQ(Visible(Item(wizard, ID_WIZNEXT)), c.wizardButtons);
      EXPECT_EQ(Visible(Item(wizard, IDOK)), c.tabs) << "OK only in a tabbed sheet";
      EXPECT_FALSE(Visible(Item(wizard, ID_APPLY_NOW)));
      // Tests for existence, not visibility: without the preset option the button is not created
      // at all.
      EXPECT_EQ(Item(wizard, CExtWizard::kPresetDefaultId) != nullptr, c.presets);
      const LONG style = ::GetWindowLongW(wizard.m_hWnd, GWL_STYLE);
      EXPECT_EQ((style & WS_THICKFRAME) != 0, c.thickFrame);
      EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, c.minimizeBox);
      // The header band sits above the page, which moves down by its height.
      const RECT page = RectIn(wizard.m_hWnd, wizard.first.m_hWnd);
      // Tabbed sheets are left out because the baseline page comes from a sheet without visible
      // tabs.
      if (!c.tabs) EXPECT_EQ(page.top, plainPage.top + (c.header ? CExtWizard::kHeaderHeight : 0));
      if (c.header) {
        const RECT band = RectIn(wizard.m_hWnd, wizard.GetHeader().m_hWnd);
        EXPECT_EQ(band.bottom - band.top, CExtWizard::kHeaderHeight);
        EXPECT_FALSE(Visible(wizard.GetLeftBanner().m_hWnd)) << "banners hidden until shown";
      }
      // Operations of options that are off do nothing; those that are on reach their part.
      wizard.SetHeaderText(L"Title", L"Subtitle");
      // Range 0 to 10 with a step of 2. The calls from here on are also made in rows whose part is
      // off, which checks that they do no harm there.
      wizard.SetProgressRange(0, 10, 2);
      if (c.header) EXPECT_EQ(wizard.GetHeader().GetTitle(), L"Title");
      // A long operation's progress, reported with the page as the callback's data.
      HDRBlendProgress(&wizard.first, -1);
      // The value -1 asks for one step, so the bar goes from 0 to 2.
      if (c.progress) EXPECT_EQ(wizard.GetProgressBar().GetPos(), 2) << "one step";
      WizardProgressCallback(&wizard.first, 7);
      // A value of 0 or more is a position: 7 replaces the 2 and is not added to it.
      if (c.progress) EXPECT_EQ(wizard.GetProgressBar().GetPos(), 7) << "a position";
      wizard.ShowHeader(TRUE);
      if (c.header) EXPECT_TRUE(Visible(wizard.GetRightBanner().m_hWnd));
      wizard.SetHeaderTextIds(kTitleText, kSubtitleText);
      if (c.header) EXPECT_EQ(wizard.GetHeader().GetTitle(), L"< &Back") << "from the string table";
      wizard.ShowProgress(FALSE);
      wizard.ShowPresetBar(FALSE);
      if (c.progress) EXPECT_FALSE(Visible(wizard.GetProgressBar().m_hWnd));
      if (c.presets) EXPECT_FALSE(Visible(Item(wizard, CExtWizard::kPresetComboId)));
    });
  }
}

TEST_F(ExtWizardTest, ButtonsInTheShownSetAloneShowGreyedAndOthersHide) {
  // A button is visible when it is in either set and enabled when it is in the first. In the first
  // row Next is enabled and Back is merely shown, so Back appears greyed, Next works and Finish
  // stays hidden.
  const struct {
    DWORD enabled, shown;
    bool backShown, backEnabled, nextShown, nextEnabled, finishShown;
  } cases[] = {
      {PSWIZB_NEXT, PSWIZB_BACK, true, false, true, true, false},
      {PSWIZB_BACK, PSWIZB_NEXT, true, true, true, false, false},
      {PSWIZB_BACK | PSWIZB_FINISH, 0, true, true, false, false, true},
      {0, 0, false, false, false, false, false},
  };
  // One wizard goes through the rows in turn, so a row also has to undo the state the row before
  // it left; the last one hides all three buttons.
  Run(0x07, [&](TestWizard& wizard) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", shown " << c.shown);
      wizard.SetWizardButtonsEx(c.enabled, c.shown);
      EXPECT_EQ(Visible(Item(wizard, ID_WIZBACK)), c.backShown);
      EXPECT_EQ(::IsWindowEnabled(Item(wizard, ID_WIZBACK)) != FALSE, c.backEnabled);
      EXPECT_EQ(Visible(Item(wizard, ID_WIZNEXT)), c.nextShown);
      EXPECT_EQ(::IsWindowEnabled(Item(wizard, ID_WIZNEXT)) != FALSE, c.nextEnabled);
      EXPECT_EQ(Visible(Item(wizard, ID_WIZFINISH)), c.finishShown);
    }
  });
}

TEST_F(ExtWizardTest, AResizedWizardKeepsItsPartsInPlaceAndEveryPageFillsIt) {
  // 0x17 turns on header, thick frame, progress bar and presets together, so that every part
  // measured below exists.
  Run(0x17, [&](TestWizard& wizard) {
    const HWND sheet = wizard.m_hWnd;
    // These rectangles must be taken before the resize; the table further down reads the second
    // set after it.
    const RECT page = RectIn(sheet, wizard.first.m_hWnd);
    const RECT next = RectIn(sheet, Item(wizard, ID_WIZNEXT));
    const RECT progress = RectIn(sheet, wizard.GetProgressBar().m_hWnd);
    const RECT combo = RectIn(sheet, Item(wizard, CExtWizard::kPresetComboId));
    const RECT header = RectIn(sheet, wizard.GetHeader().m_hWnd);
    const RECT divider = RectIn(sheet, Item(wizard, ID_PSSEPARATOR));
    EXPECT_LT(progress.right, RectIn(sheet, Item(wizard, ID_WIZBACK)).left) << "the bar ends before Back";
    EXPECT_GT(progress.left, RectIn(sheet, Item(wizard, CExtWizard::kPresetDefaultId)).right) << "after the presets";
    RECT window{};
    ::GetWindowRect(sheet, &window);
    ::SetWindowPos(sheet, nullptr, 0, 0, window.right - window.left + 200, window.bottom - window.top + 100,
                   SWP_NOMOVE | SWP_NOZORDER);
    const struct {
      const char* part;
      RECT before, after;
      // How far each edge moves when the sheet grows by 200 by 100. Four equal pairs, as for Next
      // (200, 100, 200, 100), mean the part moves and keeps its size; a left edge of 0 with a
      // right edge of 200, as for the progress bar, means it stretches.
      int dLeft, dTop, dRight, dBottom;
    } parts[] = {
        {"page", page, RectIn(sheet, wizard.first.m_hWnd), 0, 0, 200, 100},
        {"Next", next, RectIn(sheet, Item(wizard, ID_WIZNEXT)), 200, 100, 200, 100},
        {"progress", progress, RectIn(sheet, wizard.GetProgressBar().m_hWnd), 0, 100, 200, 100},
        {"presets", combo, RectIn(sheet, Item(wizard, CExtWizard::kPresetComboId)), 0, 100, 0, 100},
        {"header", header, RectIn(sheet, wizard.GetHeader().m_hWnd), 0, 0, 200, 0},
        {"divider", divider, RectIn(sheet, Item(wizard, ID_PSSEPARATOR)), 0, 100, 200, 100},
    };
    for (const auto& p : parts) {
      SCOPED_TRACE(p.part);
      EXPECT_EQ(p.after.left - p.before.left, p.dLeft);
      EXPECT_EQ(p.after.top - p.before.top, p.dTop);
      EXPECT_EQ(p.after.right - p.before.right, p.dRight);
      EXPECT_EQ(p.after.bottom - p.before.bottom, p.dBottom);
    }
    // A page shown for the first time after the resize takes the same place and size.
    wizard.PressButton(PSBTN_NEXT);
    // Fatal, because the comparison below needs the second page's window.
    ASSERT_EQ(wizard.GetActivePage(), &wizard.second);
    const RECT second = RectIn(sheet, wizard.second.m_hWnd);
    const RECT first = RectIn(sheet, wizard.first.m_hWnd);
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.top, first.top);
    EXPECT_EQ(second.right, first.right);
    EXPECT_EQ(second.bottom, first.bottom);
  });
}

TEST_F(ExtWizardTest, AFirstRunOpensAtTheTemplateSizeWithTheHeaderAndNeverSmaller) {
  SIZE first{};
  Run(0x03, [&](TestWizard& wizard) {
    RECT client{};
    ::GetClientRect(wizard.m_hWnd, &client);
    // Kept outside the lambda for the second run, which must open at this same client size.
    first = SIZE{client.right, client.bottom};
    // Zeroed first, so the height checked below has to come from the sheet's answer to the
    // message.
    MINMAXINFO limits{};
    wizard.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    RECT window{};
    ::GetWindowRect(wizard.m_hWnd, &window);
    EXPECT_EQ(limits.ptMinTrackSize.y, window.bottom - window.top) << "the minimum includes the header";
  });
  // Stored under the key TestWizard hands to the sheet. 20 by 10 is far below the minimum, so the
  // next run must raise both values.
  KbaSaveRegIntW(kKey, L"cx", 20, 0);
  KbaSaveRegIntW(kKey, L"cy", 10, 0);
  Run(0x03, [&](TestWizard& wizard) {
    RECT client{};
    ::GetClientRect(wizard.m_hWnd, &client);
    EXPECT_EQ(client.right, first.cx) << "a stored size below the minimum gives the minimum";
    EXPECT_EQ(client.bottom, first.cy);
  });
}

TEST_F(ExtWizardTest, PresetCommandsReachOnlyTheActivePage) {
  Run(0x12, [&](TestWizard& wizard) {
    EXPECT_EQ(RecordingPage::calls, std::vector<std::string>{"first.Layout"}) << "once, for the first page";
    // Drops the layout call of the opening, so the list below holds the preset calls alone.
    RecordingPage::calls.clear();
    wizard.AttachPresets();
    // Stands for a click on the defaults button. This one command yields two entries: a load with
    // an empty key and useDefaults set, then "Applied".
    wizard.SendMessage(WM_COMMAND, MAKEWPARAM(CExtWizard::kPresetDefaultId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(Item(wizard, CExtWizard::kPresetDefaultId)));
    wizard.SaveSettings(L"K", TRUE);
    wizard.PressButton(PSBTN_NEXT);
    wizard.LoadSettings(L"K", FALSE, TRUE);
    wizard.OnPresetApplied();
    // The entries change from first to second exactly where Next was pressed. There is no
    // "second.Layout" either: showing the second page adds no layout call.
    EXPECT_EQ(RecordingPage::calls, (std::vector<std::string>{"first.Load(,1,0)", "first.Applied", "first.Save(K,1)",
                                                               "second.Load(K,0,1)", "second.Applied"}));
  });
}

// A page sets the header only with both of its text ids, and only in a wizard sheet.
TEST_F(ExtWizardTest, APageSetsTheHeaderOnlyWithBothTextIds) {
  // A zero stands for an id that was not set; in those two rows the title set beforehand must
  // survive.
  const struct {
    UINT title, subtitle;
    const wchar_t* shown;
  } cases[] = {{kTitleText, kSubtitleText, L"< &Back"}, {kTitleText, 0, L"Before"}, {0, kSubtitleText, L"Before"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.title << "/" << c.subtitle);
    Run(0x07, [&](TestWizard& wizard) {
      wizard.SetHeaderText(L"Before", L"");
      // Set while the page is not yet shown; the header changes when Next makes the page active.
      wizard.second.SetHeaderTextIds(c.title, c.subtitle);
      wizard.PressButton(PSBTN_NEXT);
      EXPECT_EQ(wizard.GetHeader().GetTitle(), c.shown);
    });
  }
  // In a plain sheet the page neither places itself nor reaches for a header.
  RecordingPage page("plain");
  page.SetHeaderTextIds(kTitleText, kSubtitleText);
  CPropertySheet sheet(L"Plain");
  sheet.AddPage(&page);
  host::WhenIdle([&] {
    // A window handle shows that the page was created in a sheet that is no CExtWizard.
    EXPECT_NE(page.GetSafeHwnd(), nullptr);
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  sheet.DoModal();
}

}  // namespace
