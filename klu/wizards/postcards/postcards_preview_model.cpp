// SPDX-License-Identifier: GPL-3.0-or-later
// The postcard's model: element geometry from the template, the placement of each photo in
// its cell, display images, photos in and out of elements, and the settings.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kba/image_rotation.h"
#include "kba/kim_fills.h"
#include "kba/kim_loading.h"
#include "kba/kim_sharpen.h"
#include "klu/wizards/postcards/postcards_preview.h"

namespace {

// The transform codes of the orientation choices 0-5.
constexpr int kTransformOfChoice[] = {0, 5, 3, 2, 1, 4};
constexpr UINT kPhotoLoadFlags = 0x10019B;
// In card pixels. A cell whose edges lie closer together than this makes ValidateLayout refuse the
// layout, and a hand-placed photo smaller than this goes back to fill.
constexpr int kSmallestCell = 20;
constexpr int kReduceKind = 3;

// Cells and images are stored with inclusive edges, so this is one less than the pixel count;
// callers that need the count add 1.
int Span(LONG a, LONG b) { return std::abs(static_cast<int>(b - a)); }

// One axis of a cell: the first and last pixel of the rectangle's band with the rims taken off.
void CellEdges(int first, int last, int size, const PostcardCardSettings& s, LONG* low, LONG* high) {
  // An odd rim width is shared unevenly between two neighbours so that no pixel is lost. With a
  // width of 5, the cell ending at pixel 99 stops at 97 and the one starting at 100 begins at 103,
  // leaving exactly 98 to 102 for the rim.
  const int d = s.elementRimWidth, half = d / 2, rest = d - half;
  // At the card's own edge there is no neighbour to share with, so the cell gives up the whole
  // element rim there, or none of it when the outer rim is off, besides the card rim.
  const int outer = s.drawOuterRim ? d : 0;
  *low = first != 0 ? first + rest : s.cardRimWidth + outer;
  *high = last != size - 1 ? last - half : last - s.cardRimWidth - outer;
}

// One axis of the placement when the photo keeps its place: it is moved to the cell's near
// edge when it leaves a gap there, to the far edge when it leaves one there, else it keeps its
// near edge; `length` is its new length. Fill and fit test the gaps alike but in their own order.
void KeepAxis(LONG* low, LONG* high, LONG cellLow, LONG cellHigh, int length, bool fill) {
  // Both tests look for a gap at the near edge: one measures the new length back from the old far
  // edge, the other takes the old near edge itself.
  const bool toLow = fill ? (cellLow < *high - length || cellLow < *low) : (*high - length < cellLow || *low < cellLow);
  const bool toHigh =
      fill ? (*low + length < cellHigh || *high < cellHigh) : (cellHigh < *low + length || cellHigh < *high);
  // The near edge wins when both tests hold. For fill with the cell at 0 to 99, a photo at -30 to
  // 129 shortened to 120 would start at 9, so it moves to 0 to 120; one at -50 to 149 with length
  // 180 leaves no gap and becomes -50 to 130.
  if (toLow) {
    *low = cellLow;
    *high = cellLow + length;
  } else if (toHigh) {
    *high = cellHigh;
    *low = cellHigh - length;
  } else {
    *high = *low + length;
  }
}

// An all-zero rectangle is what a new element starts with, and FitImage reads it as "never
// placed".
bool IsZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

int TransformOfChoice(int choice) { return choice >= 0 && choice <= 5 ? kTransformOfChoice[choice] : 0; }

// The table holds each code from 0 to 5 once, so a choice survives the trip to its code and back.
int ChoiceOfTransform(int code) {
  for (int choice = 0; choice <= 5; ++choice) {
    if (kTransformOfChoice[choice] == code) return choice;
  }
  return 0;
}

int nint(double x) { return static_cast<int>(x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5)); }

CPostcardsPreview::CPostcardsPreview() : CZoomScrollView(0.1f, 8) { wholeWithin = 0.05f; }

// The null test stands before PageReady, so a view without a progress object is allowed. A drag in
// progress also keeps the bar still.
bool CPostcardsPreview::ShowsProgress() const {
  return settings_.renderMode == kRenderCard && dragMode_ == 0 && progress_ && progress_->PageReady();
}

void CPostcardsPreview::SetCardSettings(int width, int height, int cardRimWidth, COLORREF cardRimColor,
                                        int elementRimWidth, COLORREF elementRimColor, BOOL drawOuterRim,
                                        int innerRimWidth, COLORREF innerRimColor, COLORREF backgroundColor,
                                        BOOL autoSharpen, int envelopeBlur, int renderMode) {
  // The values are assigned by position, so their order must match the field order of
  // PostcardCardSettings; a field added there in the middle would shift the rest.
  settings_ = {width,         height,        cardRimWidth,    cardRimColor, elementRimWidth,
               elementRimColor, drawOuterRim, innerRimWidth, innerRimColor, backgroundColor,
               autoSharpen,   envelopeBlur,  renderMode};
  LayoutElements(true);
}

// Only the pointer is kept, so the template must stay alive while the view uses it. Photos stay
// with their element index across the change, but the selection is dropped.
void CPostcardsPreview::SetTemplate(const PostcardTemplate* postcardTemplate, int kind) {
  template_ = postcardTemplate;
  templateKind_ = kind;
  LayoutElements(true);
  selected_ = -1;
}

// Recomputes the cells and fits the photos, without drawing. Existing elements are reused by
// index, so their photos, modes and turns outlive a new size or template.
void CPostcardsPreview::LayoutElements(bool centre) {
  if (!template_) return;
  const PostcardCardSettings& s = settings_;
  for (size_t i = 0; i < template_->rects.size(); ++i) {
    if (i >= elements_.size()) elements_.emplace_back();
    const PostcardRect& r = template_->rects[i];
    PostcardElement& element = elements_[i];
    // The template gives fractions of the card; the far edge loses one pixel because cells are
    // inclusive. On a card 1000 wide, a rectangle from 0 to 0.5 covers pixels 0 to 499 and its
    // right neighbour starts at 500, before the rims come off.
    CellEdges(nint(s.width * r.left), nint(s.width * r.right) - 1, s.width, s, &element.cell.left,
              &element.cell.right);
    CellEdges(nint(s.height * r.top), nint(s.height * r.bottom) - 1, s.height, s, &element.cell.top,
              &element.cell.bottom);
    InflateRect(&element.cell, -s.innerRimWidth, -s.innerRimWidth);
    if (element.display) FitImage(element, centre);
  }
  // Elements have no destructor that frees their images, so surplus ones must be released before
  // they are popped.
  while (elements_.size() > template_->rects.size()) {
    ReleaseElement(elements_.back());
    elements_.pop_back();
  }
  if (selected_ >= static_cast<int>(elements_.size())) selected_ = -1;
}

// The proportions come from the display image, which is already turned, not from the photo. After
// a change of turn the display image must therefore be rebuilt before this is called.
void CPostcardsPreview::FitImage(PostcardElement& element, bool centre) const {
  // An element without an image is treated as a square one, which also keeps the divisions below
  // defined.
  const double iw = element.display ? KIMWidth(element.display) : 1;
  const double ih = element.display ? KIMHeight(element.display) : 1;
  const RECT& cell = element.cell;
  RECT& image = element.image;
  const int cw = Span(cell.left, cell.right) + 1, ch = Span(cell.top, cell.bottom) + 1;
  // The height the photo would have at the cell's full width, and the width it would have at its
  // full height. A 3000 x 2000 photo in a 300 x 300 cell gives 200 and 450: fill takes the width
  // of 450, fit the height of 200.
  const double hW = ih / iw * cw, wH = iw / ih * ch;
  int mode = element.placement;
  if (mode == PlacementStretch) {
    image = cell;
    return;
  }
  if (mode == PlacementCustom) {
    // A rectangle set by hand is left alone. One never placed is computed as fill, while the
    // element's own mode stays custom because only the local copy changes.
    if (!IsZero(image)) return;
    mode = PlacementFill;
  }
  const bool fill = mode == PlacementFill;
  // Fill covers the cell: the photo spans the cell along the axis where it is too short to
  // overflow. Fit lies inside: it spans the cell along the axis where it is the wider.
  const bool spanWidth = fill ? hW >= ch : hW < ch;
  if (spanWidth) {
    image.left = cell.left;
    image.right = cell.right;
    const int h = nint(hW);
    if (!centre) {
      KeepAxis(&image.top, &image.bottom, cell.top, cell.bottom, h, fill);
    } else if (fill) {
      // The offset is zero or negative here, so the photo extends equally past both cell edges. In
      // the sideways case below, a width of 450 in a cell of 300 gives -75 on each side.
      const int off = nint((ch - hW) / 2);
      image.top = cell.top + off;
      image.bottom = cell.bottom - off;
    } else {
      image.top = cell.top + nint(((ch - 1) - hW) / 2);
      image.bottom = image.top + h;
    }
  } else {
    image.top = cell.top;
    image.bottom = cell.bottom;
    const int w = nint(wH);
    if (!centre) {
      KeepAxis(&image.left, &image.right, cell.left, cell.right, w, fill);
    } else if (fill) {
      const int off = nint((cw - wH) / 2);
      image.left = cell.left + off;
      image.right = cell.right - off;
    } else {
      image.left = cell.left + nint(((cw - 1) - wH) / 2);
      image.right = image.left + w;
    }
  }
}

bool CPostcardsPreview::ValidateLayout() {
  // All cells are checked before any element is altered, so a false result leaves the elements as
  // they were on entry.
  for (const PostcardElement& element : elements_) {
    if (element.cell.right - element.cell.left < kSmallestCell || element.cell.bottom - element.cell.top < kSmallestCell) {
      return false;
    }
  }
  for (PostcardElement& element : elements_) {
    // The computed modes are centred afresh here, whatever rectangle the layout pass gave them.
    if (element.placement != PlacementCustom) {
      FitImage(element, true);
      continue;
    }
    RECT& image = element.image;
    const RECT& cell = element.cell;
    if (image.right - image.left >= kSmallestCell && image.bottom - image.top >= kSmallestCell) continue;
    element.placement = PlacementFill;
    FitImage(element, true);
    const int mx = std::max(kSmallestCell, nint(0.1 * (Span(cell.left, cell.right) + 1)));
    const int my = std::max(kSmallestCell, nint(0.1 * (Span(cell.top, cell.bottom) + 1)));
    if (image.left > cell.right + 1 - mx) OffsetRect(&image, cell.right + 1 - mx - image.left, 0);
    if (image.top > cell.bottom + 1 - my) OffsetRect(&image, 0, cell.bottom + 1 - my - image.top);
    if (image.right < cell.left + mx + 1) OffsetRect(&image, cell.left + mx + 1 - image.right, 0);
    if (image.bottom < cell.top + my + 1) OffsetRect(&image, 0, cell.top + my + 1 - image.bottom);
  }
  return true;
}

// Starts from the untouched photo each time, so repeated turns and reductions do not add up their
// losses. The image rectangle sets the size of the reduced copy.
void CPostcardsPreview::UpdateDisplayImage(PostcardElement& element, int code) const {
  if (!element.photo) return;
  const HIMAGE turned =
      code == 0 ? KIMCreateImageFrom(element.photo, 0) : KimTransformHIMAGE(element.photo, 0, nullptr, code, 1);
  // When the turn yields no image, the previous display image stays in use.
  if (turned) {
    KIMDeleteImage(element.display);
    element.display = turned;
  }
  const int width = Span(element.image.left, element.image.right);
  const int height = Span(element.image.top, element.image.bottom);
  const double s = static_cast<double>(width) / KIMWidth(element.photo);
  // Only a photo drawn smaller than its own width is reduced and sharpened; a 3000-pixel photo
  // drawn across 600 gives 0.2. Otherwise the full-size copy remains as the display image.
  if (s >= 1 || !settings_.autoSharpen || !element.display) return;
  const HIMAGE reduced = KIMNewSizeImageEx(element.display, width, height, kReduceKind, nullptr);
  if (!reduced) return;
  // Sharpening works on the separate reduced copy, so a failure costs only that copy and the
  // full-size display image remains.
  if (!KimAIPSharpenAuto(reduced, s, 0, -1.0, nullptr, nullptr)) {
    KIMDeleteImage(reduced);
    return;
  }
  KIMDeleteImage(element.display);
  element.display = reduced;
}

void CPostcardsPreview::UpdateAllDisplayImages() {
  for (PostcardElement& element : elements_) UpdateDisplayImage(element, element.transform);
}

void CPostcardsPreview::UpdateElementDisplayImage(int index) {
  if (index < 0 || index >= static_cast<int>(elements_.size())) return;
  UpdateDisplayImage(elements_[index], elements_[index].transform);
}

// The handles are zeroed so that a second release cannot delete the same image again. Cell,
// placement and turn stay for the next photo.
void CPostcardsPreview::ReleaseElement(PostcardElement& element) const {
  KIMDeleteImage(element.display);
  KIMDeleteImage(element.photo);
  element.display = element.photo = 0;
}

void CPostcardsPreview::ReleaseElements(std::vector<PostcardElement>& elements) const {
  for (PostcardElement& element : elements) ReleaseElement(element);
  elements.clear();
}

// Copies of the elements whose images are new references.
static std::vector<PostcardElement> Referenced(const std::vector<PostcardElement>& elements) {
  // The vector copy duplicates bare handles. Without references of its own, releasing one set
  // would delete images the other still uses.
  std::vector<PostcardElement> copies = elements;
  for (PostcardElement& copy : copies) {
    copy.display = copy.display ? KIMCreateImageFrom(copy.display, 1) : 0;
    copy.photo = copy.photo ? KIMCreateImageFrom(copy.photo, 1) : 0;
  }
  return copies;
}

void CPostcardsPreview::BackupElements() {
  ReleaseElements(backup_);
  backup_ = Referenced(elements_);
}

// Takes new references instead of moving the backup, which remains valid and is released by the
// next BackupElements.
void CPostcardsPreview::RestoreElements() {
  ReleaseElements(elements_);
  elements_ = Referenced(backup_);
}

// Works as all or nothing: when a cell would become too small, the settings and elements return to
// their former state, nothing is redrawn and the result is false.
bool CPostcardsPreview::SetCardSize(int width, int height, int cardRimWidth, int elementRimWidth,
                                    int innerRimWidth) {
  const PostcardCardSettings old = settings_;
  settings_.width = width;
  settings_.height = height;
  settings_.cardRimWidth = cardRimWidth;
  settings_.elementRimWidth = elementRimWidth;
  settings_.innerRimWidth = innerRimWidth;
  BackupElements();
  LayoutElements(false);
  if (!ValidateLayout()) {
    settings_ = old;
    RestoreElements();
    return false;
  }
  // Must follow the layout, because the reduced copies are made to the size of the new image
  // rectangles.
  UpdateAllDisplayImages();
  RenderAndShow();
  return true;
}

// Takes ownership of the image, even for a bad index, where it is deleted. It must not be a handle
// the element already holds, since those are released before it is stored. The caller has to
// redraw the card.
void CPostcardsPreview::SetElementImage(HIMAGE image, int index, bool fresh) {
  if (index < 0 || index >= static_cast<int>(elements_.size())) {
    KIMDeleteImage(image);
    return;
  }
  PostcardElement& element = elements_[index];
  ReleaseElement(element);
  element.display = image;
  // The photo is a second image kept unturned as the source for later rebuilds; the one passed in
  // becomes the display image.
  element.photo = image ? KIMCreateImageFrom(image, 0) : 0;
  // A fresh photo starts as unturned fill and the page is told; otherwise the element's mode and
  // turn are kept and the turn is applied to the new photo.
  if (fresh) {
    element.placement = PlacementFill;
    element.transform = 0;
    Notify(kPostcardsSelectionChanged);
  } else {
    UpdateDisplayImage(element, element.transform);
  }
  if (element.display) FitImage(element, true);
}

void CPostcardsPreview::LoadElementPhoto(const std::wstring& path, int index, bool fresh) {
  SetElementImage(KimLoadImageFromFileW(path.c_str(), 0, 0, kPhotoLoadFlags, nullptr, nullptr, nullptr), index, fresh);
}

// The result says whether an element was selected, not whether the photo could be loaded.
bool CPostcardsPreview::PutPhotoIntoSelected(const std::wstring& path) {
  if (selected_ < 0) return false;
  LoadElementPhoto(path, selected_, true);
  return true;
}

// The mode and turn remain on the emptied element, and the card is not redrawn here.
void CPostcardsPreview::ClearElement(int index) {
  if (index >= 0 && index < static_cast<int>(elements_.size())) ReleaseElement(elements_[index]);
}

// With nothing selected the index is -1, which ClearElement ignores.
void CPostcardsPreview::ClearSelected() { ClearElement(selected_); }

void CPostcardsPreview::SelectNextElement() {
  if (selected_ >= 0 && selected_ + 1 < static_cast<int>(elements_.size())) ++selected_;
}

int CPostcardsPreview::CountEmptyElements() const {
  return static_cast<int>(std::count_if(elements_.begin(), elements_.end(),
                                        [](const PostcardElement& element) { return !element.photo; }));
}

// Paths are matched to elements by position, not handed out in turn: if only element 1 of three is
// filled, paths 0 and 2 are loaded and path 1 is passed over. The caller redraws afterwards.
void CPostcardsPreview::FillEmptyElements(const std::vector<std::wstring>& paths) {
  const bool progress = ShowsProgress();
  if (progress) {
    const int rects = template_ ? static_cast<int>(template_->rects.size()) : 0;
    progress_->SetProgressRange(0, CountEmptyElements() + rects, 1);
  }
  for (size_t i = 0; i < elements_.size() && i < paths.size(); ++i) {
    if (elements_[i].photo) continue;
    LoadElementPhoto(paths[i], static_cast<int>(i), true);
    if (progress) progress_->StepProgress();
  }
}

// A mode out of range keeps the present one but still refits and redraws. The fit comes before the
// display image, whose reduced size depends on the rectangle.
void CPostcardsPreview::SetPlacement(int mode) {
  if (selected_ < 0) return;
  PostcardElement& element = elements_[selected_];
  if (mode >= PlacementFill && mode <= PlacementCustom) element.placement = mode;
  FitImage(element, true);
  UpdateDisplayImage(element, element.transform);
  RenderAndShow();
}

void CPostcardsPreview::SetTransform(int choice) {
  if (selected_ < 0) return;
  PostcardElement& element = elements_[selected_];
  element.transform = TransformOfChoice(choice);
  // Here the display image comes first, the reverse of SetPlacement, since a quarter turn swaps
  // the proportions that FitImage reads.
  UpdateDisplayImage(element, element.transform);
  FitImage(element, true);
  RenderAndShow();
}

// Codes 0, 1 and 2 are left, centre and right; 3, 4 and 5 are top, middle and bottom; 6 centres on
// both axes. The mode is not changed, so a later centred fit in fill, fit or stretch replaces the
// alignment.
void CPostcardsPreview::AlignImage(int alignment) {
  if (selected_ < 0) return;
  PostcardElement& element = elements_[selected_];
  const RECT& cell = element.cell;
  RECT& image = element.image;
  // The size is taken before either edge moves, and the far edges are rebuilt from it at the end.
  // A cell from 100 to 299 and a photo spanning 149 give 25.5 when centred, so the left edge lands
  // on 126.
  const int iw = Span(image.left, image.right), ih = Span(image.top, image.bottom);
  const bool horizontal = alignment <= 2 || alignment == 6, vertical = alignment >= 3;
  if (horizontal) {
    image.left = alignment == 0 ? cell.left
                 : alignment == 2 ? cell.right - iw
                                  : cell.left + nint((Span(cell.left, cell.right) - iw + 1) / 2.0);
  }
  if (vertical) {
    image.top = alignment == 3 ? cell.top
                : alignment == 5 ? cell.bottom - ih
                                 : cell.top + nint((Span(cell.top, cell.bottom) - ih + 1) / 2.0);
  }
  image.right = image.left + iw;
  image.bottom = image.top + ih;
  RenderAndShow();
}

// Unlike the rim colour setters, this also prepares the envelope again, after the new colour is
// stored.
void CPostcardsPreview::SetBackgroundColor(COLORREF color) {
  settings_.backgroundColor = color;
  PrepareEnvelope();
}

void CPostcardsPreview::SetEnvelopeBlur(int blur) {
  settings_.envelopeBlur = blur;
  PrepareEnvelope();
}

void CPostcardsPreview::SetAutoSharpen(BOOL on) {
  settings_.autoSharpen = on;
  // Sharpening is part of the display images, so they must be rebuilt from the photos, not just
  // redrawn.
  Refresh(true);
}

// The view takes ownership of the image and deletes the former one first, so the handle it already
// holds must not be passed back in.
void CPostcardsPreview::SetEnvelopeImage(HIMAGE image) {
  KIMDeleteImage(envelopeSource_);
  envelopeSource_ = image;
  PrepareEnvelope();
}

// The orientation is written as the choice number, not the transform code; SetPlacementBytes turns
// it back.
void CPostcardsPreview::GetPlacementBytes(std::vector<uint8_t>* placement, std::vector<uint8_t>* orientation) const {
  placement->assign(elements_.size(), 0);
  orientation->assign(elements_.size(), 0);
  for (size_t i = 0; i < elements_.size(); ++i) {
    const int mode = elements_[i].placement;
    if (mode >= PlacementFill && mode <= PlacementCustom) (*placement)[i] = static_cast<uint8_t>(mode);
    (*orientation)[i] = static_cast<uint8_t>(ChoiceOfTransform(elements_[i].transform));
  }
}

void CPostcardsPreview::SetPlacementBytes(const std::vector<uint8_t>& placement,
                                          const std::vector<uint8_t>& orientation) {
  // Both lists must match the present element count, so the template has to be set first;
  // otherwise nothing changes. Single values out of range are skipped. Rectangles and display
  // images are not updated here.
  if (placement.size() != elements_.size() || orientation.size() != elements_.size()) return;
  for (size_t i = 0; i < elements_.size(); ++i) {
    if (placement[i] <= PlacementCustom) elements_[i].placement = placement[i];
    if (orientation[i] <= 5) elements_[i].transform = TransformOfChoice(orientation[i]);
  }
}

// Both results are -1 when nothing is selected.
void CPostcardsPreview::GetSelectedPlacement(int* mode, int* choice) const {
  *mode = *choice = -1;
  if (selected_ < 0) return;
  *mode = elements_[selected_].placement;
  *choice = ChoiceOfTransform(elements_[selected_].transform);
}

// Pass true when something held in the display images has changed, such as a turn or the
// sharpening; a change of rim colour needs only the redraw.
void CPostcardsPreview::Refresh(bool rebuildDisplayImages) {
  if (rebuildDisplayImages) UpdateAllDisplayImages();
  RenderAndShow();
}

void CPostcardsPreview::RenderAndShow() {
  RenderCard(&card_);
  Redisplay();
}
