// SPDX-License-Identifier: GPL-3.0-or-later
// The in-place rename of the focused item on a real folder: the edit renames when it lets go of
// the keyboard, Escape renames nothing, and a refused name opens the edit again.
#include "klu/browser/operations/rename_session.h"

#include <gtest/gtest.h>

#include "klu/browser/operations/tests/operations_fixture.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;

// The parent window: hands the edit's notices and the session's end to the session.
class RenameParent : public CWnd {
 public:
  CItemRenameSession* session = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && session->OnCommand(wParam, lParam)) return 0;
    if (message == CItemRenameSession::kEndMessage) return session->OnEndMessage();
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class RenameSessionTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    parent_.session = &session_;
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    OperationsTest::TearDown();
  }
  // Types the name over the whole edit and lets the edit go by the key (Return or Escape).
  void Finish(const wchar_t* name, WPARAM key) {
    ASSERT_TRUE(session_.IsEditing());
    CRenameFileEdit* edit = session_.Edit();
    edit->SetSel(0, -1);
    edit->ReplaceSel(name);
    MSG press{edit->m_hWnd, WM_KEYDOWN, key, 0, 0, {}};
    EXPECT_TRUE(edit->PreTranslateMessage(&press));
    kp::ui::null_host::PumpMessages();
  }
  std::wstring Focused() {
    wchar_t path[MAX_PATH] = {};
    folder_.GetFocusedFilePath(path, MAX_PATH);
    return path;
  }

  const RECT label_{10, 200, 300, 224};
  CItemRenameSession session_{nullptr, folder_};
  RenameParent parent_;
};

TEST_F(RenameSessionTest, ReturnRenamesEscapeKeepsTheNameAndARefusalEditsAgain) {
  folder_.DeselectAll();
  EXPECT_FALSE(session_.Begin(&parent_, label_)) << "nothing is focused";
  Select({"a.jpg"});
  ASSERT_TRUE(session_.Begin(&parent_, label_));
  EXPECT_EQ(::GetFocus(), session_.Edit()->m_hWnd);
  Finish(L"kept.jpg", VK_ESCAPE);
  EXPECT_FALSE(session_.IsEditing());
  EXPECT_TRUE(fs::exists(root_ / "a.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "kept.jpg"));

  ASSERT_TRUE(session_.Begin(&parent_, label_));
  Finish(L"b.jpg", VK_RETURN);
  EXPECT_TRUE(session_.IsEditing()) << "a taken name opens the edit again";
  EXPECT_TRUE(fs::exists(root_ / "a.jpg"));
  Finish(L"quay.jpg", VK_RETURN);
  EXPECT_FALSE(session_.IsEditing());
  EXPECT_TRUE(fs::exists(root_ / "quay.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "a.jpg"));
  EXPECT_EQ(Focused(), Wide(root_ / "quay.jpg"));
}

}  // namespace
