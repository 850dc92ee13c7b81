// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/dialogs/modeless_property_sheet.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/win/locale.h"

// Supports property sheets embedded in dialogs: it can swallow the page-switching keys, and under
// the Japanese condition it changes the font in the pages' templates before their windows are
// made. CreatePropertySheetEx treats the pages already added and AddPageEx a page about to be
// added, both through UseShellDialogFont. The rebuilt templates stay in one process-wide list
// behind a mutex, because the page records hold only raw pointers into them.
IMPLEMENT_DYNAMIC(CModelessPropertySheet, CPropertySheet)

namespace {

constexpr wchar_t kJapaneseFace[] = L"MS UI Gothic";
constexpr wchar_t kShellFace[] = L"MS Shell Dlg";
constexpr WORD kShellPoints = 8;

bool IsPageKey(const MSG& msg) {
  // The sign bit of GetKeyState is set while a key is down, so zero or more means Ctrl is up.
  if (msg.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0) return false;
  return msg.wParam == VK_TAB || msg.wParam == VK_PRIOR || msg.wParam == VK_NEXT;
}

int ReportFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

// The re-fonted templates, kept for the process as the resources they stand for are.
struct RefontedTemplates {
  std::mutex lock;
  // Entries are added but not removed or changed, and a list does not move its elements, so
  // pointers to the bytes stay valid.
  std::list<std::vector<std::byte>> templates;

  // Compares addresses, not contents. The caller holds the lock.
  bool Holds(LPCDLGTEMPLATEW dialog_template) {
    for (const std::vector<std::byte>& bytes : templates) {
      if (reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()) == dialog_template) return true;
    }
    return false;
  }
};

RefontedTemplates& Refonted() {
  static RefontedTemplates refonted;
  return refonted;
}

// Points the page at a copy of its template with the shell dialog font; a page whose template
// cannot be read keeps it, and fails where the sheet makes it.
void UseShellDialogFont(CPropertyPage& page) {
  PROPSHEETPAGEW& record = page.m_psp;
  RefontedTemplates& refonted = Refonted();
  const std::lock_guard<std::mutex> guard(refonted.lock);
  const bool indirect = (record.dwFlags & PSP_DLGINDIRECT) != 0;
  // The page already uses a copy from this list. Without this test, a page that went through
  // AddPageEx and then CreatePropertySheetEx would add a second copy.
  if (indirect && refonted.Holds(record.pResource)) return;
  std::optional<kp::ui::DialogSpec> spec =
      indirect ? kp::ui::ReadDialogTemplate(record.pResource) : kp::ui::ReadDialogTemplate(record.hInstance, record.pszTemplate);
  if (!spec) return;
  // A template carries a face and size only when this style is set, so it is added for templates
  // that named no font.
  spec->style |= DS_SETFONT;
  spec->face = kShellFace;
  spec->point_size = kShellPoints;
  refonted.templates.push_back(kp::ui::DialogTemplateBytes(*spec));
  // The name and the memory pointer share a union in the record, and this flag tells which one is
  // meant, so both change together.
  record.dwFlags |= PSP_DLGINDIRECT;
  record.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(refonted.templates.back().data());
}

}  // namespace

BOOL CModelessPropertySheet::PreTranslateMessage(MSG* pMsg) {
  // TRUE reports the key as handled, so it is not dispatched any further.
  if (!bAllowPageKeys && pMsg != nullptr && IsPageKey(*pMsg)) return TRUE;
  return CPropertySheet::PreTranslateMessage(pMsg);
}

BOOL IsFontInstalled(LPCWSTR face) {
  // LF_FACESIZE is 32 with the terminator, so 31 characters is the longest face accepted.
  if (face == nullptr || wcslen(face) >= LF_FACESIZE) throw std::invalid_argument("face name too long");
  LOGFONTW font{};
  font.lfCharSet = DEFAULT_CHARSET;
  // The structure starts zeroed and at most 31 characters are copied, so the name stays
  // terminated.
  wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  HDC screen = GetDC(nullptr);
  bool found = false;
  EnumFontFamiliesExW(screen, &font, &ReportFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found ? TRUE : FALSE;
}

bool UsesJapaneseDialogFont() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE && IsFontInstalled(kJapaneseFace);
}

BOOL CreatePropertySheetEx(CPropertySheet* sheet, CWnd* parent, DWORD style, DWORD exStyle) {
  if (sheet == nullptr) return FALSE;
  if (UsesJapaneseDialogFont()) {
    for (int i = 0; i < sheet->GetPageCount(); ++i) UseShellDialogFont(*sheet->GetPage(i));
  }
  return sheet->Create(parent, style, exStyle);
}

void AddPageEx(CPropertySheet* sheet, CPropertyPage* page) {
  if (sheet == nullptr || page == nullptr) throw std::invalid_argument("no page");
  // Done before the sheet takes the page, as a changed template has no effect on a window already
  // made.
  if (UsesJapaneseDialogFont()) UseShellDialogFont(*page);
  // The page count shows whether the page was taken: if it has not grown, the sheet refused it.
  const int before = sheet->GetPageCount();
  sheet->AddPage(page);
  if (sheet->GetPageCount() == before) throw std::bad_alloc();
}
