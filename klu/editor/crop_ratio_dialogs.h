// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool's custom presets: a dialog that lists the user's ratio and size presets to add,
// edit, delete, order or reset to the defaults, storing them on OK and answering the preset
// to select; and the dialog that edits one preset.
#pragma once

#include <memory>
#include <vector>

#include "klu/controls/themed/theme_spin.h"
#include "klu/editor/crop_presets.h"
#include "platform/ui/afx/afxdlg.h"

class CDlgCropCustomAdd : public CDialog {
 public:
  static constexpr UINT kTemplate = 3064;
  static constexpr int kName = 20478, kRatio = 20475, kSize = 20476, kValueX = 20479, kValueY = 20477;

  // The entry is the caller's; OK writes it.
  CDlgCropCustomAdd(CWnd* parent, CropPreset* entry);
  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  // The fields' format and the default names follow the kind.
  void SetKind(bool ratio);

  CropPreset* entry_;
  CThemeSpin x_, y_;
};

class CDlgCropCustom : public CDialog {
 public:
  static constexpr UINT kTemplate = 3063;
  static constexpr int kList = 20482, kHiddenCombo = 10161;
  static constexpr int kAdd = 20474, kEdit = 20485, kDelete = 20480, kUp = 20484, kDown = 20481, kDefaults = 20483;

  // The preset index the crop tool has selected.
  CDlgCropCustom(CWnd* parent, int selectedPreset);
  ~CDlgCropCustom() override;
  BOOL OnInitDialog() override;
  // After OK: the preset to select, counting the built-ins; 0 when none was selected.
  int GetSelectedPreset() const { return selected_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  HWND List() const { return ::GetDlgItem(m_hWnd, kList); }
  int Selection() const;
  void FillList();
  void UpdateButtons();
  void Insert(int at, std::unique_ptr<CropPreset> entry);
  void Add();
  void Edit();
  void Delete();
  void Move(int by);

  int selected_;
  HWND combo_ = nullptr;  // hidden, carrying the preset list
  CCropPresetList presets_;
  // The entries in the list's order, each owned here.
  std::vector<std::unique_ptr<CropPreset>> entries_;
};
