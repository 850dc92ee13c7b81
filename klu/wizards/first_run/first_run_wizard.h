// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard of the first start: a welcome page, the take-over of an older version's settings
// and data, the pictures folder and the viewer choice, the file types the suite opens, and a
// thank-you page. It changes nothing on the machine; the start-up applies its choices after
// Finish (first_run.h).
#pragma once

#include <array>
#include <memory>
#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/lists/formats_list.h"
#include "klu/controls/shield_button.h"
#include "klu/publish/simple_browser.h"
#include "klu/shell/services/file_type_registrar.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"

class CFirstRunWizard;

// One extension of the file-type page, as the start-up reads it.
struct FileTypeEntry {
  char extension[16];        // with its dot, zero-terminated
  char previousProgId[256];  // the handler before the suite, zero-terminated
  int32_t formatId;          // raster format id of the bitmap core or vector format id
  int32_t takeOver;          // 1 when the suite is to take the extension over
};
static_assert(sizeof(FileTypeEntry) == 280);

// The welcome and thank-you pages: one of the suite's own HTML files in an embedded browser.
class CFirstRunHtmlPage : public CExtPropertyPage {
 public:
  static constexpr int kPlaceholderId = 22682;
  CFirstRunHtmlPage(UINT templateId, const wchar_t* fileName, DWORD buttons);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // The file the page shows, in the resources folder of the current language.
  std::wstring PagePath() const;
  SimpleBrowser& Browser() { return browser_; }

 private:
  SimpleBrowser browser_;
  const wchar_t* fileName_;
  DWORD buttons_;
};

class CWelcomePage : public CFirstRunHtmlPage {
 public:
  static constexpr UINT kTemplate = 3390;
  CWelcomePage();
};

class CThankYouPage : public CFirstRunHtmlPage {
 public:
  static constexpr UINT kTemplate = 3394;
  CThankYouPage();
};

class CImportSettingsPage : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3391;
  static constexpr int kLabelId = 21225;
  // The boxes in the order of the wizard's import members.
  static constexpr std::array<int, 7> kBoxIds = {21224, 21223, 21218, 21217, 21220, 21221, 21222};

  explicit CImportSettingsPage(CFirstRunWizard& wizard) : CExtPropertyPage(kTemplate), wizard_(wizard) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

 private:
  CFirstRunWizard& wizard_;
  std::array<int, 7> choices_ = {1, 1, 1, 1, 1, 1, 1};
};

class CAppConfigPage : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3392;
  static constexpr int kFolderId = 21207, kBrowseId = 21206, kFirstViewerId = 21209;

  explicit CAppConfigPage(CFirstRunWizard& wizard) : CExtPropertyPage(kTemplate), wizard_(wizard) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CFirstRunWizard& wizard_;
  CKBitmapButton browse_;
};

// The classic file-type page: a ticked list of every format the suite reads.
class CFileAssocXPPage : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3393;
  static constexpr int kListId = 21214, kTickAllId = 21215, kClearAllId = 21213, kExtensionId = 21216;
  static constexpr int kShieldId = 20267;

  explicit CFileAssocXPPage(CFirstRunWizard& wizard) : CExtPropertyPage(kTemplate), wizard_(wizard) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  // The list item of the extension, by its start " EXT\t"; -1 without one.
  int ItemOf(const char* extension) const;
  CFormatsListBox& List() { return list_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void AddFormat(const wchar_t* extension, int formatId, const wchar_t* description, DWORD kind);
  void TickAll(int tick);

  CFirstRunWizard& wizard_;
  CFormatsListBox list_;
  CShieldButton shield_;
};

class CFirstRunWizard : public CExtWizard {
 public:
  static constexpr int kMostFileTypes = 128;
  static constexpr int kFirstOlderVersion = 7, kLastOlderVersion = 12;

  CFirstRunWizard(CWnd* parent, UINT startPage, const wchar_t* key);
  ~CFirstRunWizard() override;

  BOOL OnInitDialog() override;
  // The newest older version present, 0 when none.
  int NewestOlderVersion() const;

  CWelcomePage welcomePage;
  CImportSettingsPage importPage{*this};
  CAppConfigPage configPage{*this};
  CFileAssocXPPage fileTypesPage{*this};
  CThankYouPage thanksPage;

  std::array<int32_t, 6> olderVersionPresent{};
  int32_t importSettings = 0, importKeywords = 0, importArchive = 0, importDataFileA = 0, importDataFileB = 0,
          importDataFileC = 0, importInfoCache = 0;
  // This desktop has no system window for default programs: the classic file-type page
  // always shows, and the choices of the other page stay 0.
  int32_t isVistaOrLater = 0;
  int32_t setAsDefaultProgram = 0;
  int32_t registerExplorerExtension = 0;
  std::unique_ptr<CFileTypeRegistrar> fileTypeRegistrar;
  std::unique_ptr<FileTypeEntry[]> fileTypes;
  int fileTypeCount = 0;
  int32_t browseViewerType = 0;
  wchar_t picturesFolder[MAX_PATH] = {};
};
