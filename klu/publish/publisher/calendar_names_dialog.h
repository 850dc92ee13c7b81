// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar names dialog: the language data of a calendar, one of the calendar data files
// beside the program or the user's own names, with the twelve month names, the seven day names
// and their abbreviations, the first day of the week, the default font and its character set.
// The names can be edited only for own names; OK writes the choice into the calendar settings.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/fonts/font_combo.h"
#include "klu/publish/publisher/publisher_settings.h"

class CPublishCalendarNames : public CExtDialog {
 public:
  static constexpr UINT kTemplate = 3271;
  static constexpr UINT kOwnNamesText = 60511;
  static constexpr UINT kFirstWeekdayText = 60512;  // Monday .. Sunday: 60512 .. 60518
  enum : int {
    kLanguage = 24720,
    kFirstDay = 24721,
    kFont = 24722,
    kCharSet = 24723,
    kFirstMonth = 24730,  // January .. December: 24730 .. 24741
    kFirstDayName = 24750,  // Monday .. Sunday: 24750 .. 24756
    kFirstDayAbbreviation = 24760,  // Monday .. Sunday: 24760 .. 24766
  };

  CPublishCalendarNames(CWnd* parent, CalendarSettings* settings);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // One entry per data file found beside the program, in the order the folder lists them.
  void FillLanguages();
  void OnLanguageChanged();
  // Takes the names and the wanted font of the data file of the suffix and answers its first
  // day (-1 when it names none); nothing of a file that cannot be loaded.
  int TakeData(const std::wstring& suffix, std::wstring& font);
  void SelectFont(const std::wstring& face);
  // Fills the sets of the selected font, selecting the set's entry (none when absent).
  void ShowCharSets(BYTE charset);
  // After a change of font: the user's default set, else the first.
  void PreferUserCharSet();
  void EnableOwnNames(BOOL own);
  void ShowNames();
  void ReadNames();
  int SelectedLanguage() const;
  std::wstring& Name(int field);

  CalendarSettings* settings_;
  std::array<std::wstring, 12> months_;
  std::array<std::wstring, 7> days_;
  std::array<std::wstring, 7> abbreviations_;
  int firstDay_ = -1;
  BOOL ownNames_;
  BOOL initialising_ = FALSE;
  std::vector<std::wstring> suffixes_;  // the suffix of each data file's entry
  CFontCombo fonts_;
};
