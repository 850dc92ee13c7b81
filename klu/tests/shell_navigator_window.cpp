// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree navigator on a real desktop: a plain frame holds the navigator window with the
// folder tree rooted at the pictures folder (a scratch folder of real folders, one of them a
// symbolic link to another, listed as a folder of its own). A click through the X server on the
// expand button of a folder opens it; its items are the folders `find` lists there. Then the
// selection is moved to a sub-folder and the screen photographed. Exits 0 only when every check
// passes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/navigator_window.h"
#include "klu/browser/navigators/shell_navigator.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/shell_tree_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{60, 60};
constexpr SIZE kFrameSize{360, 460};
constexpr int kPicturesMode = 3;

std::vector<std::wstring> ChildNames(const CTreeCtrl& tree, HTREEITEM parent) {
  std::vector<std::wstring> names;
  for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
    names.emplace_back(tree.GetItemText(item).GetString());
  }
  return names;
}

HTREEITEM ChildNamed(const CTreeCtrl& tree, HTREEITEM parent, const wchar_t* name) {
  HTREEITEM item = tree.GetChildItem(parent);
  while (item && tree.GetItemText(item) != name) item = tree.GetNextSiblingItem(item);
  return item;
}

// The sub-folders `find` lists in the folder (links to folders among them), in name order.
std::vector<std::wstring> ListedByFind(const fs::path& folder) {
  std::string out;
  const std::string command = "find -L '" + folder.string() + "' -mindepth 1 -maxdepth 1 -type d -printf '%f\\n'";
  if (FILE* listing = popen(command.c_str(), "r")) {
    char line[512];
    while (fgets(line, sizeof line, listing)) out += line;
    pclose(listing);
  }
  std::vector<std::wstring> names;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    names.push_back(kp::Utf8ToWide(out.substr(start, end - start)));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The screen point of the item's expand button, found by hit-testing along its row; the
// top-left corner of the screen when the row has none.
POINT ExpandButtonOf(const CTreeCtrl& tree, HTREEITEM item) {
  RECT row{};
  tree.GetItemRect(item, &row, FALSE);
  const int y = (row.top + row.bottom) / 2;
  for (int x = row.left; x < row.right; ++x) {
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    if (tree.HitTest(&hit) == item && (hit.flags & TVHT_ONITEMBUTTON)) {
      POINT point{x + 3, y};
      ::ClientToScreen(tree.GetSafeHwnd(), &point);
      return point;
    }
  }
  return {0, 0};
}

bool IsExpanded(const CTreeCtrl& tree, HTREEITEM item) {
  return item && (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_shell_navigator_window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoShellNavigatorWindow", .media = true, .scheme = 0, .language = true});
  const fs::path pictures = scratch.path() / "Pictures";
  for (const char* name : {"Holidays/Beach", "Holidays/Mountains", "Holidays/City", "Family", "Work/2024"}) {
    fs::create_directories(pictures / name);
  }
  fs::create_directory_symlink(pictures / "Holidays", pictures / "Linked");
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator, .mediaContext = session.media()});
  SetAppMediaContext(session.media());
  coordinator.SetMyPicturesFolder(kp::Utf8ToWide(pictures.string()).c_str());
  std::vector<std::string> failures;
  {
    ScriptedFrame frame(screenshot, 8);
    ShellTreeFrame shown(frame, L"Folders", kFramePlace, kFrameSize, kPicturesMode);
    CKluNavigatorShell& tree = shown.tree;
    const auto holidays = [&] { return ChildNamed(tree, tree.GetRootItem(), L"Holidays"); };
    frame.SetSteps({
        {"the tree opens on the pictures folder with its sub-folders", [&] { tree.SetRoot(kPicturesMode); },
         [&] { return IsExpanded(tree, tree.GetRootItem()) && ChildNames(tree, tree.GetRootItem()) == ListedByFind(pictures); }},
        {"a click on the expand button of a folder through the X server opens it",
         // A second click on the button would fold the folder again while its listing comes.
         [&] {
           if (!IsExpanded(tree, holidays())) qt::FakeClick(ExpandButtonOf(tree, holidays()));
         },
         [&] { return IsExpanded(tree, holidays()) && ChildNames(tree, holidays()) == ListedByFind(pictures / "Holidays"); }},
        {"a sub-folder selected for the host is shown selected",
         [&] {
           kp::ComPtr<IKluPath> city;
           KluCreateShellPathFromPath(kp::Utf8ToWide((pictures / "Holidays" / "City").string()).c_str(), city.Put());
           tree.SelectPath(city.Get());
         },
         [&] { return tree.GetSelectedItem() == ChildNamed(tree, holidays(), L"City"); }},
    });
    failures = frame.Run();
  }
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  return window_program::ReportFailures("klu_shell_navigator_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_shell_navigator_window", Run); }
