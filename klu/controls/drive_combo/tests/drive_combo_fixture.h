// SPDX-License-Identifier: GPL-3.0-or-later
// What the location chooser's tests share: a parent window on the headless host, folders made
// for the test, the support library and registry set up, and a few readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/drive_combo/drive_combo_box.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace drive_combo_test {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
// Gives each chooser test a throwaway setting and reads back what the chooser did. SetUp brings up
// the libraries, the registry root, the parent window and three folders; a test then calls Make
// and inspects the entries through the readers. TearDown takes windows and their entries down
// before the libraries close. NoticeRecorder is a parent that keeps the notices sent to it.
constexpr int kId = 100;

// Runs the command through the shell and collects its standard output. The exit status is dropped,
// so a failing command shows only as short or empty text.
inline std::string Output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  if (!pipe) return out;
  char line[1024];
  while (fgets(line, sizeof line, pipe)) out += line;
  pclose(pipe);
  return out;
}

// A last line without a newline is left out and equal lines collapse into one: "b\na\na\nc" gives
// {a, b}.
inline std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.insert(text.substr(start, end - start));
  }
  return lines;
}

inline std::string Narrow(const std::wstring& text) { return fs::path(text).string(); }

// Null when there is no entry or no item at n, so a heading gives null even for n = 0.
inline kp::ComPtr<IKluPath> LocationOfEntry(const SDriveComboEntry* entry, size_t n) {
  kp::ComPtr<IKluPath> path;
  if (entry && n < entry->items.size()) entry->items[n]->GetPath(path.Put());
  return path;
}

// The file-system path of an entry's first location; empty for a heading.
inline std::wstring EntryFilePath(const CDriveComboBoxCtl& combo, int index) {
  const SDriveComboEntry* entry = combo.Entry(index);
  wchar_t path[1024] = {};
  if (entry && !entry->items.empty()) entry->items[0]->GetFilePath(path, 1024);
  return path;
}

class DriveComboBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    KbaInit();
    KdaInit();
    // The root is set before the deletes, so that they clear keys under the test's own root and
    // nothing from an earlier run shows up.
    KbaSetRegRoot("Software\\KelvoDriveComboTest");
    KbaDeleteRegKeyRecursiveW(L"Browser", 0);
    KbaDeleteRegKeyRecursiveW(L"Favorites", 0);
    theThemeManager.Initialize(0, 0, 100, 0);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    // The process id keeps test processes that run at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("kelvo_drive_combo_" + std::to_string(getpid()));
    for (const char* name : {"a", "b", "c"}) fs::create_directories(root_ / name);
  }
  void TearDown() override {
    // The combo boxes go while the libraries are still up, because their entries hold library
    // items. A test may have made only one of them, hence the handle check.
    for (CDriveComboBoxCtl* combo : {&combo_, &second_}) {
      if (combo->m_hWnd) combo->DestroyWindow();
    }
    parent_.DestroyWindow();
    theThemeManager.Release();
    fs::remove_all(root_);
    KdaDone();
    KbaDone();
  }
  void Make(CDriveComboBoxCtl& combo) {
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                                 CBS_HASSTRINGS,
                             RECT{0, 0, 300, 350}, &parent_, kId));
  }
  kp::ComPtr<IKluPath> Path(const char* name) const {
    kp::ComPtr<IKluPath> path;
    EXPECT_EQ(KluCreateShellPathFromPath((root_ / name).wstring().c_str(), path.Put()), S_OK);
    return path;
  }
  static std::vector<std::wstring> Texts(const CDriveComboBoxCtl& combo) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString text;
      combo.GetLBText(i, text);
      texts.emplace_back(text.GetString());
    }
    return texts;
  }
  std::wstring Folder(const char* name) const { return (root_ / name).wstring(); }

  // Declared first, so the headless host exists before the windows below and is destroyed after
  // them.
  null_host::Scope host_;
  CWnd parent_;
  CDriveComboBoxCtl combo_, second_;
  fs::path root_;
};

// Records the location chooser's notices (id 7) with the location and its file-system path,
// and answers a base-folder request with `base` when one is set.
class NoticeRecorder : public CWnd {
 public:
  struct Notice {
    UINT code;
    std::wstring path;
    kp::ComPtr<IKluPath> location;
  };
  std::vector<Notice> notices;
  kp::ComPtr<IKluPath> base;

  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Notice& notice : notices) codes.push_back(notice.code);
    return codes;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY && wParam == 7) {
      auto* notice = reinterpret_cast<NMDRIVECOMBO*>(lParam);
      wchar_t text[1024] = {};
      if (notice->path) KluGetPathStringFromShellPathObjHack(notice->path, text, 1024);
      // Recorded before the answer is written, so the list holds the path that was sent, not the
      // base folder.
      notices.push_back({notice->hdr.code, text, kp::ComPtr<IKluPath>(notice->path)});
      if (notice->hdr.code != kDriveComboBaseFolder || !base) return 0;
      notice->path = base.Get();
      // The reference added here goes to the sender with the result 1; the recorder keeps its own
      // in base.
      notice->path->AddRef();
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

}  // namespace drive_combo_test
