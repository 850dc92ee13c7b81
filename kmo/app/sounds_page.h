// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds page: the current title's sound files in their order, added
// through the open dialog or dropped from the desktop, removed and reordered by
// dragging; the sound mode that matches pictures and sounds in time, and a
// command that fits the picture lengths to the music once. Every edit goes
// straight into the project record.
#pragma once

#include <list>
#include <string>

#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/themed/ext_combo_box.h"
#include "kmo/app/wizard_page.h"
#include "kmo/engine/project_record.h"

// The rows of one title's sounds; each row's data is the sound entry it shows,
// and its text gives the name with the played and whole lengths.
class CKmoSoundsList : public CExtListCtrl {
 public:
  CKmoSoundsList();

  void PaintItem(HDC dc, int index, BOOL selected, BOOL erase) override;
  // "name.ext (played/whole)" of the row's entry; empty for a row without one.
  std::wstring RowText(int index) const;
  // Moves the entry of row `from` before the entry of row `to`, or to the end
  // when row `to` has no entry; the list moves its rows itself.
  void Move(int from, int to);
  void ClearSelection();

  std::list<SKmoSoundFile>* sounds = nullptr;
};

class CKmoPSounds : public CKmoWizardPage {
 public:
  static constexpr UINT kTitleSelector = 20303, kListPlaceholder = 21541, kAddButton = 20217, kRemoveButton = 20235,
                        kIndependentMode = 22063, kCutMode = 22065, kFollowMode = 22064, kFitButton = 20237,
                        kGroupCaption = 21342;

  CKmoPSounds();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

  CKmoSoundsList& List() { return m_list; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SKmoSlideshow& Title();
  void FillTitleSelector();
  void RefreshList();
  void RefreshControls();
  void OnTitleChanged();
  void OnSoundMode();
  void OnFit();
  void OnRemove();
  void OnAdd();
  void AddSound(const std::wstring& path);
  // Lengths recomputed, the project marked changed, list and controls
  // refreshed.
  void AfterEdit();
  LRESULT OnListNotify(int code, LPARAM lParam);

  int updating = 0;
  CKmoSoundsList m_list;
  CExtComboBox m_titles;
};
