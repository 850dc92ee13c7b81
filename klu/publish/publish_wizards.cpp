// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publish_wizards.h"

#include "platform/ui/dialog.h"

namespace {

CPublishWizardBase::Request MakeRequest(CWnd* parent, const wchar_t* registryKey, int pageSet, tagKdaContext* context,
                                        IUnknown* folder, const wchar_t* outputPath, int last) {
  return {parent != nullptr ? parent->GetSafeHwnd() : nullptr,
          registryKey != nullptr ? registryKey : L"",
          pageSet,
          context,
          folder,
          outputPath != nullptr ? outputPath : L"",
          last};
}

CPublishWizardBase::Request& LastPublish() {
  static CPublishWizardBase::Request request;
  return request;
}

CPublishWizardBase::Request& LastHtmlPublish() {
  static CPublishWizardBase::Request request;
  return request;
}

CHtmlPublishWizard::Run& LastHtmlRun() {
  static CHtmlPublishWizard::Run run;
  return run;
}

std::function<INT_PTR()>& HtmlAnswer() {
  static std::function<INT_PTR()> answer;
  return answer;
}

void Flatten(const SGallery& gallery, std::vector<CHtmlPublishWizard::Run::Gallery>& out) {
  out.push_back({gallery.relativePath, gallery.selected});
  for (const std::unique_ptr<SGallery>& sub : gallery.subGalleries) Flatten(*sub, out);
}

bool MarkIn(SGallery& gallery, const std::wstring& relativePath) {
  if (gallery.relativePath == relativePath) {
    gallery.selected = 1;
    return true;
  }
  for (const std::unique_ptr<SGallery>& sub : gallery.subGalleries) {
    if (MarkIn(*sub, relativePath)) return true;
  }
  return false;
}

}  // namespace

INT_PTR CPublishWizardBase::DoModal() {
  m_last = m_request;
  return IDCANCEL;
}

CPublishWizard::CPublishWizard(CWnd* parent, UINT /*caption*/, const wchar_t* registryKey, int pageSet,
                               tagKdaContext* context, IUnknown* folder, const wchar_t* outputPath, int last)
    : CPublishWizardBase(MakeRequest(parent, registryKey, pageSet, context, folder, outputPath, last), LastPublish()) {}

const CPublishWizardBase::Request& CPublishWizard::LastRequest() { return LastPublish(); }

void MarkSelectedGallery(SHtmlPublishSite& site) {
  MarkIn(site.galleries, site.relativePath);
  site.isRoot = site.relativePath.empty() ? 1 : 0;
}

CHtmlPublishWizard::CHtmlPublishWizard(CWnd* parent, UINT /*startPage*/, const wchar_t* registryKey, int flags,
                                       tagKdaContext* context, IUnknown* folder, int siteSettings, int sitePublish)
    : CPublishWizardBase(MakeRequest(parent, registryKey, flags, context, folder, nullptr, 0), LastHtmlPublish()),
      m_siteSettings(siteSettings),
      m_sitePublish(sitePublish) {}

INT_PTR CHtmlPublishWizard::DoModal() {
  CPublishWizardBase::DoModal();
  Run run;
  run.request = GetRequest();
  run.siteSettings = m_siteSettings;
  run.sitePublish = m_sitePublish;
  run.siteMode = m_site.siteMode;
  run.root = m_site.root;
  run.outputFolder = m_site.outputFolder;
  run.relativePath = m_site.relativePath;
  run.isRoot = m_site.isRoot;
  Flatten(m_site.galleries, run.galleries);
  run.siteSettingsPath = m_siteSettingsPath;
  run.albumSettingsPath = m_albumSettingsPath;
  run.chosenPaths = m_chosenPaths;
  run.siteGalleries = m_siteGalleries;
  LastHtmlRun() = std::move(run);
  return HtmlAnswer() ? HtmlAnswer()() : IDCANCEL;
}

const CPublishWizardBase::Request& CHtmlPublishWizard::LastRequest() { return LastHtmlPublish(); }

const CHtmlPublishWizard::Run& CHtmlPublishWizard::LastRun() { return LastHtmlRun(); }

void CHtmlPublishWizard::AnswerWith(std::function<INT_PTR()> answer) { HtmlAnswer() = std::move(answer); }
