// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxfiledlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// Holds one action for the next idle moment of a modal dialog. It has to be set before DoModal,
// which blocks, and it is used once.
std::function<void(HWND)> g_on_idle;

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A modal dialog sends WM_ENTERIDLE to its owner when its queue is empty, with its own window
  // handle in lParam. That is how the test gets hold of a dialog that DoModal has not yet returned
  // from.
  if (message == WM_ENTERIDLE && g_on_idle) {
    // The action is taken out and the global cleared before it runs, because its messages may
    // bring another WM_ENTERIDLE here. The explicit nullptr is needed since a moved-from
    // std::function need not be empty.
    auto run = std::move(g_on_idle);
    g_on_idle = nullptr;
    run(reinterpret_cast<HWND>(lParam));
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class FileDialogClass : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = L"FileDialogClassOwner";
    RegisterClassExW(&wc);
    owner_.Attach(CreateWindowExW(0, wc.lpszClassName, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                  nullptr, nullptr, nullptr, nullptr));
    cwd_ = fs::current_path();  // the dialogs make the chosen folder the current one
    folder_ = fs::path(std::getenv("TMPDIR")) / "class";
    fs::create_directories(folder_);
    // Two of the three empty files match the "*.jpg;*.tif" filter; c.txt is there to be filtered
    // out.
    for (const char* name : {"a.jpg", "b.tif", "c.txt"}) std::fclose(std::fopen((folder_ / name).c_str(), "w"));
  }
  void TearDown() override {
    // Detach gives up the handle first, so owner_ no longer refers to a window that is being
    // destroyed.
    DestroyWindow(owner_.Detach());
    // Goes back before the folder is deleted, as it may be the current directory at this point.
    fs::current_path(cwd_);
    fs::remove_all(folder_);
  }
  // An empty list selects nothing and accepts the name already in the field, as the save test
  // does.
  static void SelectAndOpen(HWND dialog, const std::vector<int>& items) {
    for (int item : items) {
      LVITEMW state{};
      state.state = state.stateMask = LVIS_SELECTED;
      SendDlgItemMessageW(dialog, kFileListId, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
    }
    SetFocus(GetDlgItem(dialog, kFileNameId));
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  }
  // Declared first, so it is destroyed last and outlives owner_.
  kp::ui::null_host::Scope host_;
  CWnd owner_;
  fs::path folder_;
  fs::path cwd_;
};

TEST_F(FileDialogClass, ReadsBackSeveralFilesOneByOne) {
  const std::wstring start = kp::Utf8ToWide(folder_.string()) + L"/";
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_ENABLESIZING,
                     L"Photos (*.jpg;*.tif)|*.jpg;*.tif|All|*||", &owner_);
  std::vector<wchar_t> buffer(102400, L'\0');
  dialog.m_ofn.lpstrFile = buffer.data();
  // The size is counted in characters, not bytes.
  dialog.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.m_ofn.lpstrInitialDir = start.c_str();
  int listed = 0;
  // Captures locals by reference, which is sound because the action runs inside DoModal, while
  // they still exist.
  g_on_idle = [&](HWND window) {
    listed = static_cast<int>(SendDlgItemMessageW(window, kFileListId, LVM_GETITEMCOUNT, 0, 0));
    SelectAndOpen(window, {0, 1});
  };
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(listed, 2) << "the first filter row";
  std::vector<std::wstring> paths;
  // GetNextPathName moves pos forward and sets it to null after the last file, which ends the
  // loop.
  for (POSITION pos = dialog.GetStartPosition(); pos;) paths.emplace_back(dialog.GetNextPathName(pos).GetString());
  const std::wstring folder = kp::Utf8ToWide(folder_.string());
  EXPECT_EQ(paths, (std::vector<std::wstring>{folder + L"/a.jpg", folder + L"/b.tif"}));
  EXPECT_EQ(std::wstring(dialog.GetPathName().GetString()), folder + L"/a.jpg");
  EXPECT_TRUE(dialog.m_ofn.Flags & OFN_EXPLORER);
}

TEST_F(FileDialogClass, SavesWithTheDefaultExtensionAndSplitsThePath) {
  CFileDialog dialog(FALSE, L"reg", L"settings", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                     L"Settings files|*.reg|", &owner_);
  const std::wstring folder = kp::Utf8ToWide(folder_.string());
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  // No file is selected, so the proposed name "settings" gains the default extension "reg" and
  // becomes "settings.reg".
  g_on_idle = [&](HWND window) { SelectAndOpen(window, {}); };
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(std::wstring(dialog.GetPathName().GetString()), folder + L"/settings.reg");
  EXPECT_EQ(std::wstring(dialog.GetFileName().GetString()), L"settings.reg");
  EXPECT_EQ(std::wstring(dialog.GetFileExt().GetString()), L"reg");
  EXPECT_EQ(std::wstring(dialog.GetFileTitle().GetString()), L"settings");
  EXPECT_EQ(std::wstring(dialog.GetFolderPath().GetString()), folder);

  CFileDialog cancelled(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, nullptr, &owner_);
  g_on_idle = [](HWND window) { SendDlgItemMessageW(window, IDCANCEL, BM_CLICK, 0, 0); };
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  // Zero tells a plain cancel from a dialog that failed, since both can end without a chosen file.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cancelled.GetStartPosition(), nullptr);
}

}  // namespace
