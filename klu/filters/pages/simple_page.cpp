// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/pages/simple_page.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cwchar>

#include "klu/controls/corner_control.h"
#include "klu/controls/quarter_control.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/values/angle_ctrl.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/filters/filter_queue.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"

namespace {

// Rows count from 0, so -1 can't collide with a real one; lookups return it and callers must test
// for it before indexing.
constexpr int kBlankRow = -1;

// The strict comparison makes the default 0 to 0 count as no range.
bool HasRange(const PageParam& p) { return p.minimum < p.maximum; }

// The range a loaded value is held to: the row's own, 0 or 1 for a check box, the items of a
// combo box or the nine positions of a corner control.
bool ClampRange(const PageParam& p, HWND combo, float* low, float* high) {
  switch (p.control) {
    case PageControl::Check:
    case PageControl::InvertedCheck:
      *low = 0, *high = 1;
      return true;
    case PageControl::Corner:
      *low = 0, *high = 8;
      return true;
    case PageControl::Combo:
      // A range given in the row wins over the item count.
      if (HasRange(p)) break;
      // Without a window there are no items to count, so the value stays as loaded. With one, five
      // items give 0 to 4, and an empty list gives 0 to 0 because the count less one is held at 0.
      if (combo == nullptr) return false;
      *low = 0, *high = static_cast<float>(std::max<LRESULT>(0, ::SendMessageW(combo, CB_GETCOUNT, 0, 0) - 1));
      return true;
    // These rows hold item data, a colour, a bit set or a text, none of which has a meaningful
    // interval to be held to.
    case PageControl::ComboData:
    case PageControl::Colour:
    case PageControl::Cells:
    case PageControl::Text:
      return false;
    default:
      break;
  }
  // For a widened row, -10 to 10 becomes unbounded on both sides, while 0 to 10 becomes 0 to
  // infinity.
  if (!HasRange(p)) return false;
  // A range the page widens holds only a minimum that no widening moves.
  *low = p.widens && p.minimum < 0 ? -INFINITY : p.minimum;
  *high = p.widens ? INFINITY : p.maximum;
  return true;
}

}  // namespace

// The table is kept by reference and must outlive the page. fields_ and controls_ get one entry
// per row here, so the same row index is used for all three.
CSimpleFilterPage::CSimpleFilterPage(const SimplePageTable& table)
    : CFilterPage2(table.templateId), fields_(table.params.size()), controls_(table.params.size()), table_(table) {
  for (size_t row = 0; row < table.params.size(); ++row) {
    const PageParam& p = table.params[row];
    // The initial value goes into each numeric member, whatever the row's type: 2.5 starts as 3 in
    // the int and 2.5 in the float. A float holds whole numbers up to 2^24 exactly, so a 24-bit
    // colour survives it.
    fields_[row].i = static_cast<int>(std::lround(p.initial));
    fields_[row].f = p.initial;
    fields_[row].c = static_cast<COLORREF>(std::lround(p.initial));
  }
}

// Defined here because the header only forward-declares the control classes, and unique_ptr needs
// the complete types to delete them.
CSimpleFilterPage::~CSimpleFilterPage() = default;

// Keys compare case-sensitively and the first match wins. A later row with the same key is still
// exchanged, read and written, but can't be reached by key.
int CSimpleFilterPage::RowOf(const wchar_t* key) const {
  for (size_t row = 0; row < table_.params.size(); ++row)
    if (std::wcscmp(table_.params[row].key, key) == 0) return static_cast<int>(row);
  return kBlankRow;
}

// Hidden rows are passed over because they have no control and their id may be the default 0. The
// further buttons of a radio group lead to the same row as its first, and 0 marks an unused button
// slot.
int CSimpleFilterPage::RowOfControl(UINT id) const {
  for (size_t row = 0; row < table_.params.size(); ++row) {
    const PageParam& p = table_.params[row];
    if (p.control == PageControl::Hidden) continue;
    if (static_cast<UINT>(p.id) == id) return static_cast<int>(row);
    for (const int button : p.buttons)
      if (button != 0 && static_cast<UINT>(button) == id) return static_cast<int>(row);
  }
  return kBlankRow;
}

// The key must be in the table; the assert is the only check, and the returned reference points
// into fields_.
CSimpleFilterPage::Field& CSimpleFilterPage::FieldOf(const wchar_t* key) {
  const int row = RowOf(key);
  assert(row != kBlankRow);
  return fields_[static_cast<size_t>(row)];
}

// The getters cast const away only to share FieldOf with the setters. Each returns its own member
// without converting, so the getter must suit the row's type: loading an Int row updates i and
// leaves f at its old value.
int CSimpleFilterPage::Int(const wchar_t* key) const { return const_cast<CSimpleFilterPage*>(this)->FieldOf(key).i; }
float CSimpleFilterPage::Float(const wchar_t* key) const {
  return const_cast<CSimpleFilterPage*>(this)->FieldOf(key).f;
}
COLORREF CSimpleFilterPage::Colour(const wchar_t* key) const {
  return const_cast<CSimpleFilterPage*>(this)->FieldOf(key).c;
}
const CString& CSimpleFilterPage::Text(const wchar_t* key) const {
  return const_cast<CSimpleFilterPage*>(this)->FieldOf(key).s;
}
// The setters touch only the field. The control shows the new value after UpdateData(FALSE), and a
// pull before that overwrites it with what the control still holds.
void CSimpleFilterPage::SetInt(const wchar_t* key, int value) { FieldOf(key).i = value; }
void CSimpleFilterPage::SetFloat(const wchar_t* key, float value) { FieldOf(key).f = value; }

// An unknown key gives null here, where the value getters assert. The page keeps ownership of the
// control.
CExtSliderCtrl* CSimpleFilterPage::Slider(const wchar_t* key) const {
  const int row = RowOf(key);
  return row == kBlankRow ? nullptr : controls_[static_cast<size_t>(row)].slider.get();
}
CExtSpinEdit* CSimpleFilterPage::Spin(const wchar_t* key) const {
  const int row = RowOf(key);
  return row == kBlankRow ? nullptr : controls_[static_cast<size_t>(row)].spin.get();
}
CExtColorButton* CSimpleFilterPage::ColourButton(const wchar_t* key) const {
  const int row = RowOf(key);
  return row == kBlankRow ? nullptr : controls_[static_cast<size_t>(row)].colour.get();
}

BOOL CSimpleFilterPage::OnInitDialog() {
  if (!CFilterPage2::OnInitDialog()) return FALSE;
  // The controls have to exist before the push below, since ExchangeRow passes over rows whose
  // control pointer is null.
  for (size_t row = 0; row < table_.params.size(); ++row) CreateRowControl(row);
  UpdateData(FALSE);
  return TRUE;
}

// A control that can't be attached is reset at once, so a non-null pointer means a usable control,
// which is what ExchangeRow and the accessors rely on. Check boxes, radio buttons and edits need
// no object and are reached by their id.
void CSimpleFilterPage::CreateRowControl(size_t row) {
  const PageParam& p = table_.params[row];
  Controls& c = controls_[row];
  const UINT id = static_cast<UINT>(p.id);
  switch (p.control) {
    case PageControl::Slider:
      c.slider = std::make_unique<CExtSliderCtrl>();
      if (!c.slider->CreateFromPlaceholder(id, this, p.minimum, p.maximum, p.step, p.initial, p.format, p.flags))
        c.slider.reset();
      break;
    case PageControl::Spin:
      c.spin = std::make_unique<CExtSpinEdit>();
      if (!c.spin->CreateFromPlaceholder(id, this, p.minimum, p.maximum, p.step, p.format, 0, FALSE)) c.spin.reset();
      break;
    case PageControl::Colour:
      c.colour = std::make_unique<CExtColorButton>();
      if (!c.colour->SubclassDlgItem(id, this)) c.colour.reset();
      break;
    case PageControl::Corner:
      c.corner = std::make_unique<CCornerControl>();
      if (c.corner->SubclassDlgItem(id, this)) {
        // Flags of 0 stand for the full mask, here and for the cells below.
        c.corner->SetCornerMask(p.flags != 0 ? p.flags : CCornerControl::kAll);
      } else {
        c.corner.reset();
      }
      break;
    case PageControl::Cells:
      c.cells = std::make_unique<CQuarterControl>();
      if (c.cells->SubclassDlgItem(id, this)) {
        c.cells->SetStyle(1);
        c.cells->SetMask(p.flags != 0 ? p.flags : CQuarterControl::kAllCells);
      } else {
        c.cells.reset();
      }
      break;
    case PageControl::Angle:
      c.angle = std::make_unique<CExtAngleCtrl>();
      if (!c.angle->CreateFromPlaceholder(id, this, p.initial, 90, p.flags)) c.angle.reset();
      break;
    case PageControl::Combo:
    case PageControl::ComboData:
      FillItems(row);
      break;
    default:
      break;
  }
}

void CSimpleFilterPage::FillItems(size_t row) {
  const PageParam& p = table_.params[row];
  // A row without items leaves the combo box's existing content alone.
  if (p.items.empty()) return;
  const HWND combo = ::GetDlgItem(m_hWnd, p.id);
  if (combo == nullptr) return;
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const PageItem& item : p.items) {
    // An item left out moves the later ones up: if the second of three isn't offered, the third
    // gets index 1.
    if (item.offered != nullptr && !item.offered()) continue;
    const std::wstring text = LoadText(item.textId);
    const LRESULT index = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The data goes to the index the combo box returned, because a sorted list may insert the text
    // elsewhere than at the end. A negative index means the text wasn't added.
    if (index >= 0) ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), item.data);
  }
}

void CSimpleFilterPage::DoDataExchange(CDataExchange* pDX) {
  CFilterPage2::DoDataExchange(pDX);
  for (size_t row = 0; row < table_.params.size(); ++row) ExchangeRow(pDX, row);
}

// Runs in both directions, as pDX decides: pushing the field to the control or pulling it back.
// Where a control object is missing, the field keeps its value.
void CSimpleFilterPage::ExchangeRow(CDataExchange* pDX, size_t row) {
  const PageParam& p = table_.params[row];
  Field& f = fields_[row];
  Controls& c = controls_[row];
  const bool floating = p.type == PageValue::Float;
  switch (p.control) {
    case PageControl::Slider:
      if (c.slider == nullptr) return;
      if (floating) return DDX_ExtSliderFloat(pDX, *c.slider, f.f);
      return DDX_ExtSliderInt(pDX, *c.slider, f.i);
    case PageControl::Spin:
      if (c.spin == nullptr) return;
      if (floating) return DDX_ExtSpinEditFloat(pDX, *c.spin, f.f);
      return DDX_ExtSpinEditInt(pDX, *c.spin, f.i);
    case PageControl::Check:
      return DDX_Check(pDX, p.id, f.i);
    case PageControl::InvertedCheck: {
      // The exchange works on a flipped copy, so a field of 1 shows an empty box. The copy is
      // flipped back only when saving, which leaves the field untouched by a push.
      int shown = f.i != 0 ? 0 : 1;
      DDX_Check(pDX, p.id, shown);
      if (pDX->m_bSaveAndValidate) f.i = shown != 0 ? 0 : 1;
      return;
    }
    case PageControl::Radio:
      // The id must be that of the group's first button; the field becomes -1 when no button is
      // checked.
      return DDX_Radio(pDX, p.id, f.i);
    case PageControl::Combo:
      return DDX_CBIndex(pDX, p.id, f.i);
    case PageControl::ComboData: {
      DWORD_PTR data = static_cast<DWORD_PTR>(static_cast<unsigned>(f.i));
      DDX_ComboItemData(pDX, p.id, data);
      if (pDX->m_bSaveAndValidate) f.i = static_cast<int>(data);
      return;
    }
    case PageControl::Colour:
      if (c.colour != nullptr) DDX_ExtColorButton(pDX, *c.colour, f.c);
      return;
    case PageControl::Corner:
      if (c.corner != nullptr) DDX_CornerControl(pDX, *c.corner, f.i);
      return;
    case PageControl::Cells:
      if (c.cells != nullptr) DDX_QuarterControl(pDX, *c.cells, f.i);
      return;
    case PageControl::Angle:
      if (c.angle != nullptr) DDX_ExtAngleCtrl(pDX, *c.angle, f.i);
      return;
    case PageControl::Text:
      return DDX_Text(pDX, p.id, f.s);
    case PageControl::Hidden:
      return;
  }
}

// Rows that are not read on loading are written all the same, which is how constants reach the
// element. Binary rows are passed over.
void CSimpleFilterPage::WriteRow(CFilterQueue* queue, int position, size_t row) {
  const PageParam& p = table_.params[row];
  const Field& f = fields_[row];
  switch (p.type) {
    case PageValue::Int:
      queue->SetIntParam(position, p.key, StoredInt(row));
      return;
    case PageValue::Colour:
      queue->SetIntParam(position, p.key, static_cast<int>(f.c));
      return;
    case PageValue::Float:
      queue->SetFloatParam(position, p.key, f.f * p.scale);
      return;
    case PageValue::String:
      queue->SetStringParam(position, p.key, f.s.GetString());
      return;
    case PageValue::Binary:
      return;
  }
}

int CSimpleFilterPage::StoredInt(size_t row) const {
  const PageParam& p = table_.params[row];
  const int value = fields_[row].i;
  // A scale of 1 skips the multiplication because it is done in float, which would turn 16777217
  // into 16777216.
  return p.scale == 1 ? value : static_cast<int>(std::lround(value * p.scale));
}

void CSimpleFilterPage::ReadRow(CFilterQueue* queue, int position, int defaults, size_t row) {
  const PageParam& p = table_.params[row];
  Field& f = fields_[row];
  const int useDefaults = p.readsDefaults ? defaults : 0;
  switch (p.type) {
    case PageValue::Int:
      queue->GetIntParam(position, p.key, &f.i, useDefaults);
      // Undoes the scale and rounds, so the scale must not be 0. With a scale of 10, a stored 47
      // loads as 5 and is written back as 50.
      if (p.scale != 1) f.i = static_cast<int>(std::lround(f.i / p.scale));
      return;
    case PageValue::Colour: {
      unsigned colour = f.c;
      queue->GetUIntParam(position, p.key, &colour, useDefaults);
      // Keeps the three colour bytes and drops the top one.
      f.c = static_cast<COLORREF>(colour & 0xFFFFFFu);
      return;
    }
    case PageValue::Float:
      queue->GetFloatParam(position, p.key, &f.f, useDefaults);
      f.f /= p.scale;
      return;
    case PageValue::String: {
      const wchar_t* text = nullptr;
      queue->GetStringParam(position, p.key, &text, useDefaults);
      // The CString takes a copy of the text, and a null pointer becomes an empty text.
      f.s = text != nullptr ? text : L"";
      return;
    }
    case PageValue::Binary:
      return;
  }
}

// Must follow ReadRow, because the limits are in the control's units and the value has had its
// scale removed by then.
void CSimpleFilterPage::ClampRow(size_t row) {
  const PageParam& p = table_.params[row];
  float low = 0, high = 0;
  const HWND combo = m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, p.id) : nullptr;
  if (!ClampRange(p, combo, &low, &high)) return;
  Field& f = fields_[row];
  if (p.type == PageValue::Float) {
    // NaN would pass through the clamp unchanged, and an infinity would pass a widened range, so
    // both fall back to the initial value, which is then clamped as well.
    if (!std::isfinite(f.f)) f.f = p.initial;
    f.f = std::clamp(f.f, low, high);
    return;
  }
  // Double holds every int exactly and accepts the infinite limits of widened rows: with 0 to
  // infinity, 300 stays and -5 becomes 0.
  const double clamped = std::clamp(static_cast<double>(f.i), static_cast<double>(low), static_cast<double>(high));
  f.i = static_cast<int>(std::lround(clamped));
}

void CSimpleFilterPage::SaveToElement(CFilterQueue* queue, int position) {
  // The fields may lag behind the controls, since a handler such as ValueChanged commits without
  // pulling here.
  UpdateData(TRUE);
  for (size_t row = 0; row < table_.params.size(); ++row) WriteRow(queue, position, row);
}

void CSimpleFilterPage::LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) {
  for (size_t row = 0; row < table_.params.size(); ++row) {
    if (!table_.params[row].read) continue;
    ReadRow(queue, position, defaults, row);
    // Each row is clamped as soon as it is read, so AdaptAfterLoad works on values already in
    // range.
    ClampRow(row);
  }
  AdaptAfterLoad(queue, position, defaults, fit);
  // The order depends on whether UpdateControls pulls. If it does, it must wait until the loaded
  // fields are pushed, or it would overwrite them with the controls' old contents. If it doesn't,
  // the rules need only the fields and can run first.
  if (!table_.updatePulls && table_.loadUpdates) UpdateControls();
  UpdateData(FALSE);
  if (table_.updatePulls && table_.loadUpdates) UpdateControls();
}

void CSimpleFilterPage::UpdateControls() {
  // A table without rules returns before the pull too, so callers can't count on this method to
  // refresh the fields.
  if (m_hWnd == nullptr || table_.rules.empty()) return;
  if (table_.updatePulls) UpdateData(TRUE);
  // Rules run in table order, so the last one naming a control decides its state.
  for (const PageRule& rule : table_.rules) {
    const HWND control = ::GetDlgItem(m_hWnd, rule.id);
    if (control != nullptr) ::EnableWindow(control, rule.enabled(*this) ? TRUE : FALSE);
  }
}

void CSimpleFilterPage::RunHandler(PageHandler handler) {
  switch (handler) {
    case PageHandler::ValueChanged:
      CommitChange(0);
      return;
    case PageHandler::ModeChanged:
      UpdateControls();
      CommitChange(0);
      return;
    case PageHandler::ValueEdited:
      // This pull is needed even though UpdateControls may pull again: it covers tables that have
      // updatePulls off or no rules.
      UpdateData(TRUE);
      UpdateControls();
      CommitChange(0);
      return;
    case PageHandler::ValuePulled:
      UpdateData(TRUE);
      CommitChange(0);
      return;
    case PageHandler::None:
    case PageHandler::Own:
      return;
  }
}

BOOL CSimpleFilterPage::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  const bool notification = code == EN_CHANGE || code == BN_CLICKED || code == CBN_SELCHANGE;
  // A non-null info means the framework is only asking for a handler, not delivering a command, so
  // nothing may run here.
  if (info != nullptr || !notification) return CFilterPage2::OnCmdMsg(id, code, extra, info);
  const int row = RowOfControl(id);
  if (row == kBlankRow) {
    // A control outside the table goes to the hook and then on to the base class, so message map
    // entries for it still work. For table rows other than colour buttons these three codes end
    // here.
    OnOwnCommand(id, code);
    return CFilterPage2::OnCmdMsg(id, code, extra, info);
  }
  const PageParam& p = table_.params[static_cast<size_t>(row)];
  // A colour button speaks through its own messages.
  if (p.control == PageControl::Colour) return CFilterPage2::OnCmdMsg(id, code, extra, info);
  // A combo box changes its value by its selection, an edit by its text; the other codes of
  // those controls are no change.
  const bool combo = p.control == PageControl::Combo || p.control == PageControl::ComboData;
  // Passes a combo box only with CBN_SELCHANGE and any other control only with the other two
  // codes; a mismatch is swallowed. A combo box sending BN_CLICKED therefore commits nothing.
  if (combo != (code == CBN_SELCHANGE)) return TRUE;
  if (p.handler == PageHandler::Own) {
    OnOwnCommand(id, code);
  } else {
    RunHandler(p.handler);
  }
  return TRUE;
}

// The colour goes to the first row that has a colour button, and later ones are left alone. Only
// the button is set; the field follows at the next pull. With no colour button, nothing is
// committed.
void CSimpleFilterPage::OnPickedColor(COLORREF colour) {
  for (size_t row = 0; row < table_.params.size(); ++row) {
    if (controls_[row].colour == nullptr) continue;
    controls_[row].colour->SetColor(colour);
    CommitChange(0);
    return;
  }
}

LRESULT CSimpleFilterPage::OnColourMessage(UINT message, WPARAM) {
  if (message == WM_KLU_COLORCHOSEN) CommitChange(0);
  if (message == WM_KLU_PICKSTARTED) BeginColorPick();
  if (message == WM_KLU_PICKENDED) EndColorPick();
  return 0;
}

LRESULT CSimpleFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Caught ahead of the message map, so a derived page changes the handling by overriding
  // OnColourMessage; a map entry for these messages would not be reached.
  if (message == WM_KLU_COLORCHOSEN || message == WM_KLU_PICKSTARTED || message == WM_KLU_PICKENDED)
    return OnColourMessage(message, wParam);
  return CFilterPage2::WindowProc(message, wParam, lParam);
}
