// SPDX-License-Identifier: GPL-3.0-or-later
// The HDR wizard of the photo browser: the user ticks two or three exposures of one scene, the
// order page shows them darkest first and lets the user drag them into the order dark, normal,
// bright, the points page aligns them to the normal one, the blend page mixes the shadows of
// the bright photo and the highlights of the dark one into the normal one under a live preview,
// and the finish page saves the result or opens it in the editor.
#pragma once

#include <array>

#include "klu/controls/ext_histogram_wnd.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/wizards/align/hdr_exposure_set.h"
#include "klu/wizards/align/multiexposure_denoise_wizard.h"
#include "klu/wizards/anaglyph/tool_buttons.h"

constexpr int kHDRCommand = 10051;

// The messages a frame of the order page and the blend page's preview send their page.
constexpr UINT kHDRPressMessage = WM_USER + 1, kHDRReleaseMessage = WM_USER + 2;

// One slot shown on the order page: its picture fitted and centred; a press and release drag it.
class CHDRImageOrderFrame : public CWnd {
 public:
  BOOL CreateOver(CWnd* page, HWND placeholder);
  // The picture shown (not owned) and its path.
  void SetImage(HIMAGE image);
  HIMAGE Image() const { return m_image; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);

  CWnd* m_page = nullptr;
  HIMAGE m_image = 0;
  int m_clientWidth = 0, m_clientHeight = 0;
  bool m_dragging = false;
};

class CHDRImageOrder : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3349, kAreaId = 21359;
  static constexpr UINT kFrameIds[kHDRSlots] = {21366, 21360, 21363};
  static constexpr UINT kCaptionIds[kHDRSlots] = {21368, 21362, 21365};
  static constexpr UINT kNameIds[kHDRSlots] = {21367, 21361, 21364};

  CHDRImageOrder();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  // Frame `source` dropped on frame `target`: the insertion made and shown.
  void MoveFrame(int source, int target);
  // The slot each frame shows, left to right.
  const std::array<int, kHDRSlots>& FrameSlots() const { return m_frameSlots; }

  CHDRData* m_pData = nullptr;
  CWizardImageSet* m_pImageSet = nullptr;
  CExtWizard* m_pSheet = nullptr;
  bool m_backAllowed = true;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowFrames();
  void Layout();

  CHDRImageOrderFrame m_frames[kHDRSlots];
  std::array<int, kHDRSlots> m_frameSlots{0, 1, 2};
  int m_dragSource = -1;
};

// The blend page's preview: the blended picture centred, while dragging the unblended pan
// picture following the mouse; blown-out areas marked and a histogram on request.
class CHDRPreview : public CWnd {
 public:
  ~CHDRPreview() override;
  BOOL CreateOver(CWnd* page, HWND placeholder);
  void SetResultImage(HIMAGE image, bool panAllowed);
  void SetPanImage(HIMAGE image, int panX, int panY);
  void ShowHistogram(bool show);
  void ShowBlowOuts(bool show);
  void RefreshHistogram();
  HIMAGE ResultImage() const { return m_result; }
  POINT PanOffset() const { return m_pan; }
  int ClientWidth() const { return m_clientWidth; }
  int ClientHeight() const { return m_clientHeight; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);
  void Drag(POINT point);

  CWnd* m_page = nullptr;
  HIMAGE m_result = 0, m_panImage = 0;
  int m_clientWidth = 0, m_clientHeight = 0;
  bool m_dragging = false, m_panAllowed = false, m_showHistogram = false, m_showBlowOuts = false;
  POINT m_last{}, m_pan{};
  CExtHistogramWnd m_histogram;
};

class CHDRBlend : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3350, kPreviewId = 21346, kDefaultsId = 21344, kContrastLabelId = 21388;
  static constexpr UINT kZoomInId = 21348, kZoomOutId = 21350, kActualId = 21349, kFitId = 21345;
  static constexpr UINT kHistogramId = 21347, kBlowOutId = 21343;
  static constexpr UINT kLightsIds[] = {21376, 21377, 21370, 21372, 21374, 21371, 21373, 21375, 21378};
  static constexpr UINT kShadowsIds[] = {21385, 21386, 21379, 21381, 21383, 21380, 21382, 21384, 21387};

  CHDRBlend();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  // The settings with their blurs in pixels of the zoomed photos, blended over the display
  // copies and shown.
  void RenderPreview();
  void ZoomIn();
  void ZoomOut();
  void ZoomActual();
  void ZoomToFit();
  float Zoom() const { return m_zoom; }
  const HDRBlendSettings& Settings() const { return m_settings; }
  CHDRPreview& Preview() { return m_preview; }

  CHDRData* m_pData = nullptr;
  CWizardImageSet* m_pImageSet = nullptr;
  CExtWizard* m_pSheet = nullptr;
  CString m_registryKey;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowSliders();
  void Blend(HIMAGE dark, HIMAGE normal, HIMAGE bright, int width, int height, HIMAGE* result);
  void Rebuild();
  void Recentre(float previousZoom);
  void SetFitZoom();
  void OnPreviewSized();
  void OnPanEnd(POINT offset);
  void FlipHistogram();

  CExtSliderCtrl m_sliders[9];
  CKBitmapButton m_tools[6];
  CHDRPreview m_preview;
  HDRBlendSettings m_settings;
  float m_zoom = 1, m_fitZoom = 1;
  POINT m_pan{}, m_panAtPress{};
  bool m_fitMode = true, m_activated = false, m_showing = false;
  bool m_showHistogram = false, m_showBlowOut = false;
};

class CHDRFinish : public CMultiexposureDenoiseFinish {
 public:
  static constexpr UINT kTemplate = 3351, kEditorId = 21351, kSaveId = 21352;
  static constexpr UINT kTextIds[] = {21353, 21404, 21354};
  CHDRFinish();
  // Its texts keep their places from the page's centre, as the two buttons do.
  BOOL OnInitDialog() override;
};

class CHDRSheet : public CCombiningSheet<CHDRBlend, CHDRFinish, kHDRCommand> {
 public:
  CHDRSheet(CWnd* parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder);
  BOOL OnInitDialog() override;

  // The ticked photos loaded into the exposure set; a photo that does not load or differs in
  // size from the first keeps the image page.
  bool LoadExposures(const std::vector<std::wstring>& paths);

  CHDRImageOrder m_orderPage;
  CHDRData m_data;
};

INT_PTR RunHDRWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder);
