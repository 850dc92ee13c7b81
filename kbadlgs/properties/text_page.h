// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog's first page: the photo's title, author, copyright, description
// and its writer, its colour label and its rating. Only the values the user changed are written
// back; new titles and authors go into the boxes' histories.
#pragma once

#include "kbadlgs/properties/properties_page.h"
#include "kbadlgs/properties/text_page_fields.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/controls/values/history_combo_box.h"

class CTextPP : public CPropertiesPP {
 public:
  CTextPP();

  int SaveData(IKdaItem* item) override;
  int IsModified() override;
  void LoadData(IKdaItem* item) override;

  CHistoryComboBox title;
  CHistoryComboBox author;
  CHistoryComboBox captionWriter;
  CExtColorLabelCtrl labelPicker;
  CExtRatingCtrl ratingControl;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadControls();
  void SaveHistories();

  CPageTextFields fields;
  int rating = 0;
  int ratingAtLoad = 0;
};
