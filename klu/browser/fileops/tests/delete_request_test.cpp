// SPDX-License-Identifier: GPL-3.0-or-later
// A delete asked for by a window on the headless host over real files: the delete dialog
// confirms it inside the image library's write section, and its answer decides what
// happens, read back with trash-list and the file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_settings.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The image library's write section as its handlers see it.
std::vector<std::string> g_sync;

class DeleteRequest : public OwnedDialogTest {
 protected:
  DeleteRequest() : OwnedDialogTest("Software\\KelvoDeleteRequestTest", L"DeleteRequestOwner") {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    g_sync.clear();
    KimSetFileSyncHandlers(nullptr, [] { g_sync.push_back("write"); }, [] { g_sync.push_back("end"); });
  }
  void TearDown() override {
    KimSetFileSyncHandlers(nullptr, nullptr, nullptr);
    fs::remove_all(dir_);
    OwnedDialogTest::TearDown();
  }
  static bool InTrash(const fs::path& path) {
    const std::string listed = kelvo::test::RunProgram("/usr/bin/trash-list").out;
    return listed.find(" " + path.string() + "\n") != std::string::npos;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("delete_request");
};

TEST_F(DeleteRequest, TheDeleteDialogConfirmsADeleteAskedForByAWindow) {
  const struct {
    const char* what;
    int type;
    int button;
    bool done, gone, trashed;
  } cases[] = {
      {"into the trash", FileOperationDelete, CFileDeleteDlg::kDeleteId, true, true, true},
      {"permanently", FileOperationDeletePermanently, CFileDeleteDlg::kDeleteId, true, true, false},
      {"cancelled", FileOperationDelete, CFileDeleteDlg::kCancelId, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path photo = dir_ / (std::string(c.what) + ".nef"), side = dir_ / (std::string(c.what) + ".xmp");
    kelvo::test::WriteFileBytes(photo, "photo");
    kelvo::test::WriteFileBytes(side, "side");
    const std::wstring files = kp::Utf8ToWide(photo.string()) + L'\0' + L'\0';
    g_sync.clear();
    std::vector<std::string> syncWhileOpen;
    std::wstring listed;
    kp::ui::null_host::WhenIdle([&] {
      const HWND dialog = ::GetActiveWindow();
      syncWhileOpen = g_sync;
      const HWND list = ::GetDlgItem(dialog, CFileDeleteDlg::kListId);
      for (int i = 0; i < static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
        wchar_t text[512] = {};
        ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        listed += text + std::wstring(L";");
      }
      Press(dialog, c.button);
    });
    EXPECT_EQ(RunFileOperation(window_, nullptr, files.c_str(), c.type, FALSE, FALSE) != FALSE, c.done);
    EXPECT_EQ(syncWhileOpen, std::vector<std::string>{"write"}) << "the dialog runs inside the write section";
    EXPECT_EQ(g_sync, (std::vector<std::string>{"write", "end"}));
    // The dialog lists the RAW photo with its side file, and both go.
    EXPECT_NE(listed.find(kp::Utf8ToWide(side.filename().string())), std::wstring::npos) << kp::WideToUtf8(listed);
    EXPECT_EQ(!fs::exists(photo), c.gone);
    EXPECT_EQ(!fs::exists(side), c.gone);
    EXPECT_EQ(InTrash(photo), c.trashed);
  }
}

}  // namespace
