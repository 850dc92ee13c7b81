// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/drive_combo/drive_combo_box.h"

#include <algorithm>
#include <string>

#include "klu/controls/drive_combo/location_items.h"
#include "klu/controls/drive_combo/mounted_drives.h"
#include "klu/controls/drive_combo/typed_location.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/shell/idlist.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/ui/window_batch.h"

namespace {

// A child window hosts a combo box and up to two square buttons and turns what happens in them
// into WM_NOTIFY messages for its parent. WM_CREATE builds the parts, WM_SIZE lays them out again,
// and WM_COMMAND from the parts is handled in WindowProc. Typed text travels from the combo's edit
// through OnEditClosed and CommitTypedText, which resolves it against a folder asked of the
// parent, selects the location and then replays a selection change. The command mode is shared
// state: while the edit is open the command button commits the text, otherwise it sends the
// command.
constexpr int kDropDownHeight = 350;
constexpr UINT kTipDelayMs = 300;
constexpr int kCommandIcon = 65;
constexpr int kCommitIcon = 1;
constexpr int kRefreshCommand = 10538;
constexpr UINT kCommitTip = 30289;
constexpr UINT kBrowseTip = 30063;
constexpr UINT kPlacesHeading = 48200;
constexpr UINT kPictureFoldersHeading = 48201;
constexpr UINT kBrowseTitle = 30091;
constexpr WORD kBrowseBitmap = 4019;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);

// The square of height h at the right end of [left, right) and what is left of the row.
RECT SquareAtRight(LONG left, LONG& right, LONG top, LONG bottom) {
  // With left 0, right 200, top 0 and bottom 24, h is 24 and edge is 175: the square spans 176 to
  // 200 and `right` becomes 175, which leaves one pixel between neighbours. The max keeps the edge
  // from passing `left` in a narrow row.
  const LONG h = std::abs(bottom - top);
  const LONG edge = std::max(left, right - h - 1);
  const RECT square{edge + 1, top, right, bottom};
  right = edge;
  return square;
}

}  // namespace

BOOL CDriveComboBox::Create(CWnd* parent, const RECT& rect, UINT id, DWORD style) {
  // WM_CREATE arrives inside CWnd::Create and runs CreateParts, so the part bits, the editable
  // flag and the sink must be set before that call. The low 16 bits of `style` hold part choices
  // and are masked out of the real window style.
  parts = style & (kDriveComboEditable | kDriveComboCommandButton | kDriveComboBrowseButton);
  combo.editable = (parts & kDriveComboEditable) ? TRUE : FALSE;
  combo.editSink = this;
  return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | (style & ~0xFFFFu), rect, parent, id);
}

void CDriveComboBox::SetThemed(BOOL on) {
  themed = on;
  combo.useScheme = on;
  commandButton.useScheme = on;
  browseButton.useScheme = on;
}

void CDriveComboBox::PartRects(RECT& comboRect, RECT& command, RECT& browse) const {
  RECT client{};
  GetClientRect(&client);
  LONG right = client.right;
  browse = command = RECT{};
  // Each call shortens `right`, so the browse button, cut first, is the outermost. In a client
  // area 200 wide and 24 high, browse gets 176 to 200, command 151 to 175, and the combo keeps 0
  // to 150.
  if (parts & kDriveComboBrowseButton) browse = SquareAtRight(client.left, right, client.top, client.bottom);
  if (parts & kDriveComboCommandButton) command = SquareAtRight(client.left, right, client.top, client.bottom);
  // A drop-down combo takes its window height as field plus opened list, so a client height of 24
  // asks for 374.
  comboRect = RECT{client.left, client.top, right, client.top + std::abs(client.bottom - client.top) + kDropDownHeight};
}

BOOL CDriveComboBox::CreateParts() {
  RECT comboRect{}, command{}, browse{};
  PartRects(comboRect, command, browse);
  if (!combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                    comboRect, this, kComboId)) {
    return FALSE;
  }
  // Tips are optional: if the tip control can't be made, creation goes on, and the later uses test
  // its window first.
  if (tooltip.Create(this)) tooltip.SetDelayTime(kTipDelayMs);
  if (parts & kDriveComboCommandButton) {
    if (!commandButton.Create(this, command, kCommandId)) return FALSE;
    commandButton.ShowWindow(SW_SHOWNA);
    // The tool is registered with an empty text because SetCommandMode, called next, fills it in;
    // UpdateTipText needs a tool that is already there.
    if (tooltip.m_hWnd) tooltip.AddTool(&commandButton, L"");
    SetCommandMode(1);
  }
  if (parts & kDriveComboBrowseButton) {
    if (!browseButton.Create(this, CString(), browse, kBrowseId, TRUE)) return FALSE;
    browseButton.SetBitmap(kBrowseBitmap, kBitmapMask, themed);
    if (tooltip.m_hWnd) tooltip.AddTool(&browseButton, CString(MAKEINTRESOURCEW(kBrowseTip)).GetString());
  }
  return TRUE;
}

void CDriveComboBox::Layout() {
  RECT comboRect{}, command{}, browse{};
  PartRects(comboRect, command, browse);
  const auto place = [](HDWP batch, CWnd& part, const RECT& rect) {
    // DeferWindowPos may return a different handle or null, so each result feeds the next call. A
    // missing part passes the batch on unchanged, and a null batch runs through to the end, where
    // EndDeferWindowPos is skipped.
    if (!batch || !part.m_hWnd) return batch;
    return ::DeferWindowPos(batch, part.m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  HDWP batch = ::BeginDeferWindowPos(3);
  batch = place(batch, combo, comboRect);
  batch = place(batch, commandButton, command);
  batch = place(batch, browseButton, browse);
  if (batch) ::EndDeferWindowPos(batch);
}

void CDriveComboBox::SetCommandMode(int mode) {
  // The mode is stored before the window test, so it is also right for a chooser without a command
  // button.
  commandMode = mode;
  if (!commandButton.m_hWnd) return;
  commandButton.SetIcon(mode ? kCommandIcon : kCommitIcon, themed);
  commandButton.Invalidate();
  const wchar_t* name = CCommandTable::GetName(kRefreshCommand);
  const CString tip = mode ? CString(name ? name : L"") : CString(MAKEINTRESOURCEW(kCommitTip));
  if (tooltip.m_hWnd) tooltip.UpdateTipText(tip.GetString(), &commandButton);
}

int CDriveComboBox::AddSpecialFolders() { return combo.AddSpecialFolders(CString(MAKEINTRESOURCEW(30985))); }

int CDriveComboBox::AddMyComputer(int* cdIndex) {
  return combo.AddMyComputer(CString(MAKEINTRESOURCEW(30287)), cdIndex, kp::CurrentMountedVolumes());
}

int CDriveComboBox::AddDrives() {
  return combo.AddDrives(CString(MAKEINTRESOURCEW(30287)), CString(MAKEINTRESOURCEW(30887)), kp::CurrentMountedVolumes());
}

int CDriveComboBox::AddStandardEntries() {
  // The places go in before the drives, and the drives' index counts only when no place could be
  // added.
  const int place = combo.AddUserFolders(CString(MAKEINTRESOURCEW(kPlacesHeading)));
  const int drive = AddDrives();
  return place >= 0 ? place : drive;
}

int CDriveComboBox::AddPictureFolders() {
  return combo.AddSpecialFolders(CString(MAKEINTRESOURCEW(kPictureFoldersHeading)));
}

void CDriveComboBox::SelectPath(IKluPath* path) {
  if (!path) return;
  if (fileSystemOnly) {
    wchar_t text[1024] = {};
    if (FAILED(KluGetPathStringFromShellPathObjHack(path, text, std::size(text))) || !*text) return;
  }
  combo.SelectLocation(path);
}

int CDriveComboBox::GetSelectedPathDepth() const {
  const SDriveComboEntry* entry = combo.Entry(combo.GetCurSel());
  // A heading gives 0, a single location 1, and a group the number of its members.
  return entry ? static_cast<int>(entry->items.size()) : 0;
}

void CDriveComboBox::GetSelectedPathPart(int n, IKluPath** out) const {
  if (!out) return;
  *out = nullptr;
  const SDriveComboEntry* entry = combo.Entry(combo.GetCurSel());
  if (!entry || n < 0 || n >= static_cast<int>(entry->items.size())) return;
  entry->items[static_cast<size_t>(n)]->GetPath(out);
}

void CDriveComboBox::NotifySelection(UINT code) {
  const SDriveComboEntry* entry = combo.Entry(combo.GetCurSel());
  // Headings and groups don't hold exactly one location, so selecting them tells the parent
  // nothing.
  if (!entry || entry->items.size() != 1) return;
  const kp::ComPtr<IKluPath> path = LocationOf(entry->items[0]);
  if (!path) return;
  // The local ComPtr keeps the location alive while SendMessage runs; a parent that wants it
  // longer must take its own reference.
  NMDRIVECOMBO notice{{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code}, path.Get()};
  if (CWnd* parent = GetParent()) {
    parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&notice));
  }
}

std::wstring CDriveComboBox::BaseFolder() {
  NMDRIVECOMBO request{{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), kDriveComboBaseFolder}, nullptr};
  CWnd* parent = GetParent();
  const LRESULT answered =
      parent ? parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&request))
             : 0;
  kp::ComPtr<IKluPath> base;
  base.Attach(request.path);  // the parent's reference, released here
  // The reference was attached before this test, so it is released even when the parent stored a
  // location but answered zero.
  if (!answered || !base) return L"";
  IKdaItem* item = MakeLocationItem(base.Get());
  const std::wstring folder = ItemFilePath(item);
  if (item) item->Release();
  return folder;
}

void CDriveComboBox::CommitTypedText(const std::wstring& text) {
  const std::wstring base = BaseFolder();
  const kp::ComPtr<IKluPath> location = LocationFromTypedText(text, base.empty() ? nullptr : base.c_str());
  if (!location || combo.SelectLocation(location.Get()) < 0) return;
  // Setting a combo's selection from code sends no CBN_SELCHANGE. This message supplies one, so a
  // typed location reaches NotifySelection by the same route as a pick from the list.
  SendMessage(WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd));
}

void CDriveComboBox::OnEditOpened() { SetCommandMode(0); }

void CDriveComboBox::OnEditClosed(const std::wstring& text) {
  SetCommandMode(1);
  // A cancelled edit arrives here as empty text, and the selection then stays as it was.
  if (!text.empty()) CommitTypedText(text);
}

void CDriveComboBox::Browse() {
  kp::ComPtr<IKluPath> location;
  if (fileSystemOnly) {
    wchar_t folder[MAX_PATH] = {};
    if (!BrowseForFolder(m_hWnd, kBrowseTitle, folder) || !*folder) return;
    if (FAILED(KluCreateShellPathFromPath(folder, location.Put()))) return;
  } else {
    LPITEMIDLIST chosen = BrowseForFolderIdList(m_hWnd, kBrowseTitle, 0);
    if (!chosen) return;
    if (FAILED(KluCreateShellPathFromPidl(chosen, 1, location.Put()))) location.Reset();
    // The item list belongs to this method and is freed whether or not the conversion worked;
    // after a failure the location is null and SelectPath returns without a change.
    ILFree(chosen);
  }
  SelectPath(location.Get());
}

BOOL CDriveComboBox::PreTranslateMessage(MSG* msg) {
  const bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
  // Mouse messages over a part are addressed to that child window, so they are relayed from here;
  // they then go on to their normal handling.
  if (mouse && tooltip.m_hWnd && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    tooltip.RelayEvent(msg);
  }
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CDriveComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // Returning -1 from WM_CREATE makes window creation fail. CreateParts isn't tried when the
      // base class has already refused.
      return result == -1 || !CreateParts() ? -1 : result;
    }
    case WM_SIZE: Layout(); break;
    // The parent's background is painted through, and TRUE tells the system that no further
    // erasing is needed.
    case WM_ERASEBKGND: PaintParentBackground(m_hWnd, reinterpret_cast<HDC>(wParam)); return TRUE;
    case WM_SETFONT:
      for (CWnd* part : {static_cast<CWnd*>(&combo), static_cast<CWnd*>(&commandButton),
                         static_cast<CWnd*>(&browseButton)}) {
        if (part->m_hWnd) part->SendMessage(WM_SETFONT, wParam, lParam);
      }
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kComboId:
          // The combo's commands go on to the base class after this, while those of the two
          // buttons end here with 0.
          if (HIWORD(wParam) == CBN_SELCHANGE) NotifySelection(kDriveComboSelChange);
          break;
        case kCommandId:
          if (commandMode) {
            NotifySelection(kDriveComboCommand);
          } else {
            combo.CommitEdit();
          }
          return 0;
        case kBrowseId: Browse(); return 0;
        default: break;
      }
      break;
    case WM_DESTROY:
      // The parts go while this window can still receive messages: the combo sends its owner
      // WM_DELETEITEM for its entries, and that is what frees their records.
      for (CWnd* part : {static_cast<CWnd*>(&combo), static_cast<CWnd*>(&commandButton),
                         static_cast<CWnd*>(&browseButton), static_cast<CWnd*>(&tooltip)}) {
        if (part->m_hWnd) part->DestroyWindow();
      }
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
