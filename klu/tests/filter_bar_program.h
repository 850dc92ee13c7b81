// SPDX-License-Identifier: GPL-3.0-or-later
// What the filter bar's window programs read back from the screen and the browser: a window's
// place on the screen, its text, and the query text of the location the browser has open.
#pragma once

#include <string>

#include "kba/catalog/catalogue_query.h"
#include "klu/browser/browser_frame.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/user.h"

namespace filter_bar_program {

inline RECT ScreenRect(HWND window) {
  RECT place{};
  ::GetWindowRect(window, &place);
  return place;
}

inline std::wstring TextOf(HWND window) {
  wchar_t text[300] = {};
  ::GetWindowTextW(window, text, 300);
  return text;
}

// The query text of the location the browser has open; empty for none.
inline std::wstring OpenQuery(CKluBrowser* browser) {
  kp::ComPtr<IKdaItem> own;
  kp::ComPtr<IKluPath> opened;
  kp::ComPtr<IKluIndexQuery> query;
  std::wstring text;
  if (browser->Folder().HasFolder() && SUCCEEDED(browser->Folder().GetFolder()->GetItem(nullptr, own.Put(), 5)) &&
      SUCCEEDED(own->GetPath(opened.Put())) &&
      SUCCEEDED(opened->BindToObject(GetAppMediaContext(), IID_IKluIndexQuery, query.PutVoid()))) {
    query->GetQueryText(&text);
  }
  return text;
}

}  // namespace filter_bar_program
