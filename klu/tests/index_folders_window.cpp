// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue folders dialog on a real desktop. A click opens it without a current folder
// over two remembered folders of photos: the list is chosen, the current folder's choice is
// greyed, and the dialog is photographed. A click on the first folder and one on the remove
// button leave one folder; a click on OK prepares it behind the progress dialog, closes the
// dialog and keeps the shorter list. Exits 0 only when every check passes.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/catalogue/index_folders_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
using Dlg = CCatalogueIndexFoldersDlg;

constexpr UINT kOpenId = 401;

// The button's command runs the modal dialog inside this frame's own WindowProc, so the scripted
// steps must go on while DoModal has not yet returned. They follow its progress through asking and
// answer, and reach its controls by id through Dialog().
class FoldersFrame : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;
  CButton open;
  INT_PTR answer = 0;
  bool asking = false;

  HWND Dialog() const { return window_program::OpenMessageBox(m_hWnd, Dlg::kListId); }
  HWND Item(int id) const { return ::GetDlgItem(Dialog(), id); }
  int Listed() const { return static_cast<int>(::SendMessageW(Item(Dlg::kListId), LVM_GETITEMCOUNT, 0, 0)); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A click sent again while the dialog is up must not open a second one on top of it, hence the
    // check of asking.
    if (message == WM_COMMAND && LOWORD(wParam) == kOpenId && HIWORD(wParam) == BN_CLICKED && !asking) {
      asking = true;
      // The null argument stands for the missing current folder, which is why the first step
      // expects that choice greyed.
      Dlg dialog(this, nullptr);
      answer = dialog.DoModal();
      // Cleared only after answer is stored, so a step that sees asking false reads the final
      // result.
      asking = false;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }
};

// The centre of the list's first row on the screen.
POINT FirstRow(HWND list) {
  // LVM_GETITEMRECT takes the wanted part of the row from the rectangle's left member and then
  // overwrites the rectangle with the row's bounds in the list's client coordinates.
  RECT row{LVIR_BOUNDS};
  ::SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  POINT point{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
  ::ClientToScreen(list, &point);
  return point;
}

// Reads back what the dialog stored, in stored order, or an empty vector when there is no list.
std::vector<std::wstring> StoredFolders() {
  std::vector<std::wstring> folders;
  wchar_t* list = KbaLoadRegDNTStringW(Dlg::kRegistryKey, Dlg::kRegistryValue, nullptr, 0);
  // The strings lie one after another, each with its own null, and an empty one ends the list:
  // from "ab", null, "c", null, null the pointer moves on by 3, then by 2, and stops.
  for (const wchar_t* folder = list; folder && *folder; folder += std::wcslen(folder) + 1) folders.emplace_back(folder);
  delete[] list;
  return folders;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_index_folders_window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoIndexFoldersWindow", .media = true, .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  CKluCoordinator coordinator;
  // The shell objects hold a plain pointer to this local coordinator, so they are reset before the
  // function returns.
  SetShellObjects({.coordinator = &coordinator});
  SetAppMediaContext(session.media());
  const fs::path holidays = scratch.path() / "Holidays", garden = scratch.path() / "Garden";
  for (const fs::path& folder : {holidays, garden}) {
    fs::create_directories(folder / "2024");
    // The photo lies one level down, in 2024, so neither listed folder holds a picture directly.
    // The quotes keep a path with spaces as one shell argument.
    const std::string photo = "convert -size 64x48 xc:steelblue '" + (folder / "2024" / "photo.jpg").string() + "'";
    if (std::system(photo.c_str()) != 0) throw std::runtime_error("ImageMagick could not make a photo");
  }
  // The nulls are added as characters because an L"\0" literal would append nothing. With the
  // terminator c_str() supplies, the text ends in the two nulls that close the list.
  const std::wstring list = holidays.wstring() + L'\0' + garden.wstring() + L'\0';
  KbaSaveRegDNTStringW(Dlg::kRegistryKey, Dlg::kRegistryValue, list.c_str(), 0);
  // Drops the four characters of the extension: "shot.png" gives "shot", and the dialog's picture
  // becomes "shot_dialog.png".
  const std::string stem = screenshot.substr(0, screenshot.size() - 4);
  std::vector<std::string> failures;
  {
    // The inner block destroys the frame before the media context and the shell objects are
    // withdrawn below.
    FoldersFrame frame(screenshot);
    window_program::CreateFrameWithButton(frame, L"Kelvo Lumiva 13 x64", POINT{40, 40}, SIZE{620, 460}, frame.open,
                                          L"Prepare for the catalogue", kOpenId);
    frame.SetSteps({
        {"a click opens the dialog on the remembered list, the current folder's choice greyed",
         [&] { qt::FakeClick(CentreOf(frame.open.m_hWnd)); },
         [&] {
           return frame.asking && frame.Dialog() && frame.Listed() == 2 &&
                  !::IsWindowEnabled(frame.Item(Dlg::kCurrentChoiceId)) &&
                  ::SendMessageW(frame.Item(Dlg::kListChoiceId), BM_GETCHECK, 0, 0) == BST_CHECKED &&
                  ::IsWindowEnabled(frame.Item(IDOK));
         }},
        {"the dialog photographed", [&] { frame.Photograph(stem + "_dialog.png"); }, [] { return true; }},
        {"a click selects the first folder", [&] { qt::FakeClick(FirstRow(frame.Item(Dlg::kListId))); },
         [&] {
           // The row must be selected and the mouse capture released before the next step clicks
           // elsewhere.
           return ::SendMessageW(frame.Item(Dlg::kListId), LVM_GETITEMSTATE, 0, LVIS_SELECTED) == LVIS_SELECTED &&
                  !::GetCapture();
         }},
        // Each click removes one more: sent again only while both folders are listed.
        {"the remove button takes it off the list",
         [&] {
           if (frame.Listed() == 2) qt::FakeClick(CentreOf(frame.Item(Dlg::kRemoveId)));
         },
         [&] { return frame.Listed() == 1 && !::GetCapture(); }},
        {"OK prepares the rest, closes the dialog and keeps the shorter list",
         [&] {
           // Once OK has closed the dialog there is no button left to aim a repeated click at.
           if (frame.Dialog()) qt::FakeClick(CentreOf(frame.Item(IDOK)));
         },
         [&] {
           // The garden folder alone must remain, which also proves that the removed first row was
           // the holidays folder.
           return !frame.asking && frame.answer == IDOK && StoredFolders() == std::vector<std::wstring>{garden.wstring()};
         }},
    });
    failures = frame.Run(true);
  }
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  return window_program::ReportFailures("klu_index_folders_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_index_folders_window", Run); }
