// SPDX-License-Identifier: GPL-3.0-or-later
// The postcards wizard's layout page: the photo list, the layout view, the template outlines,
// the envelope library, the sizes in their unit, the rims and colours, and the selected
// photo's placement, all kept in the sheet's settings record.
#include <algorithm>
#include <cwchar>

#include "kba/kim_depth.h"
#include "kba/kim_loading.h"
#include "kba/registry.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/wizards/postcards/postcard_catalogue.h"
#include "klu/wizards/postcards/postcards_sheet.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"

namespace {

constexpr UINT kPhotoListId = 21713, kViewId = 21731, kTemplateListId = 21734, kEnvelopeListId = 21712;
constexpr UINT kCategoryId = 21710, kWidthId = 21727, kHeightId = 21721, kCardRimId = 21725, kElementRimId = 21706;
constexpr UINT kInnerRimId = 21704, kBlurId = 21708;
constexpr UINT kCardRimColourId = 21723, kElementRimColourId = 21700, kBackgroundId = 21691, kInnerRimColourId = 21702;
constexpr UINT kOuterRimId = 21693, kAutoSharpenId = 21695, kPlacementId = 21694, kOrientationId = 21696;
constexpr UINT kUnitsId = 21771, kDpiId = 21682, kPixelSizeId = 21720, kInsertId = 21683, kRemoveId = 21699;
constexpr UINT kZoomInId = 21732, kZoomOutId = 21733, kZoomFitId = 21729, kZoomActualId = 21730;
// The position in this array is the number handed to the view's AlignImage, so the order carries
// meaning. The loop in OnCommand counts to 7 and has to follow any change of length.
constexpr UINT kAlignIds[] = {21686, 21685, 21687, 21690, 21689, 21688, 21684};
constexpr UINT kNoEnvelopeText = 30430, kPixelSizeText = 31079, kNoCardText = 31078;
// Messages answered in WindowProc. For the first two, wParam holds the control id of the colour
// button concerned.
constexpr UINT kColourChosen = 32893, kPickStarted = 32894, kPickEnded = 32895, kListNotify = 32892;
// In the order of the zoom buttons listed in CreateControls, which pairs them by index.
constexpr int kZoomIcons[] = {70, 71, 24, 109};
constexpr wchar_t kThumbnailValue[] = L"FileImageListThumbnailSize";
constexpr int kDefaultThumbnail = 100;
constexpr int kOutlineSize = 50;
constexpr wchar_t kPixelFormat[] = L"%4.0f";
constexpr wchar_t kUnitFormat[] = L"%4.2f";
// The index of a name is the mode itself: the combo's selection goes straight to the view's
// SetPlacement, and the orientation names below work the same way with SetTransform. Reordering
// the names would change what stored settings mean.
constexpr const wchar_t* kPlacementNames[] = {L"Fill", L"Fit", L"Stretch", L"Custom"};
constexpr const wchar_t* kOrientationNames[] = {L"As loaded", L"Turned left", L"Turned right", L"Mirrored",
                                                L"Flipped", L"Upside down"};
// The positions must match kUnitPixels, kUnitMillimetres and kUnitInches, since the combo's index
// is stored as the unit. The dpi names below follow DpiOfChoice in the same way.
constexpr const wchar_t* kUnitNames[] = {L"pixels", L"mm", L"inches"};
constexpr const wchar_t* kDpiNames[] = {L"96 dpi", L"180 dpi", L"300 dpi"};
// The colour buttons in the order a picked colour is offered to them.
constexpr UINT kPickOrder[] = {kElementRimColourId, kInnerRimColourId, kBackgroundId, kCardRimColourId};
// The controls that keep to the bottom left as the page grows.
constexpr UINT kBottomLeftIds[] = {21698, 21694, 21683, 21697, 21696, 21699, 21707, 21706, 21701, 21700, 21693,
                                   21692, 21691, 21695, 21728, 21727, 21722, 21721, 21726, 21725, 21724, 21723,
                                   21771, 21682, 21705, 21704, 21703, 21702, 21686, 21685, 21687, 21690, 21689,
                                   21688, 21684, 21710, 21711, 21708, 21709, 21732, 21733, 21729, 21730};

// Accepts both kinds of slash: "a\b/c.jpg" gives "c.jpg". A path without a slash is returned
// whole, and one that ends in a slash gives an empty name.
std::wstring FileNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void FillCombo(CComboBox& combo, std::initializer_list<const wchar_t*> names) {
  combo.ResetContent();
  for (const wchar_t* name : names) combo.AddString(name);
}

}  // namespace

CPostcardsGear::CPostcardsGear() : CExtPropertyPage(kTemplate) {
  SetHeaderTextIds(31076, 31077);
  m_strPresetKey = L"Dialogs\\Postcards";
}

// The view is given this page as its progress receiver in CreateControls; this method and the two
// after it pass the reports on to the sheet, or drop them when there is no sheet.
void CPostcardsGear::SetProgressRange(int lower, int upper, int step) {
  if (sheet) sheet->SetProgressRange(lower, upper, step);
}
void CPostcardsGear::StepProgress() {
  if (sheet) sheet->StepProgress();
}
void CPostcardsGear::SetProgressPos(int position) {
  if (sheet) sheet->SetProgressPos(position);
}

// The result points into the templates vector, so it must not be kept across a change of that
// vector. An index out of range, or an empty catalogue, gives null.
const PostcardTemplate* CPostcardsGear::CurrentTemplate() const {
  const int index = vars_.templateSel;
  return index >= 0 && index < static_cast<int>(templates.size()) ? &templates[index] : nullptr;
}

// Needs a sheet, which it uses without a test; OnInitDialog leaves early when there is none. It
// must run before AnchorControls and FillPhotoList, which work on the windows made here.
void CPostcardsGear::CreateControls() {
  // Each row gives the lower and upper limit of a field: the card's sides start at 1 because a
  // card cannot be empty, while rims and blur may be 0.
  struct Spin {
    CExtSpinEdit& edit;
    UINT id;
    float minimum, maximum;
    const wchar_t* format;
  } spins[] = {{widthEdit_, kWidthId, 1, 65535, kPixelFormat},       {heightEdit_, kHeightId, 1, 65535, kPixelFormat},
               {cardRimEdit_, kCardRimId, 0, 65535, kPixelFormat},   {elementRimEdit_, kElementRimId, 0, 65535, kPixelFormat},
               {innerRimEdit_, kInnerRimId, 0, 1000, L"%3.0f"},       {blurEdit_, kBlurId, 0, 1000, L"%3.0f"}};
  for (const Spin& s : spins) s.edit.CreateFromPlaceholder(s.id, this, s.minimum, s.maximum, 1, s.format, 0, FALSE);
  RECT place{};
  if (TakePlaceholder(m_hWnd, kViewId, &place)) view.Create(this, place, 1024, 768, 0, TRUE, kViewId);
  view.SetProgress(this);
  const UINT zoomIds[] = {kZoomInId, kZoomOutId, kZoomFitId, kZoomActualId};
  CKBitmapButton* zooms[] = {&zoomIn_, &zoomOut_, &zoomFit_, &zoomActual_};
  for (int i = 0; i < 4; ++i) {
    zooms[i]->SubclassDlgItem(zoomIds[i], this);
    zooms[i]->SetStockIcon(kZoomIcons[i], TRUE);
  }
  struct Colour {
    CExtColorButton& button;
    UINT id;
  } colours[] = {{cardRimColour_, kCardRimColourId}, {elementRimColour_, kElementRimColourId},
                 {backgroundColour_, kBackgroundId}, {innerRimColour_, kInnerRimColourId}};
  for (const Colour& c : colours) {
    c.button.SubclassDlgItem(c.id, this);
    // Makes this page the window that the button notifies, so that its colour messages arrive in
    // WindowProc.
    c.button.SetNotifyWnd(m_hWnd);
  }
  for (auto [combo, id] : {std::pair{&categoryCombo_, kCategoryId}, std::pair{&placementCombo_, kPlacementId},
                           std::pair{&orientationCombo_, kOrientationId}, std::pair{&unitsCombo_, kUnitsId},
                           std::pair{&dpiCombo_, kDpiId}}) {
    combo->SubclassDlgItem(id, this);
  }
  FillCombo(placementCombo_, {kPlacementNames[0], kPlacementNames[1], kPlacementNames[2], kPlacementNames[3]});
  FillCombo(orientationCombo_, {kOrientationNames[0], kOrientationNames[1], kOrientationNames[2], kOrientationNames[3],
                                kOrientationNames[4], kOrientationNames[5]});
  FillCombo(unitsCombo_, {kUnitNames[0], kUnitNames[1], kUnitNames[2]});
  FillCombo(dpiCombo_, {kDpiNames[0], kDpiNames[1], kDpiNames[2]});
  // The counterpart of the save on WM_DESTROY. The cell size belongs to the list, not to the
  // settings record, and so has a value of its own, read with limits of 16 and 1024.
  const int cell = KbaLoadRegIntW(L"Dialogs\\Postcards", kThumbnailValue, kDefaultThumbnail, 16, 1024, 0);
  photoList_.view = &view;
  photoList_.SetItemSize(cell, cell);
  photoList_.EnableDrag(FALSE);
  photoList_.EnableCheckBoxes(FALSE);
  // InsertPhoto works from one current row, so the list allows a single selection.
  photoList_.SetMultiSelect(FALSE);
  if (sheet->m_pContext != nullptr) photoList_.EnableMediaNotifications(sheet->m_pContext, TRUE);
  photoList_.CreateFromPlaceholder(this, kPhotoListId, TRUE);
  templateList_.SubclassDlgItem(kTemplateListId, this);
  envelopeList_.SubclassDlgItem(kEnvelopeListId, this);
}

// Each window gets an anchor for its top left corner and one for its bottom right. The photo list
// thus grows in height only, the view in both directions, and the template list keeps to the right
// edge while growing in height. The windows must exist before they are added.
void CPostcardsGear::AnchorControls() {
  m_resizeStack.AddWindow(photoList_.m_hWnd, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  m_resizeStack.AddWindow(view.m_hWnd, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  m_resizeStack.AddDlgItem(m_hWnd, kTemplateListId, RS_RIGHT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (UINT id : {kEnvelopeListId, kPixelSizeId}) m_resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  for (UINT id : kBottomLeftIds) m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
}

// Rows and photoPaths are filled in step, because InsertPhoto uses the row number as an index into
// photoPaths. Both are emptied first, so a second call does not double the entries.
void CPostcardsGear::FillPhotoList() {
  photoList_.DeleteAllItems();
  photoPaths.clear();
  for (const std::wstring& path : sheet->files) {
    ExtListItem* row = NewExtListItem(path.c_str());
    // The row owns its text through a raw pointer, so the string it came with is freed before the
    // bare file name takes its place.
    delete row->file;
    row->file = new CString(FileNameOf(path).c_str());
    photoList_.AddItem(row, FALSE, FALSE);
    photoPaths.push_back(path);
  }
  if (!photoPaths.empty()) photoList_.SetCurrent(0, TRUE, TRUE, FALSE);
  photoList_.RecalcLayout();
  photoList_.Invalidate(FALSE);
}

void CPostcardsGear::BuildTemplateThumbnails() {
  // Adding rows can raise selection notices; while filling_ is set, OnTemplateChanged ignores
  // them.
  filling_ = true;
  templateList_.DeleteAllItems();
  for (const PostcardTemplate& card : templates) {
    // The outlines are drawn by the page's own view, one template after another, which leaves the
    // last template set there until ApplySettings puts in the chosen one. The small outline card
    // must have been set up beforehand, as OnInitDialog does.
    view.SetTemplate(&card, card.kind);
    HIMAGE outline = 0;
    view.RenderCard(&outline);
    templateList_.AddImage(L"", outline, L"", FALSE, FALSE, nullptr, FALSE);
  }
  filling_ = false;
}

BOOL CPostcardsGear::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  // Without a sheet no control is created. Methods that can still be reached then, such as
  // ReadControls and ShowVariables, test for a missing window themselves.
  if (sheet == nullptr) return TRUE;
  CreateControls();
  AnchorControls();
  FillPhotoList();
  view.SetPhotoList(&photoPaths);
  templateList_.SetThumbnailSize(kOutlineSize, kOutlineSize, 5, 1, FALSE, nullptr);
  if (LoadTemplateFile(PostcardCatalogueFile(), &templates)) {
    // Sets up a white card of 50 by 50 pixels without a card rim or inner rim and with an element
    // rim of one pixel, for the outlines drawn next. ApplySettings later replaces these values
    // with the real ones.
    view.SetCardSettings(kOutlineSize, kOutlineSize, 0, 0, 1, 0, TRUE, 0, 0, RGB(255, 255, 255), FALSE, 0,
                         kRenderOutline);
    BuildTemplateThumbnails();
  }
  envelopeLibrary_ = GetEnvelopesFolder(FALSE, FALSE);
  envelopeList_.SetThumbnailSize(60, 60, 1, 0, FALSE, nullptr);
  FillEnvelopeCategories();
  UpdateControlStates();
  ShowVariables();
  // Cleared only after the controls are filled. Until then StoreSettings returns at once, so
  // notices raised by the filling cannot overwrite the sheet's record with half-made values.
  constructing_ = false;
  applying_ = false;
  return TRUE;
}

// Entry 0 stands for no envelope, which shifts the rest by one: selection 1 is categories_[0].
// LoadEnvelopeImage and SelectEnvelopeCategory both rely on this shift.
void CPostcardsGear::FillEnvelopeCategories() {
  categoryCombo_.ResetContent();
  categoryCombo_.AddString(LoadText(kNoEnvelopeText).c_str());
  categories_ = ListEnvelopeCategories(envelopeLibrary_, kMostEnvelopeCategories);
  for (const EnvelopeCategory& category : categories_) categoryCombo_.AddString(category.name.c_str());
  categoryCombo_.SetCurSel(0);
}

// An empty folder name clears the list and previews_. Otherwise rows and previews_ share one
// order, so envelopeSel indexes both.
void CPostcardsGear::FillEnvelopeList(const std::wstring& folder) {
  filling_ = true;
  envelopeList_.DeleteAllItems();
  previews_ = folder.empty() ? std::vector<std::wstring>{} : ListEnvelopePreviews(envelopeLibrary_ + L"/" + folder);
  for (const std::wstring& preview : previews_) {
    HIMAGE picture = KdaLoadImageW(preview.c_str(), nullptr, 0, 0, KIMLOAD_PREVIEW, nullptr, nullptr);
    // Pictures of less than 24 bits per pixel are converted for the list. The source is deleted
    // only once the converted copy exists, so a failed conversion still leaves the first picture
    // to show.
    if (picture && KIMbpp(picture) < 24) {
      if (HIMAGE colour = KIMColorConvert(picture, 24, 0, 0, 0, nullptr, nullptr)) {
        KIMDeleteImage(picture);
        picture = colour;
      }
    }
    // A preview that could not be loaded is added all the same; skipping it would shift the later
    // rows against previews_.
    envelopeList_.AddImage(L"", picture, preview.c_str(), FALSE, FALSE, nullptr, FALSE);
  }
  filling_ = false;
}

// Returns 0 when there is no envelope to show. With three categories, selections 1 to 3 pass the
// first test, and the second test guards the index into previews_, also when that is empty.
HIMAGE CPostcardsGear::LoadEnvelopeImage() const {
  const int category = vars_.envelopeCategorySel;
  if (category <= 0 || category > static_cast<int>(categories_.size())) return 0;
  if (vars_.envelopeSel < 0 || vars_.envelopeSel >= static_cast<int>(previews_.size())) return 0;
  // The leading :: picks the free function; without it the name would mean this member.
  return ::LoadEnvelopeImage(previews_[vars_.envelopeSel]);
}

// Brings the preview list, its selection and the view into line with envelopeCategorySel, which
// the caller must have set. The list has to be refilled before envelopeSel is checked, because the
// check is made against the new previews_.
void CPostcardsGear::SelectEnvelopeCategory() {
  const int category = vars_.envelopeCategorySel;
  const bool chosen = category > 0 && category <= static_cast<int>(categories_.size());
  FillEnvelopeList(chosen ? categories_[category - 1].folder : std::wstring());
  if (vars_.envelopeSel < 0 || vars_.envelopeSel >= static_cast<int>(previews_.size())) vars_.envelopeSel = 0;
  // The selection made here must not come back through OnEnvelopeChanged; the image is loaded
  // once, below, whether or not the selection changed.
  filling_ = true;
  if (!previews_.empty()) {
    envelopeList_.SetItemState(vars_.envelopeSel, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    envelopeList_.EnsureVisible(vars_.envelopeSel, FALSE);
  }
  filling_ = false;
  view.SetEnvelopeImage(LoadEnvelopeImage());
  // Has no effect when called from ApplySettings, because applying_ is still set there.
  StoreSettings();
}

// Derives the whole-pixel sizes the view works with from the sizes in the chosen unit: 4 by 3
// inches at 300 dpi gives 1200 by 900. It has to run after any change of size, unit or dpi, and
// before the pixel members are used.
void CPostcardsGear::UpdatePixelSizes() {
  const int dpi = DpiOfChoice(vars_.dpiSel);
  pixelWidth_ = SizeToPixels(vars_.postcardWidth, vars_.unitsSel, dpi);
  pixelHeight_ = SizeToPixels(vars_.postcardHeight, vars_.unitsSel, dpi);
  pixelCardRim_ = SizeToPixels(vars_.postcardRimWidth, vars_.unitsSel, dpi);
  pixelElementRim_ = SizeToPixels(vars_.elementRimWidth, vars_.unitsSel, dpi);
  pixelInnerRim_ = SizeToPixels(vars_.elementRimInnerWidth, vars_.unitsSel, dpi);
  SetDlgItemTextW(m_hWnd, kPixelSizeId, kp::FormatW(LoadText(kPixelSizeText).c_str(), pixelWidth_, pixelHeight_).c_str());
}

// Whole numbers and steps of 1 for pixels, two decimals and steps of 0.1 for the other units. The
// blur is not a length and is left out.
void CPostcardsGear::UpdateSizeFormats() {
  const bool pixels = vars_.unitsSel == kUnitPixels;
  for (CExtSpinEdit* edit : {&widthEdit_, &heightEdit_, &cardRimEdit_, &elementRimEdit_, &innerRimEdit_}) {
    if (!edit->m_hWnd) continue;
    edit->SetFormat(pixels ? kPixelFormat : kUnitFormat);
    if (CExtSliderFloatSpin* spin = edit->GetSpin()) spin->step = pixels ? 1.0f : 0.1f;
  }
}

// Copies the controls into vars_, but not the template or envelope selection, which come from
// their lists, nor the placement arrays, which come from the view. Whatever was changed in vars_
// alone is lost here, so ShowVariables must come first when both are needed.
void CPostcardsGear::ReadControls() {
  if (!widthEdit_.m_hWnd) return;
  vars_.postcardWidth = widthEdit_.GetValue();
  vars_.postcardHeight = heightEdit_.GetValue();
  vars_.postcardRimWidth = cardRimEdit_.GetValue();
  vars_.elementRimWidth = elementRimEdit_.GetValue();
  vars_.elementRimInnerWidth = innerRimEdit_.GetValue();
  vars_.envelopeBlur = static_cast<int>(blurEdit_.GetValue());
  vars_.postcardRimColor = static_cast<int>(cardRimColour_.GetColor());
  vars_.elementRimColor = static_cast<int>(elementRimColour_.GetColor());
  vars_.elementBkColor = static_cast<int>(backgroundColour_.GetColor());
  vars_.elementRimInnerColor = static_cast<int>(innerRimColour_.GetColor());
  vars_.elementDrawOuterRim = ::IsDlgButtonChecked(m_hWnd, kOuterRimId) == BST_CHECKED;
  vars_.elementAutoSharpen = ::IsDlgButtonChecked(m_hWnd, kAutoSharpenId) == BST_CHECKED;
  // A combo without a selection reports -1, which would be no valid unit; it is taken as entry 0.
  vars_.unitsSel = std::max(0, unitsCombo_.GetCurSel());
  vars_.dpiSel = std::max(0, dpiCombo_.GetCurSel());
  vars_.envelopeCategorySel = std::max(0, categoryCombo_.GetCurSel());
  // Here -1 is kept, since it says that there is no placement or orientation to show.
  placementSel_ = placementCombo_.GetCurSel();
  orientationSel_ = orientationCombo_.GetCurSel();
}

// The reverse of ReadControls. Setting a field can raise change notices, which OnCommand does not
// act on while constructing_ or applying_ is set.
void CPostcardsGear::ShowVariables() {
  if (!widthEdit_.m_hWnd) return;
  widthEdit_.SetValue(vars_.postcardWidth);
  heightEdit_.SetValue(vars_.postcardHeight);
  cardRimEdit_.SetValue(vars_.postcardRimWidth);
  elementRimEdit_.SetValue(vars_.elementRimWidth);
  innerRimEdit_.SetValue(vars_.elementRimInnerWidth);
  blurEdit_.SetValue(static_cast<float>(vars_.envelopeBlur));
  cardRimColour_.SetColor(vars_.postcardRimColor);
  elementRimColour_.SetColor(vars_.elementRimColor);
  backgroundColour_.SetColor(vars_.elementBkColor);
  innerRimColour_.SetColor(vars_.elementRimInnerColor);
  ::CheckDlgButton(m_hWnd, kOuterRimId, vars_.elementDrawOuterRim ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kAutoSharpenId, vars_.elementAutoSharpen ? BST_CHECKED : BST_UNCHECKED);
  unitsCombo_.SetCurSel(vars_.unitsSel);
  dpiCombo_.SetCurSel(vars_.dpiSel);
  categoryCombo_.SetCurSel(vars_.envelopeCategorySel);
  placementCombo_.SetCurSel(placementSel_);
  orientationCombo_.SetCurSel(orientationSel_);
}

// Photo i goes into element i, up to the shorter of the two: five photos on a card of three
// elements place the first three. The template must already be set, since the view's elements give
// the count.
void CPostcardsGear::LoadInitialPhotos() {
  const size_t count = std::min(view.Elements().size(), sheet->files.size());
  for (size_t i = 0; i < count; ++i) view.LoadElementPhoto(sheet->files[i], static_cast<int>(i), false);
  view.ValidateLayout();
}

// Carries the sheet's record into the page: the template first, then controls, pixel sizes, view,
// photos and envelope. With photoCountChoice the template may be swapped for one that fits the
// number of photos. Nothing happens without a sheet or without templates, so the index 0 used
// below is valid.
void CPostcardsGear::ApplySettings(bool photoCountChoice) {
  if (sheet == nullptr || templates.empty()) return;
  // Keeps the notices raised by the steps below from reaching StoreSettings, which would write a
  // half-applied state over the record being read.
  applying_ = true;
  PostcardSettings& record = sheet->record;
  vars_ = record;
  // A stored index may lie outside the catalogue as it is now, so it is checked before it is used.
  if (vars_.templateSel < 0 || vars_.templateSel >= static_cast<int>(templates.size())) vars_.templateSel = 0;
  // With four photos and a stored template of three rectangles, the first template of four is
  // taken; if there is none, the stored choice stays. A template that already fits is kept, even
  // if an earlier one fits too.
  if (photoCountChoice && templates[vars_.templateSel].rects.size() != photoPaths.size()) {
    if (auto found = FindTemplateByCount(templates, photoPaths.size())) vars_.templateSel = static_cast<int>(*found);
  }
  const size_t rects = templates[vars_.templateSel].rects.size();
  // Absent arrays are created with a zero for each rectangle, in the sheet's record itself as well
  // as in vars_. Arrays already present are not resized to the template.
  if (!record.placement) record.placement = std::vector<uint8_t>(rects, 0);
  if (!record.placementExtra) record.placementExtra = std::vector<uint8_t>(rects, 0);
  vars_.placement = record.placement;
  vars_.placementExtra = record.placementExtra;
  // The combos start with the values of the first element; an empty array shows entry 0.
  placementSel_ = record.placement->empty() ? 0 : (*record.placement)[0];
  orientationSel_ = record.placementExtra->empty() ? 0 : (*record.placementExtra)[0];
  const PostcardTemplate& card = templates[vars_.templateSel];
  view.SetTemplate(&card, card.kind);
  view.SetPlacementBytes(*vars_.placement, *vars_.placementExtra);
  ShowVariables();
  UpdatePixelSizes();
  UpdateSizeFormats();
  // Takes pixels throughout, which is why UpdatePixelSizes has to come before it.
  view.SetCardSettings(pixelWidth_, pixelHeight_, pixelCardRim_, vars_.postcardRimColor, pixelElementRim_,
                       vars_.elementRimColor, vars_.elementDrawOuterRim, pixelInnerRim_, vars_.elementRimInnerColor,
                       vars_.elementBkColor, vars_.elementAutoSharpen, vars_.envelopeBlur, kRenderCard);
  LoadInitialPhotos();
  filling_ = true;
  templateList_.SetItemState(vars_.templateSel, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  templateList_.EnsureVisible(vars_.templateSel, FALSE);
  filling_ = false;
  // Replaces whatever envelope the view had, and runs under applying_, so the record stays
  // untouched.
  SelectEnvelopeCategory();
  UpdateControlStates();
  applying_ = false;
  // Refreshed once at the end, when template, sizes, photos and envelope are all in place.
  view.Refresh(true);
}

// Gathers the state of the controls, the template list and the view into vars_ and then into the
// sheet's record. It does nothing during set-up or ApplySettings. Values set only in vars_ must be
// shown in the controls before the call, because ReadControls takes the fields from there.
void CPostcardsGear::StoreSettings() {
  if (constructing_ || applying_ || sheet == nullptr) return;
  ReadControls();
  const int selected = templateList_.GetSelectedIndex();
  // A list without a selection leaves the template as it was.
  if (selected >= 0) vars_.templateSel = selected;
  std::vector<uint8_t> placement, orientation;
  view.GetPlacementBytes(&placement, &orientation);
  vars_.placement = placement;
  vars_.placementExtra = orientation;
  PostcardSettings& record = sheet->record;
  // Has to be compared before the record is overwritten below, or no difference could ever be
  // seen.
  if (!(vars_ == record)) sheet->UpdateDeleteButton();
  // An empty array never replaces a kept one: if the view reports no placement bytes, the record
  // holds on to those it had, while the other values are still updated.
  const auto keep = [](const std::optional<std::vector<uint8_t>>& page, std::optional<std::vector<uint8_t>>& kept) {
    if (page && !page->empty()) kept = page;
  };
  PostcardSettings next = vars_;
  next.placement = record.placement;
  next.placementExtra = record.placementExtra;
  keep(vars_.placement, next.placement);
  keep(vars_.placementExtra, next.placementExtra);
  record = next;
}

// Tries the typed sizes on the view and stores them only if it takes them. The copy is made first
// because ReadControls overwrites vars_.
void CPostcardsGear::OnSizeChanged() {
  const PostcardSettings kept = vars_;
  ReadControls();
  UpdatePixelSizes();
  if (view.SetCardSize(pixelWidth_, pixelHeight_, pixelCardRim_, pixelElementRim_, pixelInnerRim_)) {
    StoreSettings();
    return;
  }
  // Refused: the card keeps its size; the fields keep what was typed so that typing goes on.
  vars_.postcardWidth = kept.postcardWidth;
  vars_.postcardHeight = kept.postcardHeight;
  vars_.postcardRimWidth = kept.postcardRimWidth;
  vars_.elementRimWidth = kept.elementRimWidth;
  vars_.elementRimInnerWidth = kept.elementRimInnerWidth;
  // Brings the pixel members and the size text back in line with the restored sizes.
  UpdatePixelSizes();
}

// Keeps the card's pixels and restates them in the new unit: 1024 pixels at 96 dpi become about
// 10.67 inches. It reads the combo directly, because ReadControls would take the old numbers as
// sizes in the new unit.
void CPostcardsGear::OnUnitsChanged() {
  const int unit = std::max(0, unitsCombo_.GetCurSel());
  if (unit == vars_.unitsSel) return;
  vars_.unitsSel = unit;
  const int dpi = DpiOfChoice(vars_.dpiSel);
  vars_.postcardWidth = PixelsToSize(pixelWidth_, unit, dpi);
  vars_.postcardHeight = PixelsToSize(pixelHeight_, unit, dpi);
  vars_.postcardRimWidth = PixelsToSize(pixelCardRim_, unit, dpi);
  vars_.elementRimWidth = PixelsToSize(pixelElementRim_, unit, dpi);
  vars_.elementRimInnerWidth = PixelsToSize(pixelInnerRim_, unit, dpi);
  // The format is set before the values, so that fractions are shown with their decimals.
  // ShowVariables must then precede StoreSettings, which reads the fields back.
  UpdateSizeFormats();
  ShowVariables();
  StoreSettings();
  UpdateControlStates();
}

// Both values start at -1 and keep it unless the view fills them in, and ShowVariables then passes
// -1 to the combos.
void CPostcardsGear::TakeSelectedPlacement() {
  int mode = -1, choice = -1;
  view.GetSelectedPlacement(&mode, &choice);
  placementSel_ = mode;
  orientationSel_ = choice;
}

// Reacts only to a new choice by the user. The flags shut out notices caused by the page itself,
// and the comparison shuts out a repeated selection.
void CPostcardsGear::OnTemplateChanged(int item) {
  if (constructing_ || applying_ || filling_ || item == vars_.templateSel) return;
  if (item < 0 || item >= static_cast<int>(templates.size())) return;
  vars_.templateSel = item;
  view.SetTemplate(&templates[item], templates[item].kind);
  // Works on the elements of the template just set, so the two calls cannot change places.
  view.FillEmptyElements(photoPaths);
  if (view.ValidateLayout()) TakeSelectedPlacement();
  view.Refresh(true);
  // Puts the placement taken above into the combos before StoreSettings reads them back.
  ShowVariables();
  StoreSettings();
  UpdateControlStates();
}

// Besides the page's own changes and repeated choices, a current selection of -1 also stops it.
// The new index is checked in LoadEnvelopeImage, which gives 0 if it is out of range.
void CPostcardsGear::OnEnvelopeChanged(int item) {
  if (constructing_ || applying_ || filling_ || vars_.envelopeSel == -1 || item == vars_.envelopeSel) return;
  vars_.envelopeSel = item;
  view.SetEnvelopeImage(LoadEnvelopeImage());
  Refresh();
  StoreSettings();
}

// An id that is no colour button gives null. That includes the 0 which pickingButton_ holds after
// a pick has ended, and the kPickStarted case relies on it.
CExtColorButton* CPostcardsGear::ColourButton(UINT id) {
  switch (id) {
    case kCardRimColourId: return &cardRimColour_;
    case kElementRimColourId: return &elementRimColour_;
    case kBackgroundId: return &backgroundColour_;
    case kInnerRimColourId: return &innerRimColour_;
    default: return nullptr;
  }
}

void CPostcardsGear::SetViewColour(UINT button, COLORREF colour) {
  switch (button) {
    case kElementRimColourId: view.SetElementRimColor(colour); break;
    case kInnerRimColourId: view.SetInnerRimColor(colour); break;
    case kBackgroundId: view.SetBackgroundColor(colour); break;
    case kCardRimColourId: view.SetCardRimColor(colour); break;
    default: return;
  }
  Refresh();
}

// The loop does not stop at the first match, so each button that is picking takes the colour. The
// button is set as well as the view, because StoreSettings reads the colours back from the
// buttons.
void CPostcardsGear::OnColourPicked(COLORREF colour) {
  for (UINT id : kPickOrder) {
    CExtColorButton* button = ColourButton(id);
    if (!button->IsPicking()) continue;
    button->SetColor(colour);
    SetViewColour(id, colour);
  }
  StoreSettings();
}

// The button already shows its new colour, so only the view has to be told. An unknown id changes
// no colour.
void CPostcardsGear::OnColourChosen(UINT button) {
  ReadControls();
  if (CExtColorButton* chosen = ColourButton(button)) SetViewColour(button, chosen->GetColor());
  StoreSettings();
}

// Puts the current photo into the selected element and moves both selections on, so that repeated
// calls fill the card in sequence. When the view refuses the photo, neither selection moves.
void CPostcardsGear::InsertPhoto() {
  const int current = photoList_.GetCurSel();
  if (current < 0 || current >= static_cast<int>(photoPaths.size())) return;
  // Remembered before SelectNextElement moves the selection, since the display image belongs to
  // the element just filled.
  const int target = view.GetSelectedIndex();
  if (!view.PutPhotoIntoSelected(photoPaths[current])) return;
  view.UpdateElementDisplayImage(target);
  view.SelectNextElement();
  Refresh();
  // The last photo stays current, as there is no row after it.
  if (current + 1 < photoList_.GetItemCount()) photoList_.SetCurrent(current + 1, TRUE, TRUE, TRUE);
  photoList_.Invalidate(FALSE);
}

// Works from placementSel_, vars_ and the selections, so it has to run after those are updated.
// Placement, orientation and removal need a selected element; inserting also needs a current
// photo. The dpi choice is enabled for units other than pixels, and the blur when an envelope
// category is chosen.
void CPostcardsGear::UpdateControlStates() {
  const bool selected = view.GetSelectedIndex() >= 0;
  const int mode = placementSel_;
  ::EnableWindow(::GetDlgItem(m_hWnd, kInsertId), selected && photoList_.GetCurSel() >= 0);
  for (UINT id : {kRemoveId, kPlacementId, kOrientationId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), selected);
  // A stretched image fills its element, which leaves nothing to align.
  for (UINT id : kAlignIds) ::EnableWindow(::GetDlgItem(m_hWnd, id), selected && mode != PlacementStretch);
  ::EnableWindow(::GetDlgItem(m_hWnd, kDpiId), vars_.unitsSel != kUnitPixels);
  ::EnableWindow(::GetDlgItem(m_hWnd, kBlurId), vars_.envelopeCategorySel > 0);
  // The outer rim option is enabled for compact templates only; with no valid template it is
  // disabled too.
  const PostcardTemplate* card = CurrentTemplate();
  ::EnableWindow(::GetDlgItem(m_hWnd, kOuterRimId), card && card->kind == kPostcardCompact);
}

BOOL CPostcardsGear::OnSetActive() {
  if (sheet) {
    sheet->SetWizardButtonsEx(PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT);
    sheet->ShowPresetBar(TRUE);
    sheet->ShowProgress(TRUE);
  }
  return CExtPropertyPage::OnSetActive();
}

// Ends a drag still under way before the page is left.
BOOL CPostcardsGear::OnKillActive() {
  view.CancelPhotoDrag();
  return CExtPropertyPage::OnKillActive();
}

LRESULT CPostcardsGear::OnWizardNext() {
  const HIMAGE card = view.GetCardImage();
  if (!card) {
    AppMessageBoxId(m_hWnd, kNoCardText, MB_OK, -1);
    SetProgressPos(0);
    // Tells the wizard to stay on this page, since there is no card to hand on.
    return -1;
  }
  sheet->SetOutputImage(KIMCreateImageFrom(card, 1));
  // The record takes what the page chose by itself (the template for the photo count) too.
  StoreSettings();
  // Comes after StoreSettings, so that the record being saved is the current one.
  sheet->SaveLastUsed();
  return 0;
}

// Escape during a photo drag cancels just the drag. Returning TRUE ends the message here, so the
// dialog does not also act on the key.
BOOL CPostcardsGear::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && view.IsPhotoDragging()) {
    view.CancelPhotoDrag();
    return TRUE;
  }
  return CExtPropertyPage::PreTranslateMessage(msg);
}

BOOL CPostcardsGear::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    if (id == kWidthId || id == kHeightId || id == kCardRimId || id == kElementRimId || id == kInnerRimId) {
      // Change notices raised while the page fills its own fields are consumed without being acted
      // on.
      if (!constructing_ && !applying_) OnSizeChanged();
      return TRUE;
    }
    if (id == kBlurId && !constructing_ && !applying_) {
      ReadControls();
      view.SetEnvelopeBlur(vars_.envelopeBlur);
      Refresh();
      StoreSettings();
      return TRUE;
    }
  }
  // Handled ahead of the general combo branch, because that one calls ReadControls, which would
  // overwrite the old unit before the sizes are converted.
  if (id == kUnitsId && code == CBN_SELCHANGE) {
    OnUnitsChanged();
    return TRUE;
  }
  if (code == CBN_SELCHANGE) {
    // The old selections are saved before ReadControls replaces them, so that choosing the same
    // entry again can be told from a change.
    const int category = vars_.envelopeCategorySel, dpi = vars_.dpiSel;
    ReadControls();
    switch (id) {
      case kPlacementId:
        view.SetPlacement(placementSel_);
        StoreSettings();
        UpdateControlStates();
        return TRUE;
      case kOrientationId:
        view.SetTransform(orientationSel_);
        StoreSettings();
        return TRUE;
      case kCategoryId:
        if (vars_.envelopeCategorySel == category) return TRUE;
        // The old index belonged to another category's previews, so the new category starts at its
        // first.
        vars_.envelopeSel = 0;
        SelectEnvelopeCategory();
        Refresh();
        StoreSettings();
        UpdateControlStates();
        return TRUE;
      case kDpiId:
        if (vars_.dpiSel == dpi) return TRUE;
        // The typed sizes stay the same but mean other pixel counts at the new dpi: 4 inches go
        // from 384 pixels at 96 dpi to 1200 at 300.
        OnSizeChanged();
        sheet->UpdateDeleteButton();
        return TRUE;
      default: break;
    }
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kOuterRimId:
        ReadControls();
        view.SetDrawOuterRim(vars_.elementDrawOuterRim);
        OnSizeChanged();
        return TRUE;
      case kAutoSharpenId:
        ReadControls();
        view.SetAutoSharpen(vars_.elementAutoSharpen);
        StoreSettings();
        return TRUE;
      case kInsertId: InsertPhoto(); return TRUE;
      case kRemoveId:
        view.ClearSelected();
        Refresh();
        return TRUE;
      case kZoomFitId: view.ZoomToFit(); return TRUE;
      case kZoomInId: view.ZoomIn(); return TRUE;
      case kZoomOutId: view.ZoomOut(); return TRUE;
      case kZoomActualId: view.ZoomActual(); return TRUE;
      default: break;
    }
    for (int i = 0; i < 7; ++i) {
      if (id != kAlignIds[i]) continue;
      // The index, not the control id, names the alignment.
      view.AlignImage(i);
      return TRUE;
    }
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}

BOOL CPostcardsGear::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // The notice comes for any change of state, focus included. Only a row that gains the
    // selection counts, so the row losing it in the same click is ignored.
    const bool nowSelected = (change->uNewState & LVIS_SELECTED) != 0 && (change->uOldState & LVIS_SELECTED) == 0;
    if (header->idFrom == kTemplateListId && nowSelected) OnTemplateChanged(change->iItem);
    if (header->idFrom == kEnvelopeListId && nowSelected) {
      OnEnvelopeChanged(change->iItem);
      *pResult = 0;
      return TRUE;
    }
  }
  return CExtPropertyPage::OnNotify(wParam, lParam, pResult);
}

LRESULT CPostcardsGear::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kPostcardsColorPicked:
      OnColourPicked(static_cast<COLORREF>(wParam));
      return 0;
    case kColourChosen:
      OnColourChosen(static_cast<UINT>(wParam));
      return 0;
    case kPickStarted: {
      CExtColorButton* before = ColourButton(pickingButton_);
      pickingButton_ = static_cast<UINT>(wParam);
      view.BeginColorPick();
      // Starting a pick from a second button releases the first. At the first pick there is no
      // earlier button, and starting again from the same button leaves it pressed.
      if (before && before != ColourButton(pickingButton_)) before->ResetPressed();
      return 0;
    }
    case kPickEnded:
      pickingButton_ = 0;
      view.EndColorPick();
      return 0;
    case kPostcardsInsertPhoto:
      InsertPhoto();
      return 0;
    case kPostcardsRemovePhoto:
      view.ClearSelected();
      Refresh();
      return 0;
    case kPostcardsSelectionChanged:
      // The newly selected element's modes are fetched first, then shown, and the enabling comes
      // last because it depends on the mode.
      TakeSelectedPlacement();
      ShowVariables();
      UpdateControlStates();
      return 0;
    case kListNotify:
      // Handles only notices with a zero high word from the photo list; the break then passes the
      // message on to the base class in either case.
      if (HIWORD(wParam) == 0 && LOWORD(wParam) == kPhotoListId) {
        TakeSelectedPlacement();
        const int selected = templateList_.GetSelectedIndex();
        if (selected >= 0) vars_.templateSel = selected;
        UpdateControlStates();
      }
      break;
    case WM_DESTROY:
      // A window gets this message before its child windows are destroyed, so the controls and the
      // list's cell size can still be read.
      ReadControls();
      KbaSaveRegIntW(L"Dialogs\\Postcards", kThumbnailValue, photoList_.GetItemSize().cx, 0);
      break;
    default:
      break;
  }
  return CExtPropertyPage::WindowProc(message, wParam, lParam);
}
