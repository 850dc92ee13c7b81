// SPDX-License-Identifier: GPL-3.0-or-later
// How the keyword tree answers the user: pressing and releasing the mouse buttons with Ctrl and
// Shift (a multiple selection is kept for a drag or the menu until the button is released),
// dragging the selected names out, the keys and the type-ahead search, the edit bar, the
// right-button menu with its move-to submenu, and the tree's commands; the browse commands go
// to the owner under the owner's ids.
//
// A menu, a question or the keyword dialog runs inside a batch of changes: the store does not
// load the file again under them while their loops run, which would free the nodes they work on.
#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "kba/drag_drop.h"
#include "kba/menus.h"
#include "kbadlgs/keywords/keyword_dialog.h"
#include "kbadlgs/keywords/keyword_tree.h"
#include "kbadlgs/library/library_object.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/afx/afxframe.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"

namespace {

using Node = KwgKeywordSet::PlaceNode;

constexpr UINT kMenuId = 168;
constexpr UINT kTopLevelTextId = 2765;
constexpr UINT kMoveToTextId = 1804;
constexpr UINT kDeleteQuestionId = 2464;
constexpr UINT kDeleteCategoryQuestionId = 1805;
constexpr UINT kLastMenuCommand = 0x7FFF;
// Copy, move and scroll.
constexpr DWORD kDragEffects = 0x80000003;

// A null node counts as no category, so the callers below can pass a missing selection or pressed
// row without a test of their own.
bool IsCategory(const Node* node) { return node && node->value.keyword->value->IsCategory(); }
bool IsCollapsedCategory(const Node* node) { return IsCategory(node) && node->value.payload.collapsed; }
bool IsExpandedCategory(const Node* node) { return IsCategory(node) && !node->value.payload.collapsed; }
const std::wstring& NameOf(const Node* node) { return node->value.keyword->value->name; }

// Empty text matches any name, which is why SearchTypeAhead returns before it gets here with
// nothing typed.
bool StartsWithNoCase(const std::wstring& name, const std::wstring& text) {
  if (name.size() < text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::towlower(name[i]) != std::towlower(text[i])) return false;
  }
  return true;
}

bool IsTreeCommand(UINT id) {
  switch (id) {
    case CKwgKeywords::kNew:
    case CKwgKeywords::kEdit:
    case CKwgKeywords::kDelete:
    case CKwgKeywords::kExpand:
    case CKwgKeywords::kMakeCategory:
    case CKwgKeywords::kMakeKeyword:
    case CKwgKeywords::kCollapse:
    case CKwgKeywords::kCollapseAll:
      return true;
    default:
      return false;
  }
}

// The category entry an item of the move-to submenu carries.
KwgKeywordSet::Entry* ItemCategory(HMENU menu, UINT id) {
  // The lookup goes by command id, which also searches submenus, so the top menu's handle finds an
  // item of the move-to submenu. The top-level item carries null, and MoveSelectionTo passes that
  // on as the category.
  MENUITEMINFOW item{};
  item.cbSize = sizeof(item);
  item.fMask = MIIM_DATA;
  if (!GetMenuItemInfoW(menu, id, FALSE, &item)) return nullptr;
  return reinterpret_cast<KwgKeywordSet::Entry*>(item.dwItemData);
}

// AppendMenuW has no parameter for item data beside a string, so a second call attaches the
// category through the id. The id must therefore be unique in the menu.
void AppendItem(HMENU menu, UINT id, const wchar_t* text, KwgKeywordSet::Entry* category, bool checked) {
  AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : 0), id, text);
  MENUITEMINFOW item{};
  item.cbSize = sizeof(item);
  item.fMask = MIIM_DATA;
  item.dwItemData = reinterpret_cast<ULONG_PTR>(category);
  SetMenuItemInfoW(menu, id, FALSE, &item);
}

}  // namespace

// ---- Selection ----

Node* CKwgKeywordTree::FirstSelected() const {
  KwgKeywordSet::Walker walker(SetOf(*this), KdaKeywordWalk::kSelected);
  return walker.Next();
}

// One batch holds both steps, so the rows are laid out and painted once and the state with nothing
// selected is not shown in between.
void CKwgKeywordTree::SelectOnly(Node* node) {
  StateBatch([this, node] {
    DeselectAllKeywords();
    SelectKeyword(node);
  });
}

// ---- The mouse ----

void CKwgKeywordTree::OnButtonDown(POINT point, bool left, UINT keys) {
  ::SetFocus(m_hWnd);
  // The button is noted before the hit test, because a press beside the rows also captures the
  // mouse and has to be ended by Release.
  tracking_[left ? 0 : 1] = true;
  const bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
  const Hit hit = HitTest(point);
  // Neither branch sets pressed_, so a press on a triangle or on empty space starts no drag of its
  // own. With Ctrl or Shift held, a miss leaves the selection alone, so a slip does not lose a
  // selection being built up.
  if (hit.zone != kRow) {
    if (hit.zone == kMarker) {
      ToggleKeywordExpand(hit.node);
    } else if (!ctrl && !shift) {
      DeselectAllKeywords();
    }
    ::SetCapture(m_hWnd);
    return;
  }
  Node* node = hit.node;
  if (!node->value.payload.selected) {
    if (!ctrl && !shift) DeselectAllKeywords();
  } else if (!ctrl) {
    // A plain left click on a member of a larger selection selects it alone on release; a
    // right click keeps the selection for the menu.
    selectOnlyOnRelease_ = tracking_[0];
  }
  // Ctrl with the right button alone changes nothing in the selection and does not record a
  // pressed row.
  if (ctrl && !tracking_[0]) {
    ::SetCapture(m_hWnd);
    return;
  }
  pressed_ = node;
  RowRect(node, &pressedRect_);
  // No anchor row is stored: a Shift range runs from the first selected node in tree order. With
  // nothing selected yet, Shift without Ctrl acts as a plain press.
  Node* first = shift && selectionCount_ > 0 ? FirstSelected() : nullptr;
  if (first) {
    if (first != node) {
      StateBatch([this, first, node] {
        // The flag flips at each end of the range, so the pressed row may lie above or below the
        // first selected one. With rows A to E, B selected and D pressed, B turns the flag on, C
        // is taken because it is on, and D is selected, turns it off and ends the walk. Rows
        // selected outside the range stay selected.
        bool inside = false;
        KwgKeywordSet::Walker walker(Set(), KdaKeywordWalk::kVisible);
        for (Node* at = walker.Next(); at; at = walker.Next()) {
          const bool end = at == first || at == node;
          if (end || inside) SelectKeyword(at);
          if (end && (inside = !inside) == false) break;
        }
      });
    }
  } else if (!ctrl) {
    SelectKeyword(node);
  } else if (node->value.payload.selected) {
    // Removing the row waits for the release, so that a Ctrl press on a selected row can still
    // begin a drag that includes it.
    deselectOnRelease_ = true;
  } else {
    SelectKeyword(node);
  }
  ::SetCapture(m_hWnd);
}

// Ends a press and carries out the selection change OnButtonDown put off. A caller that wants the
// selection kept, as OnMouseMove does, clears the two flags first.
void CKwgKeywordTree::Release() {
  if ((tracking_[0] || tracking_[1]) && pressed_) {
    if (deselectOnRelease_) DeselectKeyword(pressed_);
    if (selectOnlyOnRelease_) SelectOnly(pressed_);
  }
  // The press is forgotten before the capture is given up, because ReleaseCapture sends
  // WM_CAPTURECHANGED at once and that message should find nothing pending.
  pressed_ = nullptr;
  pressedRect_ = RECT{};
  tracking_[0] = tracking_[1] = false;
  deselectOnRelease_ = selectOnlyOnRelease_ = false;
  if (::IsWindow(m_hWnd) && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CKwgKeywordTree::OnMouseMove(POINT point) {
  // The pressed row's rectangle serves as the drag threshold: movement inside it is ignored, and
  // the first point outside it ends the press.
  if (!(tracking_[0] || tracking_[1]) || !pressed_ || PtInRect(&pressedRect_, point)) return;
  // Clearing the flags before Release keeps the whole selection for the drag. When the tree is no
  // drag source the press is still dropped, so letting the button go later changes nothing.
  deselectOnRelease_ = selectOnlyOnRelease_ = false;
  Release();
  if (dragSource_) StartDrag();
}

// Offers the selected names as one global memory block in a data object. DoDragDrop runs its own
// loop and returns when the drag is over, so the local reference is held until then.
void CKwgKeywordTree::StartDrag() {
  IDataObject* data = nullptr;
  if (FAILED(Kda::CreateDataObject(&data)) || !data) return;
  const HGLOBAL block = DumpSelectionAsStringList();
  if (!block) {
    data->Release();
    return;
  }
  FORMATETC format{static_cast<CLIPFORMAT>(Kda::GetCF_KEYWORD_DRAGDROP()), nullptr, DVASPECT_CONTENT, -1,
                   TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  // TRUE hands the block to the data object, but only when SetData succeeds; after a failure it
  // still belongs to this method and is freed here.
  if (FAILED(data->SetData(&format, &medium, TRUE))) {
    GlobalFree(block);
    data->Release();
    return;
  }
  // The resulting effect is not read afterwards, so a drop reported as a move takes nothing out of
  // the tree here.
  DWORD effect = 0;
  Kda::DoDragDrop(nullptr, m_hWnd, data, kDragEffects, &effect, TRUE, CLR_INVALID);
  data->Release();
}

// Finishes any open press first, so its postponed selection change is in place before the owner's
// command arrives. A command set for the double click replaces the expanding and collapsing of
// categories.
void CKwgKeywordTree::OnDoubleClick(POINT point) {
  Release();
  if (doubleClickCommand_ != 0) {
    ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(doubleClickCommand_, 0),
                   reinterpret_cast<LPARAM>(m_hWnd));
    return;
  }
  const Hit hit = HitTest(point);
  if (hit.node && IsCategory(hit.node)) ToggleKeywordExpand(hit.node);
}

// ---- The keyboard ----

BOOL CKwgKeywordTree::PreTranslateMessage(MSG* msg) {
  CKbaDlgsEntry entry;
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  const bool editFocus = editBar_ && ::IsWindow(edit_.m_hWnd) && ::GetFocus() == edit_.m_hWnd;
  if (!editFocus) {
    if (msg->message == WM_CHAR) {
      OnChar(static_cast<wchar_t>(msg->wParam), msg->time);
      return TRUE;
    }
    // Keys are seen here before they are translated into characters. Returning TRUE stops that, so
    // Backspace moves to the parent without also adding a character to the type-ahead text.
    if (msg->message == WM_KEYDOWN && OnKey(static_cast<UINT>(msg->wParam))) return TRUE;
  } else if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    OnEditBarButton();
    return TRUE;
  }
  if (editBar_ && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && ::IsWindow(edit_.m_hWnd)) {
    ::SetFocus(editFocus ? m_hWnd : edit_.m_hWnd);
    return TRUE;
  }
  return FALSE;
}

// Some keys act at once, others just name a node in choice, which is selected and scrolled to at
// the end. With several rows selected, the first in tree order is the starting point, and a move
// leaves one row selected. A known key counts as handled even when nothing happens, such as Left
// on a collapsed category at the top level.
bool CKwgKeywordTree::OnKey(UINT key) {
  Node* selected = FirstSelected();
  Node* choice = nullptr;
  switch (key) {
    case VK_BACK:
    case VK_LEFT:
      // The first press closes an open category and the next one goes to its parent; Right mirrors
      // this by opening first and then entering.
      if (IsExpandedCategory(selected)) {
        CollapseKeyword(selected);
      } else if (selected) {
        choice = selected->value.parent;
      }
      break;
    case VK_RIGHT:
      if (IsCollapsedCategory(selected)) {
        ExpandKeyword(selected);
      } else if (selected) {
        choice = GetFirstChildKeyword(selected);
      } else {
        choice = GetFirstChildKeyword(nullptr);
      }
      break;
    case VK_UP:
      // With nothing selected this passes null, the same call End makes, so Up then goes where End
      // does.
      choice = GetPrevExpandedKeyword(selected);
      break;
    case VK_DOWN:
      choice = GetNextExpandedKeyword(selected);
      break;
    case VK_HOME:
      choice = GetFirstChildKeyword(nullptr);
      break;
    case VK_END:
      choice = GetPrevExpandedKeyword(nullptr);
      break;
    case VK_RETURN:
      // RunCommand tests CommandEnabled, so Enter does nothing on a read-only file or unless
      // exactly one row is selected.
      RunCommand(kEdit);
      break;
    case VK_INSERT:
      RunCommand(kNew);
      break;
    case VK_DELETE:
      DeleteSelection();
      break;
    case VK_ADD:
      if (IsCollapsedCategory(selected)) ExpandKeyword(selected);
      break;
    case VK_SUBTRACT:
      if (IsExpandedCategory(selected)) CollapseKeyword(selected);
      break;
    default:
      return false;
  }
  if (choice) {
    SelectOnly(choice);
    EnsureVisible(choice);
  }
  return true;
}

// ---- Type-ahead ----

// Times are those of the messages: when the key was typed, on the clock the queue keeps.
void CKwgKeywordTree::OnChar(wchar_t character, DWORD now) {
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
  // it is 512 ms, so the search goes on. A pause of exactly 1000 ms still continues it; 1001
  // starts a new one.
  if (typeAheadText_.empty() || now - typeAheadTick_ > kTypeAheadPauseMs) typeAheadText_.clear();
  typeAheadText_ += character;
  typeAheadTick_ = now;
  // The member must hold the new text before this call. The field reports EN_CHANGE while its text
  // is being set, and OnEditChange ignores a text equal to typeAheadText_; otherwise the search
  // would run twice.
  if (editBar_ && ::IsWindow(edit_.m_hWnd)) ::SetWindowTextW(edit_.m_hWnd, typeAheadText_.c_str());
  SearchTypeAhead();
}

// Searches in one of two ways. Text made up solely of the first letter of the one selected name
// steps through the names with that letter; other text finds the first name in tree order that
// starts with it. With "apple" selected, "a" or "aa" goes on to the next name in a, while "ap"
// searches from the top.
void CKwgKeywordTree::SearchTypeAhead() {
  if (typeAheadText_.empty()) return;
  Node* selected = selectionCount_ == 1 ? FirstSelected() : nullptr;
  const wchar_t first = selected && !NameOf(selected).empty() ? NameOf(selected)[0] : L'\0';
  const bool repeated = first != L'\0' && std::all_of(typeAheadText_.begin(), typeAheadText_.end(), [first](wchar_t c) {
                          return std::towlower(c) == std::towlower(first);
                        });
  Node* chosen = nullptr;
  KwgKeywordSet::Walker walker(Set(), KdaKeywordWalk::kEvery);
  if (repeated) {
    // The next name after the selected one that starts with the letter, wrapping at the end.
    const std::wstring letter(1, first);
    // Remembers the first match before the selected node, used when none follows it. Among "ant",
    // "ape" and "axe", the letter a leads from "ape" to "axe" and from "axe" back to "ant". If the
    // selected name is the sole match, it stays chosen.
    Node* wrapped = nullptr;
    bool after = false;
    for (Node* node = walker.Next(); node && !chosen; node = walker.Next()) {
      if (node == selected) {
        after = true;
      } else if (StartsWithNoCase(NameOf(node), letter)) {
        if (after) chosen = node;
        else if (!wrapped) wrapped = node;
      }
    }
    if (!chosen) chosen = wrapped ? wrapped : selected;
  } else {
    for (Node* node = walker.Next(); node && !chosen; node = walker.Next()) {
      if (StartsWithNoCase(NameOf(node), typeAheadText_)) chosen = node;
    }
  }
  // A miss drops the whole text, so the next character typed in the tree begins a new search
  // instead of extending one that cannot match.
  if (!chosen) {
    ClearTypeAhead();
    return;
  }
  if (chosen != selected) {
    // Text and tick are saved around the selection change and put back, so the next character
    // extends this search even if selecting a node resets them. The match is set after it for the
    // same reason.
    const std::wstring text = typeAheadText_;
    const DWORD tick = typeAheadTick_;
    SelectOnly(chosen);
    EnsureVisible(chosen);
    typeAheadText_ = text;
    typeAheadTick_ = tick;
  }
  typeAheadMatch_ = chosen;
  Invalidate(FALSE);
}

void CKwgKeywordTree::ClearTypeAhead() {
  // Read before the fields are cleared: a repaint is needed only if a match had been marked in the
  // rows.
  const bool shown = typeAheadMatch_ != nullptr;
  typeAheadText_.clear();
  typeAheadTick_ = 0;
  typeAheadMatch_ = nullptr;
  if (shown && ::IsWindow(m_hWnd)) Invalidate(FALSE);
}

// ---- The edit bar ----

void CKwgKeywordTree::OnEditChange() {
  if (!editBar_ || !::IsWindow(edit_.m_hWnd)) return;
  const std::wstring text = WindowTextOf(edit_.m_hWnd);
  // Equal text is the echo of OnChar filling the field. Emptying the field starts no search and
  // leaves the last match as it is.
  if (text.empty() || text == typeAheadText_) return;
  typeAheadText_ = text;
  // GetMessageTime runs on the same clock as the message times OnChar receives, so typing in the
  // field and typing in the tree share one pause rule.
  typeAheadTick_ = static_cast<DWORD>(GetMessageTime());
  SearchTypeAhead();
}

void CKwgKeywordTree::OnEditBarButton() {
  if (!editBar_ || !::IsWindow(edit_.m_hWnd)) return;
  const std::wstring text = WindowTextOf(edit_.m_hWnd);
  if (text.empty()) return;
  // A name already in the tree opens for editing; an unknown one opens the dialog for a new
  // keyword with that name filled in.
  if (Node* node = FindKeyword(text.c_str())) {
    OpenKeywordDialog(node, nullptr, nullptr);
  } else {
    OpenKeywordDialog(nullptr, nullptr, text.c_str());
  }
}

void CKwgKeywordTree::OpenKeywordDialog(Node* node, KwgCategoryHandle category, const wchar_t* name) {
  StateBatch([&] {
    CKwgKeywordsNewDlg dialog(this, node, category, name, this);
    dialog.DoModal();
  });
  ::SetFocus(m_hWnd);
}

// ---- Commands ----

bool CKwgKeywordTree::CommandEnabled(UINT id) const {
  const bool writable = !store_.ReadOnly();
  const bool one = selectionCount_ == 1;
  // Stays null unless exactly one row is selected, and the category tests below answer false for
  // null. Expanding and collapsing do not ask for a writable file, unlike the commands that change
  // keywords.
  Node* selected = one ? FirstSelected() : nullptr;
  switch (id) {
    case kNew:
      return writable;
    case kEdit:
      return writable && one;
    case kDelete:
      return writable && selectionCount_ > 0;
    case kExpand:
      return IsCollapsedCategory(selected);
    case kCollapse:
      return IsExpandedCategory(selected);
    case kMakeCategory:
      return writable && selected && !IsCategory(selected);
    case kMakeKeyword:
      return writable && IsCategory(selected);
    case kCollapseAll:
      return true;
    default:
      return false;
  }
}

BOOL CKwgKeywordTree::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  const int forward = ForwardIndex(id);
  const bool own = forward >= 0 || IsTreeCommand(id);
  // The update request for kCollapseAll passes on to the base class, as that command has no
  // condition to test.
  if (code == CN_UPDATE_COMMAND_UI && own && id != kCollapseAll) {
    auto* ui = static_cast<CCmdUI*>(extra);
    if (forward < 0) {
      ui->Enable(CommandEnabled(id));
    } else if (forwards_[forward].ownerId == 0) {
      ui->Enable(FALSE);
    } else if (CWnd* owner = CWnd::FromHandle(::GetParent(m_hWnd))) {
      // The owner's update handler for its own id decides; the item keeps the tree's id.
      const UINT itemId = ui->m_nID;
      ui->m_nID = forwards_[forward].ownerId;
      // The result is not used: if the owner has no update handler for its id, the item keeps the
      // state it already had.
      owner->OnCmdMsg(ui->m_nID, CN_UPDATE_COMMAND_UI, ui, nullptr);
      ui->m_nID = itemId;
    }
    return TRUE;
  }
  if (code == CN_COMMAND && own) {
    // With handlerInfo the caller is just asking whether a handler exists, so the command must not
    // run. MFC asks this way to decide whether an item without an update handler is to be enabled.
    if (handlerInfo) {
      handlerInfo->pTarget = this;
      handlerInfo->pmf = nullptr;
      return TRUE;
    }
    RunCommand(id);
    return TRUE;
  }
  if (id == kEditId && code == EN_CHANGE) {
    OnEditChange();
    return TRUE;
  }
  if (id == kButtonId && code == BN_CLICKED) {
    OnEditBarButton();
    return TRUE;
  }
  return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void CKwgKeywordTree::RunCommand(UINT id) {
  const int forward = ForwardIndex(id);
  if (forward >= 0) {
    if (forwards_[forward].ownerId != 0) {
      ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(forwards_[forward].ownerId, 0),
                     reinterpret_cast<LPARAM>(m_hWnd));
    }
    return;
  }
  // Tested again here because commands also come from keys and from WM_COMMAND messages, not just
  // from a menu whose items were updated.
  if (!CommandEnabled(id)) return;
  switch (id) {
    case kNew:
      // The new keyword goes under the pressed row if that is a category. Release clears pressed_,
      // so Insert with no button down passes a null category.
      OpenKeywordDialog(nullptr, IsCategory(pressed_) ? pressed_->value.keyword : nullptr, nullptr);
      break;
    case kEdit:
      OpenKeywordDialog(FirstSelected(), nullptr, nullptr);
      break;
    case kDelete:
      DeleteSelection();
      break;
    case kExpand:
    case kCollapse:
      ExpandSelection(id == kExpand);
      break;
    case kMakeCategory:
    case kMakeKeyword:
      MakeKind(id == kMakeCategory);
      break;
    case kCollapseAll:
      CollapseAllShown();
      break;
    default:
      break;
  }
}

void CKwgKeywordTree::MakeKind(bool category) {
  StateBatch([this, category] {
    Node* node = selectionCount_ == 1 ? FirstSelected() : nullptr;
    if (!node) return;
    const KwgKeywordSet::Keyword& keyword = *node->value.keyword->value;
    // Copies are passed because the update works on this same keyword, whose own strings could
    // change while they are being read. The current parent category is passed back, so only the
    // kind changes.
    const std::wstring name = keyword.name, description = keyword.description;
    UpdateKeyword(node, GetKeywordCategory(node), name.c_str(), description.c_str(), nullptr, category ? 1 : 0, 0);
  });
}

void CKwgKeywordTree::ExpandSelection(bool expand) {
  StateBatch([this, expand] {
    // The flag is written straight into the nodes; the end of the batch does the layout and the
    // repaint.
    for (Node* node : Selection()) node->value.payload.collapsed = expand ? 0 : 1;
  });
}

void CKwgKeywordTree::CollapseAllShown() {
  StateBatch([this] {
    // The rows are collected before any is collapsed. Closing a category during the walk could
    // hide an open category inside it before the walk got there, and that one would stay open.
    // Categories already hidden keep their state.
    std::vector<Node*> shown;
    KwgKeywordSet::Walker walker(Set(), KdaKeywordWalk::kVisible);
    while (Node* node = walker.Next()) shown.push_back(node);
    for (Node* node : shown) node->value.payload.collapsed = 1;
  });
}

// Asks one question for the whole selection. If any selected category has children, Yes deletes
// with the children, No passes 0 for them and Cancel deletes nothing; otherwise anything but Yes
// leaves the selection alone.
void CKwgKeywords::DeleteSelectedKeywords() {
  CKbaDlgsEntry entry;
  CKwgKeywordTree& self = TreeOf(*this);
  self.StateBatch([this, &self] {
    const std::vector<Node*> selection = self.Selection();
    if (selection.empty()) return;
    const auto hasChildren = [](const Node* node) {
      return IsCategory(node) && !node->value.keyword->value->children->Empty();
    };
    bool withChildren = false;
    if (std::any_of(selection.begin(), selection.end(), hasChildren)) {
      const int answer = self.Ask(kDeleteCategoryQuestionId, MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL) return;
      withChildren = answer == IDYES;
    } else if (self.Ask(kDeleteQuestionId, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return;
    }
    // Deleting a node may free or remake others of the selection: each is found again
    // through its keyword, whose entry stays readable (marked) while the list is walked.
    std::vector<KwgKeywordSet::Entry*> entries;
    for (const Node* node : selection) entries.push_back(node->value.keyword);
    KwgKeywordSet::KeywordList& keywords = self.Set().Keywords();
    keywords.BeginWalk();
    for (KwgKeywordSet::Entry* keyword : entries) {
      // Removed is tested before the entry's place is used. When a category and its child are both
      // selected and the category takes its children with it, the child's entry is already marked
      // by the time it comes up and is passed over.
      if (!keyword->Removed() && keyword->value->place) DeleteKeyword(keyword->value->place, withChildren ? 1 : 0);
    }
    keywords.EndWalk();
  });
}

void CKwgKeywordTree::DeleteSelection() {
  if (!store_.ReadOnly()) DeleteSelectedKeywords();
}

int CKwgKeywordTree::Ask(UINT textId, UINT buttons) {
  const UINT kind = buttons & 0x0F;
  // A question with one of these button sets and no icon gets the warning icon: MB_YESNO alone,
  // 0x04, becomes 0x34, while MB_YESNO with MB_ICONQUESTION, 0x24, stays as it is.
  const bool plain = (buttons & 0xF0) == 0 &&
                     (kind == MB_OK || kind == MB_OKCANCEL || kind == MB_YESNOCANCEL || kind == MB_YESNO);
  const CString text(MAKEINTRESOURCEW(textId));
  const int answer = ::MessageBoxW(m_hWnd, text.GetString(), CKBADlgsApp::Get().AppName().c_str(),
                                   buttons | (plain ? MB_ICONWARNING : 0));
  ::SetFocus(m_hWnd);
  return answer;
}

// ---- The right-button menu ----

void CKwgKeywordTree::MoveSelectionTo(KwgCategoryHandle category) {
  StateBatch([this, category] {
    // Entries are kept instead of nodes, because an update may put a keyword at another node. Each
    // one's place is looked up just before its own update, and an entry without a place is
    // skipped.
    std::vector<KwgKeywordSet::Entry*> entries;
    for (const Node* node : Selection()) entries.push_back(node->value.keyword);
    for (KwgKeywordSet::Entry* entry : entries) {
      Node* node = entry->value->place;
      if (!node) continue;
      const KwgKeywordSet::Keyword& keyword = *entry->value;
      const std::wstring name = keyword.name, description = keyword.description;
      UpdateKeyword(node, category, name.c_str(), description.c_str(), nullptr, keyword.IsCategory() ? 1 : 0, 0);
    }
  });
}

void CKwgKeywordTree::AddMoveToMenu(HMENU menu, UINT firstId, const std::vector<Node*>& selection) {
  // The selection must not be empty. The submenu is offered only if all selected nodes share one
  // parent, since a single item is ticked as their present place; a null parent is the top level.
  Node* parent = selection.front()->value.parent;
  const bool sameParent = std::all_of(selection.begin(), selection.end(),
                                      [parent](const Node* node) { return node->value.parent == parent; });
  if (!sameParent) return;
  KwgKeywordSet::Entry* common = parent ? parent->value.keyword : nullptr;
  std::vector<KwgKeywordSet::Entry*> categories;
  KwgKeywordSet::KeywordList& keywords = Set().Keywords();
  for (KwgKeywordSet::Entry* entry = keywords.First(); entry; entry = keywords.Next(entry)) {
    if (entry->value->IsCategory() && Set().TestLink(selection.front(), entry) >= 0) categories.push_back(entry);
  }
  // wcscmp compares character codes, so "Zoo" comes before "apple". Equal names keep the order of
  // the keyword list.
  std::stable_sort(categories.begin(), categories.end(), [](const KwgKeywordSet::Entry* a, const KwgKeywordSet::Entry* b) {
    return std::wcscmp(a->value->name.c_str(), b->value->name.c_str()) < 0;
  });
  const HMENU sub = CreatePopupMenu();
  if (!sub) return;
  UINT id = firstId;
  // The top level takes firstId and the categories the ids after it: with firstId 10 and three
  // categories, the items are 10 and 11 to 13.
  AppendItem(sub, id++, CString(MAKEINTRESOURCEW(kTopLevelTextId)).GetString(), nullptr, common == nullptr);
  for (KwgKeywordSet::Entry* category : categories) AppendItem(sub, id++, category->value->name.c_str(), category, category == common);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // Once attached, the submenu belongs to the menu and goes with it when OnContextMenu destroys
  // the root.
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), CString(MAKEINTRESOURCEW(kMoveToTextId)).GetString());
}

void CKwgKeywordTree::OnContextMenu(POINT client) {
  const HMENU root = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenuId));
  const HMENU menu = root ? GetSubMenu(root, 0) : nullptr;
  if (!menu) {
    if (root) DestroyMenu(root);
    return;
  }
  StateBatch([&] {
    const std::vector<Node*> selection = Selection();
    if (selectionCount_ > 0 && selection.empty()) return;  // no memory for the selection: no menu
    UpdateMenuCommands(menu, m_hWnd);
    // Removal depends on the enabled states, so it has to follow UpdateMenuCommands.
    Kba::MenuDeleteIfDisabled(menu, kMakeCategory);
    Kba::MenuDeleteIfDisabled(menu, kMakeKeyword);
    // Expand is removed only if Collapse stayed, so one of the two remains; with neither enabled,
    // that is a grayed Expand.
    if (!Kba::MenuDeleteIfDisabled(menu, kCollapse)) Kba::MenuDeleteIfDisabled(menu, kExpand);
    for (int i = 0; i < kForwardedCount; ++i) {
      // This relies on the forwarded ids being consecutive from kAddToBrowseSelection, in the
      // order of forwards_.
      if (forwards_[i].removeWhenDisabled) Kba::MenuDeleteIfDisabled(menu, kAddToBrowseSelection + i);
    }
    // Submenus go first, because removing an empty one can leave a separator with nothing beside
    // it for the next call to clear.
    Kba::MenuDeleteEmptySubmenus(menu);
    Kba::MenuDeleteOrphanedSeparators(menu);
    UINT firstMoveId = 1;
    Kba::tagSafeMenu* renumbered = Kba::SafeMenuMake(menu, firstMoveId, 0);
    if (!store_.ReadOnly() && !selection.empty()) AddMoveToMenu(menu, firstMoveId, selection);
    POINT screen = client;
    ::ClientToScreen(m_hWnd, &screen);
    // TPM_RETURNCMD gives back the chosen id instead of sending a command, with 0 for a menu
    // closed without a choice. The ids at this point are the temporary ones.
    UINT chosen = ExtTrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, nullptr,
                                    themeColours_);
    if (chosen == 0) {
      Kba::SafeMenuRestore(renumbered, nullptr);
    } else if (chosen < firstMoveId || chosen > kLastMenuCommand) {
      Kba::SafeMenuRestore(renumbered, &chosen);
      if (chosen != 0) ::SendMessageW(m_hWnd, WM_COMMAND, chosen, 0);
    } else {
      // The category is read from the item while the menu still exists.
      MoveSelectionTo(ItemCategory(menu, chosen));
      Kba::SafeMenuRestore(renumbered, nullptr);
    }
  });
  // Destroying the root also frees the popup taken from it. It stands outside the batch, so it is
  // reached even when memory runs out inside.
  DestroyMenu(root);
}
