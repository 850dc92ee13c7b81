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
#include <string>
#include <vector>

#include "klu/dialogs/exif_replace/tests/sample_photo.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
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

constexpr int kEditId = 100;
using Dialog = CExifReplaceDlg;

std::wstring WindowText(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return text;
}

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

HTREEITEM Next(HWND tree, HTREEITEM item, UINT code) {
  return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

// The token item with the caption and the caption of the category it sits under; null when
// the tree has none.
HTREEITEM FindToken(HWND tree, const std::wstring& caption, std::wstring* category = nullptr) {
  for (HTREEITEM root = Next(tree, nullptr, TVGN_ROOT); root; root = Next(tree, root, TVGN_NEXT)) {
    for (HTREEITEM item = Next(tree, root, TVGN_CHILD); item; item = Next(tree, item, TVGN_NEXT)) {
      if (ItemText(tree, item) != caption) continue;
      if (category) *category = ItemText(tree, root);
      return item;
    }
  }
  return nullptr;
}

// The caption the template engine gives the token.
std::wstring PromptOf(const wchar_t* name) {
  std::vector<Kda::KeywordTableNode> list;
  Kda::GetKeywordsList(list);
  std::wstring prompt;
  for (const auto& node : list) {
    if (std::wstring(node.keyword) == name) prompt = node.prompt.empty() ? node.keyword : node.prompt;
  }
  Kda::FreeKeywordsList(list);
  return prompt;
}

class ExifReplaceDialog : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 300, nullptr,
                                nullptr));
    edit_ = ::CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 10, 400, 40, owner_.m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
    item_ = WriteSamplePhoto(context_, photo_);
    ASSERT_TRUE(item_);
  }
  void TearDown() override {
    item_ = {};
    owner_.DestroyWindow();
    StartedMediaTest::TearDown();
    fs::remove_all(dir_);
  }

  // Opens the dialog on the edit's text and selection; while it shows, `act` works it, then
  // `button` answers it. The helper's answer.
  BOOL Run(const std::wstring& text, int start, int end, const std::function<void(HWND)>& act, int button) {
    ::SetWindowTextW(edit_, text.c_str());
    ::SendMessageW(edit_, EM_SETSEL, start, end);
    null_host::WhenIdle([&, button] {
      const HWND dialog = ::GetActiveWindow();
      act(dialog);
      ::SendDlgItemMessageW(dialog, button, BM_CLICK, 0, 0);
    });
    return InsertTextAtCaret(&owner_, 0, 0, kEditId, item_.Get(), nullptr);
  }
  // Chooses the token in the tree and presses Insert.
  static void Insert(HWND dialog, const std::wstring& caption) {
    const HWND tree = ::GetDlgItem(dialog, Dialog::kTreeId);
    const HTREEITEM item = FindToken(tree, caption);
    ASSERT_NE(item, nullptr) << kp::WideToUtf8(caption);
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    ::SendDlgItemMessageW(dialog, Dialog::kInsertId, BM_CLICK, 0, 0);
  }
  // What the template engine makes of the text for the photo.
  std::wstring Filled(const std::wstring& text) const {
    std::vector<wchar_t> buffer(4096);
    const wchar_t* source = text.c_str();
    wchar_t* output = buffer.data();
    const size_t capacity = buffer.size();
    Kda::ReplaceExifInStringsW(item_.Get(), 1, &source, &output, &capacity, 0, nullptr, 0, 3, nullptr);
    return buffer.data();
  }

  KluLanguageModule language_;
  const fs::path dir_ = kelvo::test::MakeTempDir("exif_replace");
  const fs::path photo_ = dir_ / "harbour.jpg";
  kp::ComPtr<IKdaItem> item_;
  CWnd owner_;
  HWND edit_ = nullptr;
};

TEST_F(ExifReplaceDialog, TheChosenTokenReplacesTheSelectionAndOkWritesItBack) {
  const struct {
    std::wstring text;
    int start, end;
    std::wstring expected;
  } cases[] = {
      {L"Day at sea", 4, 6, L"Day {NAME}  sea"},
      {L"Day", 0, 0, L"Day{NAME} "},  // the caret at the very start counts as none: at the end
      {L"", 0, 0, L"{NAME} "},
  };
  const std::wstring caption = PromptOf(L"NAME");
  for (const auto& c : cases) {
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
    EXPECT_EQ(kp::WideToUtf8(preview), kp::WideToUtf8(Filled(c.expected)));
  }
  EXPECT_NE(Filled(L"{NAME}").find(L"harbour"), std::wstring::npos);
}

TEST_F(ExifReplaceDialog, CancelLeavesTheEditAsItWas) {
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
  bool clearEnabled = true;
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
  EXPECT_FALSE(InsertTextAtCaret(&owner_, 0, 0, kEditId + 1, item_.Get(), nullptr));
  EXPECT_FALSE(InsertTextAtCaret(nullptr, 0, 0, kEditId, item_.Get(), nullptr));
}

}  // namespace
