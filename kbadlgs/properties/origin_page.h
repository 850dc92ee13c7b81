// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog's origin page: where the photo was taken (city, state, country,
// location), its credit, source, headline, instructions, transmission reference and urgency.
// The lookup button asks the place-name service for the names of the photo's GPS position and
// shows them in the fields; they reach the photo when the dialog applies the page.
#pragma once

#include "kbadlgs/properties/place_name_lookup.h"
#include "kbadlgs/properties/properties_page.h"
#include "kbadlgs/properties/text_page_fields.h"
#include "klu/controls/values/history_combo_box.h"

class COriginPP : public CPropertiesPP {
 public:
  static constexpr int kHistories = 9;
  static constexpr int kMaxUrgency = 8;

  COriginPP();

  int SaveData(IKdaItem* item) override;
  int IsModified() override;
  int ClearData() override;
  void LoadData(IKdaItem* item) override;

  // The lookup for the photo: the nearest place fills city, state, country and location (a
  // warning box when the service does not answer), the nearest named feature then names the
  // location, and with "GeonamesOpenWiki" set a nearby article opens in the browser.
  void LookUpPlaceNames(IKdaItem* item);

  CHistoryComboBox histories[kHistories];

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadControls();
  void SaveHistories();
  // The lookup button: for the current photo of the dialog that holds the page's sheet.
  void OnLookUp();
  // The texts a reply gave become the fields' values and the controls' texts.
  void ShowFound(const PlaceNameFields& found);
  // With "GeonamesOpenWiki" set, the first article near the photo in the browser.
  void OpenNearbyArticle(const PlaceNameService& service, IKdaItem* item);

  CPageTextFields fields;
  int urgency = 0;
  int urgencyAtLoad = 0;
};
