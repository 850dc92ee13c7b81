// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/print/editor_print.h"

#include "klu/utils/stored_window_size.h"

#include <algorithm>
#include <cwchar>
#include <initializer_list>

#include "kba/direct_items.h"
#include "kba/registry.h"
#include "kba/text_templates.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/dc.h"
#include "platform/print/print_job.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/combobox.h"
#include "platform/ui/font_dialog.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Runs the print dialog with a photo layout on top, around one shared settings object. A user's
// change flows from the controls into the settings, on to the preview that places the photo, and
// back into the size and position fields; a preset or a change of unit flows the other way, from
// the settings to the controls. Lengths are kept in micrometres and converted only for display.
// While the code itself writes to controls, the filling flag keeps the resulting notifications
// from being taken for user input. OK copies the preview's rectangles into members, where they can
// still be read once the windows are gone.
constexpr wchar_t kKey[] = L"Dialogs\\Print";

// Controls of the template.
constexpr int kPresetCombo = 20687, kSavePreset = 20690, kDeletePreset = 20689, kDefaultPreset = 20688;
constexpr int kSizeFit = 20696, kSizeActual = 20694, kSizeCustom = 20695;
constexpr int kFitCombo = 20678, kWidthEdit = 20702, kHeightEdit = 20679;
constexpr int kPosAligned = 20685, kPosExplicit = 20684, kAlignCombo = 20683, kLeftEdit = 20681, kTopEdit = 20698;
constexpr int kUnitsCombo = 20700, kAutoRotate = 20667, kCaptionCheck = 20668, kCaptionTemplate = 20672;
constexpr int kFieldButton = 20674, kFontButton = 20673, kCaptionPosCombo = 20675, kCaptionAlignCombo = 20669;
constexpr int kPreviewPlaceholder = 20692, kPresetLabel = 20691, kSeparator = 20677;
constexpr int kDividers[] = {20697, 20686, 20693};
// The position buttons in the order of the moves: left edge, horizontal centre, right edge,
// top edge, vertical centre, bottom edge, centre.
constexpr int kMoveButtons[] = {20662, 20661, 20663, 20666, 20665, 20664, 20660};

// In these text arrays an entry's position is the value that the settings keep for its combo, so
// reordering one changes what existing settings mean. RefreshFromSettings, for example, takes
// units == 1, the second entry of kUnitTexts, as inches.
constexpr UINT kFitTexts[] = {31147, 31146};
constexpr UINT kAlignTexts[] = {31137, 31134, 31140, 31136, 31133, 31139, 31135, 31132, 31138};
constexpr UINT kUnitTexts[] = {31632, 31628};
constexpr UINT kCaptionPosTexts[] = {31145, 31144};
constexpr UINT kCaptionAlignTexts[] = {31142, 31141, 31143};
constexpr UINT kMillimetreSuffix = 31633, kInchSuffix = 31629;

// The field of the information-field dialog that the caption template comes from.
constexpr int kCaptionFieldKind = 8;

template <size_t N>
void FillCombo(CComboBox& combo, const UINT (&texts)[N]) {
  for (UINT id : texts) combo.AddString(LoadText(id).c_str());
}

bool IsOneOf(int id, std::initializer_list<int> ids) {
  for (int candidate : ids)
    if (candidate == id) return true;
  return false;
}

// Without a printer DC the sheet is the DEVMODE's paper (tenths of a millimetre, portrait,
// turned by its orientation), all of it printable, counted at 254 dots per inch so that one
// pixel is one tenth of a millimetre.
bool MetricsOfPaper(const DEVMODEW* devmode, PrinterPageMetrics* m) {
  // A DEVMODE without explicit paper dimensions is refused and leaves the metrics untouched, so
  // the caller must not use them after false.
  if (!devmode || devmode->dmPaperWidth <= 0 || devmode->dmPaperLength <= 0) return false;
  const bool landscape = devmode->dmOrientation == DMORIENT_LANDSCAPE;
  m->dpiX = m->dpiY = 254;
  // A4 is stored as 2100 by 2970; in landscape the two change places and the sheet becomes 2970
  // wide and 2100 high.
  m->physicalWidth = landscape ? devmode->dmPaperLength : devmode->dmPaperWidth;
  m->physicalHeight = landscape ? devmode->dmPaperWidth : devmode->dmPaperLength;
  m->printable = RECT{0, 0, m->physicalWidth, m->physicalHeight};
  return true;
}

}  // namespace

// A null path becomes an empty string, which the caption code takes to mean that there is no file.
// The image handle is only borrowed and must outlive the dialog.
CEditorPrint::CEditorPrint(CWnd* parent, HIMAGE photo, const wchar_t* filePath)
    : CPrintDialog(FALSE, PD_USEDEVMODECOPIESANDCOLLATE, parent), image(photo), path(filePath ? filePath : L"") {
  ResetPhotoPrintSettings(settings);
}

CEditorPrint::~CEditorPrint() = default;


// ---- Opening ----

BOOL CEditorPrint::OnInitDialog() {
  CPrintDialog::OnInitDialog();
  presetCombo.Attach(::GetDlgItem(m_hWnd, kPresetCombo));
  CPresetManager::Attach(this, &presetCombo, GetDlgItem(kDeletePreset), kKey, TRUE);
  ::CheckDlgButton(m_hWnd, kAutoRotate, settings.autoRotate ? BST_CHECKED : BST_UNCHECKED);
  preview.SetSettings(&settings);
  // Needs settings.autoRotate to be final, because reading the geometry may turn the paper in the
  // dialog's DEVMODE.
  ReadPrinterGeometry();
  // The height always follows from the width and the photo's proportions, so a height kept from a
  // photo of another shape is not used.
  settings.imageHeight = PhotoPrintHeightForWidth(settings.imageWidth, KIMWidth(image), KIMHeight(image));
  RECT placeholder{};
  if (TakePlaceholder(m_hWnd, kPreviewPlaceholder, &placeholder)) preview.Create(this, placeholder, image);
  CreateControls();
  // The anchors are recorded from the template's layout, so this has to come after the preview and
  // the edits exist and before the stored window size is applied.
  AnchorControls();
  RestoreWindowSize();
  RefreshFromSettings();
  // The flag starts at 1 and drops only here, so edit notifications and size changes caused by the
  // set-up are not treated as the user's.
  filling = 0;
  return TRUE;
}

void CEditorPrint::CreateControls() {
  fitCombo.Attach(::GetDlgItem(m_hWnd, kFitCombo));
  alignCombo.Attach(::GetDlgItem(m_hWnd, kAlignCombo));
  unitsCombo.Attach(::GetDlgItem(m_hWnd, kUnitsCombo));
  captionPosCombo.Attach(::GetDlgItem(m_hWnd, kCaptionPosCombo));
  captionAlignCombo.Attach(::GetDlgItem(m_hWnd, kCaptionAlignCombo));
  FillCombo(fitCombo, kFitTexts);
  FillCombo(alignCombo, kAlignTexts);
  FillCombo(unitsCombo, kUnitTexts);
  FillCombo(captionPosCombo, kCaptionPosTexts);
  FillCombo(captionAlignCombo, kCaptionAlignTexts);
  // Range, step and format are only initial values here; RefreshFromSettings replaces them with
  // those of the chosen unit. The position edits below accept negative numbers, so the photo may
  // start outside the sheet's left or top edge.
  widthEdit.CreateFromPlaceholder(kWidthEdit, this, 0, 5000, 1, L"%3.3f", 0, FALSE);
  heightEdit.CreateFromPlaceholder(kHeightEdit, this, 0, 5000, 1, L"%3.3f", 0, FALSE);
  leftEdit.CreateFromPlaceholder(kLeftEdit, this, -5000, 5000, 1, L"%3.3f", 0, FALSE);
  topEdit.CreateFromPlaceholder(kTopEdit, this, -5000, 5000, 1, L"%3.3f", 0, FALSE);
  for (CExtSpinEdit* edit : {&widthEdit, &heightEdit, &leftEdit, &topEdit}) edit->SetNotifyDelay(0);
}

void CEditorPrint::AnchorControls() {
  const HWND dialog = m_hWnd;
  resizeStack.AddWindow(&preview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (int id : {kPresetLabel, kPresetCombo, kSavePreset, kDeletePreset, kDefaultPreset})
    resizeStack.AddDlgItem(dialog, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  for (int id : kMoveButtons) resizeStack.AddDlgItem(dialog, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  resizeStack.AddDlgItem(dialog, kSeparator, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddDlgItem(dialog, IDOK, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddDlgItem(dialog, IDCANCEL, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  // The settings column on the right: every other control right of the preview.
  RECT previewRect{};
  ::GetWindowRect(preview.m_hWnd, &previewRect);
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(child, &r);
    const int id = ::GetDlgCtrlID(child);
    // These are skipped because they are already anchored or, for the preview, handled above. The
    // preset and move buttons are not skipped by id: they avoid a second anchor only as long as
    // the template places them left of the preview's right edge.
    if (child == preview.m_hWnd || id == IDOK || id == IDCANCEL || id == kSeparator) continue;
    if (r.left >= previewRect.right) resizeStack.AddWindow(child, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  }
}

void CEditorPrint::RestoreWindowSize() {
  // Taken before the stored size is applied, so it holds the template's own size. That size later
  // serves as the minimum, both for ordinary resizing and for dragging the grip.
  GetWindowRect(&openingRect);
  saveSizeAtClose = RestoreStoredWindowSize(m_hWnd, kKey);
}

// ---- The printer ----

bool CEditorPrint::MakePrinterMetrics(PrinterPageMetrics* metrics) {
  DEVMODEW* devmode = GetDevMode();
  const CString device = GetDeviceName();
  HDC dc = device.IsEmpty() ? nullptr : CreateDCW(L"WINSPOOL", device.GetString(), nullptr, devmode);
  if (!dc) return false;
  *metrics = ReadPrinterPageMetrics(dc);
  // With the switch off, rotated keeps its last value, which is why OnOK tests the switch as well.
  if (settings.autoRotate) {
    rotated = PaperNeedsTurn(metrics->physicalWidth, metrics->physicalHeight, KIMWidth(image), KIMHeight(image));
    if (rotated && devmode) {
      // The change goes into the dialog's own DEVMODE, so the turned paper is also what the
      // printing command gets. The DM_ORIENTATION bit tells the driver that dmOrientation is to be
      // honoured.
      devmode->dmFields |= DM_ORIENTATION;
      devmode->dmOrientation = devmode->dmOrientation == DMORIENT_PORTRAIT ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      forcedOrientation = devmode->dmOrientation;
      // A DC keeps the orientation it was created with, so a second one is needed to measure the
      // turned sheet. If it cannot be created, the first measurements stay in place and the result
      // is still true.
      DeleteDC(dc);
      dc = CreateDCW(L"WINSPOOL", device.GetString(), nullptr, devmode);
      if (dc) *metrics = ReadPrinterPageMetrics(dc);
    }
  }
  if (dc) DeleteDC(dc);
  return true;
}

void CEditorPrint::ReadPrinterGeometry() {
  PrinterPageMetrics metrics;
  // The printer is asked first, then the paper in the DEVMODE. If neither gives a sheet, the
  // preview keeps the geometry it had.
  if (!MakePrinterMetrics(&metrics) && !MetricsOfPaper(GetDevMode(), &metrics)) return;
  preview.SetPrinterGeometry(metrics);
}

// ---- Dialog data ----

void CEditorPrint::DoDataExchange(CDataExchange* pDX) {
  CPrintDialog::DoDataExchange(pDX);
  DDX_Check(pDX, kPrintToFileId, settings.printToFile);
  // DDX_Radio is given the first button of a group and exchanges the index within that group,
  // counted in the template's tab order. The ids themselves do not follow that order, so they
  // cannot be used to work out the value.
  DDX_Radio(pDX, kSizeFit, settings.sizeType);
  DDX_CBIndex(pDX, kFitCombo, settings.fitType);
  DDX_Radio(pDX, kPosAligned, settings.posType);
  DDX_CBIndex(pDX, kAlignCombo, settings.posAlign);
  DDX_Check(pDX, kAutoRotate, settings.autoRotate);
  DDX_Check(pDX, kCaptionCheck, settings.caption);
  DDX_CBIndex(pDX, kCaptionPosCombo, settings.captionPos);
  DDX_CBIndex(pDX, kCaptionAlignCombo, settings.captionAlign);
  DDX_CBIndex(pDX, kUnitsCombo, settings.units);
  DDX_ExtSpinEditFloat(pDX, widthEdit, width);
  DDX_ExtSpinEditFloat(pDX, heightEdit, height);
  DDX_ExtSpinEditFloat(pDX, leftEdit, left);
  DDX_ExtSpinEditFloat(pDX, topEdit, top);
}

void CEditorPrint::ShowPlacedSize() {
  // The preview must already have the current settings, since its rectangle is the source here.
  // Only the settings and the member values change; the edits show them after the next
  // UpdateData(FALSE). With a unit factor of 1000, a placed width of 152400 becomes 152.4.
  const RECT placed = preview.GetImageRect();
  settings.imageWidth = placed.right - placed.left;
  settings.imageHeight = placed.bottom - placed.top;
  width = static_cast<float>(settings.imageWidth) / UnitFactor();
  height = static_cast<float>(settings.imageHeight) / UnitFactor();
}

void CEditorPrint::ShowPlacedCorner() {
  const RECT placed = preview.GetImageRect();
  settings.imageLeft = placed.left;
  settings.imageTop = placed.top;
  left = static_cast<float>(settings.imageLeft) / UnitFactor();
  top = static_cast<float>(settings.imageTop) / UnitFactor();
}

void CEditorPrint::OnSettingsChanged() {
  // The earlier value is restored at the end instead of 0, so a call made while a caller has the
  // flag raised does not lower it too soon.
  const int wasFilling = filling;
  filling = 1;
  UpdateData(TRUE);
  CString copies;
  GetDlgItemText(kPrintCopiesId, copies);
  // The copies field belongs to the base dialog and is read as text. An empty or non-numeric field
  // gives 0.
  settings.copies = static_cast<int>(std::wcstol(copies.GetString(), nullptr, 10));
  settings.imageWidth = PhotoPrintLengthFromUnit(width, settings.units);
  settings.imageHeight = PhotoPrintLengthFromUnit(height, settings.units);
  settings.imageLeft = PhotoPrintLengthFromUnit(left, settings.units);
  settings.imageTop = PhotoPrintLengthFromUnit(top, settings.units);
  UpdateDeleteButton();
  preview.SetSettings(&settings);
  // For sizes other than custom, and positions other than explicit, the numbers just read from the
  // edits are not the user's choice. The preview has worked out the real ones from the new
  // settings, and they replace what was read.
  if (settings.sizeType != kPrintSizeCustom) ShowPlacedSize();
  if (settings.posType != kPrintPosExplicit) ShowPlacedCorner();
  UpdateData(FALSE);
  filling = wasFilling;
}

void CEditorPrint::RefreshFromSettings() {
  const int wasFilling = filling;
  filling = 1;
  SetDlgItemInt(kPrintCopiesId, static_cast<UINT>(settings.copies), FALSE);
  SetDlgItemText(kCaptionTemplate, settings.captionTemplate.c_str());
  const bool inches = settings.units == 1;
  const std::wstring format = std::wstring(inches ? L"%3.3f " : L"%3.2f ") + LoadText(inches ? kInchSuffix : kMillimetreSuffix);
  const float step = inches ? 0.1f : 1.0f;
  // The limits are about the same length in both units: 200 inches are 5080 mm. They are set
  // before the values are written below, so a width of 1000 mm does not meet the limit of 200
  // meant for inches.
  const float range = inches ? 200.0f : 5000.0f;
  for (CExtSpinEdit* edit : {&widthEdit, &heightEdit}) {
    edit->SetRange(0, range);
    edit->SetStepAndFormat(step, format.c_str());
  }
  for (CExtSpinEdit* edit : {&leftEdit, &topEdit}) {
    edit->SetRange(-range, range);
    edit->SetStepAndFormat(step, format.c_str());
  }
  UpdateEditValues();
  UpdateData(FALSE);
  UpdateControlStates();
  filling = wasFilling;
}

void CEditorPrint::UpdateEditValues() {
  const int u = UnitFactor();
  if (settings.sizeType == kPrintSizeCustom) {
    width = static_cast<float>(settings.imageWidth) / u;
    // A photo of 3000 by 2000 pixels at a width of 150 gets a height of 100. A photo without width
    // gives 0 instead of a division by zero. Adding 0.5 below rounds the stored height to the
    // nearest whole unit.
    height = KIMWidth(image) > 0 ? static_cast<float>(KIMHeight(image)) * width / KIMWidth(image) : 0;
    settings.imageHeight = static_cast<int>(height * u + 0.5f);
  } else {
    ShowPlacedSize();
  }
  if (settings.posType == kPrintPosExplicit) {
    left = static_cast<float>(settings.imageLeft) / u;
    top = static_cast<float>(settings.imageTop) / u;
  } else {
    ShowPlacedCorner();
  }
}

void CEditorPrint::UpdateControlStates() {
  // A photo fitted to the page leaves no position to choose, so the position controls are enabled
  // only for the actual and custom sizes, and then only those of the chosen position type.
  const bool sized = settings.sizeType == kPrintSizeActual || settings.sizeType == kPrintSizeCustom;
  const bool aligned = sized && settings.posType == kPrintPosAligned;
  const bool explicitly = sized && settings.posType == kPrintPosExplicit;
  ::EnableWindow(::GetDlgItem(m_hWnd, kFitCombo), settings.sizeType == kPrintSizeFit);
  widthEdit.Enable(settings.sizeType == kPrintSizeCustom);
  heightEdit.Enable(settings.sizeType == kPrintSizeCustom);
  ::EnableWindow(::GetDlgItem(m_hWnd, kPosAligned), sized);
  ::EnableWindow(::GetDlgItem(m_hWnd, kPosExplicit), sized);
  ::EnableWindow(::GetDlgItem(m_hWnd, kAlignCombo), aligned);
  leftEdit.Enable(explicitly);
  topEdit.Enable(explicitly);
  for (int id : {kCaptionTemplate, kFieldButton, kFontButton, kCaptionPosCombo, kCaptionAlignCombo})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), settings.caption);
}

// ---- Handlers ----

void CEditorPrint::LinkAspect(bool widthEdited) {
  const int wasFilling = filling;
  filling = 1;
  const float w = static_cast<float>(KIMWidth(image)), h = static_cast<float>(KIMHeight(image));
  // Writing the other edit raises its own change notification; without the flag the two edits
  // would keep driving each other. For a 3000 by 2000 photo, typing a width of 12 sets the height
  // to 8, and typing a height of 10 sets the width to 15.
  if (widthEdited && w > 0) heightEdit.SetValue(h * widthEdit.GetValue() / w);
  if (!widthEdited && h > 0) widthEdit.SetValue(w * heightEdit.GetValue() / h);
  filling = wasFilling;
  OnSettingsChanged();
}

void CEditorPrint::MoveImageTo(int kind) {
  preview.MoveImage(kind);
  // After a move the place is a fixed one, so both types switch to the free choices. Otherwise the
  // next OnSettingsChanged would place the photo by the old fit or alignment and undo the move.
  settings.sizeType = kPrintSizeCustom;
  settings.posType = kPrintPosExplicit;
  const int wasFilling = filling;
  filling = 1;
  ShowPlacedCorner();
  UpdateData(FALSE);
  UpdateControlStates();
  filling = wasFilling;
}

void CEditorPrint::ExpandCaption() {
  // One extra character leaves room for the terminator. The buffer starts out all zeros, so if no
  // source can be made below, the caption text ends up empty.
  std::wstring output(kPhotoCaptionMaxLength + 1, L'\0');
  const wchar_t* sources[] = {settings.captionTemplate.c_str()};
  wchar_t* outputs[] = {output.data()};
  const size_t capacities[] = {output.size()};
  // The file's own item through the application's media context; without one, an item made
  // from the image (and the path when there is one).
  tagKdaContext* context = GetAppMediaContext();
  if (!path.empty() && context) {
    Kda::ReplaceExifInStringsW(context, path.c_str(), 1, sources, outputs, capacities, 0, nullptr, 0, 0, nullptr);
  } else if (IKdaItem* item = KdaCreateDirectKdaItem(image, path.empty() ? nullptr : path.c_str())) {
    Kda::ReplaceExifInStringsW(item, 1, sources, outputs, capacities, 0, nullptr, 0, 0, nullptr);
    item->Release();
  }
  // Cuts the string at the first terminator; otherwise the unused zeros of the buffer would stay
  // part of the caption text.
  output.resize(wcsnlen(output.c_str(), output.size()));
  settings.captionText = output;
}

void CEditorPrint::ChooseCaptionFont() {
  // The font dialog edits a copy, so cancelling leaves the caption font as it was.
  LOGFONTW font = settings.captionFont;
  CHOOSEFONTW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = m_hWnd;
  choose.lpLogFont = &font;
  choose.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  if (!ChooseFontW(&choose)) return;
  settings.captionFont = font;
  OnSettingsChanged();
}

void CEditorPrint::PickCaptionField() {
  IKdaItem* item = KdaCreateDirectKdaItem(image, path.empty() ? nullptr : path.c_str());
  InsertTextAtCaret(this, kCaptionFieldKind, 0, kCaptionTemplate, item, nullptr);
  if (item) item->Release();
}

BOOL CEditorPrint::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPrintPropertiesId || (id == kPrintPrinterComboId && code == CBN_SELCHANGE)) {
    // The base dialog has to handle the change first: only then do its device name and DEVMODE
    // describe the new choice that the geometry is read from.
    Default();
    ReadPrinterGeometry();
    OnSettingsChanged();
    return TRUE;
  }
  if (id == kPrintToFileId && code == BN_CLICKED) {
    Default();
    OnSettingsChanged();
    return TRUE;
  }
  if (code == EN_CHANGE) {
    if (filling) return CPrintDialog::OnCommand(wParam, lParam);
    if (id == kWidthEdit || id == kHeightEdit) {
      LinkAspect(id == kWidthEdit);
    } else if (id == kLeftEdit || id == kTopEdit || id == kPrintCopiesId) {
      OnSettingsChanged();
    } else if (id == kCaptionTemplate) {
      // The template is not part of DoDataExchange, so it is fetched here, and the caption is
      // expanded before the preview draws it.
      CString text;
      GetDlgItemText(kCaptionTemplate, text);
      settings.captionTemplate = text.GetString();
      ExpandCaption();
      preview.SetSettings(&settings);
    }
    return CPrintDialog::OnCommand(wParam, lParam);
  }
  if (code == CBN_SELCHANGE) {
    if (id == kPresetCombo) {
      ApplySelected();
      preview.SetSettings(&settings);
      return TRUE;
    }
    if (id == kUnitsCombo) {
      // Only the display changes, so the edits must not be read here: OnSettingsChanged would take
      // a 25.4 still shown in millimetres for 25.4 inches. The refresh recomputes the numbers from
      // the stored micrometres.
      settings.units = unitsCombo.GetCurSel();
      RefreshFromSettings();
      return TRUE;
    }
    if (IsOneOf(id, {kFitCombo, kAlignCombo, kCaptionPosCombo, kCaptionAlignCombo})) {
      OnSettingsChanged();
      return TRUE;
    }
  }
  if (code != BN_CLICKED) return CPrintDialog::OnCommand(wParam, lParam);
  for (int kind = 0; kind < 7; ++kind) {
    if (id != kMoveButtons[kind]) continue;
    MoveImageTo(kind);
    return TRUE;
  }
  if (IsOneOf(id, {kSizeFit, kSizeActual, kSizeCustom, kPosAligned, kPosExplicit, kCaptionCheck})) {
    OnSettingsChanged();
    UpdateControlStates();
    return TRUE;
  }
  if (id == kAutoRotate) {
    // Read directly, because the geometry depends on it and is read before OnSettingsChanged
    // fetches the other controls.
    settings.autoRotate = ::IsDlgButtonChecked(m_hWnd, kAutoRotate) == BST_CHECKED;
    ReadPrinterGeometry();
    OnSettingsChanged();
    return TRUE;
  }
  if (id == kSavePreset) SaveAs();
  if (id == kDeletePreset) DeleteSelected();
  if (id == kDefaultPreset) SelectDefault();
  if (id == kDeletePreset || id == kDefaultPreset) preview.SetSettings(&settings);
  if (id == kFontButton) ChooseCaptionFont();
  if (id == kFieldButton) PickCaptionField();
  if (IsOneOf(id, {kSavePreset, kDeletePreset, kDefaultPreset, kFontButton, kFieldButton})) return TRUE;
  return CPrintDialog::OnCommand(wParam, lParam);
}

void CEditorPrint::OnOK() {
  // Not lowered again, since the dialog is closing and late notifications should no longer change
  // the settings.
  filling = 1;
  UpdateData(TRUE);
  SaveLastUsed();
  imageRect = preview.GetImageRect();
  printableRect = preview.GetPrintableRect();
  captionRect = preview.GetCaptionRect();
  // An orientation is reported only if the switch is on and the last reading found that the paper
  // needed turning.
  if (!settings.autoRotate || !rotated) forcedOrientation = 0;
  FreeItemData();
  CPrintDialog::OnOK();
}

// The combo's entries are gone by the time the dialog hears it is destroyed: their key names
// are freed while they still stand.
void CEditorPrint::OnCancel() {
  FreeItemData();
  CPrintDialog::OnCancel();
}

// ---- Presets ----

void CEditorPrint::LoadSettings(CString key, BOOL useDefaults, BOOL) {
  LoadPhotoPrintSettings(key.GetString(), useDefaults != FALSE, settings);
  // The expanded text depends on the template just loaded and on this photo, so it is made anew
  // after each load.
  ExpandCaption();
}

void CEditorPrint::SaveSettings(CString key, BOOL) { SavePhotoPrintSettings(key.GetString(), settings); }

void CEditorPrint::OnPresetApplied() { RefreshFromSettings(); }

// ---- Window ----

bool CEditorPrint::OverGrip(POINT client) const {
  RECT area{};
  ::GetClientRect(m_hWnd, &area);
  // With small icons 16 pixels wide, the grip is the 14 by 14 pixel square in the corner of the
  // client area.
  const int side = GetSystemMetrics(SM_CXSMICON) - 2;
  return client.x >= area.right - side && client.y >= area.bottom - side && client.x < area.right &&
         client.y < area.bottom;
}

bool CEditorPrint::HandleGripMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (message == WM_PAINT) {
    *result = CPrintDialog::WindowProc(message, wParam, lParam);
    RECT area{};
    ::GetClientRect(m_hWnd, &area);
    // The base has finished painting by now, so the grip is drawn on top through a separate DC.
    // Its rectangle is kept so that WM_SIZE can erase it from the old corner.
    const HDC dc = ::GetDC(m_hWnd);
    gripRect = theThemeManager.DrawSizeGrip(POINT{area.right - 1, area.bottom - 1}, dc, FALSE);
    ::ReleaseDC(m_hWnd, dc);
    return true;
  }
  if (message == WM_LBUTTONDOWN && OverGrip(at)) {
    RECT window{};
    GetWindowRect(&window);
    POINT screen = at;
    ::ClientToScreen(m_hWnd, &screen);
    // Keeps the corner at the same distance from the cursor, so the window does not jump when the
    // drag starts. With the right edge at 800 and the cursor at 795 the offset is 5; moving the
    // cursor to 845 puts the edge at 850.
    gripOffset = POINT{window.right - screen.x, window.bottom - screen.y};
    draggingGrip = true;
    ::SetCapture(m_hWnd);
    *result = 0;
    return true;
  }
  if (message == WM_MOUSEMOVE && draggingGrip) {
    RECT window{};
    GetWindowRect(&window);
    POINT screen = at;
    ::ClientToScreen(m_hWnd, &screen);
    const int width = std::max(screen.x + gripOffset.x - window.left, openingRect.right - openingRect.left);
    const int height = std::max(screen.y + gripOffset.y - window.top, openingRect.bottom - openingRect.top);
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    *result = 0;
    return true;
  }
  if (message == WM_LBUTTONUP && draggingGrip) {
    draggingGrip = false;
    ::ReleaseCapture();
    *result = 0;
    return true;
  }
  if (message == WM_SETCURSOR) {
    // This message carries no coordinates in lParam, so the cursor's position is asked for. Away
    // from the grip, false lets the base choose the cursor.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    if (!draggingGrip && !OverGrip(cursor)) return false;
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENWSE));
    *result = TRUE;
    return true;
  }
  return false;
}

LRESULT CEditorPrint::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT handled = 0;
  if (HandleGripMessage(message, wParam, lParam, &handled)) return handled;
  // Until the opening size is known the rectangle is empty, and the base answers the message.
  if (message == WM_GETMINMAXINFO && openingRect.right > openingRect.left) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize = POINT{openingRect.right - openingRect.left, openingRect.bottom - openingRect.top};
    return 0;
  }
  if (message == WM_SIZE && m_hWnd) {
    ::InvalidateRect(m_hWnd, &gripRect, TRUE);
    resizeStack.Resize(this);
    // A resize counts as the user's, and so worth storing, only when it does not happen during
    // filling.
    if (!filling) saveSizeAtClose = TRUE;
    RECT area{};
    ::GetClientRect(m_hWnd, &area);
    const int side = GetSystemMetrics(SM_CXSMICON) - 2;
    const RECT moved{area.right - side, area.bottom - side, area.right, area.bottom};
    ::InvalidateRect(m_hWnd, &moved, TRUE);
  }
  if (message == WM_DESTROY) {
    // The window still exists during WM_DESTROY, so its size can be read. The combos are then
    // detached because the dialog destroys their windows itself, and the wrappers must not keep
    // the handles.
    if (saveSizeAtClose) StoreWindowSize(m_hWnd, kKey);
    for (CComboBox* combo : {&presetCombo, &fitCombo, &alignCombo, &unitsCombo, &captionPosCombo, &captionAlignCombo})
      combo->Detach();
  }
  return CPrintDialog::WindowProc(message, wParam, lParam);
}
