// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/exif_replace/exif_replace_dialog.h"

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <vector>

#include "kba/kim_info.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/edit.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/user.h"

namespace {

// Captions of the caller's tokens, of the categories and the size of the preview buffer.
constexpr UINT kImageNumberText = 31052, kImageCountText = 31051, kAllImagesNumberText = 31053;
constexpr UINT kCurrentTimeText = 31043, kTabText = 31062;
constexpr UINT kCategoryTexts[] = {30808, 30805, 30806, 30807, 30809, 30810, 30811};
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
  int category;
  std::initializer_list<const wchar_t*> names;
};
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

int CategoryOf(const wchar_t* name) {
  for (const CategoryNames& table : kCategoryNames) {
    for (const wchar_t* entry : table.names) {
      if (std::wcscmp(entry, name) == 0) return table.category;
    }
  }
  return 0;
}

// The tokens each caller kind adds: name and caption.
struct ExtraToken {
  const wchar_t* name;
  UINT caption;
};
std::vector<ExtraToken> ExtraTokensOf(int kind) {
  switch (kind) {
    case 0: return {{L"II", kImageNumberText}, {L"IC", kImageCountText}};
    case 1: return {{L"II", kImageNumberText}};
    case 2: return {{L"CT", kCurrentTimeText}};
    case 3: return {{L"II", kImageNumberText}, {L"IC", kImageCountText}, {L"TAB", kTabText}};
    case 6: return {{L"II", kImageNumberText}, {L"IIA", kAllImagesNumberText}, {L"IC", kImageCountText}};
    case 10: return {{L"COUNTER", kImageNumberText}};
    default: return {};
  }
}

}  // namespace

CExifReplaceDlg::CExifReplaceDlg(CWnd* parent, int kind, int singleLine, const wchar_t* text, IKdaItem* item,
                                 int selection, const wchar_t* definitions)
    : CDialog(kTemplate, parent),
      text(text ? text : L""),
      previewPhoto(item),
      kind(kind),
      singleLine(singleLine),
      selection(selection),
      definitions(definitions) {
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
  sampleTable.back().valueFunction = Kda::TimeDateReplaceTagValueW;
  sampleTable.back().data = reinterpret_cast<uintptr_t>(&previewTime);
  UpdatePreview();
}

BOOL CExifReplaceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  tree.SubclassDlgItem(kTreeId, this);
  FillTree();
  const HWND edit = ::GetDlgItem(m_hWnd, kTextId);
  const LONG_PTR style = ::GetWindowLongPtrW(edit, GWL_STYLE);
  const LONG_PTR lines = ES_MULTILINE | ES_WANTRETURN;
  ::SetWindowLongPtrW(edit, GWL_STYLE, singleLine ? style & ~lines : style | lines);
  ::SetWindowTextW(edit, text.c_str());
  OnTextChange();
  RestoreSelection();
  return FALSE;
}

// The categories in their shown order, the caller's tokens, then the template engine's.
void CExifReplaceDlg::FillTree() {
  for (const Category category : {kBasicExif, kText, kGeneral, kDetails, kExtExif, kGps, kCustom}) {
    roots[category] = tree.InsertItem(Text(kCategoryTexts[category]).c_str());
  }
  AddExtraTokens();
  std::vector<Kda::KeywordTableNode> keywords;
  if (Kda::GetKeywordsList(keywords)) {
    for (const Kda::KeywordTableNode& keyword : keywords) {
      if (std::wcsstr(keyword.keyword, L"USRF")) {
        for (uint32_t id = kFirstCustomField; id <= kLastCustomField; ++id) {
          wchar_t field[128] = {};
          if (KimInfoGetIDAsStringW(id, field, 128) <= 0 || !field[0]) continue;
          AddToken(kCustom, field, std::wstring(keyword.keyword) + L"#" + std::to_wstring(id - kFirstCustomField));
        }
      } else {
        AddToken(static_cast<Category>(CategoryOf(keyword.keyword)), keyword.prompt, keyword.keyword);
      }
    }
    Kda::FreeKeywordsList(keywords);
  }
  for (const HTREEITEM root : roots) tree.Expand(root, TVE_EXPAND);
  tree.EnsureVisible(roots[kBasicExif]);
}

void CExifReplaceDlg::AddExtraTokens() {
  for (const ExtraToken& token : ExtraTokensOf(kind)) AddToken(kGeneral, Text(token.caption), token.name);
}

void CExifReplaceDlg::AddToken(Category category, const std::wstring& caption, const std::wstring& name) {
  tokenNames.push_back(name);
  const HTREEITEM item = tree.InsertItem(caption.empty() ? name.c_str() : caption.c_str(), roots[category], TVI_SORT);
  tree.SetItemData(item, tokenNames.size());
}

// The chosen token in braces, followed by a blank, replaces the text's selection.
void CExifReplaceDlg::InsertToken() {
  const HTREEITEM item = tree.GetSelectedItem();
  const DWORD_PTR index = item ? tree.GetItemData(item) : 0;
  if (index == 0) return;
  const std::wstring token = L"{" + tokenNames[index - 1] + L"} ";
  const HWND edit = ::GetDlgItem(m_hWnd, kTextId);
  ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(token.c_str()));
  ::SetFocus(edit);
}

void CExifReplaceDlg::OnClear() {
  ::SetDlgItemTextW(m_hWnd, kTextId, L"");
  OnTextChange();
}

void CExifReplaceDlg::OnTextChange() {
  text = WindowTextOf(::GetDlgItem(m_hWnd, kTextId));
  UpdatePreview();
  ::EnableWindow(::GetDlgItem(m_hWnd, kClearId), !text.empty());
  ::SetDlgItemTextW(m_hWnd, kPreviewId, preview.c_str());
}

void CExifReplaceDlg::UpdatePreview() {
  preview.clear();
  if (!previewPhoto || text.empty()) return;
  ::GetLocalTime(&previewTime);
  std::vector<wchar_t> buffer(kPreviewCapacity);
  const wchar_t* source = text.c_str();
  wchar_t* output = buffer.data();
  const size_t capacity = buffer.size();
  Kda::ReplaceExifInStringsW(previewPhoto.Get(), 1, &source, &output, &capacity, 0, sampleTable.data(),
                             static_cast<int>(sampleTable.size()), 3, definitions);
  preview = buffer.data();
}

// A selection of 0 (the caret at the very start) counts as none; none puts the caret at the end.
void CExifReplaceDlg::RestoreSelection() {
  const HWND edit = ::GetDlgItem(m_hWnd, kTextId);
  const bool none = selection == -1 || selection == 0;
  const int end = static_cast<int>(text.size());
  ::SendMessageW(edit, EM_SETSEL, none ? end : LOWORD(selection), none ? end : HIWORD(selection));
  ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  ::SetFocus(edit);
}

BOOL CExifReplaceDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == BN_CLICKED && id == kInsertId) {
    InsertToken();
    return TRUE;
  }
  if (code == BN_CLICKED && id == kClearId) {
    OnClear();
    return TRUE;
  }
  if (code == EN_CHANGE && id == kTextId) {
    OnTextChange();
    return TRUE;
  }
  if (id == IDOK) text = WindowTextOf(::GetDlgItem(m_hWnd, kTextId));
  return CDialog::OnCommand(wParam, lParam);
}

// A double click on a token inserts it (and does not expand anything); on a category it is
// left to the tree.
BOOL CExifReplaceDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == static_cast<UINT_PTR>(kTreeId) && header->code == NM_DBLCLK) {
    const HTREEITEM item = tree.GetSelectedItem();
    if (item && tree.GetItemData(item)) {
      InsertToken();
      *pResult = 1;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}
