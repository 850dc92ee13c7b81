// SPDX-License-Identifier: GPL-3.0-or-later
// What the filter bar's window programs share: the application started on fresh user folders
// with the steps' window and the catalogue query its Manager's browser opens first; and what
// they read back from the screen and the browser: a window's place on the screen, its text, and
// the query text of the location the browser has open.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kba/catalog.h"
#include "kba/folder_items.h"
#include "klu/browser/bars/filter_bar.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/app/klu_app.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace filter_bar_program {

inline RECT ScreenRect(HWND window) {
  RECT place{};
  ::GetWindowRect(window, &place);
  return place;
}

inline std::wstring TextOf(HWND window) {
  wchar_t text[300] = {};
  ::GetWindowTextW(window, text, 300);
  return text;
}

// The query text of the location the browser has open; empty for none.
inline std::wstring OpenQuery(CKluBrowser* browser) {
  kp::ComPtr<IKdaItem> own;
  kp::ComPtr<IKluPath> opened;
  kp::ComPtr<IKluIndexQuery> query;
  std::wstring text;
  if (browser->Folder().HasFolder() && SUCCEEDED(browser->Folder().GetFolder()->GetItem(nullptr, own.Put(), 5)) &&
      SUCCEEDED(own->GetPath(opened.Put())) &&
      SUCCEEDED(opened->BindToObject(GetAppMediaContext(), IID_IKluIndexQuery, query.PutVoid()))) {
    query->GetQueryText(&text);
  }
  return text;
}

// The program's user folders, removed when the application has gone.
class OwnUserFolders {
 public:
  explicit OwnUserFolders(const std::string& stem) : root_(window_program::TakeOwnUserFolders(stem)) {
    if (root_.empty()) throw std::runtime_error("no scratch folder");
  }
  ~OwnUserFolders() { std::filesystem::remove_all(root_); }
  OwnUserFolders(const OwnUserFolders&) = delete;
  OwnUserFolders& operator=(const OwnUserFolders&) = delete;

 private:
  const std::filesystem::path root_;
};

// A filter bar program named `name` ("klu_..._window"): the application on a desktop of its own,
// its main window and the steps' window, and the catalogue query of `queryText`.
class Program {
 public:
  Program(const char* name, const std::string& screenshot, const wchar_t* stepsTitle, const wchar_t* queryText)
      : name_(name), folders_(FolderStem(name)), main_(StartedMainWindow(app_)), steps_(screenshot) {
    steps_.Create(stepsTitle);
    if (FAILED(KluCreateIndexQueryPath(queryText, query_.Put()))) throw std::runtime_error("no query");
  }

  HWND Main() const { return main_; }
  IKluPath* Query() const { return query_.Get(); }
  // The Manager's browser, known from the first step on.
  CKluBrowser* Browser() const { return browser_; }
  CKluBrowserFilterBar& Bar() const { return browser_->FilterBar(); }

  // The first step: the Manager's default layout with one browser, which opens the query; done
  // once it shows a catalogue location and `shown` answers true.
  ScriptStep Opening(const char* what, std::function<bool()> shown) {
    return {what,
            [this] {
              browser_ = OnlyBrowser(main_);
              if (browser_ != nullptr) browser_->BrowseToFolder(query_.Get());
            },
            [this, shown = std::move(shown)] {
              return browser_ != nullptr && browser_->Folder().IsCatalogueLocation() && shown();
            }};
  }

  // Runs the steps, the panels given time to be drawn at their end, closes the application and
  // answers the program's exit status.
  int Run(std::vector<ScriptStep> script) {
    return window_program::ReportFailures(name_, RunAndClose(app_, main_, steps_, std::move(script), 10));
  }

 private:
  static std::string FolderStem(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
  }

  const char* const name_;
  OwnUserFolders folders_;
  const kp::ui::qt_host::Scope desktop_;
  CKluApp app_;
  const HWND main_;
  ManagerSteps steps_;
  kp::ComPtr<IKluPath> query_;
  CKluBrowser* browser_ = nullptr;
};

}  // namespace filter_bar_program
