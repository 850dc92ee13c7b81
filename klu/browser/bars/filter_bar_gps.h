// SPDX-License-Identifier: GPL-3.0-or-later
// The filter bar's GPS panel: one circular area of a catalogue query, a position with a radius
// in kilometres. The position comes from the browser's focused photo, from an image file or
// from the position dialog; the radius is typed or spun. A query whose GPS conditions the
// panel cannot show ("gps: any", "gps: none", several areas) leaves its controls disabled and
// such conditions as they are until the user picks a position.
#pragma once

#include "kba/kim_info.h"
#include "klu/browser/bars/filter_bar_panel_base.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/controls/themed/theme_tool_bar_button.h"

class CKluBrowserFilterBar_GPS : public CKluBrowserFilterBar_PanelBase {
 public:
  static constexpr UINT kTemplate = 3037;
  static constexpr int kFocusedPhotoId = 20195;
  static constexpr int kImageFileId = 20196;
  static constexpr int kMapId = 20198;
  static constexpr int kRadiusId = 20199;
  static constexpr int kClearId = 20200;
  static constexpr int kCaptionId = 20201;
  static constexpr int kRadiusCaptionId = 20202;
  static constexpr int kPositionId = 20203;
  // The caption of the position and the hemisphere letters.
  static constexpr UINT kPositionText = 30064;
  static constexpr UINT kEastText = 31468;
  static constexpr UINT kNorthText = 31469;
  static constexpr UINT kSouthText = 31470;
  static constexpr UINT kWestText = 31471;
  // The metadata items of a position.
  static constexpr uint32_t kLongitudeItem = 82;
  static constexpr uint32_t kLatitudeItem = 83;
  static constexpr UINT kRadiusDelayMs = 500;
  static constexpr double kInitialRadiusKm = 1.0;

  // One angle's unsigned parts.
  struct Angle {
    double degrees = 0, minutes = 0, seconds = 0;
  };

  BOOL CreatePanel(CWnd* parent) override;
  BOOL LoadFromQuery(IKluIndexQuery* query, BOOL reset) override;
  void Reset() override;
  void ApplyToQuery(IKluIndexQuery* query) override;
  void RemoveFromQuery(IKluIndexQuery* query) override;
  // Button kFocusedPhotoId is enabled only when the browser's focused item has a position.
  void UpdateState() override;

  // The position of two coordinate records becomes the panel's and the browser refilters: a
  // part with denominator 0 counts as 0, a reference of 0 as north or east.
  void TakePosition(const GPSCoordinate& latitude, const GPSCoordinate& longitude);
  // The position of the photo in the file; FALSE, the position unchanged, for a file that
  // cannot be loaded or has none.
  BOOL TakePositionFromFile(const wchar_t* path);
  // What the position text shows: the caption and the position, or a dash without one.
  CString PositionText() const;

  bool HasPosition() const { return positionSet_ != 0; }
  const Angle& Latitude() const { return latitude_; }
  const Angle& Longitude() const { return longitude_; }
  bool South() const { return south_ != 0; }
  bool West() const { return west_ != 0; }
  double RadiusKm() const { return radius_; }
  CThemeSpin& RadiusSpin() { return radiusSpin_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Both coordinates of the browser's focused item; false without a browser, folder, focused
  // item or either value.
  bool ReadFocusedPosition(GPSCoordinate* latitude, GPSCoordinate* longitude) const;
  void TakeFocusedPhoto();
  void TakeImageFile();
  void TakeFromMap();
  void EnableControls(bool enable);
  void ShowPosition();
  void RefilterNow();

  int positionSet_ = 0;
  Angle latitude_, longitude_;
  int south_ = 0;
  int west_ = 0;
  double radius_ = kInitialRadiusKm;
  // false while the controls are disabled for GPS conditions the panel cannot show.
  bool editable_ = true;
  CThemeSpin radiusSpin_;
  CThemeToolBarButton focusedPhoto_, imageFile_, map_, clear_;
};
