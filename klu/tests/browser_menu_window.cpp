// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's context menu on a real desktop: a frame over a real folder of three JPEG
// photos, all selected, opens the menu of a selection on a right click through the X server;
// its items carry the states of the enabling rules (copy and rename allowed, cut and delete
// refused, the sort order by size descending marked). The open menu is photographed; its sort
// sub-menu and the sort rows (filled as they open) are opened by their keys and photographed;
// the key of "Copy" chooses it and the frame receives that command. The sort button's drop-down
// then sorts by name with the direction kept. Exits 0 only when every check passes.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "klu/browser/commands/browser_menus.h"
#include "klu/browser/commands/command_rules.h"
#include "klu/browser/commands/sort_commands.h"
#include "klu/browser/commands/view_commands.h"
#include "klu/browser/commands/tests/quiet_folder_owner.h"
#include "klu/browser/frame/browser_folder.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxframe.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{520, 420};
constexpr UINT kCopyCommand = 10386;
// Asks the frame for the sort button's drop-down, as the tool bar does.
constexpr UINT kShowSortDropDown = WM_APP + 1;
// What the selection record reads for JPEG photos of a folder on disk.
constexpr uint32_t kJpegCaps = item_caps::kFilePath | item_caps::kAnswersFlags | item_caps::kImageType1 | item_caps::kMetadataReadable |
                               item_caps::kMetadataWritableName | item_caps::kJpegName | item_caps::kFile | item_caps::kMetadataReadableName;

class BrowserMenuFrame : public ScriptedFrame, private IBrowserCommandProbe {
 public:
  explicit BrowserMenuFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}

  CBrowserFolder folder{&owner_};
  bool menuOpen = false;
  int sortRowsShown = 0;
  std::vector<UINT> commands;

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (code == CN_UPDATE_COMMAND_UI) return ApplyBrowserCommandUpdate(static_cast<CCmdUI*>(extra), State(), *this);
    if (code != CN_COMMAND) return FALSE;
    if (info != nullptr) return TRUE;
    // The browser's own commands: sort, navigation; the others are recorded.
    if (RunSortCommand(folder, id) || RunNavigationCommand(folder, id)) {
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
    } else {
      commands.push_back(id);
    }
    return TRUE;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_RBUTTONUP: {
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::ClientToScreen(m_hWnd, &at);
        ShowContextMenu(at);
        return 0;
      }
      case WM_INITMENUPOPUP: {
        const HMENU popup = reinterpret_cast<HMENU>(wParam);
        CompleteBrowserPopup(popup, {folder.GetSortOrder(), folder.GetFolder(), nullptr, L"", m_hWnd});
        if (GetMenuItemID(popup, 0) == kFirstSortRowCommand) sortRowsShown = GetMenuItemCount(popup);
        return 0;
      }
      case WM_PAINT:
        Paint();
        return 0;
      case kShowSortDropDown: {
        menuOpen = true;
        const RECT button{kFramePlace.x + 20, kFramePlace.y + 100, kFramePlace.x + 80, kFramePlace.y + 124};
        RunSortDropDown(m_hWnd, button, folder);
        menuOpen = false;
        return 0;
      }
      default:
        break;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

 private:
  bool TestCommand(UINT command) override {
    return command == kCopyCommand || command == 10419 || command == 10029 || command == 10434;
  }
  bool AcceptsSortMode(int mode) override {
    return folder.GetFolder() && folder.GetFolder()->CheckSortMode(mode) == S_OK;
  }

  BrowserCommandState State() {
    caps_.capsAll = kJpegCaps;
    caps_.capsSelected = folder.HasSelection() ? kJpegCaps : 0;
    BrowserCommandState state;
    state.caps = &caps_;
    state.folderOpen = folder.HasFolder();
    state.hasSelection = folder.HasSelection();
    state.singleSelection = folder.IsSingleSelection();
    state.sortMode = folder.GetSortOrder();
    state.viewMode = 4;
    return state;
  }

  void ShowContextMenu(POINT at) {
    menuOpen = true;
    ShowBrowserContextMenu({m_hWnd, at, &folder, false, nullptr});
    menuOpen = false;
  }

  // The folder's items, one line each, the selected ones on the selection colour.
  void Paint() {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
    IUnknown* handle = folder.GetFolderHandle();
    int y = 12;
    for (KDAITEM node = handle ? KdaFolderGetNextItem(handle, nullptr) : nullptr; node;
         node = KdaFolderGetNextItem(handle, node), y += 24) {
      kp::ComPtr<IKdaItem> item;
      wchar_t name[MAX_PATH] = {};
      if (SUCCEEDED(folder.GetFolder()->GetItem(node, item.Put(), 5))) item->GetDisplayName(name, MAX_PATH);
      RECT line{8, y, client.right - 8, y + 22};
      const bool selected = folder.IsItemSelected(node);
      ::FillRect(dc, &line, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      line.left += 6;
      ::DrawTextW(dc, name, -1, &line, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    ::EndPaint(m_hWnd, &paint);
  }

  QuietFolderOwner owner_;
  SelectionCaps caps_;
};

HWND OpenMenu() { return ::FindWindowW(L"KLU_WND_EXTMENUPOPUP", nullptr); }

// The menu levels on the screen.
int MenuLevels() {
  int levels = 0;
  for (HWND level = ::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr); level;
       level = ::FindWindowExW(nullptr, level, L"KLU_WND_EXTMENUPOPUP", nullptr)) {
    levels += ::IsWindowVisible(level) ? 1 : 0;
  }
  return levels;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_browser_menu_window");
  window_program::MakePhotoSeries(scratch.path(), 3, 7, 3);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoBrowserMenuWindow", .media = true, .scheme = 0, .language = true});
  // The commands' texts, hot keys and visibility, as the application starts them.
  CCommandTable::Initialize();
  std::vector<std::string> failures;
  {
    BrowserMenuFrame frame(screenshot);
    if (!frame.folder.Attach(session.media())) throw std::runtime_error("the folder events cannot be heard");
    window_program::CreateFrameWindow(frame, L"Kelvo Lumiva 13 x64", kFramePlace, kFrameSize);
    if (!frame.folder.OpenPathText(0, kp::Utf8ToWide(scratch.path().string()).c_str(), nullptr)) {
      throw std::runtime_error("the photos' folder did not open");
    }
    RECT place{};
    const POINT click{kFramePlace.x + 300, kFramePlace.y + 200};
    frame.SetSteps({
        {"the three photos listed, all selected, sorted by size descending",
         [&] {
           frame.folder.SelectAll();
           frame.folder.SetSortOrder(-3);
           ::InvalidateRect(frame.m_hWnd, nullptr, TRUE);
         },
         [&] { return frame.folder.GetCounts().selected == 3 && frame.folder.GetSortOrder() == -3; }},
        {"a right click through the X server opens the context menu of the selection",
         [&] {
           qt::FakeMouse(click, 3, true);
           qt::FakeMouse(click, 3, false);
         },
         [&] { return frame.menuOpen && OpenMenu() && ::GetWindowRect(OpenMenu(), &place); }},
        {"the screen photographed with the menu open",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_open.png"); }, [] { return true; }},
        {"the key of Sort by opens its sub-menu", [&] { qt::FakeKey('s'); }, [&] { return MenuLevels() == 2; }},
        {"the key of Information opens the sort rows, filled as the sub-menu opened",
         [&] { qt::FakeKey('i'); }, [&] { return MenuLevels() == 3 && frame.sortRowsShown > 40; }},
        {"the screen photographed with the sort rows open",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_sort_rows.png"); },
         [] { return true; }},
        {"Escape closes the rows", [&] { qt::FakeKey(0xFF1B); }, [&] { return MenuLevels() == 2; }},
        {"Escape closes the sort sub-menu", [&] { qt::FakeKey(0xFF1B); }, [&] { return MenuLevels() == 1; }},
        {"the key of Copy chooses it and the frame receives the command",
         [&] { qt::FakeKey('c'); },
         [&] { return !frame.menuOpen && !OpenMenu() && frame.commands == std::vector<UINT>{kCopyCommand}; }},
        {"the sort button's drop-down opens at the button",
         [&] { ::PostMessageW(frame.m_hWnd, kShowSortDropDown, 0, 0); },
         [&] { return frame.menuOpen && MenuLevels() == 1; }},
        {"the key of Name sorts by name, keeping the descending direction",
         [&] { qt::FakeKey('n'); },
         [&] { return !frame.menuOpen && !OpenMenu() && frame.folder.GetSortOrder() == -2; }},
    });
    failures = frame.Run(true);
    if (place.right - place.left < 100) failures.push_back("the menu was not seen on the screen");
    frame.folder.CloseFolder();
  }
  CCommandTable::Shutdown(false);
  return window_program::ReportFailures("klu_browser_menu_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_browser_menu_window", Run); }
