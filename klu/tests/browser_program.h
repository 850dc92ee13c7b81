// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs of the real browser share: the shell's objects and the command
// table as the application starts them, the browser made inside the program's frame, and the
// rating exiftool reads from a photo.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/items/browser_item.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/win/text.h"

namespace window_program {

// The commands' texts, hot keys and visibility, and the shell's objects with the session's media
// context, from construction to destruction.
class BrowserShell {
 public:
  explicit BrowserShell(tagKdaContext* media) {
    CCommandTable::Initialize();
    SetShellObjects({.coordinator = &coordinator_, .mediaContext = media});
    SetAppMediaContext(media);
  }
  ~BrowserShell() {
    SetAppMediaContext(nullptr);
    SetShellObjects({});
    CCommandTable::Shutdown(false);
  }
  BrowserShell(const BrowserShell&) = delete;
  BrowserShell& operator=(const BrowserShell&) = delete;

  CKluCoordinator& coordinator() { return coordinator_; }

 private:
  CKluCoordinator coordinator_;
};

// Makes the frame at the place and the browser filling its client area in the thumbnails view;
// throws when either cannot be made.
inline void CreateBrowserFrame(CWnd& frame, CKluBrowser& browser, POINT place, SIZE size) {
  CreateFrameWindow(frame, L"Kelvo Lumiva 13 x64", place, size);
  if (!browser.CreateIn(&frame, 1)) throw std::runtime_error("the browser could not be made");
  RECT client{};
  frame.GetClientRect(&client);
  browser.SetWindowPos(nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
  browser.SetListMode(4);
}

// The program's top-level window with the browser filling it.
class ScriptedBrowserFrame : public ScriptedFrame {
 public:
  explicit ScriptedBrowserFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}

  CKluBrowser browser;

  // The step of a click on the thumbnails' empty space, which makes the window active and gives
  // them the keyboard; beside the photos, as a click on the selected one begins renaming it.
  ScriptStep ClickIntoThumbnails() {
    return {"a click on the thumbnails' empty space makes the window active and gives them the keyboard",
            [this] {
              RECT area{};
              ::GetWindowRect(browser.Thumbs().m_hWnd, &area);
              kp::ui::qt_host::FakeClick({area.right - 30, area.bottom - 30});
              browser.SetFocus();
            },
            [this] { return ::GetFocus() == browser.Thumbs().m_hWnd && !::GetCapture(); }};
  }
  // The focused photo's cell centre on the screen.
  POINT FocusedCellCentre() { return CellCentre(browser.Folder().GetFocusItem()); }
  // The middle of the focused photo's name (the cell's label part) on the screen.
  POINT FocusedLabelCentre() {
    CKluBrowserThumbCtrl& thumbs = browser.Thumbs();
    RECT label{};
    if (thumbs.GetItemClass()) thumbs.GetItemClass()->GetPartRect(klu::browser::kPartLabel, label);
    thumbs.ConvertRect(&label, kThumbSpaceItem, kThumbSpaceScreen, browser.Folder().GetFocusItem());
    return {(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  }
  // The entry's cell centre on the screen.
  POINT CellCentre(KDAITEM item) {
    CKluBrowserThumbCtrl& thumbs = browser.Thumbs();
    SThumbLayoutEntry entry;
    RECT cell{};
    if (item && thumbs.GetItemEntry(item, &entry)) cell = {0, 0, entry.right - entry.left, entry.bottom - entry.top};
    thumbs.ConvertRect(&cell, kThumbSpaceItem, kThumbSpaceScreen, item);
    return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE && browser.GetSafeHwnd()) {
      browser.SetWindowPos(nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER);
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }
};

// The rating exiftool reads from the photo; empty when it reads none.
inline std::string ExiftoolRating(const std::filesystem::path& photo) {
  std::string out;
  OutputOf({"exiftool", "-s3", "-Rating", photo.string()}, out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The file names of the browser's rows from the top.
inline std::vector<std::string> RowNames(CKluBrowser& browser) {
  std::vector<std::string> names;
  IKdaFolder* folder = browser.Thumbs().GetFolder();
  KDAITEM entry = nullptr;
  KDAPOSITION position = nullptr;
  while (folder && folder->GetNextItem(&entry, &position, KDA_LIST_ITEMS) == S_OK && entry) {
    kp::ComPtr<IKdaItem> item;
    wchar_t path[MAX_PATH] = {};
    if (folder->GetItem(entry, item.Put(), 5) == S_OK && SUCCEEDED(item->GetFilePath(path, MAX_PATH)))
      names.push_back(std::filesystem::path(kp::WideToUtf8(path)).filename().string());
  }
  return names;
}

}  // namespace window_program
