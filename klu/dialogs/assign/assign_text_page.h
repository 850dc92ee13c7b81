// SPDX-License-Identifier: GPL-3.0-or-later
// The text page of the batch assignment dialog: nine texts (title, author, description,
// copyright, city, country, state, location, caption writer), a star rating, a colour label and
// the switch that re-encodes a photo's IPTC texts as Unicode, each with its own check box; only
// checked kinds are written. The texts may hold tokens of the text templates, expanded for each
// photo; a token button beside each opens the token dialog on it.
#pragma once

#include <array>
#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/ext_div_static_ctrl.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/dialogs/assign/assign_page.h"

class CAssignTextPPText : public CAssignTextPP {
 public:
  static constexpr UINT kTemplate = 3031;
  static constexpr int kTextCount = 9;
  // Check boxes and controls of the rating, the colour label and the IPTC switch.
  static constexpr int kRatingCheckId = 20603, kRatingId = 20329;
  static constexpr int kLabelCheckId = 20595, kLabelId = 20175;
  static constexpr int kIptcCheckId = 20626;
  static constexpr int kDividerId = 22613, kHiddenId = 20627;
  // Metadata items of the rating, the label and the IPTC switch.
  static constexpr uint32_t kRatingItem = 91, kLabelItem = 107, kIptcItem = 173;

  // One text kind: its check box, value control (a history combo box or an edit), token
  // button, longest text, history name (empty for an edit), value names and metadata item.
  struct TextField {
    int checkId, valueId, tokenId;
    int maxLength;
    const wchar_t* history;
    const wchar_t* valueName;
    const wchar_t* flagName;
    uint32_t item;
  };
  // In the order the texts are expanded and written to a photo.
  static const std::array<TextField, kTextCount> kTextFields;

  CAssignTextPPText() : CAssignTextPP(kTemplate) {}

  void LoadSettings(const std::wstring& key, int reset) override;
  void SaveSettings(const std::wstring& key) override;
  int ReadControls(int* flags) override;
  void UpdateControls() override;
  int ApplyToItem(IKdaItem* item) override;
  BOOL OnInitDialog() override;

  // Members, in the order of kTextFields.
  std::array<std::wstring, kTextCount> m_texts;
  std::array<int, kTextCount> m_textFlags{};
  int m_bRating = 0;
  int m_nRating = 0;
  int m_bColorLabel = 0;
  std::wstring m_strColorLabel;
  int m_bIPTCEncoding = 0;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ResetMembers();
  CHistoryComboBox* HistoryOf(int field);
  void EnableValues();
  bool Enabled() const { return m_nChecked != 0; }

  CExtDivStaticCtrl m_divider;
  std::array<CKBitmapButton, kTextCount> m_tokenButtons;
  std::array<CHistoryComboBox, kTextCount> m_histories;
  CExtRatingCtrl m_rating;
  CExtColorLabelCtrl m_colorLabel;
};
