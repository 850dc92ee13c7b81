// SPDX-License-Identifier: GPL-3.0-or-later
// The bad-name dialogs on the headless host, driven through their controls: the names they
// show, the answers of their buttons, Esc and the close box, and the do-not-ask-again values,
// written only when the check box is checked and answered at once afterwards.
#include "klu/browser/web/bad_name_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/language_module.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr wchar_t kShowOnce[] = L"Dialogs\\ShowOnce";
// Differs from both TRUE and FALSE, so an absent value can be told from a stored FALSE.
constexpr int kNothing = -1;  // no value stored

// How a case ends a dialog that shows: a click on one of its buttons, Esc or the close box.
enum class Ending { kAtOnce, kButton, kEscape, kCloseBox };

class BadNameDialogs : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The root comes before the delete, so that only this test's own keys are cleared, also those
    // left by a run that broke off.
    KbaSetRegRoot("Software\\KelvoBadNameDialogsTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }

  static std::wstring Text(UINT id) {
    // A text of more than 511 characters would be cut to fit the buffer.
    wchar_t text[512] = {};
    LoadStringW(AfxGetResourceHandle(), id, text, 512);
    return text;
  }
  static int Stored(const wchar_t* value) { return KbaLoadRegIntW(kShowOnce, value, kNothing, kNothing, 1, 0); }
  static void Store(const wchar_t* value, int stored) {
    // Storing kNothing writes nothing and leaves the value absent, which lets a case table state
    // all three starting points in one column.
    if (stored != kNothing) KbaSaveRegBOOLW(kShowOnce, value, stored, 0);
  }

  // Runs the dialog. Unless it is to end at once, `look` reads it once it is open, the check
  // box is clicked when `check` is set, and the ending ends it.
  static INT_PTR Run(CDialog& dialog, Ending ending, int button, int checkBox, bool check,
                     const std::function<void(HWND)>& look) {
    // With kAtOnce nothing is queued to close the dialog, so the case relies on OnInitDialog
    // ending it; a dialog that opened all the same would keep DoModal waiting.
    if (ending != Ending::kAtOnce) {
      // Queued before DoModal, which returns only when the dialog has ended. The callback holds
      // copies of the arguments and finds the dialog as the active window.
      null_host::WhenIdle([=] {
        const HWND open = ::GetActiveWindow();
        look(open);
        // The box is clicked before the ending, since the button handlers read its state as they
        // close the dialog. With Esc and the close box it shows that a checked box alone stores
        // nothing.
        if (check) ::SendDlgItemMessageW(open, checkBox, BM_CLICK, 0, 0);
        if (ending == Ending::kButton) ::SendDlgItemMessageW(open, button, BM_CLICK, 0, 0);
        if (ending == Ending::kEscape) {
          kp::ui::InjectKey(VK_ESCAPE, true);
          kp::ui::InjectKey(VK_ESCAPE, false);
        }
        // Posted rather than sent, so the dialog handles it from its message loop after this
        // callback has returned.
        if (ending == Ending::kCloseBox) ::PostMessageW(open, WM_SYSCOMMAND, SC_CLOSE, 0);
      });
    }
    return dialog.DoModal();
  }

  // Declared first, so the host exists before the language module is loaded and outlives it.
  null_host::Scope host_;
  const KluLanguageModule texts_;
};

TEST_F(BadNameDialogs, TheNameQuestionAnswersByItsButtonsAndRemembersOnlyWhenAsked) {
  struct Case {
    int hide, useNew;  // stored before
    Ending ending;
    int button;
    bool check;
    INT_PTR answer;
    int storedHide, storedUseNew;  // stored after
  };
  constexpr int kSafe = CHtmlSiteBadNameDlg::kUseSafeNameId;
  constexpr int kKeep = CHtmlSiteBadNameDlg::kKeepNameId;
  // A row reads: values before, ending, button, box, answer, values after. In the fourth, FALSE
  // and TRUE are stored and the name is kept with the box unchecked: the dialog shows, answers
  // IDNO and leaves both values alone. In the seventh only the hide flag is stored, so the answer
  // falls back to IDYES and the second value stays absent.
  const Case cases[] = {
      {kNothing, kNothing, Ending::kButton, kSafe, true, IDYES, TRUE, TRUE},
      {kNothing, kNothing, Ending::kButton, kKeep, true, IDNO, TRUE, FALSE},
      {kNothing, kNothing, Ending::kButton, kSafe, false, IDYES, kNothing, kNothing},
      {FALSE, TRUE, Ending::kButton, kKeep, false, IDNO, FALSE, TRUE},
      {kNothing, kNothing, Ending::kEscape, 0, true, IDCANCEL, kNothing, kNothing},
      {kNothing, kNothing, Ending::kCloseBox, 0, true, IDCANCEL, kNothing, kNothing},
      {TRUE, kNothing, Ending::kAtOnce, 0, false, IDYES, TRUE, kNothing},
      {TRUE, TRUE, Ending::kAtOnce, 0, false, IDYES, TRUE, TRUE},
      {TRUE, FALSE, Ending::kAtOnce, 0, false, IDNO, TRUE, FALSE},
  };
  for (const Case& c : cases) {
    // Clears what the previous case stored, so each row starts from its own two values only.
    KbaDeleteRegKeyW(nullptr, nullptr);
    Store(L"HideHtmlSiteBadName", c.hide);
    Store(L"HideHtmlSiteBadName_UseNewName", c.useNew);
    CHtmlSiteBadNameDlg dialog(nullptr);
    dialog.m_strName = L"Été à Noël.jpg";
    dialog.m_strSafeName = L"Ete_a_Noel.jpg";
    std::wstring name, safeName;
    EXPECT_EQ(Run(dialog, c.ending, c.button, CHtmlSiteBadNameDlg::kDontAskId, c.check,
                  [&](HWND open) {
                    name = ItemText(open, CHtmlSiteBadNameDlg::kNameId);
                    safeName = ItemText(open, CHtmlSiteBadNameDlg::kSafeNameId);
                  }),
              c.answer)
        << c.button << " " << c.hide;
    // A dialog that ends at once is never read, so both strings would still be empty here.
    if (c.ending != Ending::kAtOnce) {
      EXPECT_EQ(name, L"Été à Noël.jpg");
      EXPECT_EQ(safeName, L"Ete_a_Noel.jpg");
    }
    EXPECT_EQ(Stored(L"HideHtmlSiteBadName"), c.storedHide) << c.button << " " << c.check;
    EXPECT_EQ(Stored(L"HideHtmlSiteBadName_UseNewName"), c.storedUseNew) << c.button << " " << c.check;
  }
}

// One of the two notices: the value that hides it and how to run it.
struct Notice {
  const wchar_t* hideValue;
  // A notice without an explanation leaves that string untouched.
  std::function<INT_PTR(bool folder, Ending, bool check, std::wstring* name, std::wstring* explanation)> run;
};

TEST_F(BadNameDialogs, TheNoticesContinueAndAreHiddenOnlyWhenAsked) {
  const Notice notices[] = {
      {L"HideHtmlSiteBadName2",
       [](bool folder, Ending ending, bool check, std::wstring* name, std::wstring* explanation) {
         CHtmlSiteBadNameDlg2 dialog(nullptr);
         dialog.m_bFolder = folder ? 1 : 0;
         dialog.m_strName = L"Vacances d'été";
         // The strings are filled through the pointers while DoModal runs, so they are ready when
         // Run returns.
         return Run(dialog, ending, CHtmlSiteBadNameDlg2::kContinueId, CHtmlSiteBadNameDlg2::kDontAskId, check,
                    [=](HWND open) {
                      *name = ItemText(open, CHtmlSiteBadNameDlg2::kNameId);
                      *explanation = ItemText(open, CHtmlSiteBadNameDlg2::kExplanationId);
                    });
       }},
      {L"HideHtmlSiteBadName3",
       [](bool, Ending ending, bool check, std::wstring* name, std::wstring*) {
         CHtmlSiteBadNameDlg3 dialog(nullptr);
         dialog.m_strName = L"Vacances d'été";
         return Run(dialog, ending, CHtmlSiteBadNameDlg3::kContinueId, CHtmlSiteBadNameDlg3::kDontAskId, check,
                    [=](HWND open) { *name = ItemText(open, CHtmlSiteBadNameDlg3::kNameId); });
       }},
  };
  struct Case {
    int hide;
    bool folder;
    Ending ending;
    bool check;
    INT_PTR answer;
    int storedHide;
  };
  // Each row runs for both notices, and IDYES is the only answer besides IDCANCEL. The third row
  // stores FALSE, which must neither hide the notice nor be changed by continuing with the box
  // unchecked.
  const Case cases[] = {
      {kNothing, true, Ending::kButton, true, IDYES, TRUE},
      {kNothing, false, Ending::kButton, false, IDYES, kNothing},
      {FALSE, true, Ending::kButton, false, IDYES, FALSE},
      {kNothing, false, Ending::kEscape, true, IDCANCEL, kNothing},
      {kNothing, true, Ending::kCloseBox, true, IDCANCEL, kNothing},
      {TRUE, false, Ending::kAtOnce, false, IDYES, TRUE},
  };
  for (const Notice& notice : notices) {
    for (const Case& c : cases) {
      KbaDeleteRegKeyW(nullptr, nullptr);
      Store(notice.hideValue, c.hide);
      // The marker survives when the notice has no explanation control to read, and the check
      // below is then skipped.
      std::wstring name, explanation = L"unread";
      EXPECT_EQ(notice.run(c.folder, c.ending, c.check, &name, &explanation), c.answer)
          << kp::WideToUtf8(notice.hideValue) << " " << static_cast<int>(c.ending);
      EXPECT_EQ(Stored(notice.hideValue), c.storedHide) << kp::WideToUtf8(notice.hideValue) << " " << c.check;
      if (c.ending == Ending::kAtOnce) continue;
      EXPECT_EQ(name, L"Vacances d'été");
      if (explanation != L"unread") {
        // The folder flag of the row picks the expected text, so a notice that mixed up the two
        // texts would fail.
        EXPECT_EQ(explanation, Text(c.folder ? CHtmlSiteBadNameDlg2::kFolderText : CHtmlSiteBadNameDlg2::kFileText));
      }
    }
  }
}

}  // namespace
