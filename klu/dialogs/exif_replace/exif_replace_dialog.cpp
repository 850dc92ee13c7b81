// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/exif_replace/exif_replace_dialog.h"

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "kba/kim_info.h"
#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/edit.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Captions of the caller's tokens, of the categories and the size of the preview buffer.
constexpr UINT kImageNumberText = 31052, kImageCountText = 31051, kAllImagesNumberText = 31053;
constexpr UINT kCurrentTimeText = 31043, kTabText = 31062;
// Indexed by category number, like kCategoryValues and roots; the three must keep the same order.
constexpr UINT kCategoryTexts[] = {30808, 30805, 30806, 30807, 30809, 30810, 30811};
// Counted in characters, not bytes.
constexpr size_t kPreviewCapacity = 65536;
// The custom information fields, which one template token stands for.
constexpr uint32_t kFirstCustomField = 109, kLastCustomField = 172;

std::wstring Text(UINT id) {
  CString text;
  text.LoadStringW(id);
  return std::wstring(text.GetString());
}

// The categories a token's exact name sends it to, tested in this order; any other token is
// a general one.
struct CategoryNames {
  // Cast to Category by AddKeywords, so it must be one of that enumeration's values.
  int category;
  std::initializer_list<const wchar_t*> names;
};
// Category 6 has no entry, as AddKeywords sends the custom fields there itself.
const CategoryNames kCategoryNames[] = {
    {0, {L"NAME", L"NAMEEXT", L"PATH", L"EXT", L"FT", L"FS", L"TC", L"TM", L"OA_MEDIUMNAME", L"OA_MEDIUMSERIALNUMBER",
         L"IMG_HASCAMERADATA", L"IMG_HASTEXTDATA", L"AUD"}},
    {1, {L"W", L"H", L"DPI", L"IS", L"C", L"CM", L"IMG_COLORSPACE", L"IMG_QUALITY", L"CAM_PHOTOENHANCEMENT"}},
    {2, {L"F", L"ET", L"CAM_EXPOSITIONADJUSTMENT", L"ISO", L"FLASH", L"FL", L"CAM_FOCALLENGTH35MM"}},
    {3, {L"CAM_MODEPSMA", L"CAM_FOCUSMODE", L"CAM_EXPOSUREMODE", L"CAM_EXPOSUREMETERINGMODE", L"CAM_WHITEBALANCE",
         L"CAM_FLASHDETAILED", L"CAM_MAXAPERTURE", L"CAM_LENSNAME", L"CAM_FLASHENERGY", L"CAM_FLASHBIAS",
         L"CAM_SCENETYPE", L"CAM_SUBJECTDISTANCE", L"CAM_SUBJECTDISTANCERANGE", L"CAM_DIGITALZOOM",
         L"CAM_ORIENTATION", L"CAM_SHARPNESS", L"CAM_CONTRAST", L"CAM_SATURATION", L"CAM_GAINCONTROL",
         L"CAM_SCENECAPTURETYPE", L"CAM_LIGHTSOURCE", L"CAM_CAMHWMAKER", L"CAM_CAMHWMODEL", L"CAM_CAMERASW",
         L"CAM_FIRMWARE", L"CAM_CAMERASERIALNUMBER", L"CAM_CAMERAOWNER"}},
    {4, {L"CAM_LATITUDE", L"CAM_LONGITUDE", L"CAM_ALTITUDE"}},
    {5, {L"T", L"K", L"A", L"D", L"IMG_COPYRIGHTPHOTOGRAPH", L"IDM_BROWSE_DESCRIPTION_TEXT", L"IMG_PICTURERATING",
         L"IMG_LABEL", L"IMG_ISSIGNED", L"IMG_CATEGORY", L"IMG_SUPCAT", L"IMG_CAPTIONWRITER", L"IMG_AUTHORPOSITION",
         L"IMG_LOCATION", L"IMG_CITY", L"IMG_STATE", L"IMG_COUNTRY", L"IMG_COUNTRYCODE", L"IMG_CREDIT",
         L"IMG_PHOTOSOURCE", L"IMG_HEADLINE", L"IMG_SPECIALINSTRUCTIONS", L"IMG_TRANSREF", L"IMG_URGENCY"}},
};

// Whole names are compared, case included: "T" gives 5 while "TM" gives 0. A name in no table also
// gives 0.
int CategoryOf(const wchar_t* name) {
  for (const CategoryNames& table : kCategoryNames) {
    for (const wchar_t* entry : table.names) {
      if (std::wcscmp(entry, name) == 0) return table.category;
    }
  }
  return 0;
}

// The tokens each caller kind adds: name, caption and which modifiers apply.
struct ExtraToken {
  const wchar_t* name;
  UINT caption;
  int formatAllowed;
  int promptAllowed;
};
constexpr ExtraToken kImageNumber{L"II", kImageNumberText, 0, 1};
constexpr ExtraToken kImageCount{L"IC", kImageCountText, 0, 1};
constexpr ExtraToken kAllImagesNumber{L"IIA", kAllImagesNumberText, 0, 1};
constexpr ExtraToken kCurrentTime{L"CT", kCurrentTimeText, 1, 1};
constexpr ExtraToken kTab{L"TAB", kTabText, 0, 0};
constexpr ExtraToken kCounter{L"COUNTER", kImageNumberText, 0, 1};

// A kind without a case adds no tokens. Kind 6, for example, gives II, IIA and IC, which
// AddExtraTokens puts under the general category.
std::vector<ExtraToken> ExtraTokensOf(int kind) {
  switch (kind) {
    case 0: return {kImageNumber, kImageCount};
    case 1: return {kImageNumber};
    case 2: return {kCurrentTime};
    case 3: return {kImageNumber, kImageCount, kTab};
    case 6: return {kImageNumber, kAllImagesNumber, kImageCount};
    case 10: return {kCounter};
    default: return {};
  }
}

// The modifiers of the case and format combo boxes, by index (0 adds none).
constexpr const wchar_t* kCaseModifiers[] = {L"", L"#C:C", L"#C:L", L"#C:U"};
// Position is meaning here: the index comes from the combo box and is stored in the registry, so
// reordering the entries would change what saved settings do.
constexpr const wchar_t* kFormatModifiers[] = {L"", L"#F:S", L"#FD:S", L"#FT:L"};

// A combo box without a selection gives -1, which adds no modifier instead of reading outside the
// table.
const wchar_t* Modifier(const wchar_t* const* table, size_t size, int index) {
  return index >= 0 && static_cast<size_t>(index) < size ? table[index] : L"";
}

// The registry values of the categories' open state, by category.
constexpr const wchar_t* kCategoryValues[] = {L"CatGeneral", L"CatDetails", L"CatBasicExif", L"CatExtExif",
                                              L"CatGPS",     L"CatText",    L"CatCustom"};

// The edit's text is only set when it differs from what the edit shows, so that the caret
// stays where the user put it.
void DdxEditText(CDataExchange* pDX, int id, std::wstring& value) {
  const HWND edit = pDX->PrepareEditCtrl(id);
  if (!edit) return;
  if (pDX->m_bSaveAndValidate) {
    value = WindowTextOf(edit);
  } else if (WindowTextOf(edit) != value) {
    ::SetWindowTextW(edit, value.c_str());
  }
}

// The last byte is kept out of the conversion and stays zero, so the result is terminated.
std::string AnsiName(const std::wstring& name) {
  char narrow[128] = {};
  ::WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, narrow, sizeof(narrow) - 1, nullptr, nullptr);
  return narrow;
}

std::wstring WideName(const char* name) {
  wchar_t wide[128] = {};
  ::MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 127);
  return wide;
}

}  // namespace

// The dialog builds a text with tokens in braces: the tree offers the tokens, TokenText adds the
// modifiers chosen in the options, and the edit control receives the result. Every change of the
// text passes through OnTextChange, which has the preview worked out again for the given photo.
// The members and the controls are kept in step by UpdateData, so handlers read the controls
// before they use or write back the members.
CExifReplaceDlg::CExifReplaceDlg(CWnd* parent, int kind, int singleLine, const wchar_t* text, IKdaItem* item,
                                 int selection, const wchar_t* definitions)
    : CDialog(kTemplate, parent),
      text(text ? text : L""),
      previewPhoto(item),
      kind(kind),
      showLowerCase(kind == 2),
      singleLine(singleLine),
      selection(selection),
      definitions(definitions) {
  // The sample table below keeps pointers into these strings, so they must be filled first and
  // left unchanged as long as the table is used.
  samplePrompts = {Text(kImageNumberText), Text(kImageNumberText), Text(kImageCountText), Text(kAllImagesNumberText),
                   Text(kCurrentTimeText)};
  const struct {
    const wchar_t* name;
    const wchar_t* value;
    const wchar_t* prompt;
  } samples[] = {{L"TAB", L"\t", nullptr},
                 {L"II", L"7", samplePrompts[0].c_str()},
                 {L"IMGNR", L"7", samplePrompts[1].c_str()},
                 {L"IC", L"99", samplePrompts[2].c_str()},
                 {L"IIA", L"23", samplePrompts[3].c_str()},
                 {L"CT", nullptr, samplePrompts[4].c_str()}};
  for (size_t i = 0; i < sampleTable.size(); ++i) {
    sampleTable[i].keyword = samples[i].name;
    sampleTable[i].value = samples[i].value;
    sampleTable[i].prompt = samples[i].prompt;
  }
  // CT stands last in the samples, so back() is its entry. It has no fixed value: the function
  // gets the address of previewTime, which UpdatePreview sets to the current time before each
  // replacement.
  sampleTable.back().valueFunction = Kda::TimeDateReplaceTagValueW;
  sampleTable.back().data = reinterpret_cast<uintptr_t>(&previewTime);
  UpdatePreview();
}

// The order matters: the tree is attached before it is filled, the options are loaded before
// UpdateData(FALSE) shows them, and the click handlers then enable the fields that depend on the
// check boxes.
BOOL CExifReplaceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  tree.SubclassDlgItem(kTreeId, this);
  LoadOptions();
  FillTree();
  const HWND edit = ::GetDlgItem(m_hWnd, kTextId);
  const LONG_PTR style = ::GetWindowLongPtrW(edit, GWL_STYLE);
  // With these styles the edit takes several lines and Enter starts a new one; for a single line
  // both are removed and the other style bits are kept.
  const LONG_PTR lines = ES_MULTILINE | ES_WANTRETURN;
  ::SetWindowLongPtrW(edit, GWL_STYLE, singleLine ? style & ~lines : style | lines);
  ::ShowWindow(::GetDlgItem(m_hWnd, kLowerCaseId), showLowerCase ? SW_SHOW : SW_HIDE);
  UpdateData(FALSE);
  UpdateData(TRUE);
  OnSeparatorClicked();
  OnFormatClicked();
  OnTextChange();
  RestoreSelection();
  // RestoreSelection has set the focus to the text; TRUE would let Windows move it to the default
  // control.
  return FALSE;
}

void CExifReplaceDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DdxEditText(pDX, kTextId, text);
  DdxEditText(pDX, kPreviewId, preview);
  DDX_Check(pDX, kPromptId, prompt);
  DDX_CBIndex(pDX, kCaseId, caseIndex);
  DDX_Check(pDX, kSeparatorId, separator);
  DdxEditText(pDX, kSeparatorTextId, separatorText);
  DDX_Check(pDX, kLowerCaseId, lowerCaseNames);
  DDX_Check(pDX, kFormatId, format);
  DDX_CBIndex(pDX, kFormatNumberId, formatNumber);
}

// The lower case choice is not among the stored options, nor are the categories' states, which
// FillTree reads itself.
void CExifReplaceDlg::LoadOptions() {
  prompt = KbaLoadRegBOOLW(kRegistryKey, L"Prompt", 1, 0);
  caseIndex = KbaLoadRegIntW(kRegistryKey, L"CaseCombo", 0, 0, 3, 0);
  separator = KbaLoadRegBOOLW(kRegistryKey, L"Separator", 0, 0);
  wchar_t* stored = KbaLoadRegStringW(kRegistryKey, L"SeparatorStr", L", ", 0);
  // Copied, so that the loaded string can be freed right after; null becomes an empty separator.
  separatorText = stored ? stored : L"";
  KbaFreeLoadedStringW(stored);
  format = KbaLoadRegBOOLW(kRegistryKey, L"Format", 0, 0);
  formatNumber = KbaLoadRegIntW(kRegistryKey, L"FormatNr", 0, 0, 3, 0);
}

// Called from OnOK only, so Cancel leaves the earlier options in place.
void CExifReplaceDlg::SaveOptions() const {
  KbaSaveRegBOOLW(kRegistryKey, L"Prompt", prompt, 0);
  KbaSaveRegIntW(kRegistryKey, L"CaseCombo", caseIndex, 0);
  KbaSaveRegBOOLW(kRegistryKey, L"Separator", separator, 0);
  KbaSaveRegStringW(kRegistryKey, L"SeparatorStr", separatorText.c_str(), 0);
  KbaSaveRegBOOLW(kRegistryKey, L"Format", format, 0);
  KbaSaveRegIntW(kRegistryKey, L"FormatNr", formatNumber, 0);
}

void CExifReplaceDlg::SaveCategoryStates() const {
  // Without a tree window there is no state to read, and the stored one is kept.
  if (!tree.m_hWnd) return;
  for (int category = 0; category < kCategoryCount; ++category) {
    // A category whose item could not be inserted is stored as closed.
    const BOOL open = roots[category] && (tree.GetItemState(roots[category], TVIS_EXPANDED) & TVIS_EXPANDED);
    KbaSaveRegBOOLW(kRegistryKey, kCategoryValues[category], open, 0);
  }
}

// The categories in their shown order, the caller's tokens, then the template engine's; each
// category opens as it was left.
void CExifReplaceDlg::FillTree() {
  // The order of insertion is the order on screen; it is independent of the category numbers that
  // index roots and the tables.
  for (const Category category : {kBasicExif, kText, kGeneral, kDetails, kExtExif, kGps, kCustom}) {
    roots[category] = tree.InsertItem(Text(kCategoryTexts[category]).c_str());
  }
  AddExtraTokens();
  AddKeywords();
  // Runs after the tokens are added, because a tree item without children cannot be expanded. A
  // category with no stored state opens.
  for (int category = 0; category < kCategoryCount; ++category) {
    if (KbaLoadRegBOOLW(kRegistryKey, kCategoryValues[category], 1, 0)) tree.Expand(roots[category], TVE_EXPAND);
  }
  // Expanding can scroll the tree, so the first category is brought back into view.
  tree.EnsureVisible(roots[kBasicExif]);
}

// The template engine's tokens; the custom field token stands for every named custom field.
void CExifReplaceDlg::AddKeywords() {
  std::vector<Kda::KeywordTableNode> keywords;
  if (!Kda::GetKeywordsList(keywords)) return;
  for (const Kda::KeywordTableNode& keyword : keywords) {
    if (std::wcsstr(keyword.keyword, L"USRF")) {
      for (uint32_t id = kFirstCustomField; id <= kLastCustomField; ++id) {
        wchar_t field[128] = {};
        // Fields without a name are left out, but keep their number: the suffix below counts from
        // the first id, not from the first field shown.
        if (KimInfoGetIDAsStringW(id, field, 128) <= 0 || !field[0]) continue;
        // For id 111 the suffix is "#2", as 111 - 109 = 2; the last id, 172, gives "#63".
        AddToken(kCustom, field, std::wstring(keyword.keyword) + L"#" + std::to_wstring(id - kFirstCustomField),
                 keyword.isDate, 1);
      }
    } else {
      AddToken(static_cast<Category>(CategoryOf(keyword.keyword)), keyword.prompt, keyword.keyword, keyword.isDate,
               1);
    }
  }
  // The list can go now, since AddToken was given its own copies of captions and names.
  Kda::FreeKeywordsList(keywords);
}

void CExifReplaceDlg::AddExtraTokens() {
  for (const ExtraToken& token : ExtraTokensOf(kind)) {
    AddToken(kGeneral, Text(token.caption), token.name, token.formatAllowed, token.promptAllowed);
  }
}

// Each token item owns a heap record with its name and the modifiers it allows. FreeTreeItems
// deletes it; category items carry none, which is how the other methods tell the two apart.
void CExifReplaceDlg::AddToken(Category category, const std::wstring& caption, const std::wstring& name,
                               int formatAllowed, int promptAllowed) {
  auto* data = new TokenItemData{{}, formatAllowed ? 1 : 0, promptAllowed};
  const std::string ansi = AnsiName(name);
  // No terminator is copied: the braces above zeroed the array, so the name has to be shorter than
  // it.
  std::copy(ansi.begin(), ansi.end(), data->name);
  // Tokens are sorted by caption within their category, and one without a caption shows its name.
  const HTREEITEM item = tree.InsertItem(caption.empty() ? name.c_str() : caption.c_str(), roots[category], TVI_SORT);
  // If the item was not made or did not take the record, nothing else would ever free it.
  if (!item || !tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(data))) delete data;
}

void CExifReplaceDlg::FreeTreeItems() {
  if (!tree.m_hWnd) return;
  for (const HTREEITEM root : roots) {
    if (!root) continue;
    // One level is enough, as tokens are only inserted directly below a category.
    for (HTREEITEM item = tree.GetChildItem(root); item; item = tree.GetNextSiblingItem(item)) {
      delete reinterpret_cast<TokenItemData*>(tree.GetItemData(item));
      // Cleared so that a later look at the item, or a second pass, finds null and not the deleted
      // record.
      tree.SetItemData(item, 0);
    }
  }
}

// The token in braces with the modifiers the options ask for, then the separator or a blank.
std::wstring CExifReplaceDlg::TokenText(const TokenItemData& token) const {
  std::wstring name = WideName(token.name);
  // Changes the name alone; the modifiers are added afterwards and keep their capitals.
  if (lowerCaseNames) std::transform(name.begin(), name.end(), name.begin(), CharToLowerW);
  std::wstring result = L"{" + name;
  // With prompt set, case index 3 and the separator ", ", the token II becomes {II#P#C:U#S:", "}.
  // With format index 1, case index 0 and no separator, CT becomes {CT#P#F:S} and a blank.
  if (prompt && token.promptAllowed) result += L"#P";
  result += Modifier(kCaseModifiers, std::size(kCaseModifiers), caseIndex);
  if (token.formatAllowed && format) result += Modifier(kFormatModifiers, std::size(kFormatModifiers), formatNumber);
  // No blank follows here, as the separator inside the braces takes its place.
  if (separator) return result + L"#S:\"" + separatorText + L"\"}";
  return result + L"} ";
}

// The chosen token replaces the text's selection.
void CExifReplaceDlg::InsertToken() {
  // Brings the options up to date, as not every control has a handler that reads it when it
  // changes.
  UpdateData(TRUE);
  const HTREEITEM item = tree.GetSelectedItem();
  const auto* token = item ? reinterpret_cast<const TokenItemData*>(tree.GetItemData(item)) : nullptr;
  // Either nothing is selected or a category is, and a category has no record.
  if (!token) return;
  const std::wstring inserted = TokenText(*token);
  const HWND edit = ::GetDlgItem(m_hWnd, kTextId);
  ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(inserted.c_str()));
  ::SetFocus(edit);
}

void CExifReplaceDlg::OnClear() {
  // Reads the other controls first, or UpdateData(FALSE) would put their older values back.
  UpdateData(TRUE);
  text.clear();
  UpdateData(FALSE);
  // Called directly because a multi-line edit sends no EN_CHANGE when its text is set as a whole.
  OnTextChange();
}

void CExifReplaceDlg::OnTextChange() {
  UpdateData(TRUE);
  UpdatePreview();
  ::EnableWindow(::GetDlgItem(m_hWnd, kClearId), !text.empty());
  // Shows the new preview. The text itself equals what its edit holds, so DdxEditText leaves it
  // alone and no further EN_CHANGE comes back here.
  UpdateData(FALSE);
}

void CExifReplaceDlg::OnSeparatorClicked() {
  UpdateData(TRUE);
  ::EnableWindow(::GetDlgItem(m_hWnd, kSeparatorTextId), separator);
}

void CExifReplaceDlg::OnFormatClicked() {
  UpdateData(TRUE);
  ::EnableWindow(::GetDlgItem(m_hWnd, kFormatNumberId), format);
}

// A double click on a token inserts it (and does not expand anything); on a category it is
// left to the tree.
BOOL CExifReplaceDlg::OnTreeDblClk() {
  // The first click of the double click has already selected the item. A FALSE from here lets the
  // tree open or close the category.
  const HTREEITEM item = tree.GetSelectedItem();
  if (!item || !tree.GetItemData(item)) return FALSE;
  InsertToken();
  return TRUE;
}

void CExifReplaceDlg::UpdatePreview() {
  preview.clear();
  // Without a photo or a text the preview stays empty.
  if (!previewPhoto || text.empty()) return;
  ::GetLocalTime(&previewTime);
  std::vector<wchar_t> buffer(kPreviewCapacity);
  const wchar_t* source = text.c_str();
  wchar_t* output = buffer.data();
  // The capacity is in characters, matching the wide buffer, which is zeroed and so reads as empty
  // if nothing is written.
  const size_t capacity = buffer.size();
  Kda::ReplaceExifInStringsW(previewPhoto.Get(), 1, &source, &output, &capacity, 0, sampleTable.data(),
                             static_cast<int>(sampleTable.size()), 3, definitions);
  preview = buffer.data();
}

// A selection of 0 (the caret at the very start) counts as none; none puts the caret at the end.
void CExifReplaceDlg::RestoreSelection() {
  const HWND edit = ::GetDlgItem(m_hWnd, kTextId);
  // Otherwise the low word is the start and the high word the end: 0x00050002 selects from
  // position 2 to 5.
  const bool none = selection == -1 || selection == 0;
  const int end = static_cast<int>(text.size());
  ::SetFocus(edit);
  ::SendMessageW(edit, EM_SETSEL, none ? end : LOWORD(selection), none ? end : HIWORD(selection));
  ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void CExifReplaceDlg::OnOK() {
  // If the exchange fails the dialog stays open and nothing is stored.
  if (!UpdateData(TRUE)) return;
  SaveOptions();
  // Read from the tree items, so it has to happen while the tree still exists.
  SaveCategoryStates();
  EndDialog(IDOK);
}

void CExifReplaceDlg::OnCancel() {
  // How the categories were left is kept even on Cancel, unlike the options.
  SaveCategoryStates();
  EndDialog(IDCANCEL);
}

BOOL CExifReplaceDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == EN_CHANGE && id == kTextId) {
    OnTextChange();
    return TRUE;
  }
  // Whatever is not handled here, OK and Cancel included, goes on to CDialog.
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kInsertId: InsertToken(); return TRUE;
    case kClearId: OnClear(); return TRUE;
    case kSeparatorId: OnSeparatorClicked(); return TRUE;
    case kFormatId: OnFormatClicked(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL CExifReplaceDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // A nonzero result keeps the tree from its own double click action, expanding or collapsing; it
  // is set only when a token was inserted.
  if (header && header->idFrom == static_cast<UINT_PTR>(kTreeId) && header->code == NM_DBLCLK && OnTreeDblClk()) {
    *pResult = 1;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CExifReplaceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_DESTROY reaches the dialog before its child windows are destroyed, so the tree can still be
  // walked to free the records.
  if (message == WM_DESTROY) FreeTreeItems();
  return CDialog::WindowProc(message, wParam, lParam);
}
