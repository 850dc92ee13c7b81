// SPDX-License-Identifier: GPL-3.0-or-later
// A browser window on the headless host whose filter bar holds its own condition panels, the
// bar's pass over a catalogue query as the browser makes it, and, for the tests that ask, the
// context's catalogue in a cache folder with the names of the photos the browser shows.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/catalog.h"
#include "kba/folder_items.h"
#include "klu/browser/bars/filter_bar.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/context_catalogue.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/started_media.h"

// The query text of a catalogue-query location; empty for none.
inline std::string QueryText(IKluPath* path) {
  kp::ComPtr<IKluIndexQuery> query;
  std::wstring text;
  if (path != nullptr && SUCCEEDED(path->BindToObject(GetAppMediaContext(), IID_IKluIndexQuery, query.PutVoid()))) {
    query->GetQueryText(&text);
  }
  return kp::WideToUtf8(text);
}

class FilterPanelTest : public BrowserWindowTest {
 protected:
  FilterPanelTest(const char* registryRoot, const wchar_t* mainClass, const char* folderStem)
      : BrowserWindowTest(registryRoot, mainClass, folderStem, true) {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    browser_.SetWindowPos(nullptr, 0, 0, 780, 540, SWP_NOZORDER);
  }
  void TearDown() override {
    index_ = nullptr;
    Bar().DestroyWindow();
    BrowserWindowTest::TearDown();
    if (!cache_.empty()) std::filesystem::remove_all(cache_);
  }
  // Turns the context's catalogue on, in the test's cache folder.
  void OpenCatalogue() {
    cache_ = kelvo::test::MakeTempDir("filter-cache");
    OpenContextCatalogue(context_, cache_, index_);
  }
  // What the sqlite3 program prints for the SQL on the catalogue's file.
  std::string CatalogueRows(const std::string& sql) {
    return kelvo::test::SqliteCli(cache_ / "data.kelvo-index-cache", sql);
  }
  // The file names of the photos the browser shows, sorted, one a line.
  std::string ShownNames() {
    std::vector<std::string> names;
    for (KDAITEM item : browser_.Folder().GetItemArray(KDA_LIST_ITEMS)) {
      kp::ComPtr<IKdaItem> object;
      wchar_t path[MAX_PATH] = {};
      if (SUCCEEDED(browser_.Folder().GetFolder()->GetItem(item, object.Put(), 5)) && object) {
        object->GetFilePath(path, MAX_PATH);
      }
      names.push_back(std::filesystem::path(kp::WideToUtf8(path)).filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string lines;
    for (const std::string& name : names) lines += (lines.empty() ? "" : "\n") + name;
    return lines;
  }
  // The names the browser shows once its listing gives these (or after the wait's limit).
  std::string ShownNamesOnceThey(const std::string& expected) {
    browser_test::WaitUntil([&] { return ShownNames() == expected; }, true);
    return ShownNames();
  }
  CKluBrowserFilterBar& Bar() { return browser_.FilterBar(); }
  // The query after the bar's pass: with load, the panels take their conditions from it first.
  std::string Pass(const wchar_t* text, BOOL load) {
    kp::ComPtr<IKluPath> source, out;
    EXPECT_EQ(KluCreateIndexQueryPath(text, source.Put()), S_OK);
    Bar().ApplyToPath(source.Get(), out.Put(), load, TRUE);
    return QueryText(out.Get());
  }
  // The query of the location the browser has open; empty for none.
  std::string OpenQuery() {
    kp::ComPtr<IKdaItem> own;
    kp::ComPtr<IKluPath> opened;
    if (!browser_.Folder().HasFolder() || FAILED(browser_.Folder().GetFolder()->GetItem(nullptr, own.Put(), 5)) ||
        FAILED(own->GetPath(opened.Put())))
      return {};
    return QueryText(opened.Get());
  }

  std::filesystem::path cache_;
  kp::ComPtr<IKluIndex> index_;
  // A command from one of the panel's controls, as the control sends it.
  static void Command(CWnd& panel, int id, UINT code) {
    ::SendMessageW(panel.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, code),
                   reinterpret_cast<LPARAM>(::GetDlgItem(panel.GetSafeHwnd(), id)));
  }
};
