// SPDX-License-Identifier: GPL-3.0-or-later
// The default file panel: a large preview of the shared cache's current photo with the image
// information bar under still images, playing of animations, sound and video by a click, the
// exposure warning and histogram switches, and a caption naming the photo with its frame or
// play position.
#pragma once

#include <string>

#include "klu/browser/panels/file_panel_base.h"
#include "klu/viewer/bitmap_bar.h"
#include "klu/viewer/preview_wnd.h"

// The preview window of the panel; it shows the entry the panel's holder gets from the cache.
class CKluFilePreviewPanel_Preview : public CKluPreviewRenderingBase {
 public:
  static constexpr UINT kExposureWarningCommand = 10373;
  static constexpr UINT kHistogramCommand = 10441;
  static constexpr UINT kOpenCommand = 10031;
  static constexpr int kContextMenu = 2029;

  CKluFilePreviewPanel_Preview();

  int ShowBars() override;
  void HideBars() override;
  void RecalcLayout(BOOL redraw) override;
  void AdjustRect(RECT* rect) override;
  void OnEntrySelected(Entry* entry) override;
  void Reload() override;
  void OnPositionChanged() override;
  Entry* GetCurrentEntry() override;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  CKluBitmapBar& GetInformationBar() { return informationBar; }

 protected:
  BOOL OnCreate() override;
  void OnDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL BarApplies() { return informationBar.CanShow(GetCurrentEntry()); }
  BOOL StillImageShown() {
    const Entry* entry = GetCurrentEntry();
    return entry && entry->kind == KDA_LOADED_IMAGE;
  }
  void ShowContextMenu();

  CKluBitmapBar informationBar;
  CKluFilePanelBase* ownerPanel = nullptr;
};

class CKluFilePreviewPanel : public CKluFilePanelBase {
  DECLARE_DYNCREATE(CKluFilePreviewPanel)

 public:
  // The caption without a photo.
  static constexpr UINT kTitleText = 31748;

  void OnSelect(Entry* entry) override;
  void OnImageReady(Entry* entry) override;
  void OnClear(BOOL redraw) override;
  // The photo's name with the frame (" (3/12)") or the play position (" (01:05)", with hours
  // " (1:02:05)" for media longer than an hour).
  BOOL GetTitle(wchar_t* buffer, int size) override;

  CKluFilePreviewPanel_Preview& GetPreview() { return preview; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CKluFilePreviewPanel_Preview preview;
};

// What the caption adds for an entry of the loaded kind with the control's duration and
// position: the frame of animations, the play position of sound and video; empty otherwise.
std::wstring PlayPositionSuffix(int kind, float duration, float position);
