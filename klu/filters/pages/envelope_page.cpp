// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/pages/envelope_page.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "kba/kim_depth.h"
#include "kba/kim_loading.h"
#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/filters/envelope_categories.h"
#include "klu/filters/filter_queue.h"
#include "klu/shell/shell_helpers.h"
#include "klu/wizards/envelope_note_page.h"

namespace {

using enum PageControl;
using enum PageHandler;

constexpr int kSliderWithEdit = ESF_EDIT | ESF_NARROWEDIT;
// Holds the list position for a category, and a number from kFirstDrawnKind upward for a drawn
// kind. Both the page and the frame sub-page read it.
constexpr wchar_t kKindKey[] = L"EnvelopeSelCategoryID";
// The texts of the drawn kinds in list order: stamp, puzzle, strip, note.
constexpr UINT kDrawnKindTexts[] = {30432, 30434, 30429, 30431};

// Null when the control is missing, has no permanent window object or is of another class, so
// callers need just one test.
CExtColorButton* ColourButtonOf(HWND page, int id) {
  return dynamic_cast<CExtColorButton*>(CWnd::FromHandlePermanent(::GetDlgItem(page, id)));
}

// ---- The sub-pages' tables; every read takes the element's stored value ----

const PageParam kFrame[] = {
    {.key = L"EnvelopeBlur", .control = Spin, .id = 20985, .minimum = 0, .maximum = 1000, .format = L"%3.0f",
     .readsDefaults = false},
    {.key = L"EnvelopeBkgndColor", .type = PageValue::Colour, .control = Colour, .id = 20987,
     .readsDefaults = false},
    {.key = L"EnvelopeLeft", .control = Spin, .id = 20990, .minimum = -16000, .maximum = 16000, .format = L"%5.0f",
     .readsDefaults = false},
    {.key = L"EnvelopeTop", .control = Spin, .id = 21027, .minimum = -16000, .maximum = 16000, .format = L"%5.0f",
     .readsDefaults = false},
    {.key = L"EnvelopeProportion", .control = Slider, .id = 21026, .minimum = 25, .maximum = 300, .initial = 100,
     .format = L"%4.0f", .flags = kSliderWithEdit, .readsDefaults = false},
    {.key = L"EnvelopeTransf", .control = Combo, .id = 21028, .readsDefaults = false},
    // Held to the previews by RefreshPreviews.
    {.key = L"EnvelopeSelItem", .readsDefaults = false},
    {.key = L"EnvelopeInvert", .control = Check, .id = 20988, .readsDefaults = false},
    {.key = L"EnvelopeAdjust", .control = Check, .id = 20984, .readsDefaults = false},
};
const SimplePageTable kFrameTable{3131, kFrame};

// All sub-pages write into the same element on each save. The keys of the stamp, strip and puzzle
// therefore carry their kind's name, and similar settings don't overwrite each other.
const PageParam kStamp[] = {
    {.key = L"EnvelopeStampPlacement", .control = Combo, .id = 21013, .readsDefaults = false},
    {.key = L"EnvelopeStampColor", .type = PageValue::Colour, .control = Colour, .id = 21011, .readsDefaults = false},
    {.key = L"EnvelopeStampBkgndColor", .type = PageValue::Colour, .control = Colour, .id = 21010,
     .readsDefaults = false},
    {.key = L"EnvelopeStampShadow", .control = Slider, .id = 21014, .minimum = 0, .maximum = 100, .initial = 6,
     .format = L"%4.0f", .flags = kSliderWithEdit, .readsDefaults = false},
    {.key = L"EnvelopeStampShadowOffset", .control = Slider, .id = 21012, .minimum = 0, .maximum = 100,
     .format = L"%4.0f", .flags = kSliderWithEdit, .readsDefaults = false},
    {.key = L"EnvelopeStampShadowAngle", .control = Angle, .id = 21008, .flags = 1, .readsDefaults = false},
};
const SimplePageTable kStampTable{3134, kStamp};

const PageParam kStrip[] = {
    {.key = L"EnvelopeStripPlacement", .control = Combo, .id = 21021, .readsDefaults = false},
    {.key = L"EnvelopeStripColor", .type = PageValue::Colour, .control = Colour, .id = 21017, .readsDefaults = false},
    {.key = L"EnvelopeStripBkgndColor", .type = PageValue::Colour, .control = Colour, .id = 21016,
     .readsDefaults = false},
    {.key = L"EnvelopeStripShadow", .control = Slider, .id = 21022, .minimum = 0, .maximum = 100, .format = L"%4.0f",
     .flags = kSliderWithEdit, .readsDefaults = false},
    {.key = L"EnvelopeStripShadowOffset", .control = Slider, .id = 21020, .minimum = 0, .maximum = 100,
     .format = L"%4.0f", .flags = kSliderWithEdit, .readsDefaults = false},
    {.key = L"EnvelopeStripShadowAngle", .control = Angle, .id = 21015, .flags = 1, .readsDefaults = false},
    {.key = L"EnvelopeStripHorizontal", .control = Radio, .id = 21018, .minimum = 0, .maximum = 1,
     .buttons = {21023}, .readsDefaults = false},
};
const SimplePageTable kStripTable{3135, kStrip};

// Named because code below needs them as well: OnOwnCommand for the button and OnInitDialog for
// the list.
constexpr int kGenerate = 21005, kShapeList = 21006;
// The shape's upper limit is tied to kShapes, the number of items OnInitDialog puts in the list,
// so each allowed value has an item to select.
const PageParam kPuzzle[] = {
    {.key = L"EnvelopePuzzleBkgndColor", .type = PageValue::Colour, .control = Colour, .id = 20998,
     .readsDefaults = false},
    {.key = L"EnvelopePuzzlePieces", .control = Slider, .id = 21002, .minimum = 2, .maximum = 50, .initial = 10,
     .format = L"%2.0f", .flags = ESF_EDIT, .readsDefaults = false},
    {.key = L"EnvelopePuzzlePiecesMissing", .control = Slider, .id = 21003, .minimum = 0, .maximum = 50,
     .format = L"%3.0f%%", .flags = ESF_EDIT, .readsDefaults = false},
    {.key = L"EnvelopePuzzlePenWidth", .control = Slider, .id = 21001, .minimum = 1, .maximum = 20, .initial = 10,
     .format = L"%2.0f", .flags = ESF_EDIT, .readsDefaults = false},
    {.key = L"EnvelopePuzzleShapeID", .control = Combo, .id = kShapeList, .minimum = 0,
     .maximum = CEnvelopeFilterPPPuzzle::kShapes - 1, .readsDefaults = false},
    // Set by the Generate button, written once; a stored 1 is not read back.
    {.key = L"EnvelopePuzzleGenerate", .minimum = 0, .maximum = 1, .read = false},
};
const SimplePageTable kPuzzleTable{3133, kPuzzle};

}  // namespace

// ---- CEnvelopeFilterPP ----

HWND CEnvelopeFilterPP::EnvelopePage() const {
  // The sub-page is a child of the property sheet, and the sheet is a child of the envelope page.
  // If either link is missing the result is null and the notices below are dropped.
  const HWND sheet = m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr;
  return sheet != nullptr ? ::GetParent(sheet) : nullptr;
}

// Posted and not sent, so the handler that changed a value finishes before the envelope page
// commits.
void CEnvelopeFilterPP::NotifyChanged() {
  if (const HWND page = EnvelopePage()) ::PostMessageW(page, WM_ENVELOPE_CHANGED, 0, 0);
}

// wParam is the id of the colour button that picks. The envelope page keeps it to find that button
// again.
void CEnvelopeFilterPP::RelayPickStart(WPARAM wParam, LPARAM lParam) {
  if (const HWND page = EnvelopePage()) ::PostMessageW(page, WM_ENVELOPE_PICKSTART, wParam, lParam);
}

void CEnvelopeFilterPP::RelayPickEnd(WPARAM wParam, LPARAM lParam) {
  if (const HWND page = EnvelopePage()) ::PostMessageW(page, WM_ENVELOPE_PICKEND, wParam, lParam);
}

LRESULT CEnvelopeFilterPP::OnColourMessage(UINT message, WPARAM wParam) {
  if (message == WM_KLU_COLORCHOSEN) NotifyChanged();
  if (message == WM_KLU_PICKSTARTED) RelayPickStart(wParam, 0);
  if (message == WM_KLU_PICKENDED) RelayPickEnd(wParam, 0);
  return 0;
}

// ---- The drawn kinds ----

LRESULT CEnvelopeFilterPPDrawn::OnColourMessage(UINT message, WPARAM wParam) {
  // If 21011 is picking and 21010 starts, the button of 21011 is released and pickingId_ becomes
  // 21010. A repeated start of the same button releases nothing.
  if (message == WM_KLU_PICKSTARTED) {
    // Only one of the two buttons picks at a time.
    if (pickingId_ != 0 && pickingId_ != static_cast<int>(wParam)) {
      if (CExtColorButton* other = ColourButtonOf(m_hWnd, pickingId_)) other->ResetPressed();
    }
    pickingId_ = static_cast<int>(wParam);
  }
  if (message == WM_KLU_PICKENDED) pickingId_ = 0;
  // The base class passes the message on to the envelope page, which runs the pick itself; the id
  // kept here only tells ApplyPickedColor which button gets the colour.
  return CEnvelopeFilterPP::OnColourMessage(message, wParam);
}

// These kinds have two colour buttons, so the target is the one that started the pick. With none
// picking the colour goes nowhere.
void CEnvelopeFilterPPDrawn::ApplyPickedColor(COLORREF colour) {
  if (CExtColorButton* button = pickingId_ != 0 ? ColourButtonOf(m_hWnd, pickingId_) : nullptr)
    button->SetColor(colour);
  NotifyChanged();
}

CEnvelopeFilterPPStamp::CEnvelopeFilterPPStamp() : CEnvelopeFilterPPDrawn(kStampTable) {}

CEnvelopeFilterPPStrip::CEnvelopeFilterPPStrip() : CEnvelopeFilterPPDrawn(kStripTable) {}

// ---- Puzzle ----

CEnvelopeFilterPPPuzzle::CEnvelopeFilterPPPuzzle() : CEnvelopeFilterPP(kPuzzleTable) {}

BOOL CEnvelopeFilterPPPuzzle::OnInitDialog() {
  // The base class goes first, as the shape list can only be subclassed once the dialog's controls
  // exist.
  if (!CEnvelopeFilterPP::OnInitDialog()) return FALSE;
  if (shapes_.SubclassDlgItem(kShapeList, this)) {
    // Index -1 sets the height of the closed box and index 0 that of the rows in the list; both
    // are needed for them to match.
    shapes_.SetItemHeight(-1, 48);
    shapes_.SetItemHeight(0, 48);
    // The items carry no text; what counts is the index, which is the stored shape.
    for (int i = 0; i < kShapes; ++i) shapes_.AddString(L"");
    shapes_.SetCurSel(0);
  }
  // The base class ran its exchange while the list was still empty, so the shape is selected again
  // now that there are items. This replaces the provisional selection of 0.
  UpdateData(FALSE);
  return TRUE;
}

// This sub-page has a single colour button, so it is found by its key and no picking id is needed.
void CEnvelopeFilterPPPuzzle::ApplyPickedColor(COLORREF colour) {
  if (CExtColorButton* button = ColourButton(L"EnvelopePuzzleBkgndColor")) button->SetColor(colour);
  NotifyChanged();
}

void CEnvelopeFilterPPPuzzle::SaveToElement(CFilterQueue* queue, int position) {
  CEnvelopeFilterPP::SaveToElement(queue, position);
  // The flag lasts for one save: after Generate the base class writes 1, it is cleared here, and
  // the next save writes 0.
  SetInt(L"EnvelopePuzzleGenerate", 0);
}

void CEnvelopeFilterPPPuzzle::OnOwnCommand(UINT id, int code) {
  if (id != kGenerate || code != BN_CLICKED) return;
  // Set before the notice is posted, so the save that follows carries the 1.
  SetInt(L"EnvelopePuzzleGenerate", 1);
  NotifyChanged();
}

// ---- Frame ----

CEnvelopeFilterPPBmp::CEnvelopeFilterPPBmp() : CEnvelopeFilterPP(kFrameTable) {}

BOOL CEnvelopeFilterPPBmp::OnInitDialog() {
  if (!CEnvelopeFilterPP::OnInitDialog()) return FALSE;
  SetInt(L"EnvelopeInvert", 0);
  SetInt(L"EnvelopeAdjust", 0);
  // -1 means that no frame is chosen yet. OnFrameChosen ignores the thumbnails' notices until
  // RefreshPreviews has set a real index.
  SetInt(L"EnvelopeSelItem", -1);
  thumbnails_.SubclassDlgItem(kThumbnails, this);
  UpdateData(FALSE);
  return TRUE;
}

// The list stays the envelope page's own; only a pointer is kept. Until this has been called
// RefreshPreviews does nothing.
void CEnvelopeFilterPPBmp::SetKindCombo(CComboBox* kinds, const std::wstring& folder) {
  kinds_ = kinds;
  folder_ = folder;
}

// Posts no notice of its own, since the envelope page commits right after handing over the colour.
void CEnvelopeFilterPPBmp::ApplyPickedColor(COLORREF colour) {
  if (CExtColorButton* button = ColourButton(L"EnvelopeBkgndColor")) button->SetColor(colour);
}

void CEnvelopeFilterPPBmp::LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) {
  CEnvelopeFilterPP::LoadFromElement(queue, position, defaults, fit);
  int kind = 0;
  // The drawn kinds have no folder of previews, so nothing is loaded for them. For a category,
  // RefreshPreviews goes by the selection in the kind list, which the envelope page must have set
  // before it loads its sub-pages.
  queue->GetIntParam(position, kKindKey, &kind, 0);
  if (kind < CEnvelopeFilterPage::kFirstDrawnKind) RefreshPreviews();
}

void CEnvelopeFilterPPBmp::LoadPreviews(const std::wstring& subfolder) {
  // Without a folder the previews already shown stay.
  if (subfolder.empty()) return;
  previews_ = ListEnvelopePreviews((std::filesystem::path(folder_) / subfolder).wstring());
  // The list of paths is filled even without a thumbnail window, because RefreshPreviews checks
  // the stored index against it.
  if (thumbnails_.m_hWnd == nullptr) return;
  // Emptying and filling the list can send item notices. The flag keeps OnFrameChosen from taking
  // them for a choice by the user.
  filling_ = true;
  thumbnails_.SetThumbnailSize(60, 60, 1, 1, FALSE, nullptr);
  thumbnails_.DeleteAllItems();
  for (const std::wstring& path : previews_) {
    // A preview that cannot be loaded keeps its place, so indexes match the sorted list.
    HIMAGE image = KdaLoadImageW(path.c_str(), nullptr, 1, 1, 0, nullptr, nullptr);
    // Images of fewer than 24 bits per pixel, such as those with a palette, are converted first.
    // The conversion yields a separate image, so the loaded one is deleted.
    if (image != 0 && KIMbpp(image) < 24) {
      const HIMAGE converted = KIMColorConvert(image, 24, 0, 0, 0, nullptr, nullptr);
      KIMDeleteImage(image);
      image = converted;
    }
    thumbnails_.AddImage(L"", image, path.c_str(), FALSE, FALSE, nullptr, FALSE);
  }
  filling_ = false;
}

void CEnvelopeFilterPPBmp::RefreshPreviews() {
  if (kinds_ == nullptr) return;
  // Brings the typed values into the members before the frame index among them is changed.
  UpdateData(TRUE);
  const int selected = kinds_->m_hWnd != nullptr ? kinds_->GetCurSel() : -1;
  // Only categories have a folder string as item data. For a drawn kind the pointer is null and
  // the previews are left alone.
  if (const auto* subfolder = selected >= 0 ? static_cast<const CString*>(kinds_->GetItemDataPtr(selected)) : nullptr)
    LoadPreviews(std::wstring(static_cast<const wchar_t*>(*subfolder)));
  int item = Int(L"EnvelopeSelItem");
  // An index of 7 with five previews falls back to 0. With no previews it is 0 as well, and the
  // item count check below then returns before anything is selected.
  if (item < 0 || item >= static_cast<int>(previews_.size())) item = 0;
  // Has to come before the selection: the notice that SetItemState causes then reports the item
  // already stored, and OnFrameChosen leaves the offsets as they are.
  SetInt(L"EnvelopeSelItem", item);
  if (thumbnails_.m_hWnd == nullptr || item >= thumbnails_.GetItemCount()) return;
  thumbnails_.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
  thumbnails_.EnsureVisible(item, FALSE);
}

BOOL CEnvelopeFilterPPBmp::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->idFrom == static_cast<UINT_PTR>(kThumbnails) && header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // A change of selection also reports the item that loses it. Only the one that gains it counts
    // as a choice.
    if ((change->uChanged & LVIF_STATE) != 0 && (change->uNewState & LVIS_SELECTED) != 0) OnFrameChosen(change->iItem);
    *pResult = 0;
    return TRUE;
  }
  return CEnvelopeFilterPP::OnNotify(wParam, lParam, pResult);
}

// Another frame starts at the centre again.
void CEnvelopeFilterPPBmp::OnFrameChosen(int item) {
  const int selected = Int(L"EnvelopeSelItem");
  // Three notices are no choice: one before a first index is set, one for the frame already in
  // use, and one sent while the list is being filled.
  if (selected == -1 || item == selected || filling_) return;
  // The other fields are read before the new values are written out below, or typed entries not
  // yet taken over would be lost.
  UpdateData(TRUE);
  SetInt(L"EnvelopeLeft", 0);
  SetInt(L"EnvelopeTop", 0);
  SetInt(L"EnvelopeSelItem", item);
  UpdateData(FALSE);
  NotifyChanged();
}

// ---- CEnvelopeFilterPage ----

CEnvelopeFilterPage::CEnvelopeFilterPage(std::wstring folder) : CFilterPage2(kTemplate), folder_(std::move(folder)) {
  // The order is fixed: the frame comes first, then the drawn kinds as in kDrawnKindTexts.
  // SheetPageOf computes an index into this order.
  subPages_ = {std::make_unique<CEnvelopeFilterPPBmp>(), std::make_unique<CEnvelopeFilterPPStamp>(),
               std::make_unique<CEnvelopeFilterPPPuzzle>(), std::make_unique<CEnvelopeFilterPPStrip>(),
               std::make_unique<CEnvelopeFilterPPNote>()};
}

CEnvelopeFilterPage::~CEnvelopeFilterPage() {
  // The sheet works with plain pointers to the sub-pages, so its window goes before the members
  // that own them are destroyed.
  if (sheet_.m_hWnd != nullptr) sheet_.DestroyWindow();
}

CEnvelopeFilterPPBmp& CEnvelopeFilterPage::Frame() const { return static_cast<CEnvelopeFilterPPBmp&>(SubPage(0)); }

// With 6 categories and 10 entries, a stored kFirstDrawnKind + 1 gives position 7, the puzzle.
// Anything outside the list is taken to its nearest end, so a stored -1 gives 0.
int CEnvelopeFilterPage::PositionOfKind(int stored, int categories, int count) {
  const int position = stored < kFirstDrawnKind ? stored : stored + categories - kFirstDrawnKind;
  return std::min(std::max(position, 0), count - 1);
}

// The number of categories depends on the folder, so a drawn kind is stored relative to a fixed
// base. The puzzle is position 7 with 6 categories and position 9 with 8, yet both store
// kFirstDrawnKind + 1.
int CEnvelopeFilterPage::KindOfPosition(int position, int categories) {
  return position < categories ? position : position - categories + kFirstDrawnKind;
}

// All categories share the frame sub-page. With 6 of them, positions 0 to 5 give page 0, position
// 6 gives page 1, the stamp, and position 9 gives page 4, the note.
int CEnvelopeFilterPage::SheetPageOf(int position, int categories) {
  return position < categories ? 0 : position - categories + 1;
}

BOOL CEnvelopeFilterPage::OnInitDialog() {
  if (!CFilterPage2::OnInitDialog()) return FALSE;
  // A folder given to the constructor takes precedence; the default one is looked up only when
  // there is none.
  if (folder_.empty()) folder_ = GetEnvelopesFolder(FALSE, FALSE);
  kinds_.SubclassDlgItem(kKinds, this);
  FillKindList();
  UpdateData(FALSE);
  // Comes after the list is filled and before the sheet creates the sub-page windows, so the frame
  // sub-page has its list and folder from the start.
  Frame().SetKindCombo(&kinds_, folder_);
  for (const auto& page : subPages_) sheet_.AddPage(page.get());
  // Without the sheet the page still opens with its kind list; the other methods test the sheet's
  // window before they switch sub-pages.
  if (!CreatePropertySheetEx(&sheet_, this, WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT)) return TRUE;
  if (const HWND placeholder = ::GetDlgItem(m_hWnd, kPlaceholder)) {
    RECT area{};
    ::GetWindowRect(placeholder, &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    // The placeholder's rectangle was read in screen coordinates and mapped to this page, which is
    // what moving a child window takes.
    sheet_.MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    ::ShowWindow(placeholder, SW_HIDE);
  }
  // Every sub-page window exists from here on.
  for (int i = 0; i < static_cast<int>(subPages_.size()); ++i) sheet_.SetActivePage(i);
  // The loop leaves the last sub-page active; LoadFromElement then brings up the one that belongs
  // to the stored kind.
  return TRUE;
}

void CEnvelopeFilterPage::FillKindList() {
  for (const EnvelopeCategory& category : ListEnvelopeCategories(folder_)) {
    const int at = kinds_.AddString(category.name.c_str());
    // A name the list did not accept gets no folder entry, so the item data stays in step with the
    // items.
    if (at < 0) continue;
    // The list stores only the address. Each string is allocated on its own, so that address holds
    // when the vector grows, and folders_ has to keep the strings as long as the list uses them.
    folders_.push_back(std::make_unique<CString>(category.folder.c_str()));
    kinds_.SetItemDataPtr(at, folders_.back().get());
  }
  // Must be counted between the two groups: this number is the border between categories and drawn
  // kinds in all conversions of a position.
  categories_ = kinds_.GetCount();
  for (const UINT text : kDrawnKindTexts) {
    CString name;
    name.LoadStringW(text);
    kinds_.AddString(name);
  }
  // The position may have been set before the list was filled, so one past the end falls back to
  // the first entry.
  if (position_ >= kinds_.GetCount()) position_ = 0;
  kinds_.SetCurSel(position_);
}

void CEnvelopeFilterPage::DoDataExchange(CDataExchange* pDX) {
  CFilterPage2::DoDataExchange(pDX);
  // position_ is the index in the list and not the stored number; KindOfPosition and
  // PositionOfKind convert between them.
  DDX_CBIndex(pDX, kKinds, position_);
}

void CEnvelopeFilterPage::SaveToElement(CFilterQueue* queue, int position) {
  UpdateData(TRUE);
  queue->SetIntParam(position, kKindKey, KindOfPosition(position_, categories_));
  // All sub-pages are saved, not just the shown one, so the settings of the other kinds survive a
  // change of kind.
  for (const auto& page : subPages_) page->SaveToElement(queue, position);
}

void CEnvelopeFilterPage::LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) {
  int stored = 0;
  queue->GetIntParam(position, kKindKey, &stored, 0);
  position_ = PositionOfKind(stored, categories_, categories_ + kDrawnKinds);
  // The list has to show the kind before the sub-pages load, because the frame sub-page takes its
  // folder from the selected item.
  UpdateData(FALSE);
  for (const auto& page : subPages_) page->LoadFromElement(queue, position, defaults, fit);
  if (sheet_.m_hWnd != nullptr) sheet_.SetActivePage(SheetPageOf(position_, categories_));
}

void CEnvelopeFilterPage::OnPickedColor(COLORREF colour) {
  const int page = SheetPageOf(position_, categories_);
  // The colour goes to the sub-page of the selected kind. With no selection position_ is -1 and no
  // sub-page receives it.
  if (position_ >= 0 && page < static_cast<int>(subPages_.size())) SubPage(page).ApplyPickedColor(colour);
  CommitChange(0);
}

// The picking colour button of the shown sub-page lets go.
void CEnvelopeFilterPage::EndSubPagePick() {
  // Must run before another sub-page is activated: the button is looked up on the active one, and
  // after a switch the id would not be found there.
  if (pickingId_ == 0) return;
  CPropertyPage* active = sheet_.m_hWnd != nullptr ? sheet_.GetActivePage() : nullptr;
  if (active != nullptr) {
    if (CExtColorButton* button = ColourButtonOf(active->m_hWnd, pickingId_)) button->ResetPressed();
  }
  pickingId_ = 0;
  EndColorPick();
}

void CEnvelopeFilterPage::OnKindChanged() {
  const int old = position_;
  UpdateData(TRUE);
  // Choosing the same entry again neither ends a pick nor commits anything.
  if (position_ == old) return;
  // Done while the old sub-page is still active, as the pick belongs to one of its buttons.
  EndSubPagePick();
  if (position_ >= categories_) {
    sheet_.SetActivePage(SheetPageOf(position_, categories_));
  } else {
    // Between two categories the frame sub-page stays and only its thumbnails change.
    if (old < 0 || old >= categories_) sheet_.SetActivePage(0);
    Frame().RefreshPreviews();
  }
  CommitChange(0);
}

BOOL CEnvelopeFilterPage::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // The framework also calls this with a handler info to ask whether a command has a handler. Only
  // a call without one is an actual command.
  if (info == nullptr && id == static_cast<UINT>(kKinds) && code == CBN_SELCHANGE) {
    OnKindChanged();
    return TRUE;
  }
  return CFilterPage2::OnCmdMsg(id, code, extra, info);
}

LRESULT CEnvelopeFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ENVELOPE_CHANGED:
      CommitChange(0);
      return 0;
    case WM_ENVELOPE_PICKSTART:
      // Kept so that EndSubPagePick can release the button if the kind changes during the pick.
      pickingId_ = static_cast<int>(wParam);
      BeginColorPick();
      return 0;
    case WM_ENVELOPE_PICKEND:
      // The button ended the pick itself, so it needs no release; only the id and the page's own
      // pick are cleared.
      pickingId_ = 0;
      EndColorPick();
      return 0;
    default:
      return CFilterPage2::WindowProc(message, wParam, lParam);
  }
}

// Returns null when there is no memory for the page object.
CFilterPage2* CreateEnvelopeFilterPage() { return new (std::nothrow) CEnvelopeFilterPage; }
