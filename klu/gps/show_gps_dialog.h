// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that shows where photos were taken: the current photo's position on the chosen web
// map and as text; with several photos a strip at the left edge chooses the current one. It
// writes nothing into the photos.
#pragma once

#include <vector>

#include "klu/controls/batch/mass_file_wnd.h"
#include "klu/gps/map_host.h"
#include "platform/com/unknown.h"

class CShowGPSDlg : public CGPSExtDialog {
 public:
  static constexpr UINT kTemplate = 3189;
  static constexpr int kMapListId = 22506, kMapPlaceId = 22507, kPositionTextId = 22508, kPanelPlaceId = 22509;
  static constexpr int kShowId = 21309;
  static constexpr int kStripWidth = 112;

  explicit CShowGPSDlg(CWnd* parent);
  ~CShowGPSDlg() override;

  // The photos (each keeps a reference while the dialog lives); the first is the current one.
  void SetItems(tagKdaContext* context, IKdaItem* const* items, int count);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void UpdateMap() override;
  // Makes the photo of the index current and shows it.
  void SelectPhoto(int index);
  IKdaItem* CurrentPhoto() const { return m_current < m_items.size() ? m_items[m_current].Get() : nullptr; }

  BOOL m_bShowLines = TRUE;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void CreateLinkPanel();
  void PlaceStrip();
  // The current photo's position into the host's position; false when it has none.
  bool ReadPhotoPosition();

  std::vector<kp::ComPtr<IKdaItem>> m_items;
  size_t m_current = 0;
  CMassFileWnd m_strip;
};
