// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog/src/property_sheet_pages.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/gdi/objects.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/dialog/src/dialog_units.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"

namespace kp::ui {

namespace {

// The record up to pfnCallback is the least a caller may pass.
constexpr DWORD kLeastRecordSize = offsetof(PROPSHEETPAGEW, pcRefParent);

constexpr DWORD kFrameStyles = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE |
                               WS_DISABLED | DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN;

std::optional<DialogSpec> TemplateOf(HPROPSHEETPAGE page) {
  const PROPSHEETPAGEW& record = page->Record();
  if (record.dwFlags & PSP_DLGINDIRECT) return ReadDialogTemplate(record.pResource);
  return ReadDialogTemplate(record.hInstance, record.pszTemplate);
}

void Tell(HPROPSHEETPAGE page, UINT message) {
  PROPSHEETPAGEW& record = page->Record();
  if ((record.dwFlags & PSP_USECALLBACK) && record.pfnCallback != nullptr) record.pfnCallback(nullptr, message, &record);
}

bool HasRefParent(const PROPSHEETPAGEW& record) {
  return (record.dwFlags & PSP_USEREFPARENT) && record.dwSize > offsetof(PROPSHEETPAGEW, pcRefParent) &&
         record.pcRefParent != nullptr;
}

}  // namespace

std::optional<DialogSpec> PageSpec(HPROPSHEETPAGE page) {
  std::optional<DialogSpec> spec = TemplateOf(page);
  if (!spec) return spec;
  spec->style = (spec->style & ~kFrameStyles) | WS_CHILD | DS_CONTROL | DS_3DLOOK;
  spec->x = 0;
  spec->y = 0;
  return spec;
}

SIZE PageSize(HPROPSHEETPAGE page) {
  const std::optional<DialogSpec> spec = TemplateOf(page);
  if (!spec) return SIZE{};
  HFONT font = (spec->style & DS_SETFONT) ? CreateTemplateFont(*spec) : nullptr;
  const RECT rect = MapDialogUnits(RECT{0, 0, spec->cx, spec->cy}, FontBaseUnits(font));
  if (font != nullptr) DeleteObject(font);
  return SIZE{rect.right, rect.bottom};
}

std::wstring PageTitle(HPROPSHEETPAGE page) {
  const PROPSHEETPAGEW& record = page->Record();
  if ((record.dwFlags & PSP_USETITLE) && record.pszTitle != nullptr) {
    if (!IS_INTRESOURCE(record.pszTitle)) return record.pszTitle;
    wchar_t text[256] = {};
    LoadStringW(record.hInstance, LOWORD(reinterpret_cast<uintptr_t>(record.pszTitle)), text, 256);
    return text;
  }
  const std::optional<DialogSpec> spec = TemplateOf(page);
  return spec ? spec->title : std::wstring();
}

WORD PageTemplateId(HPROPSHEETPAGE page) {
  const PROPSHEETPAGEW& record = page->Record();
  if ((record.dwFlags & PSP_DLGINDIRECT) || !IS_INTRESOURCE(record.pszTemplate)) return 0;
  return LOWORD(reinterpret_cast<uintptr_t>(record.pszTemplate));
}

HWND CreatePageWindow(HWND sheet, HPROPSHEETPAGE page) {
  PROPSHEETPAGEW& record = page->Record();
  if ((record.dwFlags & PSP_USECALLBACK) && record.pfnCallback != nullptr &&
      record.pfnCallback(nullptr, PSPCB_CREATE, &record) == 0) {
    return nullptr;
  }
  const std::optional<DialogSpec> spec = PageSpec(page);
  if (!spec) return nullptr;
  const std::vector<std::byte> bytes = DialogTemplateBytes(*spec);
  return CreateDialogIndirectParamW(record.hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), sheet,
                                    record.pfnDlgProc, reinterpret_cast<LPARAM>(&record));
}

}  // namespace kp::ui

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) {
  return kp::ui::RunGuarded<HPROPSHEETPAGE>(nullptr, [&]() -> HPROPSHEETPAGE {
    const PROPSHEETPAGEW* given = constPropSheetPagePointer;
    if (given == nullptr || given->dwSize < kp::ui::kLeastRecordSize ||
        ((given->dwFlags & PSP_DLGINDIRECT) ? given->pResource == nullptr : given->pszTemplate == nullptr)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto* page = new KpPropertySheetPage;
    page->bytes.resize(std::max<size_t>(given->dwSize, sizeof(PROPSHEETPAGEW)));
    std::memcpy(page->bytes.data(), given, given->dwSize);
    PROPSHEETPAGEW& record = page->Record();
    if (kp::ui::HasRefParent(record)) ++*record.pcRefParent;
    kp::ui::Tell(page, PSPCB_ADDREF);
    return page;
  });
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    if (page == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    kp::ui::Tell(page, PSPCB_RELEASE);
    PROPSHEETPAGEW& record = page->Record();
    if (kp::ui::HasRefParent(record)) --*record.pcRefParent;
    delete page;
    return TRUE;
  });
}
