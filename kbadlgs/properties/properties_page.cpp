// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/properties_page.h"

#include <cwchar>
#include <vector>

#include "kba/kim_info.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Gives the property pages their shared behaviour: controls that follow the page's size, contact
// with the dialog around the sheet, and text fields moved between an item and a control. The host
// is looked up afresh through the window parents each time, so no pointer to it is kept.
// LoadTextField also decides whether a control may be edited, while SaveTextField writes the text
// it is given without looking at the control.
bool IsComboBox(HWND control) {
  wchar_t name[32] = {};
  return ::GetClassNameW(control, name, 32) > 0 && ::wcscmp(name, L"ComboBox") == 0;
}

}  // namespace

BOOL CPropertiesPP::AddToResizeStack(CWnd* control, int left, int top, int right, int bottom) {
  return resizeStack.AddWindow(control, left, top, right, bottom);
}

BOOL CPropertiesPP::AddToResizeStack(int controlId, int left, int top, int right, int bottom) {
  return resizeStack.AddDlgItem(m_hWnd, controlId, left, top, right, bottom);
}

LRESULT CPropertiesPP::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class handles the message first, so the controls are laid out after it has dealt with
  // the new size; its result is what the caller gets.
  const LRESULT result = CKbaDlgsSizeablePropertyPage::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) {
    resizeStack.Resize(this);
    Invalidate();
  }
  return result;
}

namespace {

// The dialog holding the page's sheet, when it answers CPropertiesPageHost.
CPropertiesPageHost* PageHost(const CPropertiesPP* page) {
  const HWND sheet = page && page->m_hWnd ? ::GetParent(page->m_hWnd) : nullptr;
  // The page's parent is the sheet, and the sheet's parent is the dialog. FromHandlePermanent
  // returns null for a window without a lasting CWnd object, and the casts then give null too.
  CWnd* parent = sheet ? CWnd::FromHandlePermanent(::GetParent(sheet)) : nullptr;
  return dynamic_cast<CDialog*>(parent) ? dynamic_cast<CPropertiesPageHost*>(parent) : nullptr;
}

}  // namespace

IKdaItem* PageHostItem(const CPropertiesPP* page) {
  const CPropertiesPageHost* host = PageHost(page);
  return host ? host->CurrentItem() : nullptr;
}

BOOL CPropertiesPP::OnSetActive() {
  // The host hears of the page before the base class activates it; a page without a host is simply
  // activated.
  if (CPropertiesPageHost* host = PageHost(this)) host->PageShown(this);
  return CKbaDlgsSizeablePropertyPage::OnSetActive();
}

bool IsDetailReadOnly(const InfoItemDetails& details) {
  int flags = 0;
  // An item the specification table does not know counts as editable.
  return GetInfoFormatSpecification(details.id, nullptr, nullptr, &flags, nullptr) && (flags & kInfoSpecReadOnly);
}

void LoadTextField(CPropertiesPP* page, IKdaItem* item, uint32_t itemId, int controlId) {
  const HWND control = ::GetDlgItem(page->m_hWnd, controlId);
  if (!control || !item) return;
  InfoItemDetails details{};
  details.id = itemId;
  // The first call passes no buffer and serves to learn the size in bytes; the second reads the
  // text.
  if (item->GetDetailValue(nullptr, &details) != S_OK) {
    ::SetWindowTextW(control, L"");
    // Emptying the text alone could leave a list row selected, so a combo box loses its selection
    // as well.
    if (IsComboBox(control)) ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  } else {
    // The extra element keeps the text terminated even if the value carries no zero: 12 bytes with
    // a 4-byte wchar_t give 3 + 1 elements.
    std::vector<wchar_t> text(details.size / sizeof(wchar_t) + 1, L'\0');
    if (item->GetDetailValue(text.data(), &details) == S_OK) ::SetWindowTextW(control, text.data());
  }
  ::EnableWindow(control, !(IsDetailReadOnly(details) || page->bReadOnly));
}

int SaveTextField(CPropertiesPP* /*page*/, IKdaItem* item, uint32_t itemId, const wchar_t* text) {
  if (!item) return 0;
  try {
    InfoItemDetails details{};
    details.id = itemId;
    details.type = kInfoTypeText;
    const bool empty = !text || !text[0];
    // The size is in bytes and includes the terminating zero, so "abc" counts as four characters.
    // Null or empty text goes out as a null value of size 0.
    details.size = empty ? 0 : static_cast<uint32_t>((std::wcslen(text) + 1) * sizeof(wchar_t));
    return SUCCEEDED(item->SetDetailValue(empty ? nullptr : text, &details)) ? 1 : 0;
  } catch (...) {
    // An exception becomes the same 0 as a refused write, so callers have one failure to test.
    return 0;
  }
}
