// SPDX-License-Identifier: GPL-3.0-or-later
// A browser window on the headless host whose filter bar holds its own condition panels, and
// the bar's pass over a catalogue query as the browser makes it.
#pragma once

#include <string>

#include "kba/catalog/catalogue_query.h"
#include "kba/catalog/catalogue_query_path.h"
#include "klu/browser/bars/filter_bar.h"
#include "klu/browser/tests/browser_window_test.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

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
    Bar().DestroyWindow();
    BrowserWindowTest::TearDown();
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
  // A command from one of the panel's controls, as the control sends it.
  static void Command(CWnd& panel, int id, UINT code) {
    ::SendMessageW(panel.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, code),
                   reinterpret_cast<LPARAM>(::GetDlgItem(panel.GetSafeHwnd(), id)));
  }
};
