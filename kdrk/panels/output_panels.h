// SPDX-License-Identifier: GPL-3.0-or-later
// Panels of the RAW conversion and of the output: the demosaic method and artifact filter; the
// camera profile, chosen from a list of profile files that the user builds up and that is kept
// under the main window's registry key; the output file's format, colour space, folder and
// file operation and its size, which are the program's output preferences for every photo; and
// a fixed note on them.
#pragma once

#include <string>
#include <vector>

#include "kdrk/panels/base_panel_group.h"
#include "klu/controls/themed/theme_edit.h"

namespace kdrk {

// A profile file's name as the list shows it: without folders and extension.
std::wstring ProfileDisplayName(const std::wstring& path);

class CConversionPanelGroup : public CBasePanelGroup {
 public:
  CConversionPanelGroup();
  void CreateControls(CParamLib* settings) override;
};

class CDCPPanelGroup : public CBasePanelGroup {
 public:
  static constexpr UINT kList = 8196, kRemove = 8197, kAdd = 8198;

  CDCPPanelGroup();
  void CreateControls(CParamLib* settings) override;
  void LoadFromSettings(CParamLib* settings, int flags) override;
  void OnGroupReset() override;
  void UpdateEnabling() override;
  // What the add button does with the file the user chose: its entry (one per path, whatever
  // the letter case) is selected and written as the photo's profile.
  void AddProfile(const std::wstring& path);
  // The selected profile file leaves the list; the one at its place is chosen.
  void RemoveSelected();
  // The list's paths after entry 0, which stands for no profile file.
  std::vector<std::wstring> Paths() const { return {paths_.begin() + 1, paths_.end()}; }

 protected:
  BOOL OnControl(UINT id, UINT code) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int Selection() const;
  int Append(const std::wstring& path);
  // The entry of the path (ignoring case; entry 0 for none), -1 when the list has none.
  int Find(const std::wstring& path) const;
  void OnChosen();
  void BrowseForProfile();
  void SaveList() const;

  BOOL supported_ = FALSE;
  // The entries' paths in list order, the first empty.
  std::vector<std::wstring> paths_{std::wstring()};
};

class CFileopPanelGroup : public CBasePanelGroup {
 public:
  static constexpr UINT kBrowse = 8204;

  CFileopPanelGroup();
  void CreateControls(CParamLib* settings) override;
  void LoadFromSettings(CParamLib* settings, int flags) override;

 protected:
  BOOL OnControl(UINT id, UINT code) override;

 private:
  void FillFormats();
};

class CResizePanelGroup : public CBasePanelGroup {
 public:
  CResizePanelGroup();
  void CreateControls(CParamLib* settings) override;
  void LoadFromSettings(CParamLib* settings, int flags) override;
  void OnGroupReset() override;
  void UpdateEnabling() override;

 private:
  BOOL supported_ = TRUE;
};

class CGlobalSettingsInfoPanelGroup : public CBasePanelGroup {
 public:
  CGlobalSettingsInfoPanelGroup();
  void CreateControls(CParamLib* settings) override;

 private:
  CThemeEdit note_;
};

}  // namespace kdrk
