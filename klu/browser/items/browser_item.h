// SPDX-License-Identifier: GPL-3.0-or-later
// `CKluBrowserItem`, the layout of the cells of one view mode of the thumbnail control: one
// object serves every entry, fed each time with the entry's handle in the folder and its
// item. It keeps the cell's parts in drawing order, picks the parts one entry carries, finds
// the part under a point, and keeps per-entry data in the folder: the formatted information
// text in a folder data slot and reduced pictures in a cache.
#pragma once

#include <memory>
#include <string>

#include "klu/browser/items/browser_item_parts.h"
#include "klu/browser/items/info_text.h"
#include "klu/browser/items/picture_cache.h"
#include "kba/folder_items.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

class CKluBrowserThumbCtrl;
class CKluCoordinator;

namespace klu::browser {

// The layout kinds of a view: rows of cells wrapping, one cell per row, columns wrapping.
constexpr int kLayoutRows = 1;
constexpr int kLayoutSingleColumn = 2;
constexpr int kLayoutColumns = 3;

// The coordinator's change mask bit for the thumbnail texts.
constexpr uint32_t kOptionsThumbnailTexts = 0x10;

// State bits of an entry as the control draws it.
constexpr uint32_t kItemStateFocused = 0x1;
constexpr uint32_t kItemStateSelected = 0x2;
constexpr uint32_t kItemStateHot = 0x4;

// Where and how one cell is drawn: the control's back buffer (a 24-bit image selected into
// the device context), the cell's place in it and the entry.
struct BrowserCellDrawing {
  HDC dc = nullptr;
  HIMAGE back_buffer = 0;
  int cell_x = 0;
  int cell_y = 0;
  KDAITEM entry = nullptr;
  IKdaItem* item = nullptr;
  uint32_t state = 0;
  bool control_focused = false;
  // While scrolling quickly: nothing is expanded or read, cached texts are drawn.
  bool fast = false;
  // The entry's thumbnail as the drawing of the whole cell found it, once it has asked
  // (`thumbnail_asked`); a part drawn alone asks the folder itself.
  bool thumbnail_asked = false;
  HIMAGE thumbnail = 0;
};

class CKluBrowserItem {
 public:
  CKluBrowserItem() = default;
  virtual ~CKluBrowserItem();
  CKluBrowserItem(const CKluBrowserItem&) = delete;
  CKluBrowserItem& operator=(const CKluBrowserItem&) = delete;

  CKluBrowserThumbCtrl* control = nullptr;
  // The options the layout reads (templates, marks); null reads none.
  const CKluCoordinator* coordinator = nullptr;
  int use_theme_colors = 0;

  virtual HRESULT Initialize() = 0;
  virtual int GetLayoutKind() const = 0;
  virtual int GetItemWidth() const = 0;
  virtual int GetItemHeight() const = 0;
  virtual int GetSpacingX() const = 0;
  virtual int GetSpacingY() const = 0;
  virtual int GetColumnWidth() const { return GetItemWidth(); }
  virtual int GetRowHeight() const { return GetItemHeight(); }
  virtual int SetViewSize(int /*cx*/, int /*cy*/) { return 1; }
  virtual void AdjustLabelEditRect(RECT& /*rect*/) const {}
  // The drop insertion mark before or after a cell, in cell coordinates.
  virtual int GetInsertMarkRect(int /*after*/, RECT& rect) const {
    rect = RECT{};
    return 0;
  }
  // The tooltip region of a part kind: the text, camera, keywords, colour-label and GPS marks
  // have their own, every other kind none (0).
  virtual int GetTooltipRegion(int kind) const;
  // The template of the information text (the thumbnail view's by default).
  virtual std::wstring GetInfoTemplate() const;
  // The tooltip text of a region for the item; false when it is empty.
  bool GetTooltipText(IKdaItem* item, int region, std::wstring& text) const;

  // Draws the entry's parts in order; E_PENDING when a part waits for data (the control
  // repaints a little later), else S_OK.
  virtual HRESULT DrawItem(const BrowserCellDrawing& cell);
  // One part; S_FALSE for a kind this layout does not know.
  virtual HRESULT DrawPart(const BrowserItemPart& part, const BrowserCellDrawing& cell);
  // What the view shows under and over its cells (the view and the clip rectangle in view
  // coordinates); nothing in these layouts, 1.
  virtual int DrawBackground(HDC /*dc*/, HIMAGE /*image*/, const RECT& /*view*/, const RECT& /*clip*/,
                             bool /*focus_within*/) {
    return 1;
  }
  virtual int DrawForeground(HDC /*dc*/, HIMAGE /*image*/, const RECT& /*view*/, const RECT& /*clip*/,
                             bool /*focus_within*/) {
    return 1;
  }
  // The control's column header changed; 1 when the layout does not follow it.
  virtual int OnColumnsChanged() { return 1; }
  // The colour theme changed: colours and images made from it are made again.
  virtual HRESULT OnColorsChanged() { return S_OK; }
  // ---- The mouse over an entry's cell (item_mouse.cpp): x and y in the cell, the control's
  // window last; a press and its release also say whether the entry was selected at the press
  // and whether the control had the keyboard then. Nonzero: handled, the control skips its own
  // handling.
  virtual int OnLButtonDown(UINT /*keys*/, int /*x*/, int /*y*/, KDAITEM /*entry*/, BOOL /*selected*/,
                            BOOL /*focus_at_press*/, HWND /*window*/) {
    return 0;
  }
  // A click on the information text's arrows or links; else a plain click on the label of an
  // entry that was selected at the press starts its rename after the browser's short delay.
  virtual int OnLButtonUp(UINT keys, int x, int y, KDAITEM entry, BOOL selected, BOOL focus_at_press, HWND window);
  virtual int OnRButtonDown(UINT /*keys*/, int /*x*/, int /*y*/, KDAITEM /*entry*/, BOOL /*selected*/,
                            BOOL /*focus_at_press*/, HWND /*window*/) {
    return 0;
  }
  // The rating and colour-label menus (item_menus.cpp).
  virtual int OnRButtonUp(UINT keys, int x, int y, KDAITEM entry, BOOL selected, BOOL focus_at_press, HWND window);
  // Starts dragging the information text with the entry holding the mouse.
  virtual int OnMButtonDown(UINT keys, int x, int y, KDAITEM entry, BOOL selected, BOOL focus_at_press, HWND window);
  // Ends the text drag; a plain middle click on an entry posts the browser its command.
  virtual int OnMButtonUp(UINT keys, int x, int y, KDAITEM entry, BOOL selected, BOOL focus_at_press, HWND window);
  // The part under the point decides: a mark opens its command, anything else opens the entry.
  virtual int OnLButtonDblClk(UINT keys, int x, int y, KDAITEM entry, HWND window);
  virtual int OnRButtonDblClk(UINT /*keys*/, int /*x*/, int /*y*/, KDAITEM /*entry*/, HWND /*window*/) { return 0; }
  virtual int OnMButtonDblClk(UINT /*keys*/, int /*x*/, int /*y*/, KDAITEM /*entry*/, HWND /*window*/) { return 0; }
  // Scrolls the dragged text, never above its top nor below its last line.
  virtual int OnMouseMove(UINT keys, int x, int y, KDAITEM entry, HWND window);
  // The mouse left the entry's cell: a text drag ends.
  virtual void OnMouseLeave(KDAITEM entry);
  // The hand over a link or a shown scroll arrow of the information text.
  virtual int OnSetCursor(int x, int y, KDAITEM entry, HWND window);
  // ---- End of the mouse over a cell.
  // The name of the entry and the information text in their part.
  void DrawLabelText(HDC dc, const RECT& box, const wchar_t* text, uint32_t parameter, uint32_t state) const;
  void DrawHtmlText(HDC dc, const RECT& box, const wchar_t* text, uint32_t parameter, uint32_t state, int scroll,
                    int* text_height, void** links) const;

  // Parts of the folder: slots and caches made when a folder is bound, dropped when it goes.
  HRESULT AttachFolder(IKdaFolder* folder);
  HRESULT DetachFolder(IKdaFolder* folder);
  // An entry came, went or changed: its cached information text is dropped.
  HRESULT OnItemAdded(IKdaFolder* folder, KDAITEM entry);
  HRESULT OnItemRemoved(IKdaFolder* folder, KDAITEM entry);
  HRESULT OnItemChanged(IKdaFolder* folder, KDAITEM entry);
  // The coordinator's options changed (mask of what changed).
  virtual void OnOptionsChanged(uint32_t change_mask);

  // The first part of the kind as an inclusive rectangle; false when there is none.
  bool GetPartRect(int kind, RECT& rect) const;
  uint32_t GetPartParam(int kind) const;
  // The kind of the topmost part of the entry under a cell-relative point, 0 when none.
  int HitTestPart(int x, int y, IKdaItem* item) const;
  // The parts one entry shows, in drawing order; `fast` answers from what is known already.
  void CollectParts(BrowserItemPartList& list, IKdaItem* item, bool fast) const;

  const BrowserItemPartList& parts() const { return parts_; }
  IKdaFolder* folder() const { return folder_; }
  BrowserPictureCache* picture_cache() const { return picture_cache_.get(); }
  // The entry's information text from the folder slot of the part (null when none); the
  // folder keeps the reference.
  HTP_InfoPane_UserData* InfoTextOf(const BrowserItemPart& part, KDAITEM entry) const;
  // Stores a new information text (one reference taken over) for the entry.
  void StoreInfoText(const BrowserItemPart& part, KDAITEM entry, HTP_InfoPane_UserData* data) const;

 protected:
  virtual bool CanAddPart(const BrowserItemPart& /*part*/) { return true; }
  virtual void OnPartRemoved(BrowserItemPart& /*part*/) {}
  virtual void OnPartChanged(BrowserItemPart& part);
  virtual void AttachPartToFolder(BrowserItemPart& part, IKdaFolder* folder);
  virtual void DetachPartFromFolder(BrowserItemPart& part, IKdaFolder* folder);
  virtual void OnPartItemAdded(BrowserItemPart& /*part*/, IKdaFolder* /*folder*/, KDAITEM /*entry*/) {}
  virtual void OnPartItemRemoved(BrowserItemPart& part, IKdaFolder* folder, KDAITEM entry);
  virtual void OnPartItemChanged(BrowserItemPart& part, IKdaFolder* folder, KDAITEM entry);
  virtual void OnPartOptionsChanged(BrowserItemPart& part, uint32_t change_mask);

  bool AddPart(int x, int y, int width, int height, int kind, uint32_t parameter, uintptr_t data = 0);
  bool AddPartAtFront(int x, int y, int width, int height, int kind, uint32_t parameter, uintptr_t data = 0);
  // Moves the first part of the kind (keeping its data) or appends one.
  void SetPart(int kind, int x, int y, int width, int height, uint32_t parameter);
  void ClearParts();
  // The metadata marks along the top of the picture box P (inclusive), the rating and colour
  // label in its bottom-right corner, and with `file_icon` the file-type icon of `icon_size`
  // in its top-right corner. A mark is placed only when it fits inside P.
  void AddMarkRow(const RECT& picture, bool file_icon, SIZE icon_size);
  // The colour of a text part: the highlight text on selected entries when the part asks.
  COLORREF TextColor(uint32_t parameter, uint32_t state) const;
  HRESULT DrawInfoText(const BrowserItemPart& part, const BrowserCellDrawing& cell);
  void DrawPicture(const BrowserItemPart& part, const BrowserCellDrawing& cell);
  // Asks for the entry's thumbnail when the layout shows pictures, takes it when the check of
  // the cache or the worker has it, and keeps it in the cell: S_OK when there, E_PENDING while
  // on its way, S_FALSE when none is asked for.
  HRESULT AskForThumbnail(BrowserCellDrawing& cell) const;
  // The thumbnail the cell holds, else the folder's.
  HIMAGE ThumbnailOf(const BrowserCellDrawing& cell) const;
  // The entry's thumbnail (asked for once more when missing), else for a folder with folder
  // previews on the coordinator's folder picture (`shared` set), else 0.
  HIMAGE PictureOf(const BrowserItemPart& part, const BrowserCellDrawing& cell, bool is_folder, bool* shared) const;
  // The picture into R (edges included): blended through its transparency, else stretched.
  static void DrawPictureInto(const BrowserCellDrawing& cell, const RECT& r, HIMAGE picture);
  // The entry's overlay icon at the bottom left of R, or of the part when it asks.
  static void DrawOverlay(const BrowserItemPart& part, const BrowserCellDrawing& cell, const RECT& r);
  // The small system icon of an entry that is no folder and whose thumbnail is shown.
  HRESULT DrawFileTypeIcon(const BrowserItemPart& part, const BrowserCellDrawing& cell);

 private:
  using PartItemHandler = void (CKluBrowserItem::*)(BrowserItemPart&, IKdaFolder*, KDAITEM);
  // Gives every part the entry's event.
  HRESULT ForEachPartOfItem(IKdaFolder* folder, KDAITEM entry, PartItemHandler handler);
  // An information-text part without a slot gets one of the folder.
  static void AllocInfoSlot(BrowserItemPart& part, IKdaFolder* folder);
  // An information-text part forgets the entry's cached text.
  static void ForgetInfoText(const BrowserItemPart& part, IKdaFolder* folder, KDAITEM entry);
  static void ClearSlot(IKdaFolder* folder, KdaDataSlot* slot, KDAITEM entry);
  static void ClearSlotEverywhere(IKdaFolder* folder, KdaDataSlot* slot);

  // ---- Mouse helpers (item_mouse.cpp, item_menus.cpp).
  // The entry's item object from the folder with the flags of `IKdaFolder::GetItem`.
  kp::ComPtr<IKdaItem> ItemObject(KDAITEM entry, uint32_t flags) const;
  // The first information-text part and the entry's text there, or null when it is empty.
  HTP_InfoPane_UserData* ShownInfoText(KDAITEM entry, const BrowserItemPart** part) const;
  // A click on the information text: its scroll arrows, then its links. `swallow` counts a
  // click on an arrow that cannot move as handled.
  int ClickInfoText(KDAITEM entry, IKdaItem* item, int x, int y, bool swallow);
  // What a double click on the part of `kind` does: every part has an action.
  void RunPartAction(int kind, UINT keys, IKdaItem* item);
  void SendBrowserCommand(UINT command) const;
  void EndTextDrag();
  int ShowRatingMenu(IKdaItem* item, int x, int y, KDAITEM entry, HWND window);
  int ShowLabelMenu(IKdaItem* item, int x, int y, KDAITEM entry, HWND window);
  // The cell point on the screen.
  POINT ScreenPoint(int x, int y, KDAITEM entry) const;

  BrowserItemPartList parts_;
  IKdaFolder* folder_ = nullptr;
  // A middle-button drag of the information text runs; anchor = scroll offset - y at its start.
  bool dragging_text_ = false;
  int drag_anchor_ = 0;
  std::unique_ptr<BrowserPictureCache> picture_cache_;
};

}  // namespace klu::browser
