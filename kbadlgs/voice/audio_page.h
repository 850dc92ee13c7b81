// SPDX-License-Identifier: GPL-3.0-or-later
// The voice-note page of the image properties dialog: shows, records, plays, imports and
// removes the photo's voice note, kept inside a JPEG file or as a separate WAV file in the
// photo's folder, through the embedded record-and-play panel.
#pragma once

#include <string>

#include "kbadlgs/properties/properties_page.h"
#include "kbadlgs/voice/voice_panel.h"

class CAudioPP : public CPropertiesPP {
 public:
  // Where the note is: none, inside the image file, or a separate file.
  enum Source { kNone = 0, kInside = 1, kSeparate = 2 };

  CAudioPP();

  BOOL OnInitDialog() override;
  int SaveData(IKdaItem* item) override;
  int IsModified() override;
  int ClearData() override;
  int IsBusy() override;
  void LoadData(IKdaItem* item) override;
  void SetPaths(const wchar_t* keywordFolder, const wchar_t* audioEditor) override;

  CAudioDlg& Panel() { return panel_; }
  int CurrentSource() const { return source_; }

 protected:
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void TakeValues();
  void ShowValues();
  void SourceChosen(int source);
  void UpdateFileNameField();
  void EnableAll(BOOL enable);
  void LocateNote(IKdaItem* item);
  void ShowLoaded();
  void LoadEmbeddedNote();
  void Import();
  bool SaveInside();
  int SaveSeparate(IKdaItem* item, const std::wstring& target);
  void DeleteSeparateNote(const std::wstring& note);
  int Tell(UINT textId, UINT type);
  std::wstring Folder() const;

  CAudioDlg panel_;
  std::wstring editor_;
  int source_ = kNone;
  int source_at_load_ = kNone;
  bool had_sound_ = false;
  bool loaded_ = false;  // a photo was loaded since the last clearing
  bool writable_ = true;
  std::wstring image_path_;
  std::wstring note_name_;
  std::wstring file_name_;
  std::wstring file_name_at_load_;
};
