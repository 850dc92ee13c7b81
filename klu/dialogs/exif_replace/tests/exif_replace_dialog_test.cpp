// SPDX-License-Identifier: GPL-3.0-or-later
// The token template dialog on the headless host, opened through the text-insertion helper on
// an edit of an owner window and driven through its controls: a token chosen in the tree
// replaces the edit's selection (or lands at the end when the caret stood at the start), the
// preview is the template engine's text for a real JPEG, OK writes the text back into the
// edit and Cancel leaves it as it was; the tokens sit under their categories.
#include "klu/dialogs/exif_replace/exif_replace_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/exif_replace/tests/sample_photo.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/blit.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

// The combo box test uses this number plus 2 for its control, and this number plus 1 must stay
// unused on the owner, because the missing-control test relies on finding nothing there.
constexpr int kEditId = 100;
using Dialog = CExifReplaceDlg;

// Reads at most 1023 characters and cuts longer text. The zeroed buffer makes a window without
// text, or a failed call, come back as an empty string.
std::wstring WindowText(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return text;
}

// The tree writes the caption into the caller's buffer, so mask, item, buffer and its size must
// all be set before the message goes out. Captions are cut at 255 characters.
std::wstring ItemText(HWND tree, HTREEITEM item) {
  wchar_t text[256] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = 256;
  ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return text;
}

// The code picks the relation: TVGN_ROOT for the first category (the item is then null),
// TVGN_CHILD for the first token below a category, TVGN_NEXT for the next sibling. A null result
// ends the loops built on it.
HTREEITEM Next(HWND tree, HTREEITEM item, UINT code) {
  return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

// The token item with the caption and the caption of the category it sits under; null when
// the tree has none.
HTREEITEM FindToken(HWND tree, const std::wstring& caption, std::wstring* category = nullptr) {
  for (HTREEITEM root = Next(tree, nullptr, TVGN_ROOT); root; root = Next(tree, root, TVGN_NEXT)) {
    // Only the second level is compared, so a category whose caption equals the wanted one is
    // never taken for a token. The first match in tree order wins.
    for (HTREEITEM item = Next(tree, root, TVGN_CHILD); item; item = Next(tree, item, TVGN_NEXT)) {
      if (ItemText(tree, item) != caption) continue;
      // Written only on a match; after a null result the caller's string is as it was.
      if (category) *category = ItemText(tree, root);
      return item;
    }
  }
  return nullptr;
}

// Returns the very data the tree item points to, not a copy, so callers read or copy the name
// while the dialog is still open. A category carries none and gives null, as does a failed query
// because of the zeroed struct.
const TokenItemData* TokenOf(HWND tree, HTREEITEM item) {
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return reinterpret_cast<const TokenItemData*>(tv.lParam);
}

// The token item with the name; null when the tree has none.
HTREEITEM FindTokenNamed(HWND tree, const std::string& name) {
  for (HTREEITEM root = Next(tree, nullptr, TVGN_ROOT); root; root = Next(tree, root, TVGN_NEXT)) {
    for (HTREEITEM item = Next(tree, root, TVGN_CHILD); item; item = Next(tree, item, TVGN_NEXT)) {
      // The null test comes first because an item may carry no data. The name is a char array
      // compared with a std::string, so the characters are compared and not the pointers.
      if (const TokenItemData* token = TokenOf(tree, item); token && token->name == name) return item;
    }
  }
  return nullptr;
}

// The category root with the caption of the text id.
HTREEITEM FindCategory(HWND tree, UINT captionId) {
  // The caption is loaded by its text id rather than written out, so the search works with
  // whatever wording the language module holds. No match gives null.
  CString caption;
  caption.LoadStringW(captionId);
  for (HTREEITEM root = Next(tree, nullptr, TVGN_ROOT); root; root = Next(tree, root, TVGN_NEXT)) {
    if (ItemText(tree, root) == caption.GetString()) return root;
  }
  return nullptr;
}

bool IsExpanded(HWND tree, HTREEITEM item) {
  return ::SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED;
}

// Ticks or clears a check box as the user does, by clicking it when it shows the other state.
void SetCheck(HWND dialog, int id, int checked) {
  // Both sides are reduced to true or false before they are compared: a ticked box with checked 1
  // gets no click, an unticked one gets exactly one. The click matters because it notifies the
  // dialog, which BM_SETCHECK would not do, and the dialog enables its dependent fields on that
  // notice.
  if ((::SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED) != (checked != 0)) {
    ::SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0);
  }
}

int GetCheck(HWND dialog, int id) { return ::SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The caption the template engine gives the token.
std::wstring PromptOf(const wchar_t* name) {
  // The engine fills the list and has to free it again, so there is no early return from the loop.
  // A token without a prompt is known by its keyword, and an unknown name gives an empty string.
  std::vector<Kda::KeywordTableNode> list;
  Kda::GetKeywordsList(list);
  std::wstring prompt;
  for (const auto& node : list) {
    if (std::wstring(node.keyword) == name) prompt = node.prompt.empty() ? node.keyword : node.prompt;
  }
  Kda::FreeKeywordsList(list);
  return prompt;
}

// Holds an owner window with an edit, and a sample photo for the preview. The tests go through
// Run, which opens the dialog by way of the insertion helper and works it from an idle callback,
// then compare what the controls showed with what arrived in the edit.
class ExifReplaceDialog : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    // The dialog keeps its options and open categories between openings. They go under a root of
    // the tests' own, set before any dialog opens, and the test of remembered options expects its
    // first opening to show the defaults.
    KbaSetRegRoot("Software\\KelvoExifReplaceDialogTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    // The classes must be registered before the edit below is created by its class name.
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 300, nullptr,
                                nullptr));
    edit_ = ::CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 10, 400, 40, owner_.m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
    // Comes after the base class's SetUp, whose media context it needs.
    item_ = WriteSamplePhoto(context_, photo_);
    ASSERT_TRUE(item_);
  }
  void TearDown() override {
    // The photo's item is released before the base class's TearDown runs, and the folder is
    // removed last, when the fixture no longer holds anything made from the photo.
    item_ = {};
    owner_.DestroyWindow();
    StartedMediaTest::TearDown();
    fs::remove_all(dir_);
  }

  // Opens the dialog on the edit's text and selection; while it shows, `act` works it, then
  // `button` answers it. The helper's answer.
  BOOL Run(const std::wstring& text, int start, int end, const std::function<void(HWND)>& act, int button,
           int kind = 0, int singleLine = 0, HWND control = nullptr) {
    // The control's text is set anew on each call, so several cases can share one control without
    // seeing each other's results.
    if (!control) control = edit_;
    ::SetWindowTextW(control, text.c_str());
    // An edit takes start and end as two separate parameters, while a combo box wants them packed
    // into the low and high 16 bits of one. A start of -1 sent to the edit means that nothing is
    // selected.
    if (control == edit_) {
      ::SendMessageW(control, EM_SETSEL, start, end);
    } else {
      ::SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
    }
    // Queued before the helper is called, because the helper returns only after the dialog has
    // been answered. Capturing by reference works for the same reason: Run is still on the stack
    // when the callback runs. A failed ASSERT inside act leaves only act, so the button is still
    // pressed and the dialog still closes.
    null_host::WhenIdle([&, button] {
      const HWND dialog = ::GetActiveWindow();
      act(dialog);
      ::SendDlgItemMessageW(dialog, button, BM_CLICK, 0, 0);
    });
    return InsertTextAtCaret(&owner_, kind, singleLine, ::GetDlgCtrlID(control), item_.Get(), nullptr);
  }
  // Chooses the token in the tree and presses Insert.
  static void Insert(HWND dialog, const std::wstring& caption) {
    const HWND tree = ::GetDlgItem(dialog, Dialog::kTreeId);
    // Insert acts on the tree's selected item, so the item is selected first and the button
    // pressed afterwards. A missing caption stops here with the caption in the message.
    const HTREEITEM item = FindToken(tree, caption);
    ASSERT_NE(item, nullptr) << kp::WideToUtf8(caption);
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    ::SendDlgItemMessageW(dialog, Dialog::kInsertId, BM_CLICK, 0, 0);
  }
  // What the template engine makes of the text for the photo.
  std::wstring Filled(const std::wstring& text) const {
    // The engine gets one text, one output and one capacity, each passed by address with a count
    // of 1. The buffer starts zeroed, so an output left untouched reads as empty.
    std::vector<wchar_t> buffer(4096);
    const wchar_t* source = text.c_str();
    wchar_t* output = buffer.data();
    const size_t capacity = buffer.size();
    Kda::ReplaceExifInStringsW(item_.Get(), 1, &source, &output, &capacity, 0, nullptr, 0, 3, nullptr);
    return buffer.data();
  }

  KluLanguageModule language_;
  const fs::path dir_ = kelvo::test::MakeTempDir("exif_replace");
  // Built from dir_, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  const fs::path photo_ = dir_ / "harbour.jpg";
  // Run hands this item to the helper for the preview. A test that wants the preview of another
  // photo replaces it before calling Run.
  kp::ComPtr<IKdaItem> item_;
  CWnd owner_;
  HWND edit_ = nullptr;
};

TEST_F(ExifReplaceDialog, TheChosenTokenReplacesTheSelectionAndOkWritesItBack) {
  // In the first case 4 to 6 covers "at". The token brings its own trailing space and the space
  // before "sea" stays, hence two spaces in the result. In the dialog's packed form the selection
  // is 6 * 65536 + 4 = 393220, whereas 0 to 0 packs to 0, which the dialog reads as the end of the
  // text.
  const struct {
    std::wstring text;
    int start, end;
    std::wstring expected;
  } cases[] = {
      {L"Day at sea", 4, 6, L"Day {NAME#P}  sea"},
      {L"Day", 0, 0, L"Day{NAME#P} "},  // the caret at the very start counts as none: at the end
      {L"", 0, 0, L"{NAME#P} "},
  };
  const std::wstring caption = PromptOf(L"NAME");
  for (const auto& c : cases) {
    // Copied out while the dialog is open, since its controls are gone once Run returns.
    std::wstring shown, preview;
    EXPECT_TRUE(Run(
        c.text, c.start, c.end,
        [&](HWND dialog) {
          Insert(dialog, caption);
          shown = WindowText(::GetDlgItem(dialog, Dialog::kTextId));
          preview = WindowText(::GetDlgItem(dialog, Dialog::kPreviewId));
        },
        IDOK));
    EXPECT_EQ(kp::WideToUtf8(shown), kp::WideToUtf8(c.expected));
    EXPECT_EQ(kp::WideToUtf8(WindowText(edit_)), kp::WideToUtf8(c.expected));
    EXPECT_EQ(::GetFocus(), edit_);
    // Both sides come from the same engine, so this checks that the preview was refreshed after
    // the insertion, not that the engine is right.
    EXPECT_EQ(kp::WideToUtf8(preview), kp::WideToUtf8(Filled(c.expected)));
  }
  // Guards the comparison above against passing with two empty texts: the filled name has to
  // contain the photo's file name.
  EXPECT_NE(Filled(L"{NAME}").find(L"harbour"), std::wstring::npos);
}

TEST_F(ExifReplaceDialog, CancelLeavesTheEditAsItWas) {
  // The text is changed twice, by an insertion over "{W}" and then by Clear, so a dialog that
  // wrote through to the edit would be noticed.
  EXPECT_FALSE(Run(
      L"{W} x {H}", 0, 3,
      [&](HWND dialog) {
        Insert(dialog, PromptOf(L"NAME"));
        ::SendDlgItemMessageW(dialog, Dialog::kClearId, BM_CLICK, 0, 0);
      },
      IDCANCEL));
  EXPECT_EQ(kp::WideToUtf8(WindowText(edit_)), "{W} x {H}");
}

TEST_F(ExifReplaceDialog, ClearEmptiesTheTextAndThePreview) {
  std::wstring text, preview;
  // Starts as true, the opposite of what is expected, so the check fails if the callback never
  // ran.
  bool clearEnabled = true;
  // An empty template is a valid answer: OK still returns TRUE and the edit is emptied, unlike
  // after Cancel.
  EXPECT_TRUE(Run(
      L"{NAME}", -1, -1,
      [&](HWND dialog) {
        ::SendDlgItemMessageW(dialog, Dialog::kClearId, BM_CLICK, 0, 0);
        text = WindowText(::GetDlgItem(dialog, Dialog::kTextId));
        preview = WindowText(::GetDlgItem(dialog, Dialog::kPreviewId));
        clearEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, Dialog::kClearId));
      },
      IDOK));
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(preview.empty());
  EXPECT_FALSE(clearEnabled);
  EXPECT_TRUE(WindowText(edit_).empty());
}

TEST_F(ExifReplaceDialog, InsertingACategoryOrNothingChangesNothing) {
  std::wstring text;
  EXPECT_TRUE(Run(
      L"abc", -1, -1,
      [&](HWND dialog) {
        // The first root is a category and carries no token data, so Insert has nothing to build a
        // token from and must leave "abc" alone.
        const HWND tree = ::GetDlgItem(dialog, Dialog::kTreeId);
        ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET,
                       reinterpret_cast<LPARAM>(Next(tree, nullptr, TVGN_ROOT)));
        ::SendDlgItemMessageW(dialog, Dialog::kInsertId, BM_CLICK, 0, 0);
        text = WindowText(::GetDlgItem(dialog, Dialog::kTextId));
      },
      IDOK));
  EXPECT_EQ(kp::WideToUtf8(text), "abc");
}

TEST_F(ExifReplaceDialog, TokensSitUnderTheirCategoriesAndTheSlideShowAddsItsNumbers) {
  // Captions of the engine's tokens are asked from the engine. The two number tokens belong to the
  // caller kind 0 and are unknown to it, so their captions are written out. The ids are those of
  // the category captions.
  const struct {
    std::wstring caption;
    UINT category;
  } cases[] = {
      {PromptOf(L"NAME"), 30808},         {PromptOf(L"ET"), 30806},
      {PromptOf(L"CAM_LATITUDE"), 30809}, {PromptOf(L"W"), 30805},
      {PromptOf(L"CAM_LENSNAME"), 30807}, {PromptOf(L"T"), 30810},
      {L"Image number", 30808},           {L"Number of images", 30808},
  };
  std::vector<std::wstring> found;
  std::vector<std::wstring> categories;
  Run(
      L"", -1, -1,
      [&](HWND dialog) {
        const HWND tree = ::GetDlgItem(dialog, Dialog::kTreeId);
        for (const auto& c : cases) {
          std::wstring category;
          // FindToken fills category before it is read here. The placeholder makes a missing token
          // fail with a readable text instead of being left out, which would shift the later
          // entries against their cases.
          found.push_back(FindToken(tree, c.caption, &category) ? category : L"(none)");
          CString expected;
          expected.LoadStringW(c.category);
          categories.emplace_back(expected.GetString());
        }
      },
      IDCANCEL);
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(kp::WideToUtf8(found[i]), kp::WideToUtf8(categories[i])) << kp::WideToUtf8(cases[i].caption);
  }
}

TEST_F(ExifReplaceDialog, AMissingControlOpensNothing) {
  // No idle callback is queued for either call. Both have to return FALSE before a dialog is
  // shown, for nothing here would answer one.
  EXPECT_FALSE(InsertTextAtCaret(&owner_, 0, 0, kEditId + 1, item_.Get(), nullptr));
  EXPECT_FALSE(InsertTextAtCaret(nullptr, 0, 0, kEditId, item_.Get(), nullptr));
}

// The options add their modifiers to the inserted token, each only where the token allows it.
TEST_F(ExifReplaceDialog, TheOptionsAddTheirModifiersToTheInsertedToken) {
  // The modifiers come in a fixed order: prompt, case, format, separator. The first row ticks
  // prompt, case 3 and the separator, giving #P, #C:U and #S:" | ". With a separator the trailing
  // space is dropped, even when the separator text is empty, as in the second CT row.
  const struct {
    int kind;
    const char* token;
    // Case 0 adds nothing; 1, 2 and 3 give #C:C, #C:L and #C:U.
    int prompt, caseIndex, separator;
    const wchar_t* separatorText;
    // The format number counts only when format is 1 and the token allows one: 1 gives #F:S, 2
    // gives #FD:S and 3 gives #FT:L. With lowerCase set, CT is inserted as {ct}.
    int format, formatNumber, lowerCase;
    std::wstring expected;
  } cases[] = {
      {0, "ET", 1, 3, 1, L" | ", 0, 0, 0, L"{ET#P#C:U#S:\" | \"}"},
      {0, "TC", 0, 0, 0, L"", 1, 2, 0, L"{TC#FD:S} "},
      {0, "TC", 1, 1, 0, L"", 1, 1, 0, L"{TC#P#C:C#F:S} "},
      {0, "TC", 0, 2, 0, L"", 0, 3, 0, L"{TC#C:L} "},  // the format is not ticked
      {0, "NAME", 0, 0, 0, L"", 1, 2, 0, L"{NAME} "},  // a name allows no format
      {0, "TM", 0, 0, 0, L"", 1, 3, 0, L"{TM#FT:L} "},
      {2, "CT", 0, 0, 0, L"", 0, 0, 1, L"{ct} "},
      {2, "CT", 1, 0, 1, L"", 1, 1, 0, L"{CT#P#F:S#S:\"\"}"},
      {3, "TAB", 1, 0, 0, L"", 0, 0, 0, L"{TAB} "},  // a tab allows no prompt
      {10, "COUNTER", 1, 0, 0, L"", 0, 0, 0, L"{COUNTER#P} "},
  };
  for (const auto& c : cases) {
    std::wstring shown;
    Run(
        L"", -1, -1,
        [&](HWND dialog) {
          // Every option is set for every row, so no row depends on the one before. CB_SETCURSEL
          // sends no selection notice to the dialog, so the expected texts also need the dialog to
          // read the lists themselves.
          SetCheck(dialog, Dialog::kPromptId, c.prompt);
          ::SendDlgItemMessageW(dialog, Dialog::kCaseId, CB_SETCURSEL, c.caseIndex, 0);
          SetCheck(dialog, Dialog::kSeparatorId, c.separator);
          ::SetDlgItemTextW(dialog, Dialog::kSeparatorTextId, c.separatorText);
          SetCheck(dialog, Dialog::kFormatId, c.format);
          ::SendDlgItemMessageW(dialog, Dialog::kFormatNumberId, CB_SETCURSEL, c.formatNumber, 0);
          SetCheck(dialog, Dialog::kLowerCaseId, c.lowerCase);
          const HWND tree = ::GetDlgItem(dialog, Dialog::kTreeId);
          // Searched by name because the caption depends on the language. The row's kind has to be
          // one that lists the token, such as 2 for CT or 10 for COUNTER.
          const HTREEITEM item = FindTokenNamed(tree, c.token);
          ASSERT_NE(item, nullptr) << c.token;
          ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
          ::SendDlgItemMessageW(dialog, Dialog::kInsertId, BM_CLICK, 0, 0);
          shown = WindowText(::GetDlgItem(dialog, Dialog::kTextId));
        },
        IDCANCEL, c.kind);
    EXPECT_EQ(kp::WideToUtf8(shown), kp::WideToUtf8(c.expected)) << c.token << " kind " << c.kind;
  }
}

// Each caller kind lists exactly its own tokens under General; only the gallery texts offer
// lower-case names.
TEST_F(ExifReplaceDialog, EachCallerKindShowsExactlyItsOwnTokens) {
  // General also holds tokens of the engine such as NAME. Only these six are collected, so the
  // test notices a token shown for the wrong kind but is not disturbed by the engine's own list.
  const std::set<std::string> callerTokens = {"II", "IC", "IIA", "CT", "TAB", "COUNTER"};
  const struct {
    int kind;
    // Compared as sets, so neither the order of the tokens nor a repeated one matters here.
    std::set<std::string> tokens;
    bool lowerCaseShown;
  } cases[] = {
      {0, {"II", "IC"}, false},        {1, {"II"}, false},   {2, {"CT"}, true},
      {3, {"II", "IC", "TAB"}, false}, {4, {}, false},       {5, {}, false},
      {6, {"II", "IIA", "IC"}, false}, {9, {}, false},       {10, {"COUNTER"}, false},
  };
  for (const auto& c : cases) {
    std::set<std::string> shown;
    bool lowerCaseShown = false;
    Run(
        L"", -1, -1,
        [&](HWND dialog) {
          const HWND tree = ::GetDlgItem(dialog, Dialog::kTreeId);
          for (HTREEITEM item = Next(tree, FindCategory(tree, 30808), TVGN_CHILD); item;
               item = Next(tree, item, TVGN_NEXT)) {
            if (callerTokens.count(TokenOf(tree, item)->name)) shown.insert(TokenOf(tree, item)->name);
          }
          // A window counts as visible only if its parents are too, so this must be read while the
          // dialog is on screen.
          lowerCaseShown = ::IsWindowVisible(::GetDlgItem(dialog, Dialog::kLowerCaseId));
        },
        IDCANCEL, c.kind);
    EXPECT_EQ(shown, c.tokens) << "kind " << c.kind;
    EXPECT_EQ(lowerCaseShown, c.lowerCaseShown) << "kind " << c.kind;
  }
}

// OK keeps the options and Cancel does not; both keep which categories are open. The
// separator text and the format list are usable only while their boxes are ticked.
TEST_F(ExifReplaceDialog, TheOptionsAndOpenCategoriesComeBackOnTheNextOpening) {
  struct Shown {
    int prompt, caseIndex, separator, format, formatNumber;
    std::wstring separatorText;
    bool separatorEnabled, formatEnabled, gpsOpen, textOpen, generalOpen;
  };
  // The values are matched to the fields of Shown by position alone. Several neighbours have the
  // same type, so a change of order in one place has to be made in the other too; the compiler
  // would not notice a swap.
  const auto read = [](HWND dialog) {
    const HWND tree = ::GetDlgItem(dialog, Dialog::kTreeId);
    return Shown{GetCheck(dialog, Dialog::kPromptId),
                 static_cast<int>(::SendDlgItemMessageW(dialog, Dialog::kCaseId, CB_GETCURSEL, 0, 0)),
                 GetCheck(dialog, Dialog::kSeparatorId),
                 GetCheck(dialog, Dialog::kFormatId),
                 static_cast<int>(::SendDlgItemMessageW(dialog, Dialog::kFormatNumberId, CB_GETCURSEL, 0, 0)),
                 WindowText(::GetDlgItem(dialog, Dialog::kSeparatorTextId)),
                 ::IsWindowEnabled(::GetDlgItem(dialog, Dialog::kSeparatorTextId)) != FALSE,
                 ::IsWindowEnabled(::GetDlgItem(dialog, Dialog::kFormatNumberId)) != FALSE,
                 IsExpanded(tree, FindCategory(tree, 30809)),
                 IsExpanded(tree, FindCategory(tree, 30810)),
                 IsExpanded(tree, FindCategory(tree, 30808))};
  };
  // Three openings in a row: the first changes everything and ends with OK, the second changes
  // some of it back and ends with Cancel, the third only looks. Each snapshot is taken before that
  // opening's own changes.
  Shown first{}, second{}, third{};
  Run(
      L"", -1, -1,
      [&](HWND dialog) {
        first = read(dialog);
        SetCheck(dialog, Dialog::kPromptId, 0);
        ::SendDlgItemMessageW(dialog, Dialog::kCaseId, CB_SETCURSEL, 2, 0);
        SetCheck(dialog, Dialog::kSeparatorId, 1);
        ::SetDlgItemTextW(dialog, Dialog::kSeparatorTextId, L" / ");
        SetCheck(dialog, Dialog::kFormatId, 1);
        ::SendDlgItemMessageW(dialog, Dialog::kFormatNumberId, CB_SETCURSEL, 3, 0);
        const HWND tree = ::GetDlgItem(dialog, Dialog::kTreeId);
        ::SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(FindCategory(tree, 30809)));
      },
      IDOK);
  Run(
      L"", -1, -1,
      [&](HWND dialog) {
        second = read(dialog);
        // These two changes are dropped by Cancel, so the third opening must still show the prompt
        // cleared and the separator ticked.
        SetCheck(dialog, Dialog::kPromptId, 1);
        SetCheck(dialog, Dialog::kSeparatorId, 0);
        const HWND tree = ::GetDlgItem(dialog, Dialog::kTreeId);
        ::SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(FindCategory(tree, 30810)));
      },
      IDCANCEL);
  Run(L"", -1, -1, [&](HWND dialog) { third = read(dialog); }, IDCANCEL);
  // The first opening shows the defaults, all categories open.
  EXPECT_EQ(first.prompt, 1);
  EXPECT_EQ(first.caseIndex, 0);
  EXPECT_EQ(first.separator, 0);
  EXPECT_EQ(kp::WideToUtf8(first.separatorText), ", ");
  EXPECT_EQ(first.format, 0);
  EXPECT_EQ(first.formatNumber, 0);
  EXPECT_FALSE(first.separatorEnabled);
  EXPECT_FALSE(first.formatEnabled);
  EXPECT_TRUE(first.gpsOpen && first.textOpen && first.generalOpen);
  // The second and the third opening must agree on all that OK stored, here the GPS category
  // closed and the General one open. They differ only in the Text category, which is checked
  // apart.
  for (const Shown& kept : {second, third}) {
    EXPECT_EQ(kept.prompt, 0);
    EXPECT_EQ(kept.caseIndex, 2);
    EXPECT_EQ(kept.separator, 1);
    EXPECT_EQ(kp::WideToUtf8(kept.separatorText), " / ");
    EXPECT_EQ(kept.format, 1);
    EXPECT_EQ(kept.formatNumber, 3);
    EXPECT_TRUE(kept.separatorEnabled);
    EXPECT_TRUE(kept.formatEnabled);
    EXPECT_FALSE(kept.gpsOpen);
    EXPECT_TRUE(kept.generalOpen);
  }
  EXPECT_TRUE(second.textOpen);
  EXPECT_FALSE(third.textOpen);  // Cancel kept the closed category
}

// A single-line caller gets a single-line edit; the others may break lines.
TEST_F(ExifReplaceDialog, TheSingleLineFlagDecidesTheEditsLines) {
  for (const int singleLine : {0, 1}) {
    LONG_PTR style = 0;
    Run(
        L"", -1, -1, [&](HWND dialog) { style = ::GetWindowLongPtrW(::GetDlgItem(dialog, Dialog::kTextId), GWL_STYLE); },
        IDCANCEL, 0, singleLine);
    // The first check asks whether either bit is set, the second whether both are. Together they
    // demand both bits for a caller with several lines and neither for a single-line one; one
    // check alone would let a half-set style through.
    EXPECT_EQ((style & (ES_MULTILINE | ES_WANTRETURN)) != 0, singleLine == 0) << singleLine;
    EXPECT_EQ((style & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN), singleLine == 0);
  }
}

// A combo box caller hands over the selection of its edit field and gets the text back.
TEST_F(ExifReplaceDialog, AComboBoxHandsOverItsSelectionAndGetsTheTextBack) {
  // The dropdown style has an edit field, whose selection is handed over. The height of 100
  // includes the dropped-down list.
  const HWND combo = ::CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 60, 300, 100,
                                       owner_.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId + 2)),
                                       nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  // A start of 0 alone does not mean "no selection": 0 to 3 packs to 3 * 65536 = 196608, so "Day"
  // is replaced, while 0 to 0 packs to 0 and the token goes to the end.
  const struct {
    int start, end;
    std::wstring expected;
  } cases[] = {{4, 6, L"Day {NAME#P}  sea"}, {0, 0, L"Day at sea{NAME#P} "}, {0, 3, L"{NAME#P}  at sea"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(Run(L"Day at sea", c.start, c.end, [&](HWND dialog) { Insert(dialog, PromptOf(L"NAME")); }, IDOK, 0,
                    1, combo));
    EXPECT_EQ(kp::WideToUtf8(WindowText(combo)), kp::WideToUtf8(c.expected)) << c.start << "-" << c.end;
    // The focus belongs in the combo box's inner edit field when there is a child window,
    // otherwise on the combo box itself.
    EXPECT_EQ(::GetFocus(), ::GetWindow(combo, GW_CHILD) ? ::GetWindow(combo, GW_CHILD) : combo);
  }
}

// A double click on a token inserts it; a double click beside a selected category's text
// still reaches the category, which opens or closes.
TEST_F(ExifReplaceDialog, ADoubleClickAnywhereOnTheRowActsOnIt) {
  std::wstring text;
  bool gpsOpenBefore = false, gpsOpenAfter = true;
  const auto doubleClickAt = [](HWND tree, HTREEITEM item, bool besideText) {
    // TVM_GETITEMRECT expects the item's handle in the first bytes of the rectangle it is going to
    // fill. TRUE asks for the rectangle of the text alone, which is needed to aim beside it.
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = item;
    ::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    RECT client{};
    ::GetClientRect(tree, &client);
    // Beside the text means halfway between its right end and the client's right edge: with the
    // text ending at 100 and a client 200 wide, x is 150. The point is then turned into screen
    // coordinates for the host.
    POINT point{besideText ? (r.right + client.right) / 2 : (r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(tree, &point);
    null_host::DoubleClick(point);
  };
  Run(
      L"", -1, -1,
      [&](HWND dialog) {
        const HWND tree = ::GetDlgItem(dialog, Dialog::kTreeId);
        const HTREEITEM gps = FindCategory(tree, 30809);
        ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(gps));
        // Scrolled into view first, because a row outside the visible part has no usable rectangle
        // and could not be clicked.
        const HTREEITEM latitude = FindTokenNamed(tree, "CAM_LATITUDE");
        ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(latitude));
        doubleClickAt(tree, latitude, false);
        text = WindowText(::GetDlgItem(dialog, Dialog::kTextId));
        ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(gps));
        ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(gps));
        // The category was selected just before, as the tree moves a click onto the text only for
        // the selected item. The state is read on both sides of the double click to show that it
        // toggled.
        gpsOpenBefore = IsExpanded(tree, gps);
        doubleClickAt(tree, gps, true);
        gpsOpenAfter = IsExpanded(tree, gps);
      },
      IDCANCEL);
  EXPECT_EQ(kp::WideToUtf8(text), "{CAM_LATITUDE#P} ");
  EXPECT_TRUE(gpsOpenBefore);
  EXPECT_FALSE(gpsOpenAfter);
}

// The tree paints categories as raised rows in the button face colour and tokens on the
// window colour, the selected row in the highlight colour.
TEST_F(ExifReplaceDialog, TheTreePaintsCategoriesAndTokensAsTheirOwnRows) {
  COLORREF category = 0, token = 0, selected = 0;
  Run(
      L"", -1, -1,
      [&](HWND dialog) {
        const HWND tree = ::GetDlgItem(dialog, Dialog::kTreeId);
        // Uses the first category and its first two tokens, which are visible because categories
        // start open. Selecting the second leaves the first token and the category in their plain
        // colours.
        const HTREEITEM root = Next(tree, nullptr, TVGN_ROOT);
        const HTREEITEM first = Next(tree, root, TVGN_CHILD);
        const HTREEITEM second = Next(tree, first, TVGN_NEXT);
        ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(second));
        ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(root));
        ::InvalidateRect(tree, nullptr, TRUE);
        ::UpdateWindow(tree);
        const auto pixelOf = [&](HTREEITEM item) {
          RECT r{};
          *reinterpret_cast<HTREEITEM*>(&r) = item;
          ::SendMessageW(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&r));
          const HDC dc = ::GetDC(tree);
          // Two pixels in from the left lies inside the category's one-pixel border and before
          // both the mark, which starts at 4, and the text, which starts at 16. Only the row's
          // background can be hit, whatever the caption says.
          const COLORREF colour = ::GetPixel(dc, 2, (r.top + r.bottom) / 2);
          ::ReleaseDC(tree, dc);
          return colour;
        };
        category = pixelOf(root);
        token = pixelOf(first);
        selected = pixelOf(second);
      },
      IDCANCEL);
  EXPECT_EQ(category, ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(token, ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(selected, ::GetSysColor(COLOR_HIGHLIGHT));
}

// The preview of the corpus camera photos shows what exiftool prints for the same tags.
TEST_F(ExifReplaceDialog, ThePreviewOfCameraPhotosEqualsExiftoolsPrint) {
  KELVO_NEED_CORPORA();
  const auto folder = kelvo::test::CorporaDir() / "exiftool-images";
  int compared = 0;
  for (const char* name : {"Canon.jpg", "Nikon.jpg", "Olympus.jpg", "Pentax.jpg", "Sony.jpg", "FujiFilm.jpg",
                           "Panasonic.jpg", "Kodak.jpg", "Casio.jpg", "Ricoh.jpg"}) {
    const fs::path photo = folder / name;
    // A photo that is absent is skipped; the count at the end keeps the test from passing when
    // none was found.
    if (!fs::exists(photo)) continue;
    // The format string has the same fields and separators as the template given to Run below, so
    // the two outputs can be compared as whole texts.
    const auto tool = kelvo::test::RunProgram(
        "/usr/bin/exiftool",
        {"-p", "$EXIF:Make|$EXIF:Model|${File:ImageWidth}x${File:ImageHeight}|$FileName", photo.string()});
    ASSERT_EQ(tool.exit_code, 0) << tool.err;
    std::string expected = tool.out;
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
    kp::ComPtr<IKdaItem> item;
    // Attach takes over the reference the function returns without adding another.
    item.Attach(KdaCreateShellItem(context_, photo.wstring().c_str(), 0));
    ASSERT_TRUE(item) << name;
    // Run passes item_ to the helper, so the fixture's sample photo has to give way to this one.
    item_ = item;
    std::wstring preview;
    Run(
        L"{CAM_CAMHWMAKER}|{CAM_CAMHWMODEL}|{W}x{H}|{NAMEEXT}", -1, -1,
        [&](HWND dialog) { preview = WindowText(::GetDlgItem(dialog, Dialog::kPreviewId)); }, IDCANCEL);
    EXPECT_EQ(kp::WideToUtf8(preview), expected) << name;
    ++compared;
  }
  EXPECT_GT(compared, 0) << "no corpus camera photo found in " << folder;
}

// Given a path, the helper fills the preview for that file in the application's media
// context; without a path the dialog opens without a preview.
TEST_F(ExifReplaceDialog, APathGivesThePreviewItsPhoto) {
  // The helper gets only a path here and makes the item itself in the application's context, so
  // the context must be set before the first call. It is cleared again at the end, before the
  // fixture is taken down.
  SetAppMediaContext(context_);
  const struct {
    fs::path path;
    std::wstring preview;
  } cases[] = {{photo_, L"harbour.jpg"}, {fs::path(), L""}};
  for (const auto& c : cases) {
    ::SetWindowTextW(edit_, L"{NAMEEXT}");
    std::wstring preview;
    // Run is not used because it calls the other helper, the one that takes an item. The preview
    // is read before Insert changes the text, so it belongs to "{NAMEEXT}" alone.
    null_host::WhenIdle([&] {
      const HWND dialog = ::GetActiveWindow();
      preview = WindowText(::GetDlgItem(dialog, Dialog::kPreviewId));
      Insert(dialog, PromptOf(L"NAME"));
      ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    });
    // Kept in a variable of its own so that the pointer from c_str() stays valid until the helper
    // returns.
    const std::wstring path = c.path.wstring();
    EXPECT_TRUE(InsertItemTextIntoEdit(&owner_, 0, 0, kEditId, c.path.empty() ? nullptr : path.c_str(), nullptr));
    EXPECT_EQ(kp::WideToUtf8(preview), kp::WideToUtf8(c.preview)) << c.path;
    EXPECT_EQ(kp::WideToUtf8(WindowText(edit_)), "{NAMEEXT}{NAME#P} ");
  }
  SetAppMediaContext(nullptr);
}

// The custom information fields that have a name are listed under Custom, each with its
// number in the token name; the fields without a name are not.
TEST_F(ExifReplaceDialog, NamedCustomFieldsAreListedWithTheirNumbers) {
  std::string fields = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<custompanel>\n";
  const char* labels[] = {"Project", "Stage", "Client", "Shoot", "Room", "Lens cap", "Harbour master"};
  for (const char* label : labels) {
    // The name is made unique from the length of the text so far, which grows with each element.
    // It does not appear in the token, whose number is the element's position counted from 0.
    fields += std::string("  <element label=\"") + label +
              "\" type=\"text\" prefix=\"proj\" namespace=\"http://example.invalid/p/\" name=\"F" +
              std::to_string(fields.size()) + "\"/>\n";
  }
  fields += "</custompanel>\n";
  const fs::path file = dir_ / "custominfo.xml";
  kelvo::test::WriteFileBytes(file, fields);
  KimSetCustomInfoXMLPath(file.wstring().c_str(), 1);
  std::vector<std::pair<std::string, std::string>> listed;
  Run(
      L"", -1, -1,
      [&](HWND dialog) {
        const HWND tree = ::GetDlgItem(dialog, Dialog::kTreeId);
        for (HTREEITEM item = Next(tree, FindCategory(tree, 30811), TVGN_CHILD); item;
             item = Next(tree, item, TVGN_NEXT)) {
          listed.emplace_back(kp::WideToUtf8(ItemText(tree, item)), TokenOf(tree, item)->name);
        }
      },
      IDCANCEL);
  // The path is not part of the fixture, so it is reset here to keep these fields out of later
  // tests.
  KimSetCustomInfoXMLPath(nullptr, 1);
  // The tree lists the fields by caption while the number keeps the order of the file: "Client"
  // comes first here but is the third element, hence USRF#2. Vectors are compared, so order and
  // count matter as well.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Client", "USRF#2"}, {"Harbour master", "USRF#6"}, {"Lens cap", "USRF#5"}, {"Project", "USRF#0"},
      {"Room", "USRF#4"},   {"Shoot", "USRF#3"},          {"Stage", "USRF#1"}};
  EXPECT_EQ(listed, expected);
}

}  // namespace
