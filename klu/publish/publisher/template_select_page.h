// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's page for a layout from a template: the templates of a category as
// thumbnails, the chosen template's layout previewed, and the header, footer, title and
// description texts the template offers. Next hands the template to the automatic placement
// and the four texts to the publication.
#pragma once

#include <array>
#include <string>

#include "klu/controls/hyperlink.h"
#include "klu/controls/lists/image_list_ctrl.h"
#include "klu/publish/publisher/publish_page.h"
#include "klu/publish/publisher/publish_template.h"
#include "klu/publish/publisher/template_select_preview.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxstr.h"

class CPublishTemplateSelect : public CPublishPage {
 public:
  static constexpr UINT kTemplate = 3279;
  static constexpr UINT kTitleText = 31192, kSubtitleText = 31191, kLinkText = 31763;
  static constexpr UINT kFieldMenu = 2019;
  static constexpr int kCategoryLabelId = 22012, kCategoryId = 22011, kListId = 22023, kLinkId = 22016,
                       kPlaceholderId = 22024;
  // A text group: its key in the template's description, label, button and edit.
  struct TextGroup {
    const wchar_t* key;
    int label, button, edit;
  };
  static constexpr std::array<TextGroup, 4> kGroups{{{L"Header", 22022, 22021, 22020},
                                                     {L"Footer", 22019, 22018, 22017},
                                                     {L"Title", 22027, 22026, 22025},
                                                     {L"Description", 22015, 22014, 22013}}};

  CPublishTemplateSelect();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Lists the templates of the chosen category and selects the first.
  void OnCategoryChanged();
  CPublishTemplate* GetSelectedTemplate() const { return m_selected; }
  const std::wstring& GetWorkingFolder() const { return m_workingFolder; }
  // The texts of the four groups: header, footer, title, description.
  const std::array<CString, 4>& GetTexts() const { return m_texts; }
  CComboBox& CategoryList() { return m_categories; }
  CImageListCtrl& TemplateList() { return m_list; }
  CKdaIndependentPreview_PTS& Preview() { return m_preview; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void CreatePreview();
  void AnchorChildren();
  void OnItemChanged();
  // Makes the template's working copy and shows its layout; FALSE when it cannot be selected.
  BOOL SelectTemplate(CPublishTemplate* chosen);
  void ShowLayout(const std::wstring& path);
  void ReadTextGroups();
  void EnableNext();

  CComboBox m_categories;
  CImageListCtrl m_list;
  CHyperLink m_link;
  CKdaIndependentPreview_PTS m_preview;
  CPublishTemplates m_catalogue;
  CPublishTemplate* m_selected = nullptr;
  int m_changeHandling = 0;
  std::wstring m_workingFolder;
  std::array<CString, 4> m_texts;
};
