// SPDX-License-Identifier: GPL-3.0-or-later
// Two image panes side by side (or one above the other, or either alone) that show one picture
// before and after, or an incoming file beside the one it would replace: both halves keep the
// same size and zoom together, and an arrow may point from the first to the second. The layout
// and the information bars are kept under the registry key given at creation. A row of eleven
// buttons above the panes zooms, switches the layout and turns the histograms, the blown-out
// marks and the information bars on and off; the panes' context menus offer the same commands.
#pragma once

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/pictures/bitmap_static.h"
#include "klu/filters/image_preview.h"

class CDoublePreview2 : public CPreviewHolder {
 public:
  static constexpr int kButtonRow = 29, kArrowGap = 20, kButtons = 11;

  // Creates the window over the rectangle of the dialog; the arrow sits between the halves.
  BOOL Create(CWnd* dialog, const RECT& rect, const wchar_t* registryKey, BOOL arrow);
  // 0 side by side, 1 one above the other, 2 the first only, 3 the second only.
  void SetPreviewMode(int mode);
  int GetPreviewMode() const { return previewMode_; }
  // Borrowed images: the caller keeps them while they are shown.
  void SetFirstImage(HIMAGE image, HIMAGE alpha);
  void SetSecondImage(HIMAGE image, HIMAGE alpha);
  void SetCaptions(const wchar_t* first, const wchar_t* second);

  // The filter dialog's halves: the source with its alpha (borrowed) clears the result; the
  // result (owned when own is set) takes the source's view, its scrolls mapped between sizes.
  void SetSource(HIMAGE image, HIMAGE alpha);
  void SetTarget(HIMAGE image, HIMAGE alpha, BOOL own, BOOL repaint);
  void ClearImages();
  // The selection mask of both halves (or none).
  void SetMask(HIMAGE mask);
  HIMAGE GetTargetImage() const { return second_.GetImage(); }
  void MakeOwnCopies(BOOL source, BOOL target);
  void SetPaths(const wchar_t* source, const wchar_t* target);
  void SetSizeTexts(const wchar_t* source, const wchar_t* target);
  void EnablePicking();
  void DisablePicking();
  void SetPickAverage(BOOL on);
  void SetPickRawPoint(BOOL on);
  void SetFastDraw(BOOL on);
  void SetKeepInfoBar(BOOL on);
  // The pending mark of the result half.
  void SetTargetBusy(BOOL on);
  // Both halves painted again at once, rendered anew when dirty is set.
  void Refresh(BOOL dirty);

  HIMAGE GetReferenceImage() override { return first_.GetImage(); }
  HIMAGE GetReferenceAlpha() override { return first_.GetAlphaImage(); }

  // Where each half and the arrow go in the client rectangle for the mode (empty for a mode
  // outside 0 to 3).
  static void Layout(int mode, const RECT& client, BOOL arrow, RECT* first, RECT* second, RECT* arrowRect);

  // Where a view at `scroll` over a picture of size `from` (drawn at imageRect) puts the other
  // half, whose picture has size `to` and whose client is `toClient`: the picture point in the
  // centre of one comes to the centre of the other. A scroll of -1 stands for a centred view.
  static POINT MapScroll(POINT scroll, const RECT& imageRect, SIZE from, SIZE to, SIZE toClient);
  // Where the button of a command index goes in the client rectangle: the zoom buttons and the
  // switches from the left, the layouts at the right.
  static RECT ButtonRect(unsigned index, const RECT& client);
  CKBitmapButton& Button(unsigned index) { return buttons_[index]; }
  // The arrow between the halves; no window without one.
  CBitmapStatic& Arrow() { return arrowPicture_; }

  CImagePreview2& First() { return first_; }
  CImagePreview2& Second() { return second_; }

  void ZoomIn(POINT* anchor, CPreviewPane*) override;
  void ZoomOut(POINT* anchor, CPreviewPane*) override;
  void SetZoom(float zoom, POINT* anchor) override;
  void OnPaneScrolled(CPreviewPane*, int x, int y) override;
  int GetLayout() override { return previewMode_; }
  CString GetCommandText(unsigned index) override;
  // The other half's rendering while the middle button is held, when both pictures have one size.
  HIMAGE GetCompareImage(CPreviewPane* pane, POINT point) override;
  BOOL IsBlowoutShown() override { return blowout_; }
  // 0 zoom in, 1 out, 2 100 %, 3 fit, 4 to 7 the layouts, 8 histograms, 9 blown-out pixels,
  // 10 information bars.
  void OnCommand(unsigned index) override;
  void OnHistogramToggle() override { OnCommand(8); }
  // The other half's histogram takes the display settings the user gave one of them.
  void OnHistogramSettingsChanged(CPreviewPane* pane, int displayType, int size, int dark, int warning) override;
  BOOL IsHistogramShown() const { return histogram_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL SizesDiffer() const;
  void Follow(CImagePreview2& lead, CImagePreview2& other);
  CImagePreview2& Larger();
  void Step(POINT* anchor, CPreviewPane* pane, BOOL in);
  void ForBoth(void (CImagePreview2::*set)(BOOL), BOOL on);
  void PlaceChildren();
  void CreateButtons();
  void Toggle(unsigned index, BOOL* flag);
  void SaveSettings() const;

  CImagePreview2 first_, second_;
  CKBitmapButton buttons_[kButtons];
  CBitmapStatic arrowPicture_;
  CString registryKey_;
  int previewMode_ = 0;
  BOOL infoBar_ = TRUE, arrow_ = FALSE, creating_ = TRUE, histogram_ = FALSE, blowout_ = FALSE;
};
