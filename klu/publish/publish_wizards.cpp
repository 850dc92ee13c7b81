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

}  // namespace

INT_PTR CPublishWizardBase::DoModal() {
  m_last = m_request;
  return IDCANCEL;
}

CPublishWizard::CPublishWizard(CWnd* parent, UINT /*caption*/, const wchar_t* registryKey, int pageSet,
                               tagKdaContext* context, IUnknown* folder, const wchar_t* outputPath, int last)
    : CPublishWizardBase(MakeRequest(parent, registryKey, pageSet, context, folder, outputPath, last), LastPublish()) {}

const CPublishWizardBase::Request& CPublishWizard::LastRequest() { return LastPublish(); }

CHtmlPublishWizard::CHtmlPublishWizard(CWnd* parent, UINT /*caption*/, const wchar_t* registryKey, int pageSet,
                                       tagKdaContext* context, IUnknown* folder, const wchar_t* outputPath, int last)
    : CPublishWizardBase(MakeRequest(parent, registryKey, pageSet, context, folder, outputPath, last),
                         LastHtmlPublish()) {}

const CPublishWizardBase::Request& CHtmlPublishWizard::LastRequest() { return LastHtmlPublish(); }
