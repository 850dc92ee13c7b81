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

 private:
  static void ClearSlot(IKdaFolder* folder, KdaDataSlot* slot, KDAITEM entry);
  static void ClearSlotEverywhere(IKdaFolder* folder, KdaDataSlot* slot);

  BrowserItemPartList parts_;
  IKdaFolder* folder_ = nullptr;
  std::unique_ptr<BrowserPictureCache> picture_cache_;
};

}  // namespace klu::browser
