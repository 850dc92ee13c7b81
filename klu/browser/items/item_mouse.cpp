// SPDX-License-Identifier: GPL-3.0-or-later
// What the mouse does on the parts of a cell: the label of a selected entry renames it, a
// double click on a metadata mark opens the browser's matching command, the information text
// scrolls with its arrows or a middle-button drag and opens its links.
#include <algorithm>
#include <string>

#include "kba/html_text.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/services/document_classes.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace klu::browser {

namespace {

// The item object as drawing reads it: from what is known, expanding what is missing.
constexpr uint32_t kItemForDrawing = 5;
// The scroll arrows are the overlay cells at the information text's right corners.
constexpr int kArrowSize = kMarkSize;

bool InArrow(int x, int y, int left, int top) {
  return x >= left && x < left + kArrowSize && y >= top && y < top + kArrowSize;
}

// The extension of a path: from the last dot after the last separator, the dot included.
std::wstring ExtensionOf(const std::wstring& path) {
  const size_t name = path.find_last_of(L"\\/");
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || (name != std::wstring::npos && dot < name)) return {};
  return path.substr(dot);
}

}  // namespace

kp::ComPtr<IKdaItem> CKluBrowserItem::ItemObject(KDAITEM entry, uint32_t flags) const {
  kp::ComPtr<IKdaItem> item;
  if (folder_ && entry) folder_->GetItem(entry, item.Put(), flags);
  return item;
}

HTP_InfoPane_UserData* CKluBrowserItem::ShownInfoText(KDAITEM entry, const BrowserItemPart** found) const {
  const auto part = std::find_if(parts_.begin(), parts_.end(),
                                 [](const BrowserItemPart& p) { return p.kind == kPartInfoText; });
  if (part == parts_.end()) return nullptr;
  HTP_InfoPane_UserData* info = InfoTextOf(*part, entry);
  if (!info || info->text().empty()) return nullptr;
  *found = &*part;
  return info;
}

void CKluBrowserItem::SendBrowserCommand(UINT command) const {
  CKluBrowser* browser = control ? control->GetBrowser() : nullptr;
  if (!browser || !browser->GetSafeHwnd() || !IsCommandShownEnabled(browser->GetSafeHwnd(), command)) return;
  ::SendMessageW(browser->GetSafeHwnd(), WM_COMMAND, command, 0);
}

int CKluBrowserItem::ClickInfoText(KDAITEM entry, IKdaItem* item, int x, int y, bool swallow) {
  const BrowserItemPart* part = nullptr;
  if (!item || HitTestPart(x, y, item) != kPartInfoText) return 0;
  HTP_InfoPane_UserData* info = ShownInfoText(entry, &part);
  if (!info) return 0;
  if (info->text_height > part->height) {
    const int step = static_cast<int>(part->height * 0.9 + 0.5);
    const int right = part->x + part->width - kArrowSize;
    int offset = -1;
    if (InArrow(x, y, right, part->y))
      offset = std::max(0, info->scroll_offset - step);
    else if (InArrow(x, y, right, part->y + part->height - kArrowSize))
      offset = std::max(0, std::min(info->scroll_offset + step, info->text_height - part->height));
    if (offset >= 0) {
      if (offset == info->scroll_offset) return swallow ? 1 : 0;
      info->scroll_offset = offset;
      control->RedrawItem(entry, TRUE);
      return 1;
    }
  }
  if (info->links()) {
    POINT view{x, y};
    control->ConvertPoint(&view, kThumbSpaceItem, kThumbSpaceView, entry);
    const wchar_t* url = Kba::HtmlHitTestUrl(info->links(), view);
    // The click still counts as not handled: the caller's own action follows.
    if (url && IsInfoLinkAllowed(url, GetInfoTemplate())) OpenLinkUrl(control->GetBrowser()->GetSafeHwnd(), url);
  }
  return 0;
}

int CKluBrowserItem::OnLButtonUp(UINT keys, int x, int y, KDAITEM entry, BOOL selected, BOOL focus_at_press,
                                 HWND /*window*/) {
  if (!focus_at_press || !control || !control->GetBrowser()) return 0;
  const kp::ComPtr<IKdaItem> item = ItemObject(entry, kItemForDrawing);
  if (ClickInfoText(entry, item.Get(), x, y, false)) return 1;
  // The label's own rectangle, not the topmost part: the focus rectangle lies over the label.
  const auto label = std::find_if(parts_.begin(), parts_.end(),
                                  [](const BrowserItemPart& p) { return p.kind == kPartLabel; });
  if (!selected || (keys & (MK_SHIFT | MK_CONTROL)) || label == parts_.end() || !label->Contains(x, y)) return 0;
  control->GetBrowser()->BeginDelayedRename(entry);
  return 1;
}

void CKluBrowserItem::RunPartAction(int kind, UINT keys, IKdaItem* item) {
  CKluBrowser* browser = control->GetBrowser();
  for (const MarkCommand& mark : kMarkCommands) {
    if (mark.kind != kind) continue;
    SendBrowserCommand(mark.command);
    return;
  }
  switch (kind) {
    case kPartGpsMark:
      SendBrowserCommand(coordinator && coordinator->nGPSViewer ? kGpsViewerCommand : kGpsPositionsCommand);
      break;
    case kPartFileTypeIcon: {
      wchar_t path[MAX_PATH] = {};
      if (FAILED(item->GetFilePath(path, MAX_PATH))) path[0] = 0;
      const std::wstring extension = ExtensionOf(path);
      if (!extension.empty() && IsDocumentTypeAssociated(extension.c_str()))
        browser->OpenFocusedItem(TRUE, FALSE, FALSE);
      else
        browser->ShellExecuteItem(item, 0, FALSE);
      break;
    }
    default:
      // The background, the focus rectangle, the label, the picture, the text, a column value,
      // the separator and the two-state mark open the entry; Ctrl opens it elsewhere.
      browser->OpenItem(item, (keys & MK_CONTROL) ? FALSE : TRUE, FALSE, FALSE, TRUE);
      break;
  }
}

int CKluBrowserItem::OnLButtonDblClk(UINT keys, int x, int y, KDAITEM entry, HWND /*window*/) {
  if (!control || !control->GetBrowser()) return 0;
  const kp::ComPtr<IKdaItem> item = ItemObject(entry, kItemForDrawing);
  if (!item) return 0;
  if (ClickInfoText(entry, item.Get(), x, y, true)) return 1;
  RunPartAction(HitTestPart(x, y, item.Get()), keys, item.Get());
  return 1;
}

int CKluBrowserItem::OnMButtonDown(UINT /*keys*/, int x, int y, KDAITEM entry, BOOL /*selected*/,
                                   BOOL /*focus_at_press*/, HWND /*window*/) {
  const kp::ComPtr<IKdaItem> item = ItemObject(entry, kItemForDrawing);
  const BrowserItemPart* part = nullptr;
  if (!control || !item || HitTestPart(x, y, item.Get()) != kPartInfoText) return 0;
  HTP_InfoPane_UserData* info = ShownInfoText(entry, &part);
  if (!info) return 0;
  dragging_text_ = true;
  drag_anchor_ = info->scroll_offset - y;
  control->SetCapturedItem(entry);
  return 0;
}

void CKluBrowserItem::EndTextDrag() {
  dragging_text_ = false;
  control->ReleaseCapturedItem();
}

int CKluBrowserItem::OnMButtonUp(UINT /*keys*/, int /*x*/, int /*y*/, KDAITEM entry, BOOL /*selected*/,
                                 BOOL /*focus_at_press*/, HWND /*window*/) {
  if (!control) return 0;
  if (dragging_text_) {
    EndTextDrag();
    return 1;
  }
  CKluBrowser* browser = control->GetBrowser();
  if (!entry || !browser || !browser->GetSafeHwnd()) return 0;
  if (IsCommandShownEnabled(browser->GetSafeHwnd(), kMiddleClickCommand)) {
    ::PostMessageW(browser->GetSafeHwnd(), WM_COMMAND, kMiddleClickCommand, 0);
  }
  return 1;
}

int CKluBrowserItem::OnMouseMove(UINT /*keys*/, int /*x*/, int y, KDAITEM entry, HWND /*window*/) {
  const BrowserItemPart* part = nullptr;
  if (!dragging_text_) return 0;
  HTP_InfoPane_UserData* info = ShownInfoText(entry, &part);
  if (!info || info->text_height <= part->height) return 0;
  info->scroll_offset = std::clamp(y + drag_anchor_, 0, info->text_height - part->height);
  control->RedrawItem(entry, TRUE);
  return 1;
}

void CKluBrowserItem::OnMouseLeave(KDAITEM /*entry*/) {
  if (dragging_text_) EndTextDrag();
}

int CKluBrowserItem::OnSetCursor(int x, int y, KDAITEM entry, HWND /*window*/) {
  const kp::ComPtr<IKdaItem> item = ItemObject(entry, kItemForDrawing);
  const BrowserItemPart* part = nullptr;
  if (!control || !item || HitTestPart(x, y, item.Get()) != kPartInfoText) return 0;
  HTP_InfoPane_UserData* info = ShownInfoText(entry, &part);
  if (!info) return 0;
  const int right = part->x + part->width - kArrowSize;
  bool hand = (info->scroll_offset > 0 && InArrow(x, y, right, part->y)) ||
              (part->height + info->scroll_offset < info->text_height &&
               InArrow(x, y, right, part->y + part->height - kArrowSize));
  if (!hand && info->links()) {
    POINT view{x, y};
    control->ConvertPoint(&view, kThumbSpaceItem, kThumbSpaceView, entry);
    hand = Kba::HtmlHitTestUrl(info->links(), view) != nullptr;
  }
  if (!hand) return 0;
  ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  return 1;
}

}  // namespace klu::browser
