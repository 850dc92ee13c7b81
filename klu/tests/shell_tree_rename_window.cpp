// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming a folder in place in the folder tree on a real desktop: a frame holds the navigator
// window with the tree rooted at a scratch pictures folder. A click through the X server selects
// a folder, F2 opens the rename edit over its label, the new name is typed and Enter ends the
// edit: the folder is renamed on disk and stays selected under its new name. The open edit is
// photographed (the screenshot's name with "_edit" added), then the renamed tree. Exits 0 only
// when every check passes.
#include <filesystem>
#include <string>

#include "klu/browser/navigator_window.h"
#include "klu/browser/navigators/shell_navigator.h"
#include "klu/dialogs/command_table/command_table.h"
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
constexpr unsigned kKeyF2 = 0xFFBF, kKeyReturn = 0xFF0D;
constexpr char kNewName[] = "trips";

HTREEITEM ChildNamed(const CTreeCtrl& tree, HTREEITEM parent, const wchar_t* name) {
  HTREEITEM item = tree.GetChildItem(parent);
  while (item && tree.GetItemText(item) != name) item = tree.GetNextSiblingItem(item);
  return item;
}

std::wstring EditText(const CTreeCtrl& tree) {
  CEdit* edit = tree.GetEditControl();
  wchar_t text[MAX_PATH] = {};
  if (edit) ::GetWindowTextW(edit->GetSafeHwnd(), text, MAX_PATH);
  return text;
}

std::string EditShot(const std::string& screenshot) {
  const fs::path path(screenshot);
  return (path.parent_path() / (path.stem().string() + "_edit" + path.extension().string())).string();
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_shell_tree_rename_window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoShellTreeRenameWindow", .media = true, .scheme = 0, .language = true});
  const fs::path pictures = scratch.path() / "Pictures";
  for (const char* name : {"Holidays/Beach", "Family", "Work"}) fs::create_directories(pictures / name);
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator, .mediaContext = session.media()});
  SetAppMediaContext(session.media());
  coordinator.SetMyPicturesFolder(kp::Utf8ToWide(pictures.string()).c_str());
  // F2 reaches the tree through the application's hot keys.
  CCommandTable::Initialize();
  std::vector<std::string> failures;
  {
    ScriptedFrame frame(screenshot, 8);
    ShellTreeFrame shown(frame, L"Folders", kFramePlace, kFrameSize, kPicturesMode);
    CKluNavigatorShell& tree = shown.tree;
    const auto family = [&] { return ChildNamed(tree, tree.GetRootItem(), L"Family"); };
    const std::wstring newName = kp::Utf8ToWide(kNewName);
    frame.SetSteps({
        {"the tree opens on the pictures folder", [&] { tree.SetRoot(kPicturesMode); },
         [&] { return family() != nullptr; }},
        {"a click through the X server selects a folder", [&] { qt::FakeClick(TreeLabelCentre(tree, family())); },
         [&] { return tree.GetSelectedItem() == family() && ::GetFocus() == tree.GetSafeHwnd(); }},
        {"F2 opens the rename edit on its name", [&] { qt::FakeKey(kKeyF2); },
         [&] { return tree.IsEditing() && EditText(tree) == L"Family"; }},
        {"the typed name replaces the selected one",
         [&] {
           // The old name is selected whole while the edit still shows it.
           const std::wstring typed = EditText(tree);
           window_program::TypeMissing(newName, typed, typed == L"Family");
         },
         [&] { return EditText(tree) == newName; }},
        {"the open edit is photographed", [&] { frame.Photograph(EditShot(screenshot)); }, [] { return true; }},
        {"Enter renames the folder on disk and keeps it selected",
         [&] {
           if (tree.IsEditing()) qt::FakeKey(kKeyReturn);
         },
         [&] {
           return !tree.IsEditing() && fs::is_directory(pictures / kNewName) && !fs::exists(pictures / "Family") &&
                  tree.GetItemText(tree.GetSelectedItem()) == newName.c_str();
         }},
    });
    failures = frame.Run(true);
  }
  CCommandTable::Shutdown(false);
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  return window_program::ReportFailures("klu_shell_tree_rename_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_shell_tree_rename_window", Run); }
