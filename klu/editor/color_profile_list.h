// SPDX-License-Identifier: GPL-3.0-or-later
// The list of colour profiles that the profile dialogs and the filter pages offer: the RGB and grey
// profiles of the user's colour-profile folder ($XDG_DATA_HOME/icc, where browsed profiles are
// copied) and of the system's (/usr/share/color/icc), each entry showing the profile's description
// and keeping its file's full path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/afx/afxcombo.h"

class CColorProfileComboBox : public CComboBox {
 public:
  ~CColorProfileComboBox() override;
  // The full path of an entry, null for no entry.
  const wchar_t* PathAt(int index) const;
  // Appends an entry showing the name for the path; its index, or a negative value.
  int AddEntry(const std::wstring& name, const std::wstring& path);
  // Empties the list and frees its paths.
  void Free();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The entries' paths, which their item data point at: kept here so that they go with the list
  // however its window ends.
  std::vector<std::unique_ptr<std::wstring>> paths_;
};

// The user's profile folder ($XDG_DATA_HOME/icc), empty when it cannot be named.
std::wstring UserColorProfileFolder();
// The system's profile folder, listed after the user's.
inline constexpr const wchar_t* kSystemColorProfileFolder = L"/usr/share/color/icc";

// Empties the list and frees its paths.
void FreeColorProfileList(CColorProfileComboBox& list);
// Adds the RGB and grey profiles (".icc" and ".icm" files, in their folders and below) of the
// user's folder, then of the system's.
void FillColorProfileList(CColorProfileComboBox& list);
// The new entry's index, or a negative value when the file is no readable profile or, unless
// `acceptAny`, neither an RGB nor a grey profile.
int AddColorProfileToList(CColorProfileComboBox& list, const wchar_t* path, bool acceptAny);
// What a profile's entry shows: its description, else its file name without extension.
std::wstring ColorProfileDisplayName(const wchar_t* path);
// The first entry whose path equals the path ignoring case, or -1.
int FindColorProfileInList(CColorProfileComboBox& list, const wchar_t* path);
// The entry for a profile the user browsed to, copied into the user's folder first (any colour
// space accepted), or -1 for no file. A file of that name already in the folder is used only when
// it holds the same bytes; a different profile is copied under a name of its own. When the copy
// fails the entry names the file where it is.
int InstallColorProfile(CColorProfileComboBox& list, const wchar_t* path);
