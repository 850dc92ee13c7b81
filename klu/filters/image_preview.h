// SPDX-License-Identifier: GPL-3.0-or-later
// One image pane of the before-and-after preview: the image fitted to the pane or zoomed and
// panned, with an information bar at the bottom (size and depth, then the file and its byte
// sizes), a floating histogram, the blown-out pixels marked on request, and a pending mark a
// second after a rendering started. Filter pages pick colours and points in it: a click sends
// the colour and the image pixel to the parent. With mask composition on (the result pane),
// the holder's source shows outside the selection. While the middle button is held the pane
// shows what the holder gives to compare with (the other half of a before-and-after preview);
// a right click opens the holder's commands as a context menu. In file mode (the image
// comparison's panes) the bar names the file, fills the information template with its values
// and carries the photo's rating, and a frame marks the chosen or compared pane. Images are
// borrowed unless handed over.
#pragma once

#include <string>

#include "kba/kim.h"
#include "klu/controls/ext_histogram_wnd.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/preview_windows.h"

class CImagePreview2 : public CWnd, public CPreviewPane {
 public:
  static constexpr COLORREF kBackground = RGB(0xF0, 0xF0, 0xF0);
  // The pending mark: the timer that shows it a second after a rendering started, its text.
  static constexpr UINT_PTR kBusyTimer = 672;
  static constexpr UINT kBusyDelay = 1000;
  static constexpr UINT kBusyText = 30555;
  static constexpr UINT kSizeLabel = 30188, kFileLabel = 31125, kBytesLabel = 31126;
  static constexpr float kMinZoom = 0.0078125f, kMaxZoom = 16.0f;
  // The cursors over the pane while picking and while it can be panned.
  static constexpr UINT kPickCursor = 20247, kPanCursor = 21569;

  ~CImagePreview2() override;

  void SetRegistryKey(const CString& key) override { histogram_.SetRegistryKey(key); }
  BOOL Create(CWnd* parent, CPreviewHolder* holder, const RECT& rect, BOOL infoBar, BOOL masked,
              BOOL histogram) override;
  HWND PaneWindow() const override { return m_hWnd; }
  void SetImage(HIMAGE image, BOOL repaint, BOOL owned) override;
  void SetPath(const wchar_t* path) override;
  void SetFastDrawing(BOOL fast) override;
  void ZoomIn(POINT* anchor) override;
  void ZoomOut(POINT* anchor) override;
  void SetZoom(float zoom, POINT* anchor) override;
  void ScrollTo(int x, int y) override;
  void ShowHistogram(BOOL show) override;
  void ShowBlowout(BOOL show) override { blowouts_ = show; }
  void ShowInfoBar(BOOL show) override;
  const wchar_t* GetPath() const override { return path_.empty() ? nullptr : path_.c_str(); }
  BOOL HasImage() const override { return image_ != 0; }
  BOOL GetImageSize(int* width, int* height) const override;
  BOOL GetFitZoom(float* scale) override;
  RECT GetImageRect() override;
  float GetZoom() const override { return zoom_; }
  void GetView(float* zoom, int* x, int* y) const override;
  void SetView(float zoom, int x, int y) override;
  void InvalidateImage(BOOL update) override;
  CExtHistogramWnd* GetHistogramWnd() override { return &histogram_; }
  HIMAGE GetDisplayImage() override { return GetRenderedImage(); }
  // File mode is chosen before the pane is created.
  void SetFileMode(BOOL on) override { fileMode_ = on; }
  void SetInfoTemplate(const CString& text) override;
  // The chosen pane (a red frame; a click on it is not reported) and the one shown while
  // another compares (blue).
  void SetActive(BOOL active) override;
  void SetHighlight(BOOL highlight) override;
  // File mode: the information template filled with the file's values, the rating shown.
  const std::wstring& GetInfoText() const { return infoText_; }
  CExtRatingCtrl& RatingControl() { return rating_; }

  // A separate alpha image of the shown image (same size, else dropped); one without pixels is
  // refused (and deleted when owned).
  void SetAlphaImage(HIMAGE alpha, BOOL owned);
  // The selection mask (a new reference, or none): with mask composition on, the holder's
  // source shows outside it.
  void SetMaskImage(HIMAGE mask);
  // A borrowed image is replaced by an owned copy.
  void MakeImageOwnCopy();
  HIMAGE GetImage() const { return image_; }
  HIMAGE GetAlphaImage() const { return alpha_; }
  // The rendering of the visible part as last painted (painted now when stale); the pane's.
  HIMAGE GetRenderedImage();
  void SetSizeText(const wchar_t* text) { sizeText_ = text != nullptr ? text : L""; }
  // The two lines of the information bar as they are drawn.
  std::wstring InfoLine(int line) const;
  // A rendering runs: after kBusyDelay the pending mark shows over the old image.
  void SetBusy(BOOL on);
  BOOL IsBusy() const { return busy_; }
  BOOL IsBusyMarkShown() const { return busyShown_; }
  void SetFastDraw(BOOL on) { SetFastDrawing(on); }
  BOOL IsFastDraw() const { return fastDraw_; }
  // The information bar also without an image.
  void SetKeepInfoBar(BOOL on);
  void SetDirty(BOOL dirty) { dirty_ = dirty; }
  BOOL IsDirty() const { return dirty_; }
  // How many times the image was rendered, and at which quality the last time (0 fastest).
  int GetRenderCount() const { return renders_; }
  int GetLastQuality() const { return lastQuality_; }
  void SetPickMode(BOOL on) { pickMode_ = on; }
  void SetPickAverage(BOOL on) { pickAverage_ = on; }
  void SetPickRawPoint(BOOL on) { pickRawPoint_ = on; }
  // The holder's compare image stands in the pane (the middle button is held over it).
  BOOL IsCompareShown() const { return compareShown_; }

  // The image pixel a click at the pane point picks at scale f (the fit scale when fitting),
  // mapped back to the stored orientation of a picture turned by `turn` degrees (90, 180,
  // 270; 0 none); FALSE outside the image.
  static BOOL PickedPixel(POINT point, const RECT& imageRect, float scale, int width, int height, int turn,
                          POINT* pixel);
  // The zoom a step in (or out) from `zoom` goes to, for a picture whose fit scale is `fit`
  // (0 when it fits 1:1).
  static float ZoomStep(float zoom, float fit, BOOL in);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  RECT ViewRect() const;
  float Scale() const;
  BOOL CanPan() const;
  void Repaint();
  void Paint(HDC dc);
  void PaintInfoBar(HDC dc, const RECT& client);
  void PaintBusy(HDC dc, const RECT& view);
  void Compose();
  void GiveHistogramImage();
  void OnLeftDown(POINT point, WPARAM keys);
  void Pick(POINT point);
  void Pan(POINT point);
  void ReleaseCache();
  void BeginCompare(POINT point);
  void ShowCompare(POINT point);
  void EndCompare();
  void ShowContextMenu(POINT point);
  HCURSOR CurrentCursor() const;
  // A press the holder hears of (it chooses the pane) unless the pane is chosen already.
  void ReportClick();
  // File mode.
  void RepaintErased();
  RECT RatingRect() const;
  BOOL CreateRatingControl();
  void PlaceRatingControl();
  void ShowRatingControl();
  void ReadFileInformation();
  LRESULT OnRatingPicked(int rating);
  std::wstring FileModeLine(int line) const;
  void PaintFrame(HDC dc) const;

  CPreviewHolder* holder_ = nullptr;
  CExtHistogramWnd histogram_;
  CExtRatingCtrl rating_;
  HIMAGE image_ = 0, alpha_ = 0, mask_ = 0, cache_ = 0;
  RECT cacheRect_{};
  BOOL owned_ = FALSE, alphaOwned_ = FALSE, infoBar_ = TRUE, masked_ = FALSE, histogramShown_ = FALSE;
  BOOL histogramBehind_ = FALSE;  // the histogram has not yet counted the image shown
  BOOL busy_ = FALSE, busyShown_ = FALSE, fastDraw_ = FALSE, keepInfoBar_ = FALSE, dirty_ = TRUE;
  BOOL blowouts_ = FALSE, dragging_ = FALSE;
  BOOL pickMode_ = FALSE, pickAverage_ = FALSE, pickRawPoint_ = FALSE;
  BOOL compareActive_ = FALSE, compareShown_ = FALSE, menuOpen_ = FALSE;
  BOOL fileMode_ = FALSE, selected_ = FALSE, hot_ = FALSE;
  HWND previousFocus_ = nullptr;
  POINT dragPoint_{};
  int renders_ = 0, lastQuality_ = -1, lineHeight_ = 13;
  float zoom_ = 0.0f;  // 0 fits
  int x_ = -1, y_ = -1;
  std::wstring path_, sizeText_, infoTemplate_, infoText_;
};
