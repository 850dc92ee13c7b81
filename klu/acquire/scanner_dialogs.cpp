// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/scanner_dialogs.h"

#include <cstring>

#include "kba/registry.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/twain_helper.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_ops.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// Collects scan settings in two modal dialogs and leaves them in members that the caller reads
// once the dialog has closed. Values are loaded from the registry in the constructors, shown in
// OnInitDialog, read back in OnOK and stored again there. Both dialogs share the helpers that list
// the bridge's sources and remember the last one, and both use the same stored native-mode value.
// In the scan dialog, the checked target and the text of its template decide which controls are
// enabled, so a change of either passes through UpdateEnabling.
constexpr wchar_t kPreferencesKey[] = L"Preferences";
constexpr wchar_t kNativeModeName[] = L"UseTWAINinNativeMode";
constexpr wchar_t kLastSourceName[] = L"LastTWAINSource";
constexpr wchar_t kTemplateHistory[] = L"ScanDialogFilePrefix";
constexpr wchar_t kPdfTemplateHistory[] = L"ScanDialogFilePrefixPDF";
constexpr wchar_t kTestFileName[] = L"KDA_test.tmp";
constexpr UINT kImageTemplateText = 31360, kPdfTemplateText = 31357, kBrowseTitle = 30583;
constexpr UINT kBrowseBitmap = 4019, kTokensBitmap = 4045;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr int kTemplateLength = 255;
// The largest start has nine digits, as many as kMostDigits allows, and still fits an int.
constexpr int kLargestStart = 999999999, kLargestStep = 1000, kMostDigits = 9;
constexpr size_t kTextLength = 1024;

// Enabled as a group when target 1 is checked. The counter fields are not listed because they also
// depend on the template's text.
constexpr int kImageControls[] = {CScanDialog::kBrowseId, CScanDialog::kFormatId, CScanDialog::kFolderId,
                                  CScanDialog::kTemplateId, CScanDialog::kTokensId};
constexpr int kPdfControls[] = {CScanDialog::kPdfFolderId, CScanDialog::kPdfBrowseId, CScanDialog::kPdfSettingsId,
                                CScanDialog::kPdfTemplateId, CScanDialog::kPdfTokensId};
// The position in this array is the target number that is stored in the registry and compared with
// 1 and 2 further down. Reordering the entries would change what saved settings mean.
constexpr int kTargetIds[] = {CScanDialog::kNoFileId, CScanDialog::kFilesId, CScanDialog::kPdfId};

// The text is copied before its buffer is released, and a null result becomes an empty string.
std::wstring LoadString(const wchar_t* key, const wchar_t* name) {
  wchar_t* text = KbaLoadRegStringW(key, name, L"", 0);
  std::wstring value = text ? text : L"";
  KbaFreeLoadedStringW(text);
  return value;
}

int LoadInt(const wchar_t* name, int def) { return KbaLoadRegIntW(CScanDialog::kSettingsKey, name, def, 0, 0, 0); }

std::wstring ItemText(HWND dialog, int id) {
  // The zeroed buffer yields an empty string when the control cannot be read; a text of more than
  // 1023 characters is cut.
  wchar_t text[kTextLength] = {};
  ::GetDlgItemTextW(dialog, id, text, static_cast<int>(kTextLength));
  return text;
}

bool Holds(const std::wstring& text, const wchar_t* token) { return text.find(token) != std::wstring::npos; }

bool HoldsCounter(const std::wstring& text) { return Holds(text, L"{c}") || Holds(text, L"{C}"); }

bool EndsWithPdf(const std::wstring& text) {
  // The length has to be tested first: for a shorter text size() - 4 wraps round to a huge
  // position, and compare throws for a position past the end.
  return text.size() >= 4 && (text.compare(text.size() - 4, 4, L".pdf") == 0 || text.compare(text.size() - 4, 4, L".PDF") == 0);
}

// A template names its files apart when it has a counter, or the minutes and seconds.
bool NamesApart(const std::wstring& text) { return Holds(text, L"{C}") || (Holds(text, L"{s}") && Holds(text, L"{m}")); }

// The selected source's index and text; -1 and empty when none is selected.
int SelectedSource(HWND dialog, int id, std::wstring& name) {
  const auto index = static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
  name.clear();
  // CB_GETCURSEL returns CB_ERR, which is -1, when nothing is selected. Leaving here also keeps
  // the stored name of the last source as it was.
  if (index < 0) return -1;
  wchar_t text[kTextLength] = {};
  ::SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  name = text;
  // Stored here so that ShowSources, in whichever dialog opens next, can preselect this source.
  KbaSaveRegStringW(kPreferencesKey, kLastSourceName, name.c_str(), 0);
  return index;
}

void ShowSources(HWND dialog, int id, CTwainHelper& bridge) {
  FillScannerSources(::GetDlgItem(dialog, id), ScannerSourceNames(bridge), LoadString(kPreferencesKey, kLastSourceName));
}

BOOL LoadNativeMode() { return KbaLoadRegIntW(kPreferencesKey, kNativeModeName, 0, 0, 1, 0); }

}  // namespace

std::vector<std::wstring> ScannerSourceNames(CTwainHelper& bridge) {
  std::vector<std::wstring> names;
  if (!bridge.IsRunning()) return names;
  const char* list = bridge.GetSourceNames();
  const char* const end = list + CTwainHelper::kSourceListSize;
  // The bridge's list is a run of zero-terminated names closed by an empty one. The end test stops
  // the walk when the names fill the whole block and no empty name follows.
  while (list < end && *list) {
    // strnlen keeps the read within the block even when the last name lacks its zero. With "A",
    // zero, "BC", zero, zero the walk takes one character and moves on by 2, takes two and moves
    // on by 3, then stops at the empty name.
    const size_t length = strnlen(list, static_cast<size_t>(end - list));
    names.push_back(kp::Utf8ToWide(std::string(list, length)));
    list += length + 1;
  }
  return names;
}

// The position in `names` is used as the combo's index, so the combo has to be empty on entry and
// must not sort its entries.
void FillScannerSources(HWND combo, const std::vector<std::wstring>& names, const std::wstring& last) {
  // CB_SETCURSEL with -1 clears the selection, so SelectedSource later reports -1 for an empty
  // list.
  int chosen = names.empty() ? -1 : 0;
  for (size_t i = 0; i < names.size(); ++i) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
    if (names[i] == last && chosen == 0) chosen = static_cast<int>(i);
  }
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// ---- The source choice ----

CDlgScanner::CDlgScanner(CTwainHelper& bridge, CWnd* parent)
    : CDialog(kTemplate, parent), bridge_(bridge), nativeMode_(LoadNativeMode()) {}

BOOL CDlgScanner::OnInitDialog() {
  CDialog::OnInitDialog();
  ShowSources(m_hWnd, kSourceId, bridge_);
  ::CheckDlgButton(m_hWnd, kNativeModeId, nativeMode_ ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

// Reads and stores everything before the base call, which ends the dialog. A missing source does
// not hold the dialog open; the caller has to test SourceIndex() for -1.
void CDlgScanner::OnOK() {
  nativeMode_ = ::IsDlgButtonChecked(m_hWnd, kNativeModeId) == BST_CHECKED;
  KbaSaveRegIntW(kPreferencesKey, kNativeModeName, nativeMode_, 0);
  sourceIndex_ = SelectedSource(m_hWnd, kSourceId, sourceName_);
  CDialog::OnOK();
}

// ---- The scan dialog ----

std::wstring CScanDialog::MakePdfTemplate(const std::wstring& text) {
  // The counter may stand anywhere before the ending, so "a{C}b.pdf" is returned unchanged, and so
  // is "scan{c}.pdf" with the small letter.
  if (EndsWithPdf(text) && HoldsCounter(text.substr(0, text.size() - 4))) return text;
  std::wstring name = EndsWithPdf(text) ? text.substr(0, text.size() - 4) : text;
  // A counter at the end is the one the ending brings, not a second one.
  if (name.size() >= 3 && HoldsCounter(name.substr(name.size() - 3))) name.resize(name.size() - 3);
  // "scan", "scan.pdf" and "scan{c}" all arrive here as "scan" and become "scan{C}.pdf". A counter
  // further inside stays, so "a{C}b" becomes "a{C}b{C}.pdf", and an empty text becomes "{C}.pdf".
  return name + L"{C}.pdf";
}

// pdfFolder_ copies folder_, which works because the class declares folder_ first; members are
// initialised in the order of declaration, not of this list. A null folder becomes an empty text.
CScanDialog::CScanDialog(CTwainHelper& bridge, const wchar_t* folder, CWnd* parent)
    : CDialog(kTemplate, parent), bridge_(bridge), folder_(folder ? folder : L""), pdfFolder_(folder_) {
  LoadSettings();
}

CScanDialog::~CScanDialog() = default;

void CScanDialog::LoadSettings() {
  target_ = KbaLoadRegIntW(kSettingsKey, L"Target", 0, 0, 2, 0);
  format_.Load(kSettingsKey, L"ImageFormat", 90);
  specificFlags_ = LoadInt(L"SpecificFlags", 0);
  extendedInfo_ = LoadInt(L"ExtendedInfo", 0);
  // The braces fill Counter in the order of its fields: start, step, digits. Reordering the fields
  // would silently swap these settings, here and in ReadControls. The value names have to match
  // those in SaveCounters.
  counter_ = {LoadInt(L"CounterStart", 1), LoadInt(L"CounterStep", 1), LoadInt(L"CounterDigits", 5)};
  pdfCounter_ = {LoadInt(L"PDFCounterStart", 1), LoadInt(L"PDFCounterStep", 1), LoadInt(L"PDFCounterDigits", 5)};
  nativeMode_ = LoadNativeMode();
}

void CScanDialog::SaveFormat() const {
  format_.Save(kSettingsKey, L"ImageFormat");
  KbaSaveRegIntW(kSettingsKey, L"SpecificFlags", specificFlags_, 0);
  KbaSaveRegIntW(kSettingsKey, L"ExtendedInfo", extendedInfo_, 0);
}

void CScanDialog::SaveCounters() const {
  KbaSaveRegIntW(kSettingsKey, L"CounterStart", counter_.start, 0);
  KbaSaveRegIntW(kSettingsKey, L"CounterStep", counter_.step, 0);
  KbaSaveRegIntW(kSettingsKey, L"CounterDigits", counter_.digits, 0);
  KbaSaveRegIntW(kSettingsKey, L"PDFCounterStart", pdfCounter_.start, 0);
  KbaSaveRegIntW(kSettingsKey, L"PDFCounterStep", pdfCounter_.step, 0);
  KbaSaveRegIntW(kSettingsKey, L"PDFCounterDigits", pdfCounter_.digits, 0);
}

BOOL CScanDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Made only now, with this dialog as its parent, so PdfSettings() must not be called before the
  // dialog has been opened: the pointer is still null until then.
  pdfSettings_ = std::make_unique<CPDFConfigDlg>(this, kPdfSettingsKey, TRUE);
  // The order matters: ShowValues sets the spin edits that MakeControls creates, and
  // UpdateEnabling reads the target buttons that ShowValues checks.
  MakeControls();
  ShowSources(m_hWnd, kSourceId, bridge_);
  ShowValues();
  UpdateEnabling();
  return TRUE;
}

void CScanDialog::MakeControls() {
  for (auto [button, id] : {std::pair{&browse_, kBrowseId}, std::pair{&pdfBrowse_, kPdfBrowseId}}) {
    button->SubclassDlgItem(id, this);
    button->SetBitmaps(kBrowseBitmap, kBitmapMask, FALSE, FALSE);
  }
  // One row per target, so that both templates go through the same steps. The image default gets
  // "{C}" appended and the PDF default passes through MakePdfTemplate, so both carry a counter
  // token.
  struct Editor {
    CPathTemplateCombo* combo;
    CPathTemplateButton* tokens;
    int comboId, tokensId;
    const wchar_t* history;
    // Held by value because the loop below uses its c_str() after the temporaries of the
    // initialiser are gone.
    std::wstring defaultText;
  } const editors[] = {
      {&templates_, &tokens_, kTemplateId, kTokensId, kTemplateHistory, LoadText(kImageTemplateText) + L"{C}"},
      {&pdfTemplates_, &pdfTokens_, kPdfTemplateId, kPdfTokensId, kPdfTemplateHistory,
       MakePdfTemplate(LoadText(kPdfTemplateText))}};
  for (const Editor& e : editors) {
    e.combo->SubclassDlgItem(e.comboId, this);
    e.combo->SubclassEdit(kPathMenuScanning);
    e.combo->LoadHistory(e.history, e.defaultText.c_str());
    e.combo->LimitText(kTemplateLength);
    e.tokens->SubclassDlgItem(e.tokensId, this);
    e.tokens->SetBitmaps(kTokensBitmap, kBitmapMask, FALSE, FALSE);
    e.tokens->SetCombo(e.combo);
  }
  start_.CreateFromPlaceholderInt(kStartId, this, 0, kLargestStart, 1, L"%.0f", 0, FALSE);
  // The step begins at 1, not 0, since a step of 0 would give the same number to file after file.
  step_.CreateFromPlaceholderInt(kStepId, this, 1, kLargestStep, 1, L"%.0f", 0, FALSE);
  digits_.CreateFromPlaceholderInt(kDigitsId, this, 1, kMostDigits, 1, L"%.0f", 0, FALSE);
  pdfStart_.CreateFromPlaceholderInt(kPdfStartId, this, 0, kLargestStart, 1, L"%.0f", 0, FALSE);
  pdfStep_.CreateFromPlaceholderInt(kPdfStepId, this, 1, kLargestStep, 1, L"%.0f", 0, FALSE);
  pdfDigits_.CreateFromPlaceholderInt(kPdfDigitsId, this, 1, kMostDigits, 1, L"%.0f", 0, FALSE);
}

void CScanDialog::ShowValues() {
  ::CheckDlgButton(m_hWnd, kNativeModeId, nativeMode_ ? BST_CHECKED : BST_UNCHECKED);
  // The group's ids are not in order, so each button is set on its own.
  for (int t = 0; t < 3; ++t) ::CheckDlgButton(m_hWnd, kTargetIds[t], t == target_ ? BST_CHECKED : BST_UNCHECKED);
  ::SetDlgItemTextW(m_hWnd, kFolderId, folder_.c_str());
  ::SetDlgItemTextW(m_hWnd, kPdfFolderId, pdfFolder_.c_str());
  start_.SetValue(static_cast<float>(counter_.start));
  step_.SetValue(static_cast<float>(counter_.step));
  digits_.SetValue(static_cast<float>(counter_.digits));
  pdfStart_.SetValue(static_cast<float>(pdfCounter_.start));
  pdfStep_.SetValue(static_cast<float>(pdfCounter_.step));
  pdfDigits_.SetValue(static_cast<float>(pdfCounter_.digits));
}

void CScanDialog::ReadControls() {
  // When no button is checked, target_ keeps the value it had.
  for (int t = 0; t < 3; ++t)
    if (::IsDlgButtonChecked(m_hWnd, kTargetIds[t]) == BST_CHECKED) target_ = t;
  nativeMode_ = ::IsDlgButtonChecked(m_hWnd, kNativeModeId) == BST_CHECKED;
  folder_ = ItemText(m_hWnd, kFolderId);
  pdfFolder_ = ItemText(m_hWnd, kPdfFolderId);
  template_ = ItemText(m_hWnd, kTemplateId);
  pdfTemplate_ = ItemText(m_hWnd, kPdfTemplateId);
  counter_ = {static_cast<int>(start_.GetValue()), static_cast<int>(step_.GetValue()),
              static_cast<int>(digits_.GetValue())};
  pdfCounter_ = {static_cast<int>(pdfStart_.GetValue()), static_cast<int>(pdfStep_.GetValue()),
                 static_cast<int>(pdfDigits_.GetValue())};
}

// Takes the target from the buttons and not from target_, which is not brought up to date until
// ReadControls runs on OK.
void CScanDialog::UpdateEnabling() {
  int target = 0;
  for (int t = 0; t < 3; ++t)
    if (::IsDlgButtonChecked(m_hWnd, kTargetIds[t]) == BST_CHECKED) target = t;
  // The counter fields count only when their target is checked and its template uses the counter.
  // With target 1, "img{C}" enables start, step and digits, while "img{m}{s}" leaves them
  // disabled.
  const bool imageCounter = target == 1 && Holds(ItemText(m_hWnd, kTemplateId), L"{C}");
  const bool pdfCounter = target == 2 && Holds(ItemText(m_hWnd, kPdfTemplateId), L"{C}");
  for (const int id : kImageControls) ::EnableWindow(::GetDlgItem(m_hWnd, id), target == 1);
  for (const int id : kPdfControls) ::EnableWindow(::GetDlgItem(m_hWnd, id), target == 2);
  // A counter's field lies in its placeholder, and both show the state.
  for (CExtSpinEdit* field : {&start_, &step_, &digits_}) {
    ::EnableWindow(::GetParent(field->m_hWnd), imageCounter);
    field->EnableWindow(imageCounter);
  }
  for (CExtSpinEdit* field : {&pdfStart_, &pdfStep_, &pdfDigits_}) {
    ::EnableWindow(::GetParent(field->m_hWnd), pdfCounter);
    field->EnableWindow(pdfCounter);
  }
}

void CScanDialog::Browse(int editId) {
  wchar_t path[MAX_PATH] = {};
  ::GetDlgItemTextW(m_hWnd, editId, path, MAX_PATH);
  // The edit is written only after an accepted, non-empty choice, so cancelling keeps the folder
  // that was typed.
  if (BrowseForFolder(m_hWnd, kBrowseTitle, path) && path[0]) ::SetDlgItemTextW(m_hWnd, editId, path);
}

BOOL CScanDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if ((id == kTemplateId || id == kPdfTemplateId) && code == CBN_SELCHANGE) {
    CPathTemplateCombo& combo = id == kTemplateId ? templates_ : pdfTemplates_;
    CString chosen;
    // While CBN_SELCHANGE is handled, the edit part still shows the previous text. The chosen
    // entry is therefore put there first; otherwise UpdateEnabling would judge the old template.
    if (combo.GetCurSel() >= 0) combo.GetLBText(combo.GetCurSel(), chosen);
    combo.SetWindowText(chosen);
    UpdateEnabling();
  } else if ((id == kTemplateId || id == kPdfTemplateId) && code == CBN_EDITCHANGE) {
    UpdateEnabling();
  } else if ((id == kNoFileId || id == kFilesId || id == kPdfId) && code == BN_CLICKED) {
    UpdateEnabling();
  } else if ((id == kBrowseId || id == kPdfBrowseId) && code == BN_CLICKED) {
    Browse(id == kBrowseId ? kFolderId : kPdfFolderId);
  } else if (id == kFormatId && code == BN_CLICKED) {
    // Stored at once and not on OK, so a newly chosen format remains even when the scan dialog is
    // cancelled afterwards.
    if (format_.Choose(this)) SaveFormat();
  } else if (id == kPdfSettingsId && code == BN_CLICKED) {
    // One object serves every press of the button and PdfSettings() afterwards.
    pdfSettings_->DoModal();
  } else {
    return CDialog::OnCommand(wParam, lParam);
  }
  return TRUE;
}

bool CScanDialog::CheckFolder(int editId, const std::wstring& folder) {
  UINT failure = 0;
  // An empty folder is refused before any call, which also guarantees that test.back() below has a
  // character to look at.
  if (folder.empty() || !CreateFolderPathEx(folder.c_str(), FALSE, FALSE)) {
    failure = kBadFolderText;
  } else {
    std::wstring test = folder;
    // "/scans" and "/scans/" both lead to "/scans/KDA_test.tmp".
    if (test.back() != L'/') test += L'/';
    test += kTestFileName;
    // Whether the folder takes files is found out by making one. CREATE_NEW fails if the name is
    // taken, so a file already there is neither overwritten nor deleted; the folder is then
    // reported as not writable.
    const HANDLE file = ::CreateFileW(test.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      failure = kFolderNotWritableText;
    } else {
      ::CloseHandle(file);
      ::DeleteFileW(test.c_str());
    }
  }
  if (!failure) return true;
  AppMessageBoxId(m_hWnd, failure, MB_OK | MB_ICONWARNING, -1);
  // Done after the message box has closed, so that the whole folder text is selected and the next
  // typing replaces it.
  const HWND edit = ::GetDlgItem(m_hWnd, editId);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  ::SetFocus(edit);
  return false;
}

void CScanDialog::OnOK() {
  ReadControls();
  sourceIndex_ = SelectedSource(m_hWnd, kSourceId, sourceName_);
  KbaSaveRegIntW(kPreferencesKey, kNativeModeName, nativeMode_, 0);
  KbaSaveRegIntW(kSettingsKey, L"Target", target_, 0);
  // Without a counter or both time tokens, the pages would share one name. "scan" becomes
  // "scan{C}", while "scan{m}{s}" stays as typed.
  if (!NamesApart(template_)) template_ += L"{C}";
  if (!NamesApart(pdfTemplate_)) pdfTemplate_ = MakePdfTemplate(pdfTemplate_);
  // Follows the completion above, so the history holds the templates in the form in which they are
  // used.
  templates_.AddToHistory(template_.c_str(), FALSE);
  pdfTemplates_.AddToHistory(pdfTemplate_.c_str(), FALSE);
  templates_.SaveHistory();
  pdfTemplates_.SaveHistory();
  SaveCounters();
  // Only the folder of the chosen target is tested. A failed test returns without the base call,
  // so the dialog stays open, but the settings and histories above are already stored. The next OK
  // reads the controls afresh.
  if (target_ == 1 && !CheckFolder(kFolderId, folder_)) return;
  if (target_ == 2 && !CheckFolder(kPdfFolderId, pdfFolder_)) return;
  CDialog::OnOK();
}
