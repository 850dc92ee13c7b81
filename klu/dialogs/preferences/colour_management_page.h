// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences page of colour management: on or off, the working-space, monitor, camera,
// scanner, printer and CMYK profiles, the rendering intent, the conversion of opened images,
// the automatic profile and the colour handling of printing. The lists offer the ICC profiles of
// the user's colour folder and of the system's, each by the lists its device class and colour
// space suit; a profile browsed to elsewhere is copied into the user's folder, never over a
// file there. Committed values go to the options record and to the bitmap core.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "klu/controls/tracking_balloon.h"
#include "platform/ui/afx/afxsheet.h"

class CKluCoordinator;

class CSetupICMPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3329;
  static constexpr int kUseICMId = 22393, kConvertId = 22391, kIntentId = 22387, kAutoAssignId = 22384;
  static constexpr int kPrintModeId = 22389;
  // The profile lists, in the order of kProfileLists.
  enum Role { kWorkingSpace, kMonitor, kCamera, kScanner, kPrinter, kCMYKIn, kCMYKOut, kRoles };
  static constexpr int kListIds[kRoles] = {22394, 22388, 22383, 22392, 22390, 22385, 22386};
  // Texts of the lists' first entries and of the conversion choices.
  static constexpr UINT kNoProfileText = 30177, kDeviceProfileText = 30178, kBuiltInWorkingSpaceText = 30179;
  static constexpr UINT kBrowseText = 31152, kConvertOnText = 30175, kConvertOffText = 30176;
  static constexpr UINT kProfileFilter = 30052, kCopyFailed = 31151;
  static constexpr int kPrintModeWithoutIcm = 0, kXpsPrintMode = 5;
  // Balloon tips at the colour-management box (switched on) and the print-mode list.
  static constexpr UINT kUseICMTip = 30754, kPrintModeTip = 30756;

  struct Values {
    // A profile's full path, or the text of the list's first entry.
    std::array<std::wstring, kRoles> profiles;
    BOOL useICM = FALSE;
    BOOL convert = FALSE;
    int intent = 4;
    BOOL autoAssign = FALSE;
    int printMode = 0;
    bool operator==(const Values& other) const = default;
  };

  CSetupICMPage();
  ~CSetupICMPage() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The lists a profile belongs in by its device class and colour space (four-character codes
  // as the header holds them).
  static std::vector<Role> RolesFor(const std::string& deviceClass, const std::string& colourSpace);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Shows or hides the balloon tips as the colour-management box and the print-mode list
  // change or lose the focus; true when the notification was one of these.
  bool TrackBalloon(int id, int code);
  void FillLists();
  void AddProfile(const std::wstring& path);
  int AddEntry(int role, const std::wstring& text, const std::wstring* path);
  // The entry whose profile's file name, else whose text, equals the path's file name; else
  // the list's first entry.
  int EntryFor(int role, const std::wstring& value) const;
  std::wstring ValueOf(int role) const;
  Values FromControls() const;
  void ToControls(const Values& values);
  void EnableControls();
  void UpdateModified();
  void BrowseForProfile(int role);
  std::wstring FirstEntryText(int role) const;
  // The path a value stands for: empty for the list's first entry.
  std::wstring PathOf(int role, const std::wstring& value) const;
  void WarnWhenEditorsOpen(CKluCoordinator& options);

  CTrackingBalloon balloon;
  std::vector<std::unique_ptr<std::wstring>> profilePaths;
  Values committed;
  bool ready = false;
};
