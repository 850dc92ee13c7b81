// SPDX-License-Identifier: GPL-3.0-or-later
// Gallery templates: one template (a folder or a ZIP archive) with its description, categories,
// icon, preview and members, a cached copy of its description and a settings file per
// template, a working copy for a run; and the catalogue of the installed templates.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "klu/publish/html/template_archive.h"
#include "platform/win/types.h"

class CHtmlTemplate {
 public:
  CHtmlTemplate(const std::wstring& path, int convert);
  explicit CHtmlTemplate(const std::wstring& path);
  virtual ~CHtmlTemplate();
  CHtmlTemplate(const CHtmlTemplate&) = delete;
  CHtmlTemplate& operator=(const CHtmlTemplate&) = delete;

  void Init(const std::wstring& path, int convert);
  BOOL Open();
  // -1 when the path does not exist, 0 for a folder, 1 for a file.
  int GetPathKind() const;
  int GetMemberSize(const std::wstring& name);
  int ReadMember(const std::wstring& name, void* buffer, int count);
  HIMAGE LoadMemberImage(const std::wstring& name, const std::wstring& alternative, UINT flags);
  HIMAGE GetIcon();
  HIMAGE GetPreview();
  // Makes the working copy (in the folder, or a new one below the temporary folder when empty)
  // and returns its path ending with "/"; empty on failure.
  std::wstring Extract(const std::wstring& folder);
  BOOL HasCategory(const std::wstring& text) const;

  std::wstring GetName() const { return m_name; }
  std::wstring GetDescription() const { return m_description; }
  std::wstring GetPath() const { return m_path; }
  std::wstring GetSettingsPath() const { return m_settingsPath; }
  int GetPreviewImageCount() const { return m_previewCount; }
  UINT GetDetailsCodePage() const { return m_detailsCodePage; }
  UINT GetScriptCodePage() const { return m_scriptCodePage; }
  const std::list<std::wstring>& GetCategories() const { return m_categories; }
  std::wstring GetCachePath() const { return m_cachePath; }

 private:
  void LoadDetails();
  // Reads the whole member; false when it is missing or damaged.
  bool ReadWholeMember(const std::wstring& name, std::string* bytes);
  // The stamp of what the description cache was copied from: size and time of the template.
  std::wstring SourceStamp() const;
  void ReleaseImages();

  int m_convert = 0;
  UINT m_detailsCodePage = 0;
  UINT m_scriptCodePage = 0;
  std::wstring m_path;
  int m_open = 0;
  int m_archiveFlag = 0;
  TemplateArchive m_archive;
  std::wstring m_workingFolder;
  std::wstring m_cachePath;
  std::wstring m_settingsPath;
  std::wstring m_name;
  std::wstring m_description;
  std::list<std::wstring> m_categories;
  int m_previewCount = 0;
  HIMAGE m_icon = 0;
  HIMAGE m_preview = 0;
};

// Merges the template's categories into the list kept in order without regard to case; the
// first form seen of a name stays.
void MergeCategories(const CHtmlTemplate& source, std::list<std::wstring>& target);

// The paths of the entries (folders and archives) matching a catalogue pattern such as
// ".../HTMLPublish/*.KHT" (the name part in any letter case), in the order the folder lists them.
std::vector<std::wstring> FindTemplateEntries(const std::wstring& pattern);
// A catalogue pattern ("HTMLPublish/*.KHT") in the folder beside the program's folder.
std::wstring InstalledTemplatePattern(const wchar_t* pattern);
// The category that every template has, which ends a catalogue's category list.
std::wstring AllTemplatesText();

class CHtmlTemplates {
 public:
  CHtmlTemplates() = default;
  ~CHtmlTemplates() = default;

  // Every entry matching the pattern (".../HTMLPublish/*.KHT") becomes a template; the
  // all-templates text ends the category list.
  void Scan(const std::wstring& pattern);
  // The pattern of the installed templates: HTMLPublish beside the program's folder.
  static std::wstring InstalledPattern();

  const std::vector<std::unique_ptr<CHtmlTemplate>>& GetTemplates() const { return m_templates; }
  const std::list<std::wstring>& GetCategories() const { return m_categories; }

 private:
  std::vector<std::unique_ptr<CHtmlTemplate>> m_templates;
  std::list<std::wstring> m_categories;
};
