// SPDX-License-Identifier: GPL-3.0-or-later
// The print-publishing and HTML gallery wizards as the shell needs them until they are built: a
// modal run that keeps what it was asked (for the shell's checks) and answers that the user
// cancelled.
#pragma once

#include <string>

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

class CHtmlPublishWizard : public CPublishWizardBase {
 public:
  CHtmlPublishWizard(CWnd* parent, UINT caption, const wchar_t* registryKey, int pageSet, tagKdaContext* context,
                     IUnknown* folder, const wchar_t* outputPath, int last);
  static const Request& LastRequest();
};
