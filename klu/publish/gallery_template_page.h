// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery wizard's template page: a category, the installed templates of that category
// with their icons, the chosen template's description and preview picture, and a link to more
// templates. Leaving it forward makes the template's working copy and loads it into the
// wizard's script host; a template that does not load keeps the user on the page.
#pragma once

#include <string>

#include "klu/controls/hyperlink.h"
#include "klu/controls/lists/image_list_ctrl.h"
#include "klu/controls/preview_windows.h"
#include "klu/publish/html/html_template.h"
#include "klu/wizards/ext_wizard/ext_property_page.h"
#include "platform/ui/afx/afxcombo.h"

class CHtmlPublishWizard;

class CHtmlPublishTemplate : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3207;
  static constexpr int kCategoryId = 21438, kDescriptionId = 21439, kLinkId = 21440, kListId = 21441,
                       kPreviewId = 21442;

  CHtmlPublishTemplate();
  void SetWizard(CHtmlPublishWizard* wizard) { m_wizard = wizard; }
  // The catalogue's pattern: the installed templates unless set before the page is shown.
  void SetCataloguePattern(const std::wstring& pattern) { m_pattern = pattern; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  // Back unless the page comes first (configuring a site); Next with a template selected.
  void UpdateButtons();
  // Lists the templates of the chosen category and selects the first.
  void OnCategoryChanged();

  CHtmlTemplate* GetSelectedTemplate() const { return m_selected; }
  const CHtmlTemplates& Catalogue() const { return m_catalogue; }
  CComboBox& CategoryList() { return m_categories; }
  CImageListCtrl& TemplateList() { return m_list; }
  CPreviewWnd& Preview() { return m_preview; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void CreatePreview();
  void AnchorChildren();
  // The template used last, or null.
  CHtmlTemplate* FindLastTemplate() const;
  void FillCategories(const CHtmlTemplate* preselected);
  void OnTemplateChanged(int item, UINT newState);
  // The template authors' tool: with Ctrl, Alt and Shift held, a sample gallery of every listed
  // template is made into a chosen folder and rendered into the template's own pictures.
  void OnRenderAllTemplates();
  void RenderTemplate(int item, const std::wstring& folder);

  CHyperLink m_link;
  CStatic m_description;
  CComboBox m_categories;
  CImageListCtrl m_list;
  CPreviewWnd m_preview;
  CHtmlTemplates m_catalogue;
  std::wstring m_pattern;
  CHtmlTemplate* m_selected = nullptr;
  int m_refilling = 0;
  CHtmlPublishWizard* m_wizard = nullptr;
};
