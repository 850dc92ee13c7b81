// SPDX-License-Identifier: GPL-3.0-or-later
// The paper saver page of the print publisher: a list of print sizes, each with the number of
// prints wanted, and the spacing around every print. Each change packs all prints onto as few
// sheets as possible and shows them, or a notice when they do not fit; a list of ready-made
// sizes fills in the width and height.
#pragma once

#include <memory>
#include <vector>

#include "klu/controls/values/spin_edit.h"
#include "klu/publish/publisher/layout_preview.h"
#include "klu/publish/publisher/publish_page.h"
#include "klu/publish/publisher/publish_units.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxlist.h"

class CPublishPaperSaver : public CPublishPage {
 public:
  static constexpr UINT kTemplate = 3278;
  static constexpr UINT kTitleText = 60570, kSubtitleText = 60571;
  static constexpr int kReadyMadeId = 22040, kWidthId = 22041, kHeightId = 22042, kCountId = 22043,
                       kSpacingId = 22044, kListId = 22045, kAddId = 22046, kModifyId = 22047, kRemoveId = 22048,
                       kClearId = 22049, kNoticeId = 22050, kPreviewId = 22051;

  CPublishPaperSaver();
  ~CPublishPaperSaver() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The new sheets or, when the sizes do not fit, the notice; Next follows on the active page.
  void RefreshPreview() override;
  // The list and the fields from the wizard's settings, in its unit.
  void UpdateFromSettings() override;

  CListCtrl& SizeList() { return m_list; }
  CComboBox& ReadyMadeList() { return m_readyMade; }
  CPublishLayoutPreview& Preview() { return m_preview; }
  // The fields, in the display unit.
  float width = 0, height = 0, spacing = 0;
  int count = 1;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  PublishUnit Unit() const;
  void InsertRow(const PaperSaverPlaceholder& entry);
  void ShowRow(int row);
  void DeleteRow(int row);
  void DeleteAllRows();
  std::vector<PaperSaverPlaceholder> Rows() const;
  void SetUnitFormats();
  void EnableButtons();
  void MatchReadyMade();
  void ChooseReadyMade();
  void Add();
  void Modify();
  void Remove();
  void Clear();
  void OnRowChanged(const NMLISTVIEW& change);
  void ApplyLayout();

  CListCtrl m_list;
  CComboBox m_readyMade;
  CExtSpinEdit m_width, m_height, m_count, m_spacing;
  CPublishLayoutPreview m_preview;
  std::vector<std::unique_ptr<PaperSaverPlaceholder>> m_records;
  int m_updating = 0;
};
