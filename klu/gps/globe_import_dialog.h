// SPDX-License-Identifier: GPL-3.0-or-later
// Positions taken from a globe viewer for photos: a small window beside the viewer shows one
// photo at a time, hands the viewer a cross in the middle of its view and, for a photo with a
// position, the place to fly to, both as KML documents the desktop opens with the viewer. The
// viewer hands the point under the cross back as a KML placemark it copies to the clipboard,
// which the take button writes into the photo's GPS metadata.
#pragma once

#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxwnd.h"

// The window that shows one image (its own copy) fitted into its client area.
class CHIMAGEViewerWnd : public CWnd {
 public:
  ~CHIMAGEViewerWnd() override;
  BOOL CreateViewer(const RECT& rect, CWnd* parent, UINT id);
  // Keeps a full copy of the image (0: none) and repaints.
  void SetImage(HIMAGE image);
  HIMAGE Image() const { return m_image; }
  // Where a picture of the size stands in the area: at its own size when it fits, else scaled
  // down with its aspect kept; centred.
  static RECT FitPicture(const RECT& area, int width, int height);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();
  HIMAGE m_image = 0;
};

class CGEImportGPSDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3182;
  static constexpr int kTakeId = 21320, kImageId = 21321, kNextId = 21322, kPreviousId = 21323;
  static constexpr UINT kShowMessage = 0x8070, kClosedMessage = 0x8097;

  CGEImportGPSDlg();
  ~CGEImportGPSDlg() override;

  // The editor's item (no path); the browser's photos, each made an item from its path.
  void AddItem(tagKdaContext* context, IKdaItem* item, CWnd* owner);
  void AddFiles(tagKdaContext* context, const wchar_t* const* paths, int count);
  BOOL Create(UINT templateId, CWnd* parent) override;

  // Hands the viewer the cross in the middle of its view; FALSE (after message 30654) when the
  // desktop has no viewer for KML documents.
  BOOL ConnectGoogleEarth();
  // Shows the current photo and, unless `noFly`, flies the viewer to its stored position.
  void ShowCurrentItem(BOOL noFly);
  // Writes the viewer's copied placemark into the current photo.
  void TakePosition();
  void ClearItems();
  // The dialog deletes itself when its window is gone (a modeless dialog nobody holds).
  void DeleteWhenDestroyed() { m_bSelfOwned = TRUE; }
  int CurrentIndex() const { return m_nIndex; }
  BOOL Changed() const { return m_bChanged; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  void PostNcDestroy() override;

 private:
  struct Entry {
    std::wstring path;
    kp::ComPtr<IKdaItem> item;
    HIMAGE image = 0;
    double longitude = 0, latitude = 0;
  };
  Entry* Current();
  // Writes one detail of the current photo, asking again on failure; false when writing stops.
  bool WriteDetail(Entry& entry, const void* value, InfoItemDetails& details);
  bool AskAgain(const Entry& entry);

  CWnd* m_pOwner = nullptr;
  tagKdaContext* m_context = nullptr;
  std::vector<Entry> m_entries;
  int m_nIndex = 0;
  CHIMAGEViewerWnd m_imageWnd;
  BOOL m_bConnected = FALSE;
  BOOL m_bChanged = FALSE;
  BOOL m_bSelfOwned = FALSE;
};

// Flies the globe viewer to the position (decimal degrees): a KML view of it from 300 metres,
// straight down, handed to the desktop's opener. False when it could not be handed over.
bool FlyGoogleEarthTo(double latitude, double longitude);

// The KML documents handed to the viewer: the cross in the middle of its view, and the view
// of a position from the range.
std::string GlobeOverlayKml(const std::string& crossFile);
std::string GlobeViewKml(double latitude, double longitude, double range);
