// SPDX-License-Identifier: GPL-3.0-or-later
// The postcard and its layout view. The model: the card's size, rims and colours, a template
// whose rectangles become photo elements, each element's photo placed in one of four ways and
// turned in one of six, an envelope picture laid over every element through its mask, and the
// card image drawn from all that after every change. The window: the card shown zoomed and
// scrolled, the photos selected, moved and resized with the mouse, photos dropped from the
// page's list or moved between elements with the right button, and colours picked from the
// card; the page hears of every change by messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "klu/wizards/anaglyph/zoom_scroll_view.h"
#include "klu/wizards/postcards/postcard_template.h"

// Placement modes of a photo in its element.
constexpr int PlacementFill = 0;
constexpr int PlacementFit = 1;
constexpr int PlacementStretch = 2;
constexpr int PlacementCustom = 3;

// Messages of the view to its parent: wParam the view's control id, lParam 0.
constexpr UINT kPostcardsSelectionChanged = 32939;
constexpr UINT kPostcardsInsertPhoto = 32940;
constexpr UINT kPostcardsRemovePhoto = 32941;
// A colour picked from the card: wParam the colour.
constexpr UINT kPostcardsColorPicked = 32889;

// Render modes: the card, or the outline picture of a template.
constexpr int kRenderCard = 0;
constexpr int kRenderOutline = 1;

// The transform code of an orientation choice 0-5 (other choices: 0), and back (other codes: 0).
int TransformOfChoice(int choice);
int ChoiceOfTransform(int code);
// x rounded half away from zero.
int nint(double x);

struct PostcardElement {
  RECT cell{};   // in card pixels, right and bottom inclusive
  RECT image{};  // where the photo is drawn; the cell clips it
  HIMAGE display = 0;
  HIMAGE photo = 0;
  int placement = PlacementFill;
  int transform = 0;
};

struct PostcardCardSettings {
  int width = 100, height = 100;
  int cardRimWidth = 0;
  COLORREF cardRimColor = 0;
  int elementRimWidth = 1;
  COLORREF elementRimColor = 0;
  BOOL drawOuterRim = 1;
  int innerRimWidth = 0;
  COLORREF innerRimColor = 0;
  COLORREF backgroundColor = 0;
  BOOL autoSharpen = 1;
  int envelopeBlur = 0;
  int renderMode = kRenderCard;
};

// What the view tells the wizard's progress bar, and whether the page has finished its
// initialisation (before that the view leaves the bar alone).
class IPostcardsProgress {
 public:
  virtual ~IPostcardsProgress() = default;
  virtual bool PageReady() const = 0;
  virtual void SetProgressRange(int lower, int upper, int step) = 0;
  virtual void StepProgress() = 0;
  virtual void SetProgressPos(int position) = 0;
};

class CPostcardsPreview : public CZoomScrollView {
 public:
  CPostcardsPreview();
  ~CPostcardsPreview() override;

  // ---- The model ----
  void SetCardSettings(int width, int height, int cardRimWidth, COLORREF cardRimColor, int elementRimWidth,
                       COLORREF elementRimColor, BOOL drawOuterRim, int innerRimWidth, COLORREF innerRimColor,
                       COLORREF backgroundColor, BOOL autoSharpen, int envelopeBlur, int renderMode);
  void SetTemplate(const PostcardTemplate* postcardTemplate, int kind);
  bool SetCardSize(int width, int height, int cardRimWidth, int elementRimWidth, int innerRimWidth);
  void LayoutElements(bool centre);
  void FitImage(PostcardElement& element, bool centre) const;
  bool ValidateLayout();
  void SetElementImage(HIMAGE image, int index, bool fresh);
  void LoadElementPhoto(const std::wstring& path, int index, bool fresh);
  bool PutPhotoIntoSelected(const std::wstring& path);
  void ClearElement(int index);
  void ClearSelected();
  // The element after the selected one becomes selected; the last one stays.
  void SelectNextElement();
  void FillEmptyElements(const std::vector<std::wstring>& paths);
  int CountEmptyElements() const;
  void SetPlacement(int mode);
  void SetTransform(int choice);
  void AlignImage(int alignment);
  void SetCardRimColor(COLORREF color) { settings_.cardRimColor = color; }
  void SetInnerRimColor(COLORREF color) { settings_.innerRimColor = color; }
  void SetElementRimColor(COLORREF color) { settings_.elementRimColor = color; }
  void SetDrawOuterRim(BOOL on) { settings_.drawOuterRim = on; }
  void SetBackgroundColor(COLORREF color);
  void SetEnvelopeBlur(int blur);
  void SetAutoSharpen(BOOL on);
  void SetEnvelopeImage(HIMAGE image);
  void GetPlacementBytes(std::vector<uint8_t>* placement, std::vector<uint8_t>* orientation) const;
  void SetPlacementBytes(const std::vector<uint8_t>& placement, const std::vector<uint8_t>& orientation);
  void GetSelectedPlacement(int* mode, int* choice) const;
  void UpdateDisplayImage(PostcardElement& element, int code) const;
  void UpdateAllDisplayImages();
  void UpdateElementDisplayImage(int index);
  void RenderCard(HIMAGE* slot);
  void Refresh(bool rebuildDisplayImages);
  HIMAGE GetCardImage() const { return card_; }
  int GetSelectedIndex() const { return selected_; }
  const std::vector<PostcardElement>& Elements() const { return elements_; }
  const PostcardCardSettings& Settings() const { return settings_; }
  HIMAGE PreparedEnvelope() const { return envelope_; }
  void SetProgress(IPostcardsProgress* progress) { progress_ = progress; }

  // ---- The window ----
  BOOL Create(CWnd* page, const RECT& rect, int width, int height, int cardRimWidth, BOOL drawOuterRim, UINT id);
  void ZoomActual();
  void FitToWindow() override { ZoomToFit(); }
  void ZoomToFit();
  void BeginPhotoDrag(int listIndex, const std::wstring& path);
  void CancelPhotoDrag();
  bool IsPhotoDragging() const { return photoDrag_; }
  void SetPhotoList(const std::vector<std::wstring>* paths) { photoList_ = paths; }
  void BeginColorPick() { picking_ = true; }
  void EndColorPick() { picking_ = false; }
  void ResetProgress(int position);
  RECT GetCardRect() const;
  RECT MapToView(const RECT& r) const;
  int ElementFromPoint(POINT point) const;
  int HitTestImage(int index, POINT point) const;
  float Zoom() const { return zoom; }
  int DragMode() const { return dragMode_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int ContentWidth() const override { return settings_.width; }
  int ContentHeight() const override { return settings_.height; }

 private:
  // Whether the view may move the progress bar now.
  bool ShowsProgress() const;
  void ReleaseElement(PostcardElement& element) const;
  void ReleaseElements(std::vector<PostcardElement>& elements) const;
  void BackupElements();
  void RestoreElements();
  void PrepareEnvelope();
  void DrawCard(HDC dc);
  void DrawElement(HDC dc, const PostcardElement& element);
  void DrawTemplateOutline(HDC dc);
  HBRUSH GetOutlineBrush();
  // Draws the card and zooms to fit or repaints.
  void RenderAndShow();
  void SelectAndNotify(int index);

  // Window handling.
  void OnPaint();
  void PaintSelection(HDC dc);
  void OnLButtonDown(POINT point);
  void OnMouseMove(POINT point, bool control);
  void OnLButtonUp(POINT point);
  void OnRButtonDown(POINT point);
  void OnRButtonUp(POINT point, bool control);
  bool OnSetCursor();
  bool UpdateCursor(POINT point);
  void ComputeSelectionRegion();
  RECT MovedImage(const PostcardElement& element, int dx, int dy) const;
  RECT ResizedImage(const PostcardElement& element, int dx, int dy, bool control) const;
  void Notify(UINT message) const;

  PostcardCardSettings settings_;
  const PostcardTemplate* template_ = nullptr;
  int templateKind_ = kPostcardCompact;
  std::vector<PostcardElement> elements_;
  std::vector<PostcardElement> backup_;
  int selected_ = -1;
  HIMAGE card_ = 0;
  HIMAGE envelopeSource_ = 0;
  HIMAGE envelope_ = 0;
  // The drawing service's scaled copies: the photos', the envelope's and its mask's.
  HIMAGE photoCache_ = 0;
  HIMAGE envelopeCache_ = 0;
  HIMAGE envelopeMaskCache_ = 0;
  // The card scaled for the window.
  HIMAGE viewCache_ = 0;
  HBRUSH outlineBrush_ = nullptr;
  HBITMAP outlinePattern_ = nullptr;
  IPostcardsProgress* progress_ = nullptr;
  const std::vector<std::wstring>* photoList_ = nullptr;

  CWnd* page_ = nullptr;
  int dragMode_ = 0;
  bool buttonDown_ = false;
  POINT downPoint_{};
  RECT downImage_{};
  bool photoDrag_ = false;
  std::wstring dragPath_;
  int dragIndex_ = -1;
  int rightSource_ = -1;
  bool picking_ = false;
  HRGN selectionRegion_ = nullptr;
};
