// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences page of GPS positions: the address template of the web map that shows a
// photo's position, a second map template offered only to users of the Czech language, and
// what a click on a browser item's GPS mark opens.
#pragma once

#include <string>

#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxsheet.h"

class CSetupGPSPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3328;
  static constexpr int kMapLinkId = 22379, kSecondLinkId = 22380, kSecondLabelId = 22667;
  static constexpr int kMapDialogId = 22382, kWebMapId = 22381;
  // A second built-in map template of the language module (none when empty).
  static constexpr UINT kAlternativeLinkText = 30662;

  CSetupGPSPage() : CPropertyPage(kTemplate) {}

  BOOL OnInitDialog() override;
  void OnOK() override;
  // Whether the language code names the users offered the second template.
  static bool OffersSecondLink(const char* languageCode);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Values {
    std::wstring mapLink, secondLink;
    int action = 0;
  };
  Values FromControls();
  void ToControls(const Values& values);
  void UpdateModified();
  // Adds the text to the drop-down of the map template unless it is there.
  void OfferTemplate(const std::wstring& text);

  CHistoryComboBox mapLinkCombo, secondLinkCombo;
  Values committed;
  bool ready = false;
};
