// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/drive_combo/location_items.h"

#include <iterator>

#include "klu/shell/shell_helpers.h"

IKdaItem* MakeLocationItem(IKluPath* path) {
  IKdaItem* item = nullptr;
  // The null check comes first, so a caller may hand on a location that was never made.
  if (!path || FAILED(path->CreateItem(GetAppMediaContext(), &item, 0, nullptr))) return nullptr;
  return item;
}

kp::ComPtr<IKluPath> LocationOf(IKdaItem* item) {
  kp::ComPtr<IKluPath> path;
  // The result goes unchecked: if the item gives no location, the pointer stays null.
  if (item) item->GetPath(path.Put());
  return path;
}

std::wstring ItemFilePath(IKdaItem* item) {
  wchar_t text[1024] = {};
  // A failure and a missing path both come back as empty text, so callers cannot tell them apart.
  return item && SUCCEEDED(item->GetFilePath(text, std::size(text))) ? text : L"";
}

std::wstring ItemTargetPath(IKdaItem* item) {
  wchar_t text[1024] = {};
  // Asked for only because the call takes it; the answer is dropped.
  BOOL isFile = FALSE;
  return item && SUCCEEDED(item->GetTargetPath(text, std::size(text), &isFile)) ? text : L"";
}

std::wstring ItemDisplayName(IKdaItem* item) {
  wchar_t text[1024] = {};
  return item && SUCCEEDED(item->GetDisplayName(text, std::size(text))) ? text : L"";
}
