// SPDX-License-Identifier: GPL-3.0-or-later
// The main wizard run modally on the headless host with the main application's language
// module: its own button row beside Help, the status line of the current slideshow, the
// pictures page's list, the question before unsaved changes are lost (on closing and on New),
// answered through the question box's buttons, and Help, which the application answers with
// the notice that no help can be shown.
#include "kmo/app/main_wizard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "kmo/app/kmo_app.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/messages.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

RECT ScreenRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

class MainWizard : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot(root_.c_str());
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(-1, -1, 100, 0);
    for (const char* name : {"/photos/a.jpg", "/photos/b.jpg"}) {
      wizard_.Project().AddImageFile(0, kp::Utf8ToWide(name), 768, 576);
    }
  }
  void TearDown() override {
    theThemeManager.Release();
    KbaDone();
  }

  // Runs the wizard modally; each step runs in turn whenever the wizard (or a box it shows)
  // waits for input. Answers whether the wizard closed.
  bool Run(const std::vector<std::function<void()>>& steps) {
    for (const auto& step : steps) null_host::WhenIdle(step);
    null_host::WhenIdle([this] { open_ = ::IsWindow(wizard_.m_hWnd) != FALSE; });
    null_host::WhenIdle([this] {
      if (!open_) return;
      wizard_.Project().bModified = 0;
      Close();
    });
    wizard_.DoModal();
    return !open_;
  }

  HWND Item(int id) const { return ::GetDlgItem(wizard_.m_hWnd, id); }
  void Close() { ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, IDCANCEL, 0); }
  // Presses a button of the question box in front, counting the questions; nothing while the
  // wizard itself is in front.
  void Answer(int button) {
    const HWND box = ActiveMessageBox();
    if (!box || box == wizard_.m_hWnd) return;
    ++questions_;
    Press(box, button);
  }

  const std::string root_ = "Software\\KmoWizardTest\\" + kelvo::test::MakeTempDir("root").filename().string();
  null_host::Scope host_;
  const KluLanguageModule texts_;
  CKmoMainWizard wizard_;
  bool open_ = false;
  int questions_ = 0;
};

TEST_F(MainWizard, ItsButtonRowStandsLeftOfTheWizardsButtonsAndTheStatusLineCountsTheSlideshow) {
  Run({[&] {
    RECT client{};
    ::GetClientRect(wizard_.m_hWnd, &client);
    ::MapWindowPoints(wizard_.m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const RECT help = ScreenRect(Item(IDHELP));
    const int side = help.bottom - help.top + 3;
    const struct {
      UINT id;
      int width;
      int gapAfter;
      bool enabled;
    } row[] = {{CKmoMainWizard::kNewCommand, side, 4, true},
               {CKmoMainWizard::kOpenCommand, side, 0, false},
               {CKmoMainWizard::kRecentCommand, 14, 4, false},
               {CKmoMainWizard::kSaveCommand, side, 15, false}};
    int x = client.left + (client.right - help.right);
    for (const auto& button : row) {
      SCOPED_TRACE(button.id);
      const RECT at = ScreenRect(Item(button.id));
      EXPECT_EQ(at.left, x);
      EXPECT_EQ(at.right - at.left, button.width);
      EXPECT_EQ(at.bottom, help.bottom);
      EXPECT_EQ(at.bottom - at.top, side);
      EXPECT_EQ(::IsWindowEnabled(Item(button.id)) != FALSE, button.enabled);
      x = at.right + button.gapAfter;
    }
    EXPECT_EQ(ScreenRect(Item(CKmoMainWizard::kStatusText)).left, x);
    EXPECT_EQ(TextOf(Item(CKmoMainWizard::kStatusText)), L"2 pictures, 12.0 s; 0 sounds, 0.0 s");
    EXPECT_EQ(TextOf(Item(IDCANCEL)), L"Close");
    EXPECT_EQ(TextOf(wizard_.m_hWnd), L"Kelvo Reel");
  },
       [&] { ::SendMessageW(wizard_.m_hWnd, PSM_SETCURSEL, 1, 0); },
       [&] {
         const HWND page = ::GetDlgItem(wizard_.GetActivePage()->m_hWnd, CKmoPImages::kPictureList);
         EXPECT_EQ(::SendMessageW(page, LB_GETCOUNT, 0, 0), 2);
         wizard_.Project().AddImageFile(0, L"/photos/c.jpg", 768, 576);
         wizard_.OnProjectChanged();
         EXPECT_EQ(TextOf(Item(CKmoMainWizard::kStatusText)), L"3 pictures, 18.0 s; 0 sounds, 0.0 s");
         EXPECT_TRUE(wizard_.Project().bModified);
       }});
}

TEST_F(MainWizard, AnUnchangedProjectClosesWithoutAQuestion) {
  EXPECT_TRUE(Run({[&] { Close(); }, [&] { Answer(IDNO); }}));
  EXPECT_EQ(questions_, 0);
}

TEST_F(MainWizard, ClosingWithChangesAsksAndCancelKeepsTheWizardOpen) {
  EXPECT_FALSE(Run({[&] {
                      wizard_.OnProjectChanged();
                      Close();
                    },
                    [&] { Answer(IDCANCEL); }}));
  EXPECT_EQ(questions_, 1);
}

TEST_F(MainWizard, ClosingWithChangesAndNoClosesTheWizard) {
  EXPECT_TRUE(Run({[&] {
                     wizard_.OnProjectChanged();
                     Close();
                   },
                   [&] { Answer(IDNO); }}));
  EXPECT_EQ(questions_, 1);
}

TEST_F(MainWizard, NewAsksAboutChangesAndNoStartsAFreshProject) {
  Run({[&] {
         wizard_.OnProjectChanged();
         ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, CKmoMainWizard::kNewCommand, 0);
       },
       [&] { Answer(IDNO); },
       [&] {
         EXPECT_TRUE(wizard_.Project().slideshows[0].images.empty());
         EXPECT_FALSE(wizard_.Project().bModified);
         EXPECT_EQ(TextOf(Item(CKmoMainWizard::kStatusText)), L"0 pictures, 0.0 s; 0 sounds, 0.0 s");
       }});
  EXPECT_EQ(questions_, 1);
}

TEST_F(MainWizard, HelpShowsTheNoticeThatNoHelpCanBeShown) {
  CKmoApp app;
  std::wstring notice;
  Run({[&] { ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, IDHELP, 0); },
       [&] {
         if (const HWND box = ActiveMessageBox(); box && box != wizard_.m_hWnd) notice = ItemText(box, 0xFFFF);
         Answer(IDOK);
       }});
  EXPECT_EQ(questions_, 1);
  EXPECT_EQ(notice, LoadText(30694));
  EXPECT_FALSE(notice.empty());
}

}  // namespace
