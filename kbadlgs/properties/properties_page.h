// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the image properties dialog's pages: the dialog hands each page the current
// photo's item to show (LoadData), asks whether it holds changes or is busy, and has it write
// its values back (SaveData). Pages lay out their controls with the inherited resize stack,
// and show and write plain text values with the two text-field helpers.
#pragma once

#include "kba/folder_items.h"
#include "kbadlgs/properties/sizeable_property_sheet.h"

class CPropertiesPP : public CKbaDlgsSizeablePropertyPage {
 public:
  CPropertiesPP() = default;
  CPropertiesPP(UINT templateId, UINT captionId) : CKbaDlgsSizeablePropertyPage(templateId, captionId) {}

  // Writes the page's changed values to the item; nonzero on success. The page takes its own
  // reference to the item and releases it before it returns.
  virtual int SaveData(IKdaItem* item) = 0;
  virtual int IsModified() { return 0; }
  // Empties the page's values before a load.
  virtual int ClearData() { return 1; }
  // Nonzero while an operation runs that must not be interrupted.
  virtual int IsBusy() { return 0; }
  // Shows the item's values (same reference rule as SaveData).
  virtual void LoadData(IKdaItem* /*item*/) {}
  virtual void SetPaths(const wchar_t* /*keywordFolder*/, const wchar_t* /*audioEditor*/) {}

  // Registers a control of the page with the resize stack, with its four edge rules (RS_*).
  BOOL AddToResizeStack(CWnd* control, int left, int top, int right, int bottom);
  BOOL AddToResizeStack(int controlId, int left, int top, int right, int bottom);

  // Set by the dialog before each load: the photo cannot be changed.
  BOOL bReadOnly = FALSE;

  // Tells the dialog holding the sheet which page is shown, however it was chosen.
  BOOL OnSetActive() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// What a page may ask of the dialog that holds its sheet: the photo the dialog shows (null when
// none); and what it tells it: the page has become the shown one. The image properties dialog
// answers it.
class CPropertiesPageHost {
 public:
  virtual IKdaItem* CurrentItem() const = 0;
  virtual void PageShown(CPropertiesPP* /*page*/) {}

 protected:
  ~CPropertiesPageHost() = default;
};

// The photo of the dialog that holds the page's sheet: null when the sheet's parent is not a
// dialog answering CPropertiesPageHost, or shows no photo.
IKdaItem* PageHostItem(const CPropertiesPP* page);

// Whether a value read from an item cannot be changed: an item the metadata layer marks
// read-only for every photo (bit 0 of a read descriptor's flags says "found" there).
bool IsDetailReadOnly(const InfoItemDetails& details);

// Shows the item's text value `itemId` in the page's control `controlId` (emptied, and a combo
// box left without a selection, when the photo has no such value); the control is disabled
// when the value or the page is read-only.
void LoadTextField(CPropertiesPP* page, IKdaItem* item, uint32_t itemId, int controlId);
// Writes the text as the item's value `itemId`; an empty or absent text removes the value.
// Nonzero when the item took it.
int SaveTextField(CPropertiesPP* page, IKdaItem* item, uint32_t itemId, const wchar_t* text);
