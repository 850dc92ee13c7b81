// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS import dialog: for each photo of its strip it reads the photo's time and position,
// proposes a position from a loaded track by the photo's time (shifted by the user's shift),
// typed or pasted, and writes it into the photo's metadata, for the current photo or for all
// photos of the strip in one run. Its settings are kept as presets and as the last used ones.
#pragma once

#include <string>
#include <vector>

#include "kba/kim.h"
#include "klu/controls/float_spin.h"
#include "klu/gps/gps_import_dialog_base.h"
#include "klu/gps/gps_track.h"
#include "klu/gps/gps_track_match.h"

class CImportGPSDlg : public CImportGPSDlgBase {
 public:
  static constexpr UINT kTemplate = 3214;
  static constexpr int kAltitudeId = 21067, kAltitudeKnownId = 21068, kInterpolateId = 21069;
  static constexpr int kLatitudeHemisphereId = 21070, kLongitudeHemisphereId = 21071;
  static constexpr int kCopyId = 21072, kPasteId = 21073;
  static constexpr int kLatitudeDegreesId = 21074, kLatitudeMinutesId = 21075, kLatitudeSecondsId = 21076;
  static constexpr int kLongitudeDegreesId = 21077, kLongitudeMinutesId = 21078, kLongitudeSecondsId = 21079;
  static constexpr int kLoadTrackId = 21080, kDownloadTrackId = 21081, kSubtractShiftId = 21082;
  static constexpr int kPointCountId = 21084, kFirstPointId = 21085, kLastPointId = 21086;
  static constexpr int kPhotoTimeId = 21087, kTimeShiftId = 21088, kAltitudeCorrectionId = 21089;
  static constexpr int kApplyId = 21502;
  static constexpr int kMapKindId = 21328, kGlobeId = 21083;
  static constexpr COLORREF kOutsideColour = RGB(240, 0, 0);

  explicit CImportGPSDlg(CWnd* parent);
  ~CImportGPSDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The settings of a preset key (or the defaults): see the preset manager.
  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void SetCurrentPhoto(const std::wstring& path) override;
  // Shows the position on the chosen map and, when asked, in the globe viewer.
  void UpdateMap() override;

  // The editor's picture as the one photo, under the document's path: the dialog works on a copy
  // of it and leaves the file alone. Call before the window.
  void OpenOnImage(tagKdaContext* context, const std::wstring& path, HIMAGE image);
  // After IDOK on the editor's picture: its copy with the position, now the caller's (0: none).
  HIMAGE TakeResultImage();
  // The caption as the template gives it, naming the change in the editor.
  const CString& Title() const { return m_strTitle; }

  // Empties the track and reads the files into it, the first one named as the track file, then
  // shows the track and matches the current photo.
  void LoadTrackFiles(const std::vector<std::wstring>& paths);
  // The track of the photos' days from the online vehicle-tracking service, after its login.
  void OnDownloadTrack();
  // The time range asked for: the photos' times taken, a day wider on each side.
  void GetDownloadRange(FILETIME* start, FILETIME* end);
  // Writes the position into the current photo; the photo then leaves the strip, and the dialog
  // ends when none is left.
  void ApplyToCurrent();
  // Writes every photo of the strip, each with the position its own time gives.
  void ApplyToAll();

  CGPSTrackList m_track;
  std::wstring m_strTrackFile;
  SYSTEMTIME m_timeShift{};
  BOOL m_bSubtractShift = FALSE;
  int m_nInterpolate = 1;
  float m_fAltitudeCorrection = 0;
  FILETIME m_photoTime{};
  COLORREF m_photoTimeColour = 0;
  BOOL m_bGEarth = FALSE;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SettingsShown() override;
  void OnGooglePageReady() override;
  LRESULT OnBrowserTitleChange(const wchar_t* title) override { return ReadTitlePosition(title, false); }

 private:
  void SetupControls();
  void SetupMap();
  void ReadPhotoData(HIMAGE image);
  void RestorePhotoPosition();
  // Matches the photo time against the track; with an empty track and `restore`, the photo's
  // own position comes back.
  void MatchTrack(bool restore);
  void ShowTrackSummary();
  void ShowPhotoTime();
  void EnableTrackControls();
  void OnLoadTrack();
  // Shows the track just loaded, matches the current photo to it and draws it on the map.
  void ShowLoadedTrack();
  // The user changed the position's controls: the degrees at a pole or the date line take no
  // minutes or seconds.
  void NormalisePosition();
  void FreeCurrentImage();
  // Saves the current image's metadata to the current photo: 0 failed, 1 saved, 3 cancelled.
  int SaveCurrentPhoto();
  int64_t ShiftTicks() const;

  CSpinEdit m_spins[8];
  GPSCoordinate m_photoLatitude{}, m_photoLongitude{};
  float m_photoAltitude = 0;
  std::wstring m_strCurrentPath;
  HIMAGE m_currentImage = 0;
  HIMAGE m_resultImage = 0;
  BOOL m_bWorkingOnImage = FALSE;
  int m_saveFlags = 0;
  HWND m_nextViewer = nullptr;
  HBRUSH m_faceBrush = nullptr;
};

// The file's creation time as local time; 0 when it cannot be read.
FILETIME LocalCreationTime(const std::wstring& path);
