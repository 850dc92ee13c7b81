// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/dialogs/dialog_init.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/combobox.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

// Walks a block of dialog records, each an 8-byte header (control id, message, data length)
// followed by its data, and fills list and combo boxes from it. InitDialogFromTemplate sets the
// order: ExecuteDlgInit locates the block, ExecuteDlgInitData walks it, SendRecord converts and
// sends one entry, and the data exchange and the Help button come after. A failed record ends the
// walk, so the children get no WM_INITIALUPDATE and the dialog is closed.
constexpr UINT kOldListAdd = 0x0401;
constexpr UINT kOldComboAdd = 0x0403;
constexpr UINT kExtendedComboInsert = 0x040B;  // CBEM_INSERTITEMW
constexpr UINT kExtendedComboInsertToo = 0x1234;
constexpr UINT kInitialUpdate = 0x0364;        // WM_INITIALUPDATE
constexpr int kHelpId = 57670;                 // ID_HELP
constexpr UINT kItemText = 0x1;                // CBEIF_TEXT
constexpr size_t kHeader = 8;

// The item record of an extended combo box's insertion.
struct ExtendedComboItem {
  UINT mask;
  intptr_t iItem;
  LPWSTR pszText;
  int cchTextMax, iImage, iSelectedImage, iOverlay, iIndent;
  LPARAM lParam;
};

// Built byte by byte because records follow one another without padding, so a field can start at
// an odd address; the bytes 34 12 give 0x1234.
uint16_t Word(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Dword(const BYTE* p) { return Word(p) | (static_cast<uint32_t>(Word(p + 2)) << 16); }

// The text of a narrow record (UTF-8 up to its terminator); none without a terminator.
std::optional<std::wstring> NarrowText(const BYTE* data, uint32_t length) {
  const void* end = std::memchr(data, 0, length);
  if (!end) return std::nullopt;
  return kp::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), static_cast<const BYTE*>(end) - data));
}

// The text of a wide record (UTF-16LE up to its terminator); none without a terminator.
std::optional<std::wstring> WideText(const BYTE* data, uint32_t length) {
  // Steps by whole 16-bit units, so zeros in two neighbouring units are not taken for the
  // terminator: 41 00 00 01 has two zero bytes in a row but is two characters. The last byte of an
  // odd length is not looked at.
  for (uint32_t i = 0; i + 1 < length; i += 2) {
    if (data[i] == 0 && data[i + 1] == 0) return kp::Utf16LEBytesToWide(data, i);
  }
  return std::nullopt;
}

// Sends one record's entry; false when the record is bad or the control refuses it.
bool SendRecord(HWND dialog, int id, UINT message, const BYTE* data, uint32_t length) {
  const HWND control = GetDlgItem(dialog, id);
  if (message == LB_ADDSTRING || message == kOldListAdd || message == CB_ADDSTRING || message == kOldComboAdd) {
    const auto text = NarrowText(data, length);
    if (!text) return false;
    // Either number of a pair ends up as the one current message, so the control is not sent the
    // old one.
    const UINT wide_message = (message == LB_ADDSTRING || message == kOldListAdd) ? LB_ADDSTRING : CB_ADDSTRING;
    return SendMessageW(control, wide_message, 0, reinterpret_cast<LPARAM>(text->c_str())) != -1;
  }
  if (message == kExtendedComboInsert || message == kExtendedComboInsertToo) {
    auto text = WideText(data, length);
    if (!text) return false;
    // Index -1 appends the item, and the mask declares only the text valid, so the zeros in the
    // other fields carry no meaning.
    ExtendedComboItem item{kItemText, -1, text->data(), 0, 0, 0, 0, 0, 0};
    return SendMessageW(control, kExtendedComboInsert, 0, reinterpret_cast<LPARAM>(&item)) != -1;
  }
  return true;  // other messages are skipped
}

BOOL SendInitialUpdate(HWND dialog) {
  // Walks the direct children only; windows nested inside them are not visited.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, kInitialUpdate, 0, 0);
  }
  return TRUE;
}

}  // namespace

BOOL ExecuteDlgInitData(CWnd* dialog, const BYTE* data, DWORD size, HMODULE /*module*/) {
  if (!dialog) return FALSE;
  if (data) {
    size_t at = 0;
    // A zero id ends the list, and so does having fewer than two bytes left, so a block without
    // the closing zero is accepted.
    while (at + 2 <= size && Word(data + at) != 0) {
      if (at + kHeader > size) return FALSE;
      const int id = Word(data + at);
      const UINT message = Word(data + at + 2);
      const uint32_t length = Dword(data + at + 4);
      // The header was checked just above, so the subtraction cannot wrap: with size 20 and at 0,
      // a length up to 12 passes.
      if (length > size - at - kHeader) return FALSE;  // the record runs past the resource
      if (!SendRecord(dialog->m_hWnd, id, message, data + at + kHeader, length)) return FALSE;
      // A record with 5 data bytes at 0 takes 13 bytes, so the next header is read at 13.
      at += kHeader + length;
    }
  }
  return SendInitialUpdate(dialog->m_hWnd);
}

BOOL ExecuteDlgInit(CWnd* dialog, LPCWSTR templateName, HMODULE module) {
  const HRSRC resource = FindResourceW(module, templateName, RT_DLGINIT);
  // No resource is not a failure: the null data skips the walk and the children still get their
  // WM_INITIALUPDATE.
  if (!resource) return ExecuteDlgInitData(dialog, nullptr, 0, module);
  const HGLOBAL loaded = LoadResource(module, resource);
  const auto* data = static_cast<const BYTE*>(LockResource(loaded));
  return ExecuteDlgInitData(dialog, data, SizeofResource(module, resource), module);
}

UINT GetModuleCodePage(LPCWSTR /*modulePath*/) { return 65001; }  // CP_UTF8

BOOL IsHelpAvailable() {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  CWnd* main = AfxGetMainWnd();
  AFX_CMDHANDLERINFO info{};
  // With a handler record passed in, OnCmdMsg only looks the handler up and does not run it, so
  // asking does not open Help.
  if (main && main->OnCmdMsg(kHelpId, CN_COMMAND, nullptr, &info)) return TRUE;
  return app->OnCmdMsg(kHelpId, CN_COMMAND, nullptr, &info);
}

BOOL InitDialogFromTemplate(CDialog* dialog, LPCWSTR templateName, HMODULE module) {
  // The entries go in before the data exchange, so that UpdateData can select among items that
  // already exist.
  if (!ExecuteDlgInit(dialog, templateName, module) || !dialog->UpdateData(FALSE)) {
    dialog->EndDialog(-1);
    return FALSE;
  }
  if (const HWND help = GetDlgItem(dialog->m_hWnd, kHelpId)) ShowWindow(help, IsHelpAvailable() ? SW_SHOW : SW_HIDE);
  return TRUE;
}
