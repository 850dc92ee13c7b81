// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf_config_dialog.h"

#include <cmath>

#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

// Holds the choices for PDF output, keeps them in the registry under the caller's key and lets the
// user edit them. The constructor loads them into the members, so they can be read without showing
// the dialog. When it is shown, OnInitDialog copies the members to the controls, and OK copies the
// controls back before saving. Most choices are stored as indexes into tables, and the same index
// serves the registry, the combo box and the table, so their orders must agree.
constexpr int kTransparencyDpis[] = {96, 150, 300, 600};
// The same limits bound the registry read and the quality control, so a loaded quality fits the
// control.
constexpr int kMinQuality = 1, kMaxQuality = 100, kQualityStep = 5;
// The resample methods have no table in this file, so the last index is written out: 0 to 3, four
// methods.
constexpr int kLastResampleMethod = 3;
// Counts the terminating null, so a text field yields at most 1023 characters.
constexpr size_t kTextLength = 1024;

// Controls that OnInitDialog disables for image-only output, the labels included so that they grey
// with their fields.
constexpr int kVectorOnly[] = {CPDFConfigDlg::kCompressFontsId,  CPDFConfigDlg::kTextExportId,
                               CPDFConfigDlg::kTextAsCurvesId,   CPDFConfigDlg::kCompressPageDataId,
                               CPDFConfigDlg::kTransparencyDpiId, CPDFConfigDlg::kFontsLabelId,
                               CPDFConfigDlg::kTextExportLabelId, CPDFConfigDlg::kTransparencyLabelId};

// Takes the length from the array type, so adding an entry to a table also widens the range its
// setting may have: four entries give 3.
template <size_t N>
constexpr int LastIndex(const int (&)[N]) {
  return static_cast<int>(N) - 1;
}

// Copies the text before its buffer is handed back; a null result becomes an empty string.
std::wstring LoadString(const wchar_t* key, const wchar_t* name) {
  wchar_t* text = KbaLoadRegStringW(key, name, L"", 0);
  std::wstring value = text ? text : L"";
  KbaFreeLoadedStringW(text);
  return value;
}

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[kTextLength] = {};
  ::GetDlgItemTextW(dialog, id, text, static_cast<int>(kTextLength));
  return text;
}

// A third, indeterminate state would count as not checked.
BOOL Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void Check(HWND dialog, int id, BOOL on) { ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The chosen index, or `current` when the combo has none chosen.
int Selected(HWND dialog, int id, int current) {
  const LRESULT index = ::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  // CB_ERR is -1; keeping the former value stops it from being stored as a table index.
  return index < 0 ? current : static_cast<int>(index);
}

// An index past the last item clears the combo's choice; Selected then returns the former value,
// which so survives an OK.
void Select(HWND dialog, int id, int index) { ::SendDlgItemMessageW(dialog, id, CB_SETCURSEL, index, 0); }

}  // namespace

CPDFConfigDlg::CPDFConfigDlg(CWnd* parent, const wchar_t* key, BOOL imageOnly)
    : CDialog(kTemplate, parent), key_(key), imageOnly_(imageOnly) {
  // Needs imageOnly_ already set, since DefaultValues depends on it.
  LoadSettings();
}

// Turns the stored index into dots per inch: index 2 gives 300. The index must be 0 to 3.
int CPDFConfigDlg::TransparencyDpi() const { return kTransparencyDpis[values_.transparencyDpi]; }

// Starts from the initial values in Values; image-only output differs just in resampleDpi, which
// is an index into kResampleDpis and not a resolution.
CPDFConfigDlg::Values CPDFConfigDlg::DefaultValues() const {
  Values values;
  if (imageOnly_) values.resampleDpi = 0;
  return values;
}

// Every index is kept within its table, so that a damaged setting never reads outside one.
void CPDFConfigDlg::LoadSettings() {
  const Values d = DefaultValues();
  title_ = LoadString(key_, L"Title");
  subject_ = LoadString(key_, L"Subject");
  keywords_ = LoadString(key_, L"Keywords");
  author_ = LoadString(key_, L"Author");
  // 0 is text export, 1 is text as curves, matching the two radio buttons.
  values_.textExportMethod = KbaLoadRegIntW(key_, L"TextExportMethod", d.textExportMethod, 0, 1, 0);
  values_.trueColourCompression =
      KbaLoadRegIntW(key_, L"BMPCompress24b", d.trueColourCompression, 0, LastIndex(kTrueColourFilters), 0);
  values_.otherCompression =
      KbaLoadRegIntW(key_, L"BMPCompressOther", d.otherCompression, 0, LastIndex(kOtherFilters), 0);
  values_.viewResult = KbaLoadRegBOOLW(key_, L"ViewResultInReader", d.viewResult, 0) != 0;
  values_.smoothBitmaps = KbaLoadRegBOOLW(key_, L"SmoothBitmapsInReader", d.smoothBitmaps, 0) != 0;
  values_.compressPageData = KbaLoadRegBOOLW(key_, L"CompressPageData", d.compressPageData, 0) != 0;
  values_.compressFonts = KbaLoadRegBOOLW(key_, L"CompressFonts", d.compressFonts, 0) != 0;
  values_.zipLevel = KbaLoadRegIntW(key_, L"CompressionLevelZIP", d.zipLevel, 0, LastIndex(kZipLevels), 0);
  values_.transparencyDpi =
      KbaLoadRegIntW(key_, L"VectorTranspDPI", d.transparencyDpi, 0, LastIndex(kTransparencyDpis), 0);
  values_.resampleDpi = KbaLoadRegIntW(key_, L"ResampleDPI", d.resampleDpi, 0, LastIndex(kResampleDpis), 0);
  values_.resampleMethod = KbaLoadRegIntW(key_, L"ResampleMethod", d.resampleMethod, 0, kLastResampleMethod, 0);
  // The quality is itself a percentage and not an index, hence the lower limit of 1 instead of 0.
  values_.jpegQuality = KbaLoadRegIntW(key_, L"CompressionLevelJPG", d.jpegQuality, kMinQuality, kMaxQuality, 0);
}

// Names and types must match those in LoadSettings. Since indexes are written, reordering a table
// would give settings already saved another meaning.
void CPDFConfigDlg::SaveSettings() const {
  KbaSaveRegStringW(key_, L"Title", title_.c_str(), 0);
  KbaSaveRegStringW(key_, L"Subject", subject_.c_str(), 0);
  KbaSaveRegStringW(key_, L"Keywords", keywords_.c_str(), 0);
  KbaSaveRegStringW(key_, L"Author", author_.c_str(), 0);
  KbaSaveRegIntW(key_, L"TextExportMethod", values_.textExportMethod, 0);
  KbaSaveRegIntW(key_, L"BMPCompress24b", values_.trueColourCompression, 0);
  KbaSaveRegIntW(key_, L"BMPCompressOther", values_.otherCompression, 0);
  KbaSaveRegBOOLW(key_, L"ViewResultInReader", values_.viewResult, 0);
  KbaSaveRegBOOLW(key_, L"SmoothBitmapsInReader", values_.smoothBitmaps, 0);
  KbaSaveRegBOOLW(key_, L"CompressPageData", values_.compressPageData, 0);
  KbaSaveRegBOOLW(key_, L"CompressFonts", values_.compressFonts, 0);
  KbaSaveRegIntW(key_, L"CompressionLevelZIP", values_.zipLevel, 0);
  KbaSaveRegIntW(key_, L"VectorTranspDPI", values_.transparencyDpi, 0);
  KbaSaveRegIntW(key_, L"ResampleDPI", values_.resampleDpi, 0);
  KbaSaveRegIntW(key_, L"ResampleMethod", values_.resampleMethod, 0);
  KbaSaveRegIntW(key_, L"CompressionLevelJPG", values_.jpegQuality, 0);
}

BOOL CPDFConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The combos need their items before ShowValues, because a choice can be set only on an item
  // that exists. The quality control must likewise be created before ShowValues sets its value.
  ExecuteDlgInit(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  quality_.CreateFromPlaceholderInt(kJpegQualityId, this, kMinQuality, kMaxQuality, kQualityStep, L"%3.0f%%", 0,
                                    FALSE);
  ::SetDlgItemTextW(m_hWnd, kTitleId, title_.c_str());
  ::SetDlgItemTextW(m_hWnd, kSubjectId, subject_.c_str());
  ::SetDlgItemTextW(m_hWnd, kKeywordsId, keywords_.c_str());
  ::SetDlgItemTextW(m_hWnd, kAuthorId, author_.c_str());
  ShowValues();
  // The controls are only disabled, not cleared: ReadControls still reads them, so OK writes the
  // vector settings back under the key.
  if (imageOnly_)
    for (const int id : kVectorOnly) ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
  // TRUE leaves the initial focus to the dialog manager.
  return TRUE;
}

// Shows every choice but the four texts.
void CPDFConfigDlg::ShowValues() {
  ::CheckRadioButton(m_hWnd, kTextExportId, kTextAsCurvesId, values_.textExportMethod ? kTextAsCurvesId : kTextExportId);
  Select(m_hWnd, kTrueColourId, values_.trueColourCompression);
  Select(m_hWnd, kOtherImagesId, values_.otherCompression);
  Check(m_hWnd, kViewResultId, values_.viewResult);
  Check(m_hWnd, kSmoothId, values_.smoothBitmaps);
  Check(m_hWnd, kCompressPageDataId, values_.compressPageData);
  Check(m_hWnd, kCompressFontsId, values_.compressFonts);
  Select(m_hWnd, kZipLevelId, values_.zipLevel);
  Select(m_hWnd, kTransparencyDpiId, values_.transparencyDpi);
  Select(m_hWnd, kResampleDpiId, values_.resampleDpi);
  Select(m_hWnd, kResampleMethodId, values_.resampleMethod);
  quality_.SetValue(static_cast<float>(values_.jpegQuality));
}

// Replaces the members with what the controls show; it needs the window, so it must run before the
// dialog ends.
void CPDFConfigDlg::ReadControls() {
  title_ = ItemText(m_hWnd, kTitleId);
  subject_ = ItemText(m_hWnd, kSubjectId);
  keywords_ = ItemText(m_hWnd, kKeywordsId);
  author_ = ItemText(m_hWnd, kAuthorId);
  // One button of the pair is enough: if curves is not checked, the method is 0.
  values_.textExportMethod = Checked(m_hWnd, kTextAsCurvesId) ? 1 : 0;
  values_.trueColourCompression = Selected(m_hWnd, kTrueColourId, values_.trueColourCompression);
  values_.otherCompression = Selected(m_hWnd, kOtherImagesId, values_.otherCompression);
  values_.viewResult = Checked(m_hWnd, kViewResultId);
  values_.smoothBitmaps = Checked(m_hWnd, kSmoothId);
  values_.compressPageData = Checked(m_hWnd, kCompressPageDataId);
  values_.compressFonts = Checked(m_hWnd, kCompressFontsId);
  values_.zipLevel = Selected(m_hWnd, kZipLevelId, values_.zipLevel);
  values_.transparencyDpi = Selected(m_hWnd, kTransparencyDpiId, values_.transparencyDpi);
  values_.resampleDpi = Selected(m_hWnd, kResampleDpiId, values_.resampleDpi);
  values_.resampleMethod = Selected(m_hWnd, kResampleMethodId, values_.resampleMethod);
  // Rounds to the nearest whole percent, where a plain cast would cut 84.6 down to 84.
  values_.jpegQuality = static_cast<int>(std::lround(quality_.GetValue()));
}

// Handles the defaults button itself and leaves other commands, OK among them, to the base class.
BOOL CPDFConfigDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kDefaultsId && HIWORD(wParam) == BN_CLICKED) {
    // The four texts are not part of Values and keep what the user typed. The registry is not
    // written until OK.
    values_ = DefaultValues();
    ShowValues();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CPDFConfigDlg::OnOK() {
  // SaveSettings writes the members and not the controls, so reading comes first; the base class
  // comes last because it closes the dialog.
  ReadControls();
  SaveSettings();
  CDialog::OnOK();
}
