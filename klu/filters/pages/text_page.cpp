// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/pages/text_page.h"

#include <cmath>
#include <new>

#include "klu/controls/values/spin_edit.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_queue.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"

namespace {

using enum PageControl;
using enum PageHandler;

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr UINT kTokenBitmap = 4045;
// The caller kind of the token dialog for this page: it offers the tokens of a text on a photo.
constexpr int kTokenCaller = 4;

// Rows with no control, such as PTFont, PTBold and Align, only hold values: DoDataExchange moves
// those between fields and controls by hand. The limits given here for PTSize and the offsets are
// the pixel ones; ApplyUnitSpins replaces them when the unit is percent.
const PageParam kText[] = {
    {.key = L"OverlayText", .type = PageValue::String, .control = Text, .id = CTextFilterPage::kTextId, .handler = Own},
    {.key = L"PTFont", .type = PageValue::String},
    {.key = L"PTSize", .type = PageValue::Float, .control = Spin, .id = CTextFilterPage::kSizeId, .minimum = 1,
     .maximum = 3000, .initial = 36, .format = L"%4.0f"},
    {.key = L"PTBold", .maximum = 1},
    {.key = L"PTItalic", .maximum = 1},
    {.key = L"PTUnderline", .maximum = 1},
    {.key = L"PTSolidBG", .control = Check, .id = 20443},
    {.key = L"PTColorText", .type = PageValue::Colour, .control = Colour, .id = 20438, .initial = kBlack},
    {.key = L"PTColorBackground", .type = PageValue::Colour, .control = Colour, .id = 20436, .initial = kWhite},
    {.key = L"PTTransparency", .control = Spin, .id = 20453, .maximum = 99, .format = L"%4.0f"},
    {.key = L"PTPosition", .control = Corner, .id = 20440},
    {.key = L"PTRotation", .control = Combo, .id = 20446},
    {.key = L"PTOffsetX", .type = PageValue::Float, .control = Spin, .id = CTextFilterPage::kOffsetXId,
     .minimum = -10000, .maximum = 10000, .format = L"%4.0f"},
    {.key = L"PTOffsetY", .type = PageValue::Float, .control = Spin, .id = CTextFilterPage::kOffsetYId,
     .minimum = -10000, .maximum = 10000, .format = L"%4.0f"},
    {.key = L"AxisMode", .initial = 2, .read = false},
    {.key = L"Positioning", .control = Combo, .id = CTextFilterPage::kUnitId, .maximum = 1, .handler = Own},
    {.key = L"Align", .maximum = 2},
    {.key = L"RowHeight", .type = PageValue::Float, .control = Spin, .id = 20447, .minimum = 0, .maximum = 10,
     .step = 0.1f, .initial = 1, .format = L"%4.2f"},
};
const SimplePageTable kTextTable{
    .templateId = CTextFilterPage::kTemplate, .params = kText, .updatePulls = false, .loadUpdates = false};

// The toggles in the order of the page's buttons, with their bitmaps.
struct Toggle {
  int id;
  UINT bitmap;
};
// ExchangeToggles addresses these by index: 0 to 2 are the alignments, 3 to 5 the styles. A new
// order here needs the same change there.
constexpr Toggle kToggles[] = {{CTextFilterPage::kLeftId, 4071},   {CTextFilterPage::kCentreId, 4067},
                               {CTextFilterPage::kRightId, 4072},  {CTextFilterPage::kBoldId, 4066},
                               {CTextFilterPage::kItalicId, 4069}, {CTextFilterPage::kUnderlineId, 4073}};

// The ranges of the size and offsets per unit: pixels, then percent of the image.
struct UnitSpins {
  float step;
  const wchar_t* format;
  float sizeMaximum, offsetLimit;
};
// Indexed by Positioning, so the pixel row must stay first. It repeats the limits, steps and
// formats of the parameter table.
constexpr UnitSpins kUnitSpins[] = {{1, L"%4.0f", 3000, 10000}, {0.1f, L"%4.1f", 100, 100}};

}  // namespace

CPositionPage::CPositionPage(const SimplePageTable& table) : CPickingButtonsPage(table) {
  // A corner field holds the cell of the picker, not the code the element stores. The initial
  // values in the table are codes, so they are mapped once here; mapping a field twice would give
  // a wrong cell.
  for (size_t row = 0; row < fields_.size(); ++row)
    if (IsPicker(row)) fields_[row].i = MapCornerPosition(fields_[row].i, 1);
}

void CPositionPage::CommitToElement(int immediate) {
  // Drops commits that arrive while OnInitDialog is still attaching controls and setting ranges,
  // so half-built values don't reach the element.
  if (busy_) return;
  CPickingButtonsPage::CommitToElement(immediate);
}

bool CPositionPage::IsPicker(size_t row) const { return PageTable().params[row].control == PageControl::Corner; }

// The stored code is read again unclamped: a code outside the nine shows the centre. Without a
// stored code the field still holds its cell, which stays.
void CPositionPage::AdaptAfterLoad(CFilterQueue* queue, int position, int defaults, int) {
  for (size_t row = 0; row < fields_.size(); ++row) {
    if (!IsPicker(row)) continue;
    // The cell goes back to its code first, so that the mapping below returns the same cell if the
    // queue supplies nothing.
    int code = MapCornerPosition(fields_[row].i, 0);
    queue->GetIntParam(position, PageTable().params[row].key, &code, defaults);
    fields_[row].i = MapCornerPosition(code, 1);
  }
}

// The inverse of the mapping done on load: the field keeps its cell and the element receives the
// code.
int CPositionPage::StoredInt(size_t row) const {
  if (IsPicker(row)) return MapCornerPosition(fields_[row].i, 0);
  return CPickingButtonsPage::StoredInt(row);
}

CTextFilterPage::CTextFilterPage() : CPositionPage(kTextTable) {
  FieldOf(L"OverlayText").s = L"Kelvo Lumiva";
  FieldOf(L"PTFont").s = L"Arial";
}

CTextFilterPage::~CTextFilterPage() { StopTypingTimer(); }

BOOL CTextFilterPage::OnInitDialog() {
  // Held over the whole setup. Each way out has to clear it, or CommitToElement would ignore the
  // user's changes from then on.
  busy_ = TRUE;
  if (!CPositionPage::OnInitDialog()) {
    busy_ = FALSE;
    return FALSE;
  }
  if (tokenButton_.SubclassDlgItem(kTokenId, this)) tokenButton_.SetBitmaps(kTokenBitmap, kBitmapMask, FALSE, FALSE);
  for (size_t i = 0; i < toggles_.size(); ++i) {
    if (toggles_[i].SubclassDlgItem(kToggles[i].id, this))
      toggles_[i].SetBitmaps(kToggles[i].bitmap, kBitmapMask, FALSE, FALSE);
  }
  if (fontCombo_.SubclassDlgItem(kFontId, this)) fontCombo_.Init();
  ApplyUnitSpins();
  busy_ = FALSE;
  UpdateData(TRUE);
  UpdateData(FALSE);
  return TRUE;
}

void CTextFilterPage::OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t* path) {
  // Zero sides stand for "no image". OnUnitChange tests for them before it calls ConvertForUnit,
  // which divides by these sides.
  imageWidth_ = source != 0 ? KIMWidth(source) : 0;
  imageHeight_ = source != 0 ? KIMHeight(source) : 0;
  sourcePath_ = path != nullptr ? path : L"";
}

void CTextFilterPage::AdaptAfterLoad(CFilterQueue* queue, int position, int defaults, int fit) {
  CPositionPage::AdaptAfterLoad(queue, position, defaults, fit);
  CString& face = FieldOf(L"PTFont").s;
  if (static_cast<size_t>(face.GetLength()) > kFaceLength) face = face.Left(static_cast<int>(kFaceLength));
  // The loaded Positioning may differ from the unit the spins were last set up for.
  ApplyUnitSpins();
}

void CTextFilterPage::ApplyUnitSpins() {
  // Any Positioning other than 0 counts as percent. Spins that don't exist yet are skipped, so
  // this can run before the controls are made.
  const UnitSpins& unit = kUnitSpins[Int(L"Positioning") != 0 ? 1 : 0];
  if (CExtSpinEdit* size = Spin(L"PTSize")) {
    size->SetRange(1, unit.sizeMaximum);
    size->SetStepAndFormat(unit.step, unit.format);
  }
  for (const wchar_t* key : {L"PTOffsetX", L"PTOffsetY"}) {
    CExtSpinEdit* offset = Spin(key);
    if (offset == nullptr) continue;
    offset->SetRange(-unit.offsetLimit, unit.offsetLimit);
    offset->SetStepAndFormat(unit.step, unit.format);
  }
}

void CTextFilterPage::OnUnitChange() {
  // The old unit has to be read before UpdateData overwrites the field with the new selection.
  // Choosing the same unit again ends without a commit.
  const int before = Int(L"Positioning");
  UpdateData(TRUE);
  const int after = Int(L"Positioning");
  if (after == before) return;
  // The fields already hold the values; the new ranges must not clamp them before converting.
  ApplyUnitSpins();
  // Without an image there is nothing to convert against: the numbers stay as they are and only
  // their unit changes.
  if (imageWidth_ != 0 && imageHeight_ != 0) {
    ConvertForUnit(after);
    UpdateData(FALSE);
  }
  CommitChange(0);
}

// Horizontal offsets relate to the width, vertical ones to the height and the text size to the
// longer side, so turning the image keeps the size's percentage. On a 4000 x 3000 image, offsets
// of 200 and 150 pixels both become 5 percent and a size of 80 becomes 2 percent. On the way back
// 2 percent gives 80 again, rounded to whole pixels, while the offsets keep their fractions. Both
// sides must be nonzero.
void CTextFilterPage::ConvertForUnit(int percent) {
  const float w = static_cast<float>(imageWidth_), h = static_cast<float>(imageHeight_);
  const float longer = std::max(w, h);
  Field& x = FieldOf(L"PTOffsetX");
  Field& y = FieldOf(L"PTOffsetY");
  Field& size = FieldOf(L"PTSize");
  if (percent != 0) {
    x.f = x.f * 100 / w;
    y.f = y.f * 100 / h;
    size.f = size.f * 100 / longer;
    return;
  }
  x.f = w * x.f / 100;
  y.f = y.f * h / 100;
  size.f = std::round(longer * size.f / 100);
}

// Each change of the text starts the wait anew, so a run of keystrokes leads to one commit after
// kTypingDelay instead of one per key.
void CTextFilterPage::RestartTypingTimer() {
  StopTypingTimer();
  if (m_hWnd != nullptr) typingTimer_ = ::SetTimer(m_hWnd, kTypingTimer, kTypingDelay, nullptr);
}

void CTextFilterPage::StopTypingTimer() {
  if (typingTimer_ != 0 && m_hWnd != nullptr) ::KillTimer(m_hWnd, typingTimer_);
  // Zero means no timer is running. It also lets WindowProc ignore a WM_TIMER still waiting in the
  // queue, which KillTimer does not remove.
  typingTimer_ = 0;
}

void CTextFilterPage::OnTypingPaused() {
  // A window timer repeats until it is killed, so it is stopped first to make this a single
  // commit.
  StopTypingTimer();
  CommitChange(0);
}

void CTextFilterPage::OnToggle(const wchar_t* key) {
  // Pulling first keeps edits in the other controls, which the push below would otherwise
  // overwrite. The pull does not read the style buttons, so the field still has the state before
  // the click and can simply be flipped.
  UpdateData(TRUE);
  SetInt(key, Int(key) != 0 ? 0 : 1);
  UpdateData(FALSE);
  CommitChange(0);
}

void CTextFilterPage::OnAlign(int alignment) {
  UpdateData(TRUE);
  // This must follow the pull, which derives Align from the buttons' current checks. The push then
  // checks the chosen button and unchecks the other two.
  SetInt(L"Align", alignment);
  UpdateData(FALSE);
  CommitChange(0);
}

void CTextFilterPage::OnToken() {
  UpdateData(TRUE);
  if (!InsertItemTextIntoEdit(this, kTokenCaller, 0, kTextId, sourcePath_.c_str(), nullptr)) return;
  // The insertion changes the edit control, not the field, so the text is pulled again before the
  // commit. A dialog that inserts nothing leaves without one.
  UpdateData(TRUE);
  CommitChange(0);
}

void CTextFilterPage::OnOwnCommand(UINT id, int code) {
  const int control = static_cast<int>(id);
  if (control == kTextId && code == EN_CHANGE) return RestartTypingTimer();
  if (control == kUnitId && code == CBN_SELCHANGE) return OnUnitChange();
  if (code != BN_CLICKED) return;
  switch (control) {
    case kBoldId:
      return OnToggle(L"PTBold");
    case kItalicId:
      return OnToggle(L"PTItalic");
    case kUnderlineId:
      return OnToggle(L"PTUnderline");
    case kLeftId:
      return OnAlign(0);
    case kCentreId:
      return OnAlign(1);
    case kRightId:
      return OnAlign(2);
    case kTokenId:
      return OnToken();
    default:
      return;
  }
}

LRESULT CTextFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The nonzero test keeps a timer message with id 0 from matching the idle state. The message
  // goes on to the base class in either case.
  if (message == WM_TIMER && typingTimer_ != 0 && wParam == typingTimer_) OnTypingPaused();
  return CPositionPage::WindowProc(message, wParam, lParam);
}

void CTextFilterPage::DoDataExchange(CDataExchange* pDX) {
  CPositionPage::DoDataExchange(pDX);
  ExchangeFont(pDX);
  ExchangeToggles(pDX);
}

// The list entry that equals the face name exactly is shown; the shown entry becomes the face
// name. A face the list does not hold ("Arial", which the font configuration substitutes) shows
// no entry and stays as it is; only an empty face takes the first entry.
void CTextFilterPage::ExchangeFont(CDataExchange* pDX) {
  // Until OnInitDialog has attached the combo there is no list to consult, and the face name stays
  // untouched.
  if (fontCombo_.m_hWnd == nullptr) return;
  CString& face = FieldOf(L"PTFont").s;
  const int count = fontCombo_.GetCount();
  if (!pDX->m_bSaveAndValidate) {
    fontCombo_.SetCurSel(FontEntryOf(face));
    return;
  }
  int selected = fontCombo_.GetCurSel();
  // With an empty list even an empty face stays, so entry 0 is read only when it exists.
  if (selected < 0 && (count == 0 || !face.IsEmpty())) return;
  if (selected < 0) {
    selected = 0;
    fontCombo_.SetCurSel(0);
  }
  fontCombo_.GetLBText(selected, face);
  if (static_cast<size_t>(face.GetLength()) > kFaceLength) face = face.Left(static_cast<int>(kFaceLength));
}

// The comparison is case-sensitive: "arial" does not find "Arial". The -1 for no match goes
// straight to SetCurSel, which clears the selection.
int CTextFilterPage::FontEntryOf(const CString& face) const {
  const int count = fontCombo_.GetCount();
  for (int i = 0; i < count; ++i) {
    CString entry;
    fontCombo_.GetLBText(i, entry);
    if (entry == face) return i;
  }
  return -1;
}

void CTextFilterPage::ExchangeToggles(CDataExchange* pDX) {
  if (toggles_[0].m_hWnd == nullptr) return;
  CKBitmapButton& left = toggles_[0];
  CKBitmapButton& centre = toggles_[1];
  CKBitmapButton& right = toggles_[2];
  // Only the alignment is read back from the buttons; the style flags change through OnToggle
  // alone. No checked button means left (0), and right wins if centre is checked too.
  if (pDX->m_bSaveAndValidate) {
    int alignment = 0;
    if (centre.GetCheck() != 0) alignment = 1;
    if (right.GetCheck() != 0) alignment = 2;
    SetInt(L"Align", alignment);
    return;
  }
  const int alignment = Int(L"Align");
  // Left also stands in for values outside 0 to 2: a stored 7 shows as left, and the next pull
  // turns it into 0.
  left.SetCheck(alignment != 1 && alignment != 2 ? 1 : 0);
  centre.SetCheck(alignment == 1 ? 1 : 0);
  right.SetCheck(alignment == 2 ? 1 : 0);
  toggles_[3].SetCheck(Int(L"PTBold") != 0 ? 1 : 0);
  toggles_[4].SetCheck(Int(L"PTItalic") != 0 ? 1 : 0);
  toggles_[5].SetCheck(Int(L"PTUnderline") != 0 ? 1 : 0);
}

// A failed allocation yields null rather than an exception, so the caller has to test the result.
CFilterPage2* CreateTextFilterPage() { return new (std::nothrow) CTextFilterPage(); }
