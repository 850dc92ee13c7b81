// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/print/vector_print_dialog.h"

#include <cmath>

#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "platform/print/print_job.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/property_sheet.h"

namespace {

// General page.
constexpr int kPrinterCombo = 21783, kPropertiesButton = 21785;
constexpr int kStatusText = 21779, kTypeText = 21780, kLocationText = 21781;
// The position in this array is the page choice itself, as VectorPageChoice returns it and
// SetVectorPageChoice takes it, so the order must not change.
constexpr int kRangeRadios[3] = {21789, 61100, 61101};  // all pages, the range, the selection
constexpr int kFromSpin = 21782, kToSpin = 21787, kCopiesSpin = 21778, kToFileBox = 21788;
// Options page.
constexpr int kMethodCombo = 21791, kDpiCombo = 21792, kDpiLabel = 21793, kImageDpiCombo = 21794;
constexpr int kScaleSpin = 21796, kScaleLabel = 21797, kFitBox = 21799, kCenterBox = 21790;
constexpr int kCurvesBox = 21798, kPageSetupBox = 21795;
// The method of the combo whose raster resolution can be chosen.
constexpr int kRasterMethodIndex = 4;
// Marks page.
constexpr int kSeparationsBox = 21818;
// The order must match the sepC, sepM, sepY, sepK arrays of the Marks page and kVectorPrintPlates,
// which are all walked with the same index.
constexpr int kPlateBoxes[4] = {21809, 21815, 21819, 21814};  // cyan, magenta, yellow, black
constexpr int kMarksBox = 21816;
// The five marks are the page engine's element mask, its bits 0 to 4 (the draw-state bits 0x20
// to 0x100 and 0x2000 it prints them with): the engine keeps no other bits of the property.
constexpr int kMarkBoxes[5] = {21817, 21811, 21813, 21812, 21810};
// Bits 0 to 4, one for each entry of kMarkBoxes, whose index is the bit number.
constexpr uint32_t kMarkBitsMask = 0x1F;
// The dialog's placeholder of the sheet.
constexpr int kSheetPlaceholder = 21824;

// The document's page-setup option and printer's marks, read or written through its settings.
bool DocumentProperty(IOrvDocument* document, int set, int32_t layer, uint32_t id, int64_t* value) {
  // With set 0 the property is read into value, with 1 it is written from it. A null document or
  // missing layers gives false, and the interface obtained is released before returning.
  IOrvVirtualLayers* layers = nullptr;
  if (!document || FAILED(document->GetVirtualLayers(&layers)) || !layers) return false;
  const bool done = SUCCEEDED(layers->Properties(set, layer, &id, value, 1));
  layers->Release();
  return done;
}

int64_t ReadDocumentProperty(IOrvDocument* document, int32_t layer, uint32_t id) {
  // The result of the call is not looked at: with no document the value stays 0, which the pages
  // show as an unticked box.
  int64_t value = 0;
  DocumentProperty(document, 0, layer, id, &value);
  return value;
}

void WriteDocumentProperty(IOrvDocument* document, int32_t layer, uint32_t id, int64_t value) {
  DocumentProperty(document, 1, layer, id, &value);
}

// The spin is attached to its dialog item before it is configured, and its range is set before its
// value. The range starts at 1, which suits page numbers, copies and the percentage alike.
void SetupSpin(CSpinEdit& spin, CWnd* page, int id, float maximum, const wchar_t* format, int value) {
  spin.SubclassDlgItem(id, page);
  spin.Setup(1, maximum, 1, 0, FALSE, FALSE, FALSE);
  spin.SetFormat(format);
  spin.SetValue(static_cast<float>(value));
}

// The control keeps a float, so the value is rounded: 2.9999 gives 3, where a plain cast would
// give 2.
int SpinValue(CSpinEdit& spin) { return static_cast<int>(std::lround(spin.GetValue())); }

void EnableItem(CWnd* page, int id, bool enabled) {
  if (HWND item = ::GetDlgItem(page->m_hWnd, id)) ::EnableWindow(item, enabled);
}

void EnableSpin(CSpinEdit& spin, bool enabled) {
  spin.EnableWindow(enabled);
  // The arrows are a window of their own and have to be disabled along with the field, or they
  // would still look and act live.
  if (CFloatSpin* buddy = spin.GetSpin()) buddy->EnableWindow(enabled);
}

bool Checked(CWnd* page, int id) { return page->IsDlgButtonChecked(id) == BST_CHECKED; }

void Check(CWnd* page, int id, BOOL on) { page->CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }

void CopyText(HWND from, int fromId, CWnd* to, int toId) {
  wchar_t text[256] = {};
  ::GetDlgItemTextW(from, fromId, text, 256);
  ::SetDlgItemTextW(to->m_hWnd, toId, text);
}

void SaveInt(const wchar_t* name, int value) { KbaSaveRegIntW(kVectorPrintKey, name, value, 0); }

}  // namespace

// Shared by the pages whose controls enable one another: each names its triggering controls in
// ChangesStates and redoes all enabling in UpdateStates. A message handled here does not go on to
// the base class.
BOOL CVectorPrintPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!ChangesStates(LOWORD(wParam), HIWORD(wParam))) return CPropertyPage::OnCommand(wParam, lParam);
  UpdateStates();
  return TRUE;
}

// ---- General ----

void CPrintPage1::Attach(VectorPrintSettings* record, CKCPrintDialog* owner, int pages) {
  // These are borrowed pointers into the dialog that owns the pages. They must be set before the
  // sheet is created, because OnInitDialog uses them.
  settings = record;
  dialog = owner;
  pageCount = pages;
}

BOOL CPrintPage1::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // A page count of 0 would put the maximum below the spins' minimum of 1.
  const float pages = static_cast<float>(std::max(pageCount, 1));
  SetupSpin(fromEdit, this, kFromSpin, pages, L"%3.0f", settings->fromPage);
  SetupSpin(toEdit, this, kToSpin, pages, L"%3.0f", settings->toPage);
  SetupSpin(copiesEdit, this, kCopiesSpin, 999, L"%3.0f", settings->copies);
  const int choice = VectorPageChoice(*settings);
  for (int i = 0; i < 3; ++i) Check(this, kRangeRadios[i], i == choice);
  printers.Attach(::GetDlgItem(m_hWnd, kPrinterCombo));
  // The printer list is copied from the hidden standard combo. ChoosePrinter passes an index
  // straight from one to the other, so both must hold the printers in the same order.
  const HWND standard = ::GetDlgItem(dialog->m_hWnd, kPrintPrinterComboId);
  const int count = static_cast<int>(::SendMessageW(standard, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t name[256] = {};
    ::SendMessageW(standard, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
    printers.AddString(name);
  }
  printers.SetCurSel(static_cast<int>(::SendMessageW(standard, CB_GETCURSEL, 0, 0)));
  CopyPrinterTexts();
  Check(this, kToFileBox, dialog->IsDlgButtonChecked(kPrintToFileId) == BST_CHECKED);
  copiesEdit.SetSel(0, -1);
  copiesEdit.SetFocus();
  // FALSE tells the dialog manager that the focus has been set here. TRUE would move it away from
  // the copies field.
  return FALSE;
}

void CPrintPage1::CopyPrinterTexts() {
  CopyText(dialog->m_hWnd, kPrintStatusId, this, kStatusText);
  CopyText(dialog->m_hWnd, kPrintTypeId, this, kTypeText);
  CopyText(dialog->m_hWnd, kPrintCommentId, this, kLocationText);
}

void CPrintPage1::ChoosePrinter() {
  // Selecting an entry by message raises no CBN_SELCHANGE, so the notification is sent by hand to
  // make the standard dialog switch printers. Sending it synchronously means the new status texts
  // are there when they are copied.
  const HWND standard = ::GetDlgItem(dialog->m_hWnd, kPrintPrinterComboId);
  ::SendMessageW(standard, CB_SETCURSEL, static_cast<WPARAM>(printers.GetCurSel()), 0);
  ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(kPrintPrinterComboId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(standard));
  CopyPrinterTexts();
}

BOOL CPrintPage1::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kPrinterCombo && code == CBN_SELCHANGE) {
    ChoosePrinter();
    return TRUE;
  }
  // The click is passed on to the standard Properties button. It is posted, not sent, so this
  // handler returns before that command runs.
  if (id == kPropertiesButton && code == BN_CLICKED) {
    ::PostMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(kPrintPropertiesId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog->m_hWnd, kPrintPropertiesId)));
    return TRUE;
  }
  if (id == kToFileBox && code == BN_CLICKED) {
    // The hidden standard box is kept in step with this one at each click, so OnOK has nothing to
    // transfer for it.
    Check(dialog, kPrintToFileId, Checked(this, kToFileBox));
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

void CPrintPage1::OnOK() {
  // If no radio button is ticked, the choice falls back to 0, all pages.
  int choice = 0;
  for (int i = 0; i < 3; ++i)
    if (Checked(this, kRangeRadios[i])) choice = i;
  SetVectorPageChoice(*settings, choice);
  // For all pages the spins are ignored and the range becomes 1 to the page count. For a range or
  // the selection the numbers in the spins are taken.
  if (choice == 0) {
    settings->fromPage = 1;
    settings->toPage = pageCount;
  } else {
    settings->fromPage = SpinValue(fromEdit);
    settings->toPage = SpinValue(toEdit);
  }
  settings->copies = SpinValue(copiesEdit);
  SaveInt(kVectorPrintCopies, settings->copies);
  SaveInt(kVectorPrintSelection, choice);
  CPropertyPage::OnOK();
}

// ---- Options ----

BOOL CPrintPage2::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The combos must have their entries before the lines below select one, since selecting in an
  // empty combo fails.
  ExecuteDlgInit(this, MAKEINTRESOURCEW(kTemplateId), AfxGetResourceHandle());
  // printMethod counts from 1 and the combo from 0, so method 5 selects entry 4, the raster
  // method. The two resolution settings are combo indices already.
  SendDlgItemMessageW(m_hWnd, kMethodCombo, CB_SETCURSEL, static_cast<WPARAM>(settings->printMethod - 1), 0);
  SendDlgItemMessageW(m_hWnd, kDpiCombo, CB_SETCURSEL, static_cast<WPARAM>(settings->dpiType), 0);
  SendDlgItemMessageW(m_hWnd, kImageDpiCombo, CB_SETCURSEL, static_cast<WPARAM>(settings->imageReduceDpi), 0);
  SetupSpin(scaleEdit, this, kScaleSpin, 999, L"%3.0f %%", settings->scale);
  Check(this, kFitBox, settings->fitToPage);
  Check(this, kCenterBox, settings->center);
  Check(this, kCurvesBox, settings->textAsCurves);
  // This option lives in the document, not in the print record, so it is read from there, and OnOK
  // writes it back there.
  Check(this, kPageSetupBox, ReadDocumentProperty(settings->document, kLayerPageSetup, kLayerPrintable) != 0);
  // The enabling follows from what the controls show, so it comes after all of them have been
  // filled.
  UpdateStates();
  return TRUE;
}

void CPrintPage2::UpdateStates() {
  const bool raster = SendDlgItemMessageW(m_hWnd, kMethodCombo, CB_GETCURSEL, 0, 0) == kRasterMethodIndex;
  EnableItem(this, kDpiCombo, raster);
  EnableItem(this, kDpiLabel, raster);
  // Fitting to the page settles both scale and centring, so their controls are live only while it
  // is off.
  const bool scaled = !Checked(this, kFitBox);
  EnableSpin(scaleEdit, scaled);
  EnableItem(this, kScaleLabel, scaled);
  EnableItem(this, kCenterBox, scaled);
}

bool CPrintPage2::ChangesStates(int id, int code) const {
  return (id == kMethodCombo && code == CBN_SELCHANGE) || (id == kFitBox && code == BN_CLICKED);
}

void CPrintPage2::OnOK() {
  settings->fitToPage = Checked(this, kFitBox);
  // Fitting overrides the disabled controls: with 250 in the spin and the fit box ticked, the
  // record and the registry get a scale of 100 with centring on, and the 250 is not kept.
  settings->scale = settings->fitToPage ? 100 : SpinValue(scaleEdit);
  settings->center = settings->fitToPage || Checked(this, kCenterBox);
  settings->textAsCurves = Checked(this, kCurvesBox);
  settings->dpiType = static_cast<int>(SendDlgItemMessageW(m_hWnd, kDpiCombo, CB_GETCURSEL, 0, 0));
  settings->imageReduceDpi = static_cast<int>(SendDlgItemMessageW(m_hWnd, kImageDpiCombo, CB_GETCURSEL, 0, 0));
  const int method = static_cast<int>(SendDlgItemMessageW(m_hWnd, kMethodCombo, CB_GETCURSEL, 0, 0));
  // With nothing selected the combo answers -1, and the method stays as it was. Entry 4 becomes
  // method 5. Unlike the other choices here, the method is not saved to the registry.
  if (method >= 0 && method <= 4) settings->printMethod = method + 1;
  WriteDocumentProperty(settings->document, kLayerPageSetup, kLayerPrintable, Checked(this, kPageSetupBox));
  SaveInt(kVectorPrintScale, settings->scale);
  SaveInt(kVectorPrintFit, settings->fitToPage);
  SaveInt(kVectorPrintCenter, settings->center);
  SaveInt(kVectorPrintTextAsCurves, settings->textAsCurves);
  SaveInt(kVectorPrintDpiType, settings->dpiType);
  SaveInt(kVectorPrintImageReduceDpi, settings->imageReduceDpi);
  CPropertyPage::OnOK();
}

// ---- Marks ----

BOOL CPrintPage4::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  Check(this, kSeparationsBox, settings->separations);
  const BOOL plates[4] = {settings->sepC, settings->sepM, settings->sepY, settings->sepK};
  for (int i = 0; i < 4; ++i) Check(this, kPlateBoxes[i], plates[i]);
  const int64_t flags = ReadDocumentProperty(settings->document, kLayerDisplayElements, kLayerElementMask);
  // Shifting by i brings the bit of box i to the bottom: flags of 0x05 tick the first and third
  // boxes.
  for (int i = 0; i < 5; ++i) Check(this, kMarkBoxes[i], (flags >> i) & 1);
  Check(this, kMarksBox, ReadDocumentProperty(settings->document, kLayerDisplayElements, kLayerPrintable) != 0);
  UpdateStates();
  return TRUE;
}

void CPrintPage4::UpdateStates() {
  // Two independent master boxes: one governs the four plates, the other the five marks. Disabled
  // boxes keep their ticks, and OnOK still stores them.
  const bool separations = Checked(this, kSeparationsBox), marks = Checked(this, kMarksBox);
  for (int id : kPlateBoxes) EnableItem(this, id, separations);
  for (int id : kMarkBoxes) EnableItem(this, id, marks);
}

bool CPrintPage4::ChangesStates(int id, int code) const {
  return (id == kSeparationsBox || id == kMarksBox) && code == BN_CLICKED;
}

void CPrintPage4::OnOK() {
  settings->separations = Checked(this, kSeparationsBox);
  // Pointers to the fields let the same index store each plate in the record and, further down,
  // save it under its registry name.
  BOOL* plates[4] = {&settings->sepC, &settings->sepM, &settings->sepY, &settings->sepK};
  for (int i = 0; i < 4; ++i) *plates[i] = Checked(this, kPlateBoxes[i]);
  // The five mark bits are cleared and then set again from the boxes: 0x13 with the first and
  // third boxes ticked becomes 0x05. The mask is widened to 64 bits before it is inverted, or the
  // upper half of the flags would be cleared as well.
  int64_t flags = ReadDocumentProperty(settings->document, kLayerDisplayElements, kLayerElementMask) & ~int64_t{kMarkBitsMask};
  for (int i = 0; i < 5; ++i)
    if (Checked(this, kMarkBoxes[i])) flags |= int64_t{1} << i;
  WriteDocumentProperty(settings->document, kLayerDisplayElements, kLayerElementMask, flags);
  WriteDocumentProperty(settings->document, kLayerDisplayElements, kLayerPrintable, Checked(this, kMarksBox));
  SaveInt(kVectorPrintSeparations, settings->separations);
  for (int i = 0; i < 4; ++i) SaveInt(kVectorPrintPlates[i], *plates[i]);
  CPropertyPage::OnOK();
}

// ---- The dialog ----

CKCPrintDialog::CKCPrintDialog(int pages, int current, IOrvDocument* doc)
    : CPrintDialog(FALSE, PD_USEDEVMODECOPIESANDCOLLATE, nullptr),
      pageCount(pages),
      currentPage(current),
      document(doc) {}

BOOL CKCPrintDialog::OnInitDialog() {
  // The base class goes first, because the General page copies its printer list and texts from the
  // standard controls.
  CPrintDialog::OnInitDialog();
  // The record is loaded and attached before the sheet exists, since creating the sheet can
  // initialise pages that read it at once.
  printSettings = LoadVectorPrintSettings(currentPage, document);
  general.Attach(&printSettings, this, pageCount);
  options.Attach(&printSettings);
  poster.Attach(&printSettings, this);
  marks.Attach(&printSettings);
  // The casts give the four page classes one common pointer type for the list. The order here is
  // the order of the tabs.
  for (CPropertyPage* page : {static_cast<CPropertyPage*>(&general), static_cast<CPropertyPage*>(&options),
                              static_cast<CPropertyPage*>(&poster), static_cast<CPropertyPage*>(&marks)})
    AddPageEx(&sheet, page);
  // The sheet is a child window inside this dialog, and WS_EX_CONTROLPARENT lets the Tab key move
  // into its pages.
  CreatePropertySheetEx(&sheet, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT);
  RECT placeholder{};
  if (HWND area = ::GetDlgItem(m_hWnd, kSheetPlaceholder)) ::GetClientRect(area, &placeholder);
  if (sheet.m_hWnd) {
    ::SetWindowPos(sheet.m_hWnd, HWND_TOP, 0, 0, placeholder.right + 10, placeholder.bottom + 12, SWP_NOACTIVATE);
    HideCoveredControls();
  }
  // FALSE leaves the focus where the page put it.
  return FALSE;
}

// The template's standard controls and the placeholder share the sheet's place: siblings that
// do not clip each other, any of which would paint over the sheet. They are hidden, and keep
// working for the General page, which reads and sets them.
void CKCPrintDialog::HideCoveredControls() {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    // OK and Cancel remain visible as the dialog's own buttons. A hidden control still answers
    // messages, which the General page relies on.
    if (child != sheet.m_hWnd && id != IDOK && id != IDCANCEL) ::ShowWindow(child, SW_HIDE);
  }
}

void CKCPrintDialog::OnOK() {
  // Pressing the sheet's OK first makes the pages write their controls into printSettings and the
  // registry. The base class then closes the dialog, after which the controls can no longer be
  // read.
  if (sheet.m_hWnd) ::SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
  CPrintDialog::OnOK();
}

// Builds a device context for the chosen printer with the settings picked in the dialog. It is
// null when no printer is selected, and otherwise the caller has to delete it.
HDC CKCPrintDialog::MakePrinterDC() {
  const CString device = GetDeviceName();
  if (device.IsEmpty()) return nullptr;
  return CreateDCW(L"WINSPOOL", device.GetString(), nullptr, GetDevMode());
}
