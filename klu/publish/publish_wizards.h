// SPDX-License-Identifier: GPL-3.0-or-later
// The print-publishing and HTML gallery wizards as the shell and the browser need them until
// they are built: a modal run that keeps what it was asked and given (for the callers' checks)
// and answers that the user cancelled, or for the HTML gallery wizard what a check sets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "klu/publish/html_site_data.h"
#include "platform/ui/afx/afxwnd.h"

struct IUnknown;
struct tagKdaContext;

class CPublishWizardBase {
 public:
  struct Request {
    HWND parent = nullptr;
    std::wstring registryKey;
    int pageSet = 0;
    tagKdaContext* context = nullptr;
    IUnknown* folder = nullptr;  // a folder of the folder model, or null
    std::wstring outputPath;
    int last = 0;
  };

  // IDCANCEL.
  INT_PTR DoModal();
  const Request& GetRequest() const { return m_request; }

 protected:
  CPublishWizardBase(Request request, Request& last) : m_request(std::move(request)), m_last(last) {}

 private:
  Request m_request;
  Request& m_last;
};

class CPublishWizard : public CPublishWizardBase {
 public:
  CPublishWizard(CWnd* parent, UINT caption, const wchar_t* registryKey, int pageSet, tagKdaContext* context,
                 IUnknown* folder, const wchar_t* outputPath, int last);
  static const Request& LastRequest();
};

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

// The HTML gallery wizard; in the site modes the caller fills the site, the settings files and
// the lists before the run and frees the gallery tree and the publish items afterwards.
class CHtmlPublishWizard : public CPublishWizardBase {
 public:
  // What a run was given.
  struct Run {
    struct Gallery {
      std::wstring relativePath;
      int selected = 0;
      bool operator==(const Gallery&) const = default;
    };
    Request request;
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
  // published.
  CHtmlPublishWizard(CWnd* parent, UINT startPage, const wchar_t* registryKey, int flags, tagKdaContext* context,
                     IUnknown* folder, int siteSettings, int sitePublish);

  // Keeps what the run was given; answers what AnswerWith set, else IDCANCEL.
  INT_PTR DoModal();
  static const Request& LastRequest();
  static const Run& LastRun();
  // The answer of the runs from now on (run while the wizard would be open); null for IDCANCEL.
  static void AnswerWith(std::function<INT_PTR()> answer);

  SHtmlPublishSite m_site;
  // The settings file to configure.
  std::wstring m_siteSettingsPath;
  // The album data file of the site's root.
  std::wstring m_albumSettingsPath;
  // The pictures and folders shown while configuring.
  std::vector<std::wstring> m_chosenPaths;
  std::vector<SHtmlPublishSitePublishItem> m_siteGalleries;

 private:
  int m_siteSettings;
  int m_sitePublish;
};
