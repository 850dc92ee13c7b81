// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/keywords/keyword_dialog.h"

#include "kbadlgs/library/library_object.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kTopLevelTextId = 2765;
constexpr UINT kNameTakenTextId = 1806;

}  // namespace

// The category list ties the steps together: each row carries a category handle as its item data,
// which OnInitDialog matches to preselect a row and OnOK reads back as the parent. A null keyword_
// means adding, any other value means editing.
CKwgKeywordsNewDlg::CKwgKeywordsNewDlg(CKwgKeywords* keywords, KwgKeywordHandle keyword,
                                       KwgCategoryHandle defaultCategory, const wchar_t* name, CWnd* parent)
    : CDialog(kTemplateId, parent),
      keywords_(keywords),
      keyword_(keyword),
      defaultCategory_(defaultCategory),
      name_(name ? name : L"") {}

void CKwgKeywordsNewDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kCategoryListId, categories_);
  DDX_WString(dx, kNameId, name_);
  DDX_Check(dx, kCategoryFlagId, isCategory_);
  DDX_WString(dx, kDescriptionId, description_);
}

// The top-level row carries null, the same value the tree uses for no parent, so it needs no
// special case later.
void CKwgKeywordsNewDlg::FillCategories() {
  categories_.SetItemDataPtr(categories_.AddString(CString(MAKEINTRESOURCEW(kTopLevelTextId)).GetString()), nullptr);
  categories_.SetCurSel(0);
  KwgCategoryHandle category = nullptr;
  while (keywords_->EnumCategoryNext(&category) == S_OK) {
    // A category the edited keyword cannot go under (itself or one inside it) is not offered.
    if (keyword_ && keywords_->TestKeywordLink(keyword_, category) < 0) continue;
    categories_.SetItemDataPtr(categories_.AddString(keywords_->GetCategoryName(category)), category);
  }
}

BOOL CKwgKeywordsNewDlg::OnInitDialog() {
  // The list must be attached before FillCategories can add rows, and the fields must be set
  // before the base call at the end, which copies them into the controls.
  CDataExchange attach(this, FALSE);
  DDX_Control(&attach, kCategoryListId, categories_);
  FillCategories();
  isCategory_ = 0;
  if (keyword_) {
    if (const wchar_t* name = keywords_->GetKeywordName(keyword_)) name_ = name;
    if (const wchar_t* description = keywords_->GetKeywordDescription(keyword_)) description_ = description;
    isCategory_ = keywords_->IsKeywordCategory(keyword_);
  }
  // The row is searched for by its handle, not by a computed index, because refused categories are
  // skipped. With no match, the selection made by FillCategories stays.
  const KwgCategoryHandle preselected = keyword_ ? keywords_->GetKeywordCategory(keyword_) : defaultCategory_;
  for (int i = 0; i < categories_.GetCount(); ++i) {
    if (categories_.GetItemDataPtr(i) == preselected) {
      categories_.SetCurSel(i);
      break;
    }
  }
  return CDialog::OnInitDialog();
}

void CKwgKeywordsNewDlg::Warn(UINT textId) {
  CKbaDlgsEntry entry;
  ::MessageBoxW(m_hWnd, CString(MAKEINTRESOURCEW(textId)).GetString(), entry.App().AppName().c_str(),
                MB_OK | MB_ICONWARNING);
}

void CKwgKeywordsNewDlg::OnOK() {
  if (!UpdateData(TRUE) || name_.empty()) return;
  const int selected = categories_.GetCurSel();
  const auto category = static_cast<KwgCategoryHandle>(selected >= 0 ? categories_.GetItemDataPtr(selected) : nullptr);
  // Any keyword of the name, placed in the tree or not, holds it.
  const KwgKeywordSet::Entry* named = SetOf(*keywords_).FindKeyword(name_.c_str());
  // An empty field is passed on as null, the form in which the tree reports a keyword without a
  // description.
  const wchar_t* description = description_.empty() ? nullptr : description_.c_str();
  KwgKeywordHandle added = nullptr;
  if (keyword_) {
    // Finding the edited keyword itself is no clash, so changing only the description of "Harbour"
    // passes, while renaming it to another keyword's name does not.
    if (named && named != keyword_->value.keyword) return Warn(kNameTakenTextId);
    keywords_->UpdateKeyword(keyword_, category, name_.c_str(), description, nullptr, isCategory_, 0);
  } else {
    if (named) return Warn(kNameTakenTextId);
    keywords_->AddKeyword(category, name_.c_str(), description, nullptr, isCategory_, &added);
  }
  // After an edit this stays null, so the tree's selection is left as it was; a new keyword
  // becomes the only one selected.
  if (added) {
    keywords_->DeselectAllKeywords();
    keywords_->SelectKeyword(added);
    keywords_->EnsureVisible(added);
  }
  EndDialog(IDOK);
}
