// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword dialog on the headless host over a real keywords.xml: the categories it offers
// and preselects, the refusals that keep it open, and what its OK makes of the tree, read back
// from the saved file.
#include "kbadlgs/keywords/keyword_dialog.h"

#include <functional>

#include "kbadlgs/keywords/tests/tree_fixture.h"
#include "kbadlgs/library/library_object.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_host.h"

namespace {

namespace null_host = kp::ui::null_host;
using tree_test::TreeTest;

// What the open dialog shows.
struct Shown {
  std::string name, description;
  int category = -1;
  std::vector<std::string> categories;
  std::string chosen;
};

// Drives a modal dialog from callbacks: Run queues what is to happen while the dialog is open, and
// only then opens it.
class KeywordDialog : public TreeTest {
 protected:
  static HWND OpenDialog() {
    for (const HWND window : null_host::TopLevelWindows()) {
      // The dialog is recognised by its name field, which also tells it apart from a warning box.
      if (IsWindowVisible(window) && GetDlgItem(window, CKwgKeywordsNewDlg::kNameId)) return window;
    }
    return nullptr;
  }
  static std::string Text(HWND dialog, int id) {
    wchar_t text[256]{};
    GetDlgItemTextW(dialog, id, text, 256);
    return kp::WideToUtf8(text);
  }
  static Shown Read(HWND dialog) {
    Shown shown;
    shown.name = Text(dialog, CKwgKeywordsNewDlg::kNameId);
    shown.description = Text(dialog, CKwgKeywordsNewDlg::kDescriptionId);
    shown.category = static_cast<int>(SendDlgItemMessageW(dialog, CKwgKeywordsNewDlg::kCategoryFlagId, BM_GETCHECK, 0, 0));
    const HWND list = GetDlgItem(dialog, CKwgKeywordsNewDlg::kCategoryListId);
    const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[256]{};
      SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      shown.categories.push_back(kp::WideToUtf8(text));
    }
    const int chosen = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
    // With no entry chosen CB_GETCURSEL is negative, and the chosen text stays empty.
    if (chosen >= 0) shown.chosen = shown.categories[static_cast<size_t>(chosen)];
    return shown;
  }
  // Runs the dialog; `act` reads and fills it, then OK is pressed. With `stays` the dialog must
  // still be open after OK (a warning, if any, answered), and is cancelled.
  INT_PTR Run(KwgKeywordHandle keyword, KwgCategoryHandle category, const wchar_t* name, Shown* shown,
              std::function<void(HWND)> act, bool stays = false) {
    // Must be queued before DoModal, which does not return until the dialog closes. The lambda
    // copies its arguments but holds shown as a pointer, so the caller's object has to live until
    // Run returns.
    null_host::WhenIdle([=] {
      const HWND dialog = OpenDialog();
      ASSERT_NE(dialog, nullptr);
      *shown = Read(dialog);
      act(dialog);
      // Posted, not sent, so this callback is finished before the dialog acts on OK.
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    if (stays) {
      // Queued as the second step, after OK was posted. A warning is a visible window with an OK
      // button but without the name field; each one is counted and answered so that the dialog can
      // go on.
      null_host::WhenIdle([this] {
        for (const HWND window : null_host::TopLevelWindows()) {
          if (IsWindowVisible(window) && !GetDlgItem(window, CKwgKeywordsNewDlg::kNameId) && GetDlgItem(window, IDOK)) {
            ++warnings_;
            PostMessageW(window, WM_COMMAND, IDOK, 0);
          }
        }
      });
      // The last step: the dialog must still be there, and cancelling it is what lets DoModal
      // return, with IDCANCEL.
      null_host::WhenIdle([] {
        const HWND dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr) << "the dialog stays open";
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      });
    }
    CKbaDlgsEntry library;  // the template comes from the library's resources, as inside the tree
    CKwgKeywordsNewDlg dialog(&tree_, keyword, category, name, &parent_);
    return dialog.DoModal();
  }
  static void Fill(HWND dialog, const wchar_t* name, const wchar_t* description) {
    SetDlgItemTextW(dialog, CKwgKeywordsNewDlg::kNameId, name);
    SetDlgItemTextW(dialog, CKwgKeywordsNewDlg::kDescriptionId, description);
  }

  // Counts the warnings answered by Run. It is not reset there, so a test with several runs sets
  // it to 0 itself.
  int warnings_ = 0;
};

TEST_F(KeywordDialog, ANewKeywordInsideACategoryIsAddedSelectedAndSaved) {
  Open();
  Shown shown;
  EXPECT_EQ(Run(nullptr, tree_.Resolve(Node(L"Europe")), nullptr, &shown,
                [](HWND dialog) { Fill(dialog, L"Lisbon", L"by the sea"); }),
            IDOK);
  // Read before the fields were filled. The order differs from the saved tree, where Asia stands
  // before Europe.
  EXPECT_EQ(shown.categories, (std::vector<std::string>{"(Top level)", "Places", "Europe", "Asia", "People"}));
  EXPECT_EQ(shown.chosen, "Europe");
  EXPECT_EQ(shown.name, "");
  // Lisbon goes to its place by name, before Paris, and not to the end of the category.
  EXPECT_EQ(Saved(), "People{Anna} Places{Asia{} Europe{Lisbon Paris Prague}} a bc pier");
  EXPECT_EQ(Selected(), "Lisbon");
  EXPECT_EQ(kp::WideToUtf8(tree_.GetKeywordDescription(Node(L"Lisbon"))), "by the sea");
}

TEST_F(KeywordDialog, ATypedNameFillsTheFieldAtTheTopLevelAndAnEmptyDescriptionStaysNone) {
  Open();
  Shown shown;
  EXPECT_EQ(Run(nullptr, nullptr, L"harbour", &shown,
                [](HWND dialog) { SendDlgItemMessageW(dialog, CKwgKeywordsNewDlg::kCategoryFlagId, BM_SETCHECK, 1, 0); }),
            IDOK);
  EXPECT_EQ(shown.name, "harbour");
  EXPECT_EQ(shown.chosen, "(Top level)");
  // The braces show that harbour was saved as a category although it has no children; it stands
  // among the categories, ahead of the plain keywords.
  EXPECT_EQ(Saved(), "harbour{} People{Anna} Places{Asia{} Europe{Paris Prague}} a bc pier");
  // The emptied or untouched field is stored as an empty description, which the getter reports as
  // null.
  EXPECT_EQ(tree_.GetKeywordDescription(Node(L"harbour")), nullptr);
}

TEST_F(KeywordDialog, EditingOffersNoCategoryInsideTheKeywordAndAcceptsItsOwnName) {
  Open();
  Shown shown;
  EXPECT_EQ(Run(Node(L"Places"), nullptr, nullptr, &shown,
                [](HWND dialog) { Fill(dialog, L"PLACES", L"where"); }),
            IDOK);
  // Places itself and the categories inside it, Europe and Asia, are missing: choosing one would
  // put the keyword inside itself. Only People remains beside the top level.
  EXPECT_EQ(shown.categories, (std::vector<std::string>{"(Top level)", "People"}));
  EXPECT_EQ(shown.chosen, "(Top level)");
  EXPECT_EQ(shown.name, "Places");
  EXPECT_EQ(shown.category, 1);
  // PLACES differs from the old name only in case. It is accepted because the keyword that holds
  // the name is the one being edited, and its children stay with it.
  EXPECT_EQ(Saved(), "People{Anna} PLACES{Asia{} Europe{Paris Prague}} a bc pier");
  // A keyword moved into a category through the list.
  EXPECT_EQ(Run(Node(L"pier"), nullptr, nullptr, &shown,
                [](HWND dialog) {
                  SendDlgItemMessageW(dialog, CKwgKeywordsNewDlg::kCategoryListId, CB_SETCURSEL, 2, 0);  // Europe
                }),
            IDOK);
  // Still the old category, since the dialog is read before the callback picks another one.
  EXPECT_EQ(shown.chosen, "(Top level)");
  // The order by name ignores case: pier comes between Paris and Prague, while a comparison of
  // character codes would put it after both.
  EXPECT_EQ(Saved(), "People{Anna} PLACES{Asia{} Europe{Paris pier Prague}} a bc");
}

TEST_F(KeywordDialog, AnEmptyOrTakenNameKeepsTheDialogOpenAndChangesNothing) {
  Open();
  const std::string before = Saved();
  // An empty name is refused silently, a taken one with a warning. PARIS clashes with Paris
  // despite the case, and renaming a to bc clashes with another keyword.
  const struct {
    KwgKeywordHandle keyword;
    const wchar_t* name;
    int warnings;
  } cases[] = {
      {nullptr, L"", 0},
      {nullptr, L"PARIS", 1},
      {Node(L"a"), L"bc", 1},
      {Node(L"a"), L"", 0},
  };
  for (const auto& c : cases) {
    warnings_ = 0;
    Shown shown;
    EXPECT_EQ(Run(c.keyword, nullptr, nullptr, &shown, [&c](HWND dialog) { Fill(dialog, c.name, L""); }, true),
              IDCANCEL);
    EXPECT_EQ(warnings_, c.warnings) << kp::WideToUtf8(c.name);
  }
  // One comparison after all the cases covers them together: none of the refusals may have reached
  // the file.
  EXPECT_EQ(Saved(), before);
}

TEST_F(KeywordDialog, TheTreeOpensItForTheEditBarsTextTheInsertKeyAndTheMenusNewOnACategory) {
  Open();
  tree_.EnableEditBar(1);
  // Queues the reading of the next dialog and the button that closes it, so it has to be called
  // before the action that opens the dialog. The Shown object must outlive that action.
  const auto answer = [](Shown* shown, UINT button) {
    null_host::WhenIdle([shown, button] {
      const HWND dialog = OpenDialog();
      ASSERT_NE(dialog, nullptr);
      *shown = Read(dialog);
      PostMessageW(dialog, WM_COMMAND, button, 0);
    });
  };
  const auto enterInField = [this](const wchar_t* text) {
    SetWindowTextW(tree_.EditField().m_hWnd, text);
    SetFocus(tree_.EditField().m_hWnd);
    MSG msg{tree_.EditField().m_hWnd, WM_KEYDOWN, VK_RETURN, 0, static_cast<DWORD>(null_host::Now()), {}};
    // The dialog is modal, so this call returns only after the queued answer has closed it; shown
    // is filled by then.
    EXPECT_TRUE(tree_.PreTranslateMessage(&msg));
  };
  Shown shown;
  answer(&shown, IDOK);
  enterInField(L"Rome");
  EXPECT_EQ(shown.name, "Rome");
  EXPECT_EQ(shown.chosen, "(Top level)");
  EXPECT_EQ(Saved(), "People{Anna} Places{Asia{} Europe{Paris Prague}} a bc pier Rome");
  EXPECT_EQ(Selected(), "Rome");
  EXPECT_EQ(GetFocus(), tree_.m_hWnd) << "the tree takes the focus back";

  answer(&shown, IDCANCEL);
  // Typed in lower case, yet the dialog shows the stored spelling and the category Paris is in, so
  // the existing keyword was found and opened.
  enterInField(L"paris");  // an existing keyword is edited
  EXPECT_EQ(shown.name, "Paris");
  EXPECT_EQ(shown.chosen, "Europe");

  answer(&shown, IDCANCEL);
  MSG insert{tree_.m_hWnd, WM_KEYDOWN, VK_INSERT, 0, 0, {}};
  // The Insert key brings no name and no category, so the dialog starts empty at the top level.
  EXPECT_TRUE(tree_.PreTranslateMessage(&insert));
  EXPECT_EQ(shown.name, "");
  EXPECT_EQ(shown.chosen, "(Top level)");

  // New from the menu over a category: that category is preselected.
  null_host::WhenIdle([] {
    // These callbacks run while the menu opened by the click below is up, so they are queued ahead
    // of it: Down goes to the first item, Return picks it, and the answer then meets the dialog.
    kp::ui::InjectKey(VK_DOWN, true);
    kp::ui::InjectKey(VK_DOWN, false);
  });
  null_host::WhenIdle([] {
    kp::ui::InjectKey(VK_RETURN, true);
    kp::ui::InjectKey(VK_RETURN, false);
  });
  answer(&shown, IDCANCEL);
  null_host::Click(RowPoint(L"Europe"), kp::ui::MouseButton::kRight);
  EXPECT_EQ(shown.chosen, "Europe");
  // The three cancelled dialogs changed nothing; the file still holds the tree as it was after
  // Rome was added.
  EXPECT_EQ(Saved(), "People{Anna} Places{Asia{} Europe{Paris Prague}} a bc pier Rome");
}

}  // namespace
