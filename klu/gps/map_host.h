// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the GPS dialogs that show a map: it keeps the dialog's position, shows one map
// at a time in the embedded browser (the suite's own page around the web map service's script,
// the user's map link, the second web map's page or the map server's page), takes positions
// back from every page, draws tracks on the suite's page and waits for slow pages with two
// timers. A derived dialog chooses what to show in UpdateMap.
//
// The map kinds of the desktop map programs and map kits are not offered: none is installed
// with the suite.
#pragma once

#include <string>

#include "kba/kim.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/gps/gps_track.h"
#include "klu/gps/gps_track_match.h"
#include "klu/publish/simple_browser.h"

class CGPSSubDlg;

class CGPSExtDialog : public CExtDialog {
 public:
  // The map kinds.
  enum : int { kGoogleMap = 1, kMapLink = 2, kMapyMap = 3, kMapServer = 5, kFirstSmartMap = 0x1000 };
  // The map placeholder (the browser takes its place and id) and the options panel's place.
  static constexpr int kMapId = 21329, kOptionsPlaceId = 21331, kShowPositionId = 21327;
  static constexpr UINT kMapMessage = 0x8085;
  static constexpr UINT_PTR kGoogleTimer = 516, kMapyTimer = 19;
  static constexpr UINT kGooglePeriod = 35, kMapyPeriod = 50;

  CGPSExtDialog(UINT templateId, CWnd* parent);
  ~CGPSExtDialog() override;

  BOOL OnInitDialog() override;

  // Shows the current position (and the dialog's tracks or photos) on the chosen map.
  virtual void UpdateMap() = 0;
  // A position picked on a map, as signed decimal degrees.
  virtual void SetPositionFromMap(double latitude, double longitude);

  // The options panel of the chosen kind on its place (made on first use).
  void ShowOptionsPanel();
  // The map kinds offered here into the combo box, each with its kind as item data.
  void FillMapKinds(int comboId);
  // Another kind was chosen in the dialog's list: its panel, its map window, the position on it.
  void OnMapKindChosen();
  // The options panel from the template on the place of the dialog's control.
  void ShowPanel(UINT templateId, int placeId);
  // The degrees at a pole or the date line take no minutes or seconds; shows the browser.
  void UpdateMapWindows();
  // The caption: the window title, or "title - file" (name only unless the full path is asked).
  void SetTitleFile(const std::wstring& path);
  // A page with only the language module's text, shown before any map.
  static void WriteHtmlBody(SimpleBrowser& browser, UINT textId);

  BOOL IsPositionEmpty() const;
  // Reads a position text into the position, then refreshes the controls and the map.
  void ParsePositionText(const char* text);
  // The position into the image's GPS items; nonzero when written.
  int WritePositionToImage(HIMAGE image) const;

  // The suite's page: the marker at the position (removed at exactly 0, 0), the zoom, the track.
  void WebPlaceMarker();
  void WebSetZoom(int level);
  void WebReadZoom(bool leaving = false);
  void WebShowTrack(const CGPSTrackList* track);
  // Writes the suite's page (the interactive one, or the display-only one) unless it is shown.
  void ShowGooglePage(bool interactive);
  // The second web map: connect to its page, its map coordinates, its zoom, its mark.
  void MapyConnect(int commandId, int code);
  bool MapyWgsToPP(const std::wstring& latitude, const std::wstring& longitude, long long& x, long long& y);
  void MapyReadZoom();
  void MapyRemoveMark();
  void MapyShowMark(long long x, long long y);
  // The map server's page: the position as its coloured point; false when the page took no call.
  bool ServerShowPoint(const std::wstring& latitude, const std::wstring& longitude);

  // The address the chosen kind shows the position at (kinds other than the suite's page):
  // `hasPosition` chooses the map server's centred form, `serverSuffix` ends its query.
  std::wstring PositionLink(bool hasPosition, const wchar_t* serverSuffix) const;
  // The second web map shows the link's position (its page is connected first); the map
  // server's page shows it, or the browser goes to the link; the browser goes to the link.
  void ShowMapyPosition(const std::wstring& link);
  void ShowServerPosition(const std::wstring& link);
  void NavigateTo(const std::wstring& link);
  // The position on the chosen kind: the suite's page (interactive or display-only), the second
  // web map, the map server or the link.
  void ShowPositionOnMap(bool interactive, bool hasPosition, const wchar_t* serverSuffix);

  // The map settings under the dialog key (`MapIndex`, `MapType`, `MapScale`, `CustomScale` and
  // the two zooms) and the `GPSLink` option; kinds not offered here fall back to the web map of
  // the user's language. Saving reads the controls and the pages' zooms first and stores the
  // link only when it changed.
  void LoadMapSettings(const wchar_t* key, const wchar_t* defaultScale);
  // The link, scale and map type with the options panel, when it exists.
  void ExchangePanel(CDataExchange* pDX);
  void SaveMapSettings(const wchar_t* key);

  // The browser's notifications; nonzero cancels (navigation) or is the answer.
  LRESULT OnBrowserBeforeNavigate(const wchar_t* url);
  LRESULT OnBrowserDocumentComplete();
  // One tick of a page timer.
  void OnMapTimer(UINT_PTR id);

  // The position and its altitude.
  TrackPosition m_position{};
  BOOL m_bAltitudeKnown = FALSE;
  int m_nMapKind = kFirstSmartMap;
  SimpleBrowser m_browser{SimpleBrowser::SBF_NOSCROLL | SimpleBrowser::SBF_NONEWWINDOWS};
  BOOL m_bPageWritten = FALSE;
  BOOL m_bGooglePageLoaded = FALSE;
  int m_nGoogleScale = 0;
  int m_nMapyCZScale = 0;
  std::wstring m_strMapServer;
  BOOL m_bMapServerSet = FALSE;
  int m_nServerScriptState = -1;
  BOOL m_bCallbackInstalled = FALSE;
  BOOL m_bMapyMark = FALSE;
  BOOL m_bMarkPlaced = FALSE;
  BOOL m_bGoogleTimer = FALSE, m_bMapyTimer = FALSE;
  // The map options panel and the values it shows.
  CGPSSubDlg* m_pOptionsPanel = nullptr;
  CString m_strLinkTemplate;
  CString m_strLinkAtOpening;
  CString m_strMapScale = L"0.05";
  int m_nMapType = 0;
  int m_nCustomScale = 2;
  CString m_strWindowTitle;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // The browser's title changed; nonzero answers the notification.
  virtual LRESULT OnBrowserTitleChange(const wchar_t* /*title*/) { return 0; }
  // A page title as a position: one holding "Loc:" (when `locToo`), or with the map server chosen
  // one holding "|" after its first character. Answers the notification with 1.
  LRESULT ReadTitlePosition(const wchar_t* title, bool locToo);
  // The suite's page answered its timer and shows the marker.
  virtual void OnGooglePageReady() {}
  // A position a page handed over through the map message.
  void OnMapMessage(WPARAM wParam, LPARAM lParam);
  // Takes signed decimal degrees as the position (when they lie on the earth), then refreshes
  // the controls and the map.
  void TakeMapPosition(double latitude, double longitude);

 private:
  void OnDestroy();
  void KillPageTimer(UINT_PTR id, BOOL& running);
  void StartPageTimer(UINT_PTR id, UINT period, BOOL& running);
  bool ScriptIsTrue(const kp::ui::ScriptAnswer& answer) const;
};

// The second web map's address (`MapyCZURL`), and the web map service's address in front of
// "/maps" in map links.
std::wstring GetMapyUrl();
std::wstring GetWebMapServiceAddress();
