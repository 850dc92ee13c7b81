// SPDX-License-Identifier: GPL-3.0-or-later
// Print publisher templates: gallery-style templates (a folder or a ZIP archive with its
// details.ini, icon and preview) whose main content is a page-engine layout document. A
// template is a calendar template or a general layout template; the catalogue lists the
// templates of one kind with their categories.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "klu/publish/html/html_template.h"

enum PublishTemplateType { kGeneralLayoutTemplate = 0, kCalendarTemplate = 1 };

class CPublishTemplate : public CHtmlTemplate {
 public:
  // The template at `path`; its type from its description ("TemplateType" of "general").
  explicit CPublishTemplate(const std::wstring& path);
  int GetType() const { return type_; }

 private:
  int type_ = kGeneralLayoutTemplate;
};

class CPublishTemplates {
 public:
  CPublishTemplates() = default;
  virtual ~CPublishTemplates() = default;
  CPublishTemplates(const CPublishTemplates&) = delete;
  CPublishTemplates& operator=(const CPublishTemplates&) = delete;

  // Appends the templates of `type` matching the pattern (".../Publish/*.KPT") and merges their
  // categories; the all-templates text is appended to the categories after every scan.
  void Scan(const std::wstring& pattern, int type);
  // Deletes every template; the categories stay.
  void Clear() { templates_.clear(); }
  // The pattern of the installed templates: Publish beside the program's folder.
  static std::wstring InstalledPattern();

  const std::vector<std::unique_ptr<CPublishTemplate>>& GetTemplates() const { return templates_; }
  const std::list<std::wstring>& GetCategories() const { return categories_; }

 private:
  std::vector<std::unique_ptr<CPublishTemplate>> templates_;
  std::list<std::wstring> categories_;
};
