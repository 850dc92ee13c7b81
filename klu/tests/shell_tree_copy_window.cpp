// SPDX-License-Identifier: GPL-3.0-or-later
// Copying and moving a folder from the folder tree on a real desktop: a frame holds the navigator
// window with the tree rooted at a scratch pictures folder of real folders and files. For each
// case a right click through the X server on a folder opens the tree's menu, a click on its copy
// to or move to entry opens the target dialog, the target folder's path is typed over the proposal
// (the folder, or the target used last) and OK clicked: `find` then lists the folder's files under the target, and the source is kept
// by a copy and gone after a move. The dialog is photographed over the tree (the screenshot's name
// with "_dialog" added), then the tree. Exits 0 only when every check passes.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/navigator_window.h"
#include "klu/browser/navigators/shell_navigator.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/copy_move/copy_move_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/shell_tree_frame.h"
#include "klu/tests/tree_label_centre.h"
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
constexpr SIZE kFrameSize{360, 300};
constexpr int kPicturesMode = 3;
constexpr unsigned kKeyEnd = 0xFF57, kKeyBackSpace = 0xFF08;

struct Case {
  const char* what;
  UINT command;
  const wchar_t* folder;  // under the pictures folder
  bool keepsSource;
};
const Case kCases[] = {
    {"copy to", 10387, L"Holidays", true},
    {"move to", 10412, L"Family", false},
};
// The files made under the pictures folder, by their paths below it.
const char* const kFiles[] = {"Holidays/Beach/dunes.jpg", "Holidays/notes.txt", "Family/garden.jpg"};

HTREEITEM ChildNamed(const CTreeCtrl& tree, HTREEITEM parent, const wchar_t* name) {
  HTREEITEM item = tree.GetChildItem(parent);
  while (item && tree.GetItemText(item) != name) item = tree.GetNextSiblingItem(item);
  return item;
}

// The open context menu, null when none is open.
CExtMenuPopup* OpenMenu() {
  for (HWND level = ::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr); level;
       level = ::FindWindowExW(nullptr, level, L"KLU_WND_EXTMENUPOPUP", nullptr)) {
    if (::IsWindowVisible(level)) return static_cast<CExtMenuPopup*>(CWnd::FromHandlePermanent(level));
  }
  return nullptr;
}

// The index of the open menu's enabled entry of the command; -1 for none.
int EnabledEntry(UINT command) {
  const CExtMenuPopup* menu = OpenMenu();
  for (int i = 0; menu && i < menu->ItemCount(); ++i) {
    if (menu->Item(i).nCommand == command && !menu->Item(i).bGrayed) return i;
  }
  return -1;
}

POINT EntryCentre(int index) {
  const CExtMenuPopup* menu = OpenMenu();
  const RECT& item = menu->Item(index).rcItem;
  POINT point{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ::ClientToScreen(menu->m_hWnd, &point);
  return point;
}

CCopyMoveToDlg* TargetDialog() {
  return dynamic_cast<CCopyMoveToDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
}

// The target combo box's edit field.
HWND TargetField() {
  const HWND combo = ::GetDlgItem(TargetDialog()->m_hWnd, CCopyMoveToDlg::kTargetId);
  const HWND edit = ::FindWindowExW(combo, nullptr, WC_EDITW, nullptr);
  return edit ? edit : combo;
}

std::wstring TextOf(HWND window) {
  wchar_t text[MAX_PATH] = {};
  ::GetWindowTextW(window, text, MAX_PATH);
  return text;
}

// The files below the folder as `find` lists them, sorted.
std::vector<std::string> FoundFiles(const fs::path& folder) {
  std::string out;
  if (!OutputOf({"find", folder.string(), "-type", "f", "-printf", "%P\\n"}, out)) return {};
  std::vector<std::string> files;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) files.push_back(line);
  std::sort(files.begin(), files.end());
  return files;
}

// The made files of the folder, as `find` should list them below the target.
std::vector<std::string> FilesOf(const wchar_t* folder) {
  const std::string prefix = kp::WideToUtf8(folder) + "/";
  std::vector<std::string> files;
  for (const char* file : kFiles) {
    if (std::string(file).rfind(prefix, 0) == 0) files.push_back(file);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string DialogShot(const std::string& screenshot) {
  const fs::path path(screenshot);
  return (path.parent_path() / (path.stem().string() + "_dialog" + path.extension().string())).string();
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_shell_tree_copy_window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoShellTreeCopyWindow", .media = true, .scheme = 0, .language = true});
  // The target folders used before are the dialog's proposals: none from an earlier run.
  KbaDeleteRegKeyW(nullptr, nullptr);
  const fs::path pictures = scratch.path() / "Pictures";
  const fs::path target = pictures / "Work";
  fs::create_directories(target);
  for (const char* file : kFiles) {
    fs::create_directories((pictures / file).parent_path());
    window_program::ConvertPicture(window_program::PlasmaPhoto("64x48", 7), pictures / file);
  }
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator, .mediaContext = session.media()});
  SetAppMediaContext(session.media());
  coordinator.SetMyPicturesFolder(kp::Utf8ToWide(pictures.string()).c_str());
  // The tree's menu comes through the command table.
  CCommandTable::Initialize();
  std::vector<std::string> failures;
  {
    ScriptedFrame frame(screenshot, 8);
    ShellTreeFrame shown(frame, L"Folders", kFramePlace, kFrameSize, kPicturesMode);
    CKluNavigatorShell& tree = shown.tree;
    const std::wstring typed = kp::Utf8ToWide(target.string());
    std::vector<ScriptStep> steps{{"the tree opens on the pictures folder", [&] { tree.SetRoot(kPicturesMode); },
                                   [&] { return ChildNamed(tree, tree.GetRootItem(), L"Work") != nullptr; }}};
    // The steps' texts, each with its case's name in front; a deque keeps them where they are.
    std::deque<std::string> texts;
    for (const Case& c : kCases) {
      const auto folder = [&tree, &c] { return ChildNamed(tree, tree.GetRootItem(), c.folder); };
      const auto what = [&texts, &c](const char* text) { return texts.emplace_back(std::string(c.what) + text).c_str(); };
      steps.insert(steps.end(), {
          {what(": a right click on the folder opens the tree's menu with the entry enabled"),
           [folder, &tree] {
             qt::FakeMouse(TreeLabelCentre(tree, folder()), 3, true);
             qt::FakeMouse(TreeLabelCentre(tree, folder()), 3, false);
           },
           [&c] { return EnabledEntry(c.command) >= 0; }},
          {what(": a click on the entry opens the target dialog"),
           [&c] {
             if (EnabledEntry(c.command) >= 0) qt::FakeClick(EntryCentre(EnabledEntry(c.command)));
           },
           [] { return TargetDialog() != nullptr; }},
          {what(": a click in the field gives it the keyboard"), [] { qt::FakeClick(CentreOf(TargetField())); },
           [] { return ::GetFocus() == TargetField(); }},
          {what(": the proposal erased and the target typed through the X server"),
           [typed] {
             qt::FakeKey(kKeyEnd);
             for (size_t i = TextOf(TargetField()).size(); i > 0; --i) qt::FakeKey(kKeyBackSpace);
             qt::FakeTyping(typed);
           },
           [typed] { return TextOf(TargetField()) == typed; }},
      });
      if (c.keepsSource) {
        steps.push_back({"the dialog photographed", [&frame, &screenshot] { frame.Photograph(DialogShot(screenshot)); },
                         [] { return true; }});
      }
      steps.push_back({what(": OK, and find lists the folder's files under the target"),
                       // Clicked again only while the dialog is open: it closes before the copy or move ends.
                       [] {
                         if (const CCopyMoveToDlg* dialog = TargetDialog()) {
                           qt::FakeClick(CentreOf(::GetDlgItem(dialog->m_hWnd, IDOK)));
                         }
                       },
                       [&c, &pictures, &target] {
                         const std::string prefix = kp::WideToUtf8(c.folder) + "/";
                         std::vector<std::string> landed, kept;
                         for (const std::string& file : FoundFiles(target)) {
                           if (file.rfind(prefix, 0) == 0) landed.push_back(file);
                         }
                         for (const std::string& file : FilesOf(c.folder)) kept.push_back(file.substr(prefix.size()));
                         const bool source = c.keepsSource ? FoundFiles(pictures / c.folder) == kept
                                                           : !fs::exists(pictures / c.folder);
                         return TargetDialog() == nullptr && landed == FilesOf(c.folder) && source;
                       }});
    }
    frame.SetSteps(std::move(steps));
    failures = frame.Run(true);
  }
  CCommandTable::Shutdown(false);
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_shell_tree_copy_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_shell_tree_copy_window", Run); }
