// SPDX-License-Identifier: GPL-3.0-or-later
// The envelope page: a kind list (the frame categories of the envelopes folder, then the stamp,
// puzzle, strip and note drawn here) over a sheet of five sub-pages, of which the chosen kind's
// is shown. The sub-pages are tables of their parameters; their changes and colour picks reach
// the envelope page as messages, which commits for all of them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "klu/controls/lists/image_list_ctrl.h"
#include "klu/controls/puzzle_combo.h"
#include "klu/filters/filter_page.h"
#include "klu/filters/pages/simple_page.h"
#include "platform/ui/afx/afxcombo.h"

// Sub-page messages to the envelope page: a change, and the start and end of picking (wParam
// the picking colour button's id).
constexpr UINT WM_ENVELOPE_CHANGED = 0x809A;
constexpr UINT WM_ENVELOPE_PICKSTART = 0x809B;
constexpr UINT WM_ENVELOPE_PICKEND = 0x809C;

// The base of the sub-pages: a table page whose reads always take the element's stored values
// and whose changes go to the envelope page (the sub-sheet's parent) instead of a dialog.
class CEnvelopeFilterPP : public CSimpleFilterPage {
 public:
  using CSimpleFilterPage::CSimpleFilterPage;

  // A colour picked in the preview for the sub-page's picking colour button.
  virtual void ApplyPickedColor(COLORREF colour) = 0;
  void CommitToElement(int) override { NotifyChanged(); }

  void NotifyChanged();
  void RelayPickStart(WPARAM wParam, LPARAM lParam);
  void RelayPickEnd(WPARAM wParam, LPARAM lParam);

 protected:
  LRESULT OnColourMessage(UINT message, WPARAM wParam) override;
  HWND EnvelopePage() const;
};

// The stamp, strip and note sub-pages: two colour buttons, of which the picking one takes a
// picked colour.
class CEnvelopeFilterPPDrawn : public CEnvelopeFilterPP {
 public:
  using CEnvelopeFilterPP::CEnvelopeFilterPP;
  void ApplyPickedColor(COLORREF colour) override;
  int PickingId() const { return pickingId_; }

 protected:
  LRESULT OnColourMessage(UINT message, WPARAM wParam) override;

 private:
  int pickingId_ = 0;
};

class CEnvelopeFilterPPStamp : public CEnvelopeFilterPPDrawn {
 public:
  CEnvelopeFilterPPStamp();
};

class CEnvelopeFilterPPStrip : public CEnvelopeFilterPPDrawn {
 public:
  CEnvelopeFilterPPStrip();
};

class CEnvelopeFilterPPPuzzle : public CEnvelopeFilterPP {
 public:
  static constexpr int kShapes = 7;
  CEnvelopeFilterPPPuzzle();
  BOOL OnInitDialog() override;
  void ApplyPickedColor(COLORREF colour) override;
  // The one-shot "generate" flag is written once, then cleared.
  void SaveToElement(CFilterQueue* queue, int position) override;

 protected:
  void OnOwnCommand(UINT id, int code) override;

 private:
  CPuzzleComboBox shapes_;
};

// The frame sub-page: the category's previews as thumbnails, and how the frame picture lies.
class CEnvelopeFilterPPBmp : public CEnvelopeFilterPP {
 public:
  static constexpr int kThumbnails = 21024;
  CEnvelopeFilterPPBmp();

  BOOL OnInitDialog() override;
  void ApplyPickedColor(COLORREF colour) override;
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override;

  // The envelopes folder and the envelope page's kind list, whose item data name the
  // categories' subfolders.
  void SetKindCombo(CComboBox* kinds, const std::wstring& folder);
  void LoadPreviews(const std::wstring& subfolder);
  void RefreshPreviews();
  const std::vector<std::wstring>& Previews() const { return previews_; }
  CImageListCtrl& Thumbnails() { return thumbnails_; }

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void OnFrameChosen(int item);

  CImageListCtrl thumbnails_;
  CComboBox* kinds_ = nullptr;
  std::wstring folder_;
  std::vector<std::wstring> previews_;
  bool filling_ = false;
};

class CEnvelopeFilterPPNote;

class CEnvelopeFilterPage : public CFilterPage2 {
 public:
  static constexpr UINT kTemplate = 3130;
  static constexpr int kKinds = 20986, kPlaceholder = 21025;
  // Stored kinds of the drawn frames; stored values below this are categories.
  static constexpr int kFirstDrawnKind = 100;
  static constexpr int kDrawnKinds = 4;

  // The page of the envelopes folder (empty: the suite's own).
  explicit CEnvelopeFilterPage(std::wstring folder = {});
  ~CEnvelopeFilterPage() override;

  BOOL OnInitDialog() override;
  void SaveToElement(CFilterQueue* queue, int position) override;
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override;
  void OnPickedColor(COLORREF colour) override;

  int CategoryCount() const { return categories_; }
  int Position() const { return position_; }
  CPropertySheet& SubSheet() { return sheet_; }
  CEnvelopeFilterPP& SubPage(int index) const { return *subPages_[static_cast<size_t>(index)]; }
  int PickingId() const { return pickingId_; }

  // The list position of a stored kind for `categories` categories and `count` entries, and
  // the stored kind of a list position.
  static int PositionOfKind(int stored, int categories, int count);
  static int KindOfPosition(int position, int categories);
  // The sheet page that shows the list position.
  static int SheetPageOf(int position, int categories);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FillKindList();
  void OnKindChanged();
  void EndSubPagePick();
  CEnvelopeFilterPPBmp& Frame() const;

  CPropertySheet sheet_;
  std::array<std::unique_ptr<CEnvelopeFilterPP>, 5> subPages_;
  CComboBox kinds_;
  std::wstring folder_;
  int position_ = -1;
  int categories_ = 0;
  int pickingId_ = 0;
  // The categories' subfolder names, the kind list's item data.
  std::vector<std::unique_ptr<CString>> folders_;
};

// The creator of the filter registry's envelope row.
CFilterPage2* CreateEnvelopeFilterPage();
