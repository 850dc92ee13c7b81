// SPDX-License-Identifier: GPL-3.0-or-later
// The position page of the search sheet: a point given in degrees, minutes and seconds with its
// hemispheres, and a distance around it, or the point taken from a photo's position. Its values
// are remembered under the sheet's key; on OK a checked page writes the area into the filter, an
// unchecked one clears it.
#pragma once

#include <array>

#include "kba/folder_filter.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/dialogs/search/check_property_page.h"

class CSearchGPSPage : public CCheckPropertyPage {
 public:
  static constexpr UINT kTemplate = 3299;
  static constexpr int kLatDegId = 22217;
  static constexpr int kLatMinId = 22218;
  static constexpr int kLatSecId = 22219;
  static constexpr int kLatRefId = 22214;
  static constexpr int kLonDegId = 22220;
  static constexpr int kLonMinId = 22221;
  static constexpr int kLonSecId = 22222;
  static constexpr int kLonRefId = 22215;
  static constexpr int kDistanceId = 22216;
  static constexpr int kFromPhotoId = 22212;
  static constexpr int kFromMapId = 22213;
  // The hemisphere combos' entries: north, south; east, west.
  static constexpr UINT kLatRefTexts[] = {48140, 48141};
  static constexpr UINT kLonRefTexts[] = {48142, 48143};

  // One axis: degrees, minutes, seconds and the hemisphere (0 north or east, 1 south or west).
  struct Axis {
    float degrees = 0, minutes = 0, seconds = 0;
    int hemisphere = 0;
    // Signed decimal degrees, negative in the southern or western hemisphere.
    double Decimal() const;
  };

  CSearchGPSPage();

  void SetFilter(IKdaFilter* filter) { m_pFilter = filter; }
  void SetChecked(int state, int updateTab) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Position 0 degrees north and east, distance 0, unchecked.
  void Reset();
  // Takes the position of the photo at `path`; an axis that cannot be read stays as it was.
  void TakePositionFrom(const wchar_t* path);
  // The position dialog on the page's point; after OK its point is the page's.
  void TakePositionFromMap();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  static constexpr size_t kFieldCount = 7;
  void Read();
  void Show();
  void Enable();
  void Store();
  // The seven spin edits' values, in their order.
  std::array<float*, kFieldCount> Values();

  IKdaFilter* m_pFilter = nullptr;
  CExtSpinEdit m_spin[kFieldCount];
  Axis m_lat, m_lon;
  float m_fDistance = 0;
};
