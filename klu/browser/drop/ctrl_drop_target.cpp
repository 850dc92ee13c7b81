// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/drop/ctrl_drop_target.h"

#include "kba/album.h"
#include "klu/browser/drop/drop_effect_rules.h"
#include "klu/browser/drop/own_drag_block.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/scroll.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/global_memory.h"

namespace {

// Answers the calls OLE makes on a drop target while something is dragged over a control.
// DragEnter classifies the data and resets the state of the drag, and UpdateDragEffect then works
// out the effect, the highlight, the scrolling and the description for every position. Drop
// settles the final effect, from the keys or from a menu, and passes it to PerformDrop. DragLeave
// clears the state and also closes a drop, so the members describing the data hold good between
// DragEnter and DragLeave. Virtual hooks supply what depends on the control's own items.
constexpr DWORD kAutoScrollDelayMs = 500;
constexpr size_t kNameLength = 260;

bool Offers(IDataObject* data, UINT format, DWORD tymed) { return Kda::DataObj_QueryGet(data, format, tymed) != FALSE; }

// The wide copy of a data object's file list; false when it offers none that can be read.
bool ReadFileList(IDataObject* data, std::vector<std::wstring>* files) {
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  if (data->QueryGetData(&format) != S_OK) return false;
  STGMEDIUM medium{};
  if (data->GetData(&format, &medium) != S_OK) return false;
  bool read = false;
  if (medium.tymed == TYMED_HGLOBAL) {
    if (const auto* drop = static_cast<const DROPFILES*>(GlobalLock(medium.hGlobal))) {
      const size_t size = GlobalSize(medium.hGlobal);
      const std::unique_ptr<DROPFILES[]> wide(Kda::DuplicateDROPFILESInUnicode(drop, size));
      GlobalUnlock(medium.hGlobal);
      if (wide) {
        // pFiles counts bytes from the start of the block, so the offset is added to a byte
        // pointer before the cast to characters.
        const auto* names = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(wide.get()) + wide[0].pFiles);
        files->clear();
        // The names follow one another, each with its own terminator, and an empty name ends the
        // list: "a\0bc\0\0" gives "a" and "bc".
        for (const wchar_t* name = names; *name; name += wcslen(name) + 1) files->emplace_back(name);
        read = true;
      }
    }
  }
  ReleaseStgMedium(&medium);
  return read;
}

// The member pointer lets one helper read the path as well as the display name. A null item or a
// failed read gives an empty text, which callers take to mean that there is none.
std::wstring ItemText(IKdaItem* item, HRESULT (IKdaItem::*read)(wchar_t*, size_t)) {
  wchar_t text[kNameLength] = {};
  if (!item || FAILED((item->*read)(text, kNameLength))) return {};
  return text;
}

int32_t KindOf(IKdaItem* item) {
  int32_t kind = 0;
  return item && SUCCEEDED(item->GetKind(&kind)) ? kind : 0;
}

bool IsFileKind(DragKind kind) {
  return kind == DragKind::Files || kind == DragKind::ShellItems || kind == DragKind::VirtualFiles;
}

// Whether the item is a folder with a path in the file system.
bool IsFileSystemFolderItem(IKdaItem* item) {
  return KindOf(item) == KDA_KIND_FOLDER && !ItemText(item, &IKdaItem::GetFilePath).empty();
}

// Whether the item's keywords can be read and are not read-only.
bool KeywordsWritable(IKdaItem* item) {
  InfoItemDetails details{};
  details.id = kKeywordsDetail;
  int type = 0, format = 0, flags = 0, size = 0;
  if (!item || FAILED(item->GetDetailValue(nullptr, &details))) return false;
  // A value without a known format specification counts as writable; only an explicit read-only
  // flag refuses it.
  return !GetInfoFormatSpecification(kKeywordsDetail, &type, &format, &flags, &size) || !(flags & kInfoSpecReadOnly);
}

// One line or step of a scroll bar, followed by the end of the scroll.
void ScrollOneLine(HWND window, UINT message, int step, int back, int on) {
  // Only the sign of the step matters: 3 and 30 both scroll by one line.
  if (step == 0) return;
  SendMessageW(window, message, static_cast<WPARAM>(step > 0 ? on : back), 0);
  SendMessageW(window, message, SB_ENDSCROLL, 0);
}

bool BarCanScroll(HWND window, int bar, int step) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (!GetScrollInfo(window, bar, &info)) return false;
  return step > 0 ? static_cast<int>(info.nPage) + info.nPos < info.nMax : info.nMin < info.nPos;
}

}  // namespace

CKdaCtrlDropTarget::~CKdaCtrlDropTarget() = default;

// OLE holds a reference to this object from a successful registration until Revoke. When
// registering fails the member stays null, so a later call can try again.
BOOL CKdaCtrlDropTarget::Register(HWND window) {
  if (m_registeredWindow || RegisterDragDrop(window, this) != S_OK) return FALSE;
  m_registeredWindow = window;
  return TRUE;
}

void CKdaCtrlDropTarget::Revoke() {
  if (m_registeredWindow) RevokeDragDrop(m_registeredWindow);
  m_registeredWindow = nullptr;
}

// OLE passes screen coordinates, while the hit tests and the scroll rectangle work in the client
// area. Without a registered window the point stays as it came.
POINT CKdaCtrlDropTarget::ClientPoint(POINTL point) const {
  POINT client{point.x, point.y};
  if (m_registeredWindow) ScreenToClient(m_registeredWindow, &client);
  return client;
}

// The first match wins, so data that offers a file list as well as shell items is treated as
// files. An own drag is looked for only beside a file list, and keywords count only after
// EnableKeywordDrops.
bool CKdaCtrlDropTarget::RecogniseData(IDataObject* data) {
  if (std::vector<std::wstring> files; ReadFileList(data, &files)) {
    m_dragFiles = LookAtDraggedFiles(std::move(files));
    m_kind = DragKind::Files;
    if (const std::optional<OwnDragHeader> own = ReadOwnDragHeader(data, m_ownDrag)) {
      m_ownDragInProgress = TRUE;
      m_ownDragSource = own->kind;
    }
    return true;
  }
  if (Offers(data, Kda::GetCF_SHELLIDLIST(), TYMED_HGLOBAL)) {
    m_kind = DragKind::ShellItems;
    return true;
  }
  // Descriptors alone are not enough: the contents must be on offer too, as a stream or as global
  // memory.
  if (Offers(data, Kda::GetCF_FILEDESCRIPTOR(), TYMED_HGLOBAL) &&
      (Offers(data, Kda::GetCF_FILECONTENTS(), TYMED_ISTREAM) || Offers(data, Kda::GetCF_FILECONTENTS(), TYMED_HGLOBAL))) {
    m_kind = DragKind::VirtualFiles;
    return true;
  }
  if (m_keywordDropsEnabled && Offers(data, Kda::GetCF_KEYWORD_DRAGDROP(), TYMED_HGLOBAL)) {
    m_kind = DragKind::Keywords;
    return true;
  }
  return false;
}

// The order matters: the own-drag flag is cleared before RecogniseData may set it, and the
// highlight is saved before UpdateDragEffect changes it. Data that is not recognised still answers
// S_OK, with the refusal carried by the effect.
HRESULT CKdaCtrlDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  if (!data || !effect) return E_INVALIDARG;
  m_data = kp::ComPtr<IDataObject>(data);
  m_dragInProgress = TRUE;
  m_autoScrollStart = 0;
  m_ownDragInProgress = FALSE;
  m_internalMarkShown = FALSE;
  OnDragEnterHook();
  // The button is remembered here because it has already been released when Drop is called.
  m_rightButtonDrag = (keyState & MK_RBUTTON) ? TRUE : FALSE;
  m_savedDropHilite = GetDropHilite();
  m_dataAccepted = RecogniseData(data) ? TRUE : FALSE;
  UpdateDragEffect(keyState, point, effect);
  return S_OK;
}

HRESULT CKdaCtrlDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  UpdateDragEffect(keyState, point, effect);
  return S_OK;
}

// Passes `flag` on to the control's hook. Callers give FALSE when a new mark or a scroll follows
// at once, and TRUE when nothing else is about to repaint. m_internalTarget keeps its value, which
// Drop relies on after hiding the mark.
void CKdaCtrlDropTarget::HideInternalMark(BOOL flag) {
  if (!m_internalMarkShown) return;
  HideInternalTarget(m_internalTarget, flag);
  m_internalMarkShown = FALSE;
}

// Ends a drag that left the window and also one that was dropped, since Drop calls it on its way
// out. It gives back the highlight saved by DragEnter and forgets the target's file system, so the
// next drag looks it up afresh.
HRESULT CKdaCtrlDropTarget::DragLeave() {
  HideInternalMark(TRUE);
  m_dataAccepted = FALSE;
  SetDropHilite(m_savedDropHilite);
  m_savedDropHilite = nullptr;
  m_dragFiles = {};
  m_deviceTarget.clear();
  m_targetDevice.reset();
  m_kind = DragKind::None;
  OnDragLeaveHook();
  m_autoScrollStart = 0;
  m_dragInProgress = FALSE;
  m_data = nullptr;
  return S_OK;
}

// Finds the item under the point and asks the control what receives a drop there. Under the folder
// rule a target that is no folder is replaced by the control's own folder and `item` becomes null,
// so files held over a picture go to the folder shown and the picture is not highlighted.
kp::ComPtr<IKdaItem> CKdaCtrlDropTarget::ResolveTarget(POINT client, DWORD flags, DropItemHandle* item,
                                                       bool folderRule) {
  *item = HitTestItem(client);
  kp::ComPtr<IKdaItem> target;
  if (GetDropTargetItem(*item, target.Put(), flags) < 0) target = nullptr;
  if (folderRule && target && KindOf(target.Get()) != KDA_KIND_FOLDER) {
    *item = nullptr;
    if (GetDropTargetItem(nullptr, target.Put(), flags) < 0) target = nullptr;
  }
  return target;
}

// Gathers the facts for ChooseFileDropEffect and then applies the refusals that need the list of
// files. A target without a path in the file system accepts nothing.
DWORD CKdaCtrlDropTarget::FileEffect(DWORD keyState, DWORD allowed, IKdaItem* target) {
  const std::wstring path = ItemText(target, &IKdaItem::GetFilePath);
  if (path.empty()) return DROPEFFECT_NONE;
  FileDropFacts facts;
  facts.keys = keyState;
  facts.allowed = allowed;
  facts.hasFileList = m_kind == DragKind::Files && !m_dragFiles.paths.empty();
  // Moves of the mouse come in quick succession, so the target's device is looked up only when the
  // path differs from the last one.
  if (facts.hasFileList && path != m_deviceTarget) {
    m_deviceTarget = path;
    m_targetDevice = DeviceOf(path);
  }
  // An unknown device of the dragged files does not count as the same volume, even when the
  // target's device is unknown as well.
  facts.sameVolume = facts.hasFileList && m_dragFiles.firstDevice && m_dragFiles.firstDevice == m_targetDevice;
  uint32_t flags = 0;
  facts.albumTarget = SUCCEEDED(target->TestFlags(kAlbumFolderFlag, &flags)) && (flags & kAlbumFolderFlag);
  DWORD effect = ChooseFileDropEffect(facts);
  if (m_kind != DragKind::Files) return effect;
  // One file for which LiesInFolder holds refuses the move of the whole list. A right-button drag
  // passes, because its effect is chosen later from the menu.
  if (effect == DROPEFFECT_MOVE && !m_rightButtonDrag) {
    for (const std::wstring& file : m_dragFiles.paths) {
      if (LiesInFolder(file, path)) return DROPEFFECT_NONE;
    }
  }
  if (effect != DROPEFFECT_NONE && !IsDropAllowedForFiles(m_dragFiles, path, effect, KdaAlbumIsAlbumPathW(path.c_str()))) {
    effect = DROPEFFECT_NONE;
  }
  return effect;
}

void CKdaCtrlDropTarget::UpdateDragEffect(DWORD keyState, POINTL point, DWORD* effect) {
  // On entry `effect` holds what the source permits. The scroll bit is added so that masking with
  // the target's effects below does not lose it.
  const DWORD requested = *effect | DROPEFFECT_SCROLL;
  const POINT client = ClientPoint(point);
  DWORD result = DROPEFFECT_NONE;
  if (m_ownDragInProgress) {
    uint64_t found[2] = {0, 0};
    if (HitTestInternalTarget(client, found, m_ownDragSource)) {
      // The mark is drawn anew only when its position changes, and both halves of the position are
      // compared. A mouse resting on one spot causes no repainting.
      if (!m_internalMarkShown || found[0] != m_internalTarget[0] || found[1] != m_internalTarget[1]) {
        // The new mark's paint shows the old one gone as well.
        HideInternalMark(FALSE);
        m_internalTarget[0] = found[0];
        m_internalTarget[1] = found[1];
        ShowInternalTarget(m_internalTarget, TRUE);
        m_internalMarkShown = TRUE;
      }
    } else {
      HideInternalMark(TRUE);
    }
    // A shown mark settles the effect and skips the search for a folder below, so reordering
    // within the control goes before a drop into a folder.
    if (m_internalMarkShown) result = DROPEFFECT_MOVE;
  }
  // Cleared first, so that a position without a target does not show the name of the previous one.
  m_targetName.clear();
  if (m_dataAccepted && result == DROPEFFECT_NONE) {
    DropItemHandle item = nullptr;
    const kp::ComPtr<IKdaItem> target = ResolveTarget(client, kDropTargetHovering, &item, IsFileKind(m_kind));
    if (target) {
      // What the source permits is cut down to what the target takes: with copy and move (3) from
      // the source and 0x80000007 from the target, 0x80000003 remains and link falls away.
      const DWORD allowed = requested & (GetAllowedEffects(item, target.Get()) | DROPEFFECT_SCROLL);
      SetDropHilite(item);
      if (m_kind == DragKind::Keywords) result = allowed;
      if (IsFileKind(m_kind)) result = FileEffect(keyState, allowed, target.Get());
      m_targetName = ItemText(target.Get(), &IKdaItem::GetDisplayName);
    }
  }
  // Also without a target or accepted data: the control scrolls to where a target may lie.
  AutoScrollAt(client, &result);
  // Comes after the target search because the text uses m_targetName and the mark's state found
  // above.
  SetDropDescription(result);
  *effect = result;
}

// Scrolls once the cursor has stayed near an edge for longer than the delay. Leaving the edge zone
// sets the start back to 0, which stands for no wait running. Entered at 1000 ms, the zone does
// not scroll at 1500 but does at 1501, and from then on with every further call.
void CKdaCtrlDropTarget::AutoScrollAt(POINT client, DWORD* effect) {
  RECT r{};
  GetScrollRect(&r);
  const POINT step{AutoScrollStep(r.left, r.right, client.x), AutoScrollStep(r.top, r.bottom, client.y)};
  if (step.x == 0 && step.y == 0) {
    OnNoAutoScroll(client);
    m_autoScrollStart = 0;
    return;
  }
  if (!CanAutoScroll(step)) return;
  *effect |= DROPEFFECT_SCROLL;
  // The host's clock, which the headless host runs virtually.
  const DWORD now = static_cast<DWORD>(kp::ui::HostNowMs());
  if (m_autoScrollStart == 0) m_autoScrollStart = now;
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is 512 ms.
  if (now - m_autoScrollStart > kAutoScrollDelayMs) {
    // Scrolling moves the items under the mark, so it is taken away first; the next move finds its
    // position again.
    HideInternalMark(FALSE);
    AutoScroll(step);
  }
}

void CKdaCtrlDropTarget::SetDropDescription(DWORD effect) {
  if (!m_data) return;
  UINT message = 0;
  DROPIMAGETYPE image = DROPIMAGE_NONE;
  bool withName = true;
  // The comparisons below are exact, so the scroll bit has to go: 0x80000001 would not equal
  // DROPEFFECT_COPY.
  const DWORD plain = effect & ~DROPEFFECT_SCROLL;
  if (m_kind == DragKind::Keywords && plain != 0) {
    message = IDS_DROP_KEYWORDS, image = DROPIMAGE_LABEL;
  } else if (IsFileKind(m_kind) && m_internalMarkShown) {
    // Tested before the plain move, because an own drag has the move effect too but needs its own
    // text, without a folder name.
    message = IDS_DROP_OWN_MOVE, image = DROPIMAGE_MOVE, withName = false;
  } else if (IsFileKind(m_kind) && (m_rightButtonDrag || plain == DROPEFFECT_COPY)) {
    message = IDS_DROP_COPY, image = DROPIMAGE_COPY;
  } else if (IsFileKind(m_kind) && plain == DROPEFFECT_MOVE) {
    message = IDS_DROP_MOVE, image = DROPIMAGE_MOVE;
  } else if (IsFileKind(m_kind) && plain == DROPEFFECT_LINK) {
    message = IDS_DROP_LINK, image = DROPIMAGE_LINK;
  }
  const std::wstring text = message ? LoadText(message) : std::wstring();
  const std::wstring insert = message && withName ? m_targetName : std::wstring();
  // Without a message both texts are empty, which replaces the description left by an earlier
  // position.
  Kda::DataObj_SetDropDescription(m_data.Get(), image, text.c_str(), insert.c_str());
}

// The default answer, which a control can override. A folder in the file system takes copy, move
// and link from a file list (bits 1, 2 and 4) but only copy from shell items and virtual files.
// Other targets of these kinds leave just the scroll bit.
DWORD CKdaCtrlDropTarget::GetAllowedEffects(DropItemHandle, IKdaItem* target) {
  switch (m_kind) {
    case DragKind::Files:
      return IsFileSystemFolderItem(target) ? 0x80000007u : DROPEFFECT_SCROLL;
    case DragKind::ShellItems:
    case DragKind::VirtualFiles:
      return IsFileSystemFolderItem(target) ? 0x80000001u : DROPEFFECT_SCROLL;
    case DragKind::Keywords:
      return KeywordsWritable(target) ? 0x80000001u : 0;
    case DragKind::None:
      break;
  }
  return 0;
}

// One axis that can still move is enough. Each needs its scroll bar in the window's style and room
// left in the direction of the step.
BOOL CKdaCtrlDropTarget::CanAutoScroll(POINT step) {
  const LONG style = GetWindowLongW(m_registeredWindow, GWL_STYLE);
  if (step.x != 0 && (style & WS_HSCROLL) && BarCanScroll(m_registeredWindow, SB_HORZ, step.x)) return TRUE;
  return step.y != 0 && (style & WS_VSCROLL) && BarCanScroll(m_registeredWindow, SB_VERT, step.y);
}

// Moves at most one line on each axis, whatever the size of the step, so the speed depends on how
// often AutoScrollAt gets here.
void CKdaCtrlDropTarget::AutoScroll(POINT step) {
  ScrollOneLine(m_registeredWindow, WM_HSCROLL, step.x, SB_LINELEFT, SB_LINERIGHT);
  ScrollOneLine(m_registeredWindow, WM_VSCROLL, step.y, SB_LINEUP, SB_LINEDOWN);
}

void CKdaCtrlDropTarget::GetScrollRect(RECT* rect) { GetClientRect(m_registeredWindow, rect); }

UINT CKdaCtrlDropTarget::TrackDropMenu(DWORD allowed, POINT screen) {
  const HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_DROP_MENU));
  if (!menu) return 0;
  const HMENU popup = GetSubMenu(menu, 0);
  UINT command = 0;
  if (popup) {
    const std::pair<UINT, DWORD> items[] = {
        {ID_DROP_COPY, DROPEFFECT_COPY}, {ID_DROP_MOVE, DROPEFFECT_MOVE}, {ID_DROP_LINK, DROPEFFECT_LINK}};
    for (const auto& [id, bit] : items) EnableMenuItem(popup, id, MF_BYCOMMAND | ((allowed & bit) ? MF_ENABLED : MF_GRAYED));
    // With TPM_RETURNCMD the result is the chosen command, or 0 when the menu is dismissed, and no
    // command message is sent to the window.
    command = ExtTrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                                m_registeredWindow, nullptr, TRUE);
  }
  // The popup belongs to the loaded menu and is destroyed along with it.
  DestroyMenu(menu);
  return command;
}

// Resolves the target again, this time with the dropping flag, and highlights it before the menu
// opens so that the user sees where the files would go. A dismissed menu gives no effect, and Drop
// then carries nothing out.
int CKdaCtrlDropTarget::ChooseRightButtonEffect(POINTL point) {
  DropItemHandle item = nullptr;
  const kp::ComPtr<IKdaItem> target = ResolveTarget(ClientPoint(point), kDropTargetDropping, &item, IsFileKind(m_kind));
  SetDropHilite(item);
  if (!target || ItemText(target.Get(), &IKdaItem::GetFilePath).empty()) return DROPEFFECT_NONE;
  switch (TrackDropMenu(GetAllowedEffects(item, target.Get()), POINT{point.x, point.y})) {
    case ID_DROP_COPY:
      return DROPEFFECT_COPY;
    case ID_DROP_MOVE:
      return DROPEFFECT_MOVE;
    case ID_DROP_LINK:
      return DROPEFFECT_LINK;
    default:
      return DROPEFFECT_NONE;
  }
}

HRESULT CKdaCtrlDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  if (!m_dataAccepted) {
    *effect = DROPEFFECT_NONE;
    DragLeave();
    return S_OK;
  }
  // The control's own mark gets the first chance. If the private data cannot be read or
  // DropInternal declines, the drop goes on below as an ordinary one.
  if (m_ownDragInProgress && m_internalMarkShown) {
    HideInternalMark(TRUE);
    FORMATETC format{static_cast<CLIPFORMAT>(GetInternalDragFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data && data->GetData(&format, &medium) == S_OK) {
      const BOOL done = medium.tymed == TYMED_HGLOBAL && DropInternal(m_internalTarget, medium.hGlobal);
      ReleaseStgMedium(&medium);
      if (done) {
        *effect = DROPEFFECT_MOVE;
        DragLeave();
        return S_OK;
      }
    }
  }
  HRESULT result = S_OK;
  if (m_rightButtonDrag) {
    *effect = static_cast<DWORD>(ChooseRightButtonEffect(point));
  } else {
    // The effect is worked out once more for the final point and keys, which may differ from those
    // of the last move.
    result = DragOver(keyState, point, effect);
  }
  if (result == S_OK && *effect != DROPEFFECT_NONE) {
    // PerformDrop may do less than asked, so what follows goes by the effect it reports and not by
    // the one requested.
    const DWORD performed = PerformDrop(data, *effect, point);
    *effect = performed;
    if (performed != DROPEFFECT_NONE) NotifySiteBar();
    if (performed == DROPEFFECT_MOVE) {
      // The files were moved here: the source must not delete them.
      *effect = DROPEFFECT_NONE;
      // A source may look at the returned effect or at the value stored in the data object, so
      // both say that nothing is left to delete.
      Kda::DataObj_SetDWORD(data, Kda::GetCF_PERFORMEDDROPEFFECT(), DROPEFFECT_NONE);
    }
  }
  // Comes last because it clears the kind, the file list and the data object, which the steps
  // above still read.
  DragLeave();
  return result;
}
