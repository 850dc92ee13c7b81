// SPDX-License-Identifier: GPL-3.0-or-later
// The publishing wizards: the print publisher (its own folder) and the HTML gallery wizard, the
// sheet that makes a gallery of chosen photos, holding what its pages share. Each run keeps
// what it was asked and given for the callers' checks, which may also answer it in its place.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "klu/publish/gallery_image_page.h"
#include "klu/publish/gallery_output_page.h"
#include "klu/publish/gallery_script_host.h"
#include "klu/publish/gallery_settings_page.h"
#include "klu/publish/gallery_template_page.h"
#include "klu/publish/html_site_data.h"
#include "klu/publish/site_connection_page.h"
#include "klu/publish/site_publish_page.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxwnd.h"

struct IUnknown;
struct tagKdaContext;

// The web site the wizard configures or publishes. Paths end in '/'.
struct SHtmlPublishSite {
  int siteMode = 0;
  std::wstring root;
  std::wstring outputFolder;
  // The gallery to configure, below the root.
  std::wstring relativePath;
  SGallery galleries;
  // The gallery to configure is the site's root.
  int isRoot = 0;
};

// Marks the gallery of the site's relative path selected in its tree and notes whether it is
// the root.
void MarkSelectedGallery(SHtmlPublishSite& site);

// The gallery wizard's settings section, its command and the texts of its sheet.
inline constexpr wchar_t kHtmlPublishKey[] = L"Dialogs\\HTMLPublish";
constexpr UINT kHtmlPublishCommand = 10052;

// The stored path of a template with every "Lumiva 8" made "Lumiva 9", then every "Lumiva 9"
// "Lumiva 10" and every "Lumiva 10" "Lumiva 11"; the result when something of that name
// exists, else an empty text.
std::wstring UpgradeTemplatePath(const std::wstring& stored);

// The HTML gallery wizard. In the normal mode it shows the image, template, settings and output
// pages; setting up a site, the template, settings and connection pages; publishing a site, the
// publish page.
// In the site modes the caller fills the site, the settings files and the lists before the
// run and frees the gallery tree and the publish items afterwards.
class CHtmlPublishWizard : public CExtWizard {
 public:
  // What a run was given.
  struct Run {
    struct Gallery {
      std::wstring relativePath;
      int selected = 0;
      bool operator==(const Gallery&) const = default;
    };
    PublishWizardRequest request;
    int siteSettings = 0;
    int sitePublish = 0;
    int siteMode = 0;
    std::wstring root;
    std::wstring outputFolder;
    std::wstring relativePath;
    int isRoot = 0;
    // The gallery tree, each gallery before its sub-galleries.
    std::vector<Gallery> galleries;
    std::wstring siteSettingsPath;
    std::wstring albumSettingsPath;
    std::vector<std::wstring> chosenPaths;
    std::vector<SHtmlPublishSitePublishItem> siteGalleries;
  };

  // siteSettings: the site's or a gallery's settings are configured; sitePublish: the site is
  // published. The folder is a folder handle of the media layer, or null.
  CHtmlPublishWizard(CWnd* parent, UINT startPage, const wchar_t* registryKey, int flags, tagKdaContext* context,
                     IUnknown* folder, int siteSettings, int sitePublish);
  ~CHtmlPublishWizard() override;

  // Keeps what the run was given; answers what AnswerWith set, else shows the sheet.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  static const PublishWizardRequest& LastRequest();
  static const Run& LastRun();
  // The answer of the runs from now on (run while the wizard would be open); null shows them.
  static void AnswerWith(std::function<INT_PTR()> answer);

  // Deletes every temporary path, from the first: a folder with all it holds, anything else
  // (a link too) by itself; links are never followed.
  void DeleteTempPaths();
  // The wizard's site modes.
  int IsSiteSettings() const { return m_siteSettings; }
  int IsSitePublish() const { return m_sitePublish; }

  SHtmlPublishSite m_site;
  // The settings file to configure.
  std::wstring m_siteSettingsPath;
  // The album data file of the site's root.
  std::wstring m_albumSettingsPath;
  // The photos and folders to publish.
  std::vector<std::wstring> m_chosenPaths;
  std::vector<SHtmlPublishSitePublishItem> m_siteGalleries;

  // 1 when the loaded template declares a code page other than 0.
  int m_templateDeclaresCodePage = 0;
  // The code page of the gallery's pages (0: the system's) and of the template's details.
  UINT m_outputCodePage = 0;
  UINT m_detailsCodePage = 0;
  int m_useUtf8 = 0;
  // The script's settings as script source, and the text of the map links.
  std::wstring m_settingsText;
  std::wstring m_gpsLinkText;
  // The folder the output page generates its preview into (ending in '/'); empty when no
  // private temporary folder could be made, which leaves the preview off.
  std::wstring m_reservedTempName;
  // Deleted when the wizard ends.
  std::list<std::wstring> m_tempPaths;
  std::wstring m_templateSettingsPath;
  std::wstring m_templatePath;
  int m_imagesChanged = 1;
  int m_templateChanged = 1;
  int m_settingsPreviewOutdated = 1;
  int m_outputPreviewOutdated = 1;
  int m_siteSettingsChanged = 0;
  int m_previewPictureCount = 0;
  GalleryScriptHost m_scriptHost;

  // The pages of the normal mode, and those of the site modes.
  CHtmlPublishImageSelect m_imagePage;
  CHtmlPublishTemplate m_templatePage;
  CHtmlPublishSettings m_settingsPage;
  CHtmlPublishFinish m_finishPage;
  CHtmlPublishSiteConfig m_siteConfigPage;
  CHtmlPublishSitePublish m_sitePublishPage;

 private:
  void AddModePages();
  void ReserveTempName();
  // Publishing a site: every gallery brought up to date on the publish page, the server rules
  // its templates declared handed to the page's engine; then the names of the site's files
  // checked. Each answers false when the site is not to be uploaded.
  bool BringSiteUpToDate(CHtmlPublishSitePublish& page);
  bool AcceptSiteNames(CHtmlPublishSitePublish& page);

  PublishWizardRequest m_request;
  kp::ComPtr<IKdaFolder> m_callerFolder;
  // The private folder holding the reserved name, removed at the end.
  std::wstring m_tempParent;
  // The local files of the site the last publishing pass found.
  std::vector<std::wstring> m_siteKeep;
  int m_siteSettings;
  int m_sitePublish;
};
