// SPDX-License-Identifier: GPL-3.0-or-later
// The camera data page of the search sheet: comparisons of a photo's aperture, exposure time,
// ISO speed, exposure compensation and focal length with given values, whether the flash fired,
// and a sample photo the found ones must resemble. Its values are remembered under the sheet's
// key; on OK a checked page writes its conditions into the filter, an unchecked one clears them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kba/folder_filter.h"
#include "kba/kim_info.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/dialogs/search/check_property_page.h"

class CSearchAdvExifPg : public CCheckPropertyPage {
 public:
  static constexpr UINT kTemplate = 3294;
  static constexpr int kApertureModeId = 22173, kApertureId = 22174;
  static constexpr int kExposureModeId = 22177, kExposureId = 22178;
  static constexpr int kIsoModeId = 22185, kIsoId = 22186;
  static constexpr int kCompensationModeId = 22175, kCompensationId = 22176;
  static constexpr int kFlashModeId = 22179;
  static constexpr int kFocalModeId = 22180, kFocalId = 22181;
  static constexpr int kSimilarModeId = 22183, kSimilarPathId = 22184, kBrowseId = 22182;
  // The comparison combos' entries in order: not used, at least, less than, at most, greater
  // than, equal to, not equal to; the flash combo's: any, fired, not fired; the similarity
  // combo's: not used and four degrees of likeness.
  static constexpr UINT kComparisonTexts[] = {48150, 48151, 48152, 48153, 48154, 48155, 48156};
  static constexpr UINT kFlashTexts[] = {48157, 48158, 48159};
  static constexpr UINT kSimilarTexts[] = {48150, 48160, 48161, 48162, 48163};
  // The filter's comparison code of a comparison combo index (0: not used).
  static constexpr int kComparisonCodes[] = {0, 5, 2, 6, 1, 4, 3};

  struct Fraction {
    int32_t numerator = 0, denominator = 1;
    bool operator==(const Fraction&) const = default;
  };
  // A typed fraction ("1/250", "0,5", "4/3", "-1/3"), reduced and clamped to the ranges given.
  static Fraction ParseFraction(const std::wstring& text, int32_t minNumerator, int32_t maxNumerator,
                                int32_t maxDenominator);
  // "%i/%i" below 1 in size, else the quotient with two decimals.
  static std::wstring ShowFraction(const Fraction& fraction);

  CSearchAdvExifPg();

  void SetFilter(IKdaFilter* filter) { m_pFilter = filter; }
  void SetChecked(int state, int updateTab) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Every comparison off, no sample, the values back to their defaults; the focal length stays.
  void Reset();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void FillCombos();
  void ShowValues();
  // Re-reads, clamps and shows again the value of one value combo.
  void ReadValue(int id);
  void Enable();
  void Store();
  // The condition records and their codes, in the order aperture, exposure time, ISO,
  // compensation, focal length, flash.
  void Conditions(std::vector<InfoItemDetails>& records, std::vector<int32_t>& codes) const;
  int Mode(int id) const;

  IKdaFilter* m_pFilter = nullptr;
  CExtSpinEdit m_spinFocal;
  float m_fAperture = 5.6f;
  Fraction m_exposure{1, 100};
  int m_nIso = 100;
  Fraction m_compensation{0, 1};
  float m_fFocal = 50;
  std::wstring m_strSample;
};
