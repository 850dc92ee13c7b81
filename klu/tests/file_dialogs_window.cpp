// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's file dialogs on a real desktop, opened in turn from a frame's buttons and
// driven through the X server: the set-orientation command on two selected photos, its list
// moved down a line by a key and taken with Return, the flag read back with exiftool; the
// clockwise choice of the rotate-by-proportions dialog clicked; the delete dialog over a
// camera RAW photo with its side files, its details opened, one side file left out by a
// click and the rest deleted into the trash (read back with trash-list);
// the copy-to dialog taking a typed folder name beside the photos, the question on a dropped
// file whose name is taken answered Skip, the rename dialog taking a typed name, and the
// selection-by-pattern dialog with a star and a rating mode clicked.
// Each dialog is photographed open. Exits 0 only when every check passes.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/registry.h"
#include "platform/com/unknown.h"
#include "klu/browser/photo_edits/turn_commands.h"
#include "klu/dialogs/copy_move/copy_move_dialog.h"
#include "klu/dialogs/delete/delete_dialog.h"
#include "klu/dialogs/drop_overwrite/drop_overwrite_dialog.h"
#include "klu/dialogs/rename/rename_dialog.h"
#include "klu/dialogs/wildcard/wildcard_dialog.h"
#include "klu/dialogs/orientation/orientation_dialogs.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxchecklist.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/listbox.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "klu/shell/files/file_access.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kOrientationButton = 401;
constexpr UINT kProportionsButton = 402;
constexpr UINT kDeleteButton = 403;
constexpr UINT kCopyButton = 404;
constexpr UINT kDropButton = 405;
constexpr UINT kRenameButton = 406;
constexpr UINT kRenameTitle = 45205;
constexpr UINT kWildcardButton = 407;
// X keysyms, the form qt::FakeKey takes. Letters need no constant here because the keysym of a
// plain Latin letter equals its character code, so 's' is passed as it stands.
constexpr unsigned kKeyDown = 0xff54;
constexpr unsigned kKeyReturn = 0xff0d;
constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{520, 340};

// The per-file loop without questions: no shortcuts or read-only files take part here.
class QuietLoop : public IPerFileLoopPrompts {
 public:
  bool ConfirmShortcuts() override { return true; }
  void BeginProgress(size_t) override {}
  bool StepProgress() override { return true; }
  void EndProgress() override {}
  int AskReadOnly(const std::wstring&, bool, bool*) override { return IDYES; }
  int AskAbortRetryIgnore(const std::wstring&) override { return IDIGNORE; }
  int AskFileAccess(const std::wstring&) override { return kAccessAnswerSkip; }
};

class DialogsFrame : public ScriptedFrame {
 public:
  // In the initialiser the name files means the parameter, not the member. Copying a std::wstring
  // keeps its full length, so the null characters that Run puts at the end of the list survive;
  // building it from c_str() would cut them off.
  DialogsFrame(std::string screenshot, std::wstring files) : ScriptedFrame(std::move(screenshot)), files(files) {}
  CButton orientation, proportions, remove, copy, drop, rename, wildcard;
  // -1 marks a rating dialog that has not returned yet. The script waits for 3 and 4, so an unset
  // value cannot pass for a result.
  int ratingMode = -1, rating = -1;
  IKdaItem* renamed = nullptr;
  IKdaFolder* photos = nullptr;
  QuietLoop loop;
  std::wstring newPath;
  std::wstring files, sourceFolder, target;
  INT_PTR answer = 0;
  int chosenOrientation = 0, deleteResult = -1;
  bool rotateRight = false;

  // The dialog open over the frame: the active window holding the item.
  HWND Open(int item) const { return window_program::OpenMessageBox(m_hWnd, item); }
  HWND Item(int dialogItem, int item) const { return ::GetDlgItem(Open(dialogItem), item); }
  // A dialog counts as gone when the frame has no enabled popup, takes input again and no window
  // holds the mouse capture. The capture test makes the next click wait until the button release
  // of the last one has been handled.
  bool Closed() const { return !::GetWindow(m_hWnd, GW_ENABLEDPOPUP) && IsWindowEnabled() && !::GetCapture(); }

 protected:
  // A button's dialog runs modally inside this handler: DoModal returns only after the dialog
  // ends, and meanwhile the script goes on from the dialog's own message loop. The lines after
  // DoModal therefore publish the results for the step that closed the dialog.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      if (LOWORD(wParam) == kOrientationButton) {
        KluSetOrientationOfSelection(photos, loop, this);
        // The command shows its dialog itself and returns nothing used here, so the choice is read
        // back from the settings where the dialog stores it.
        chosenOrientation = KbaLoadRegInt("Dialogs\\SetOrientation", "Orientation", 0, 0, 10, 0);
      } else if (LOWORD(wParam) == kProportionsButton) {
        CRotateByProportionsDlg dialog(this);
        answer = dialog.DoModal();
        rotateRight = dialog.RotateRight();
      } else if (LOWORD(wParam) == kCopyButton) {
        CCopyMoveToDlg dialog(this, 1, sourceFolder.c_str());
        answer = dialog.DoModal();
        if (answer == IDOK) target = dialog.GetTargetFolder();
      } else if (LOWORD(wParam) == kDropButton) {
        CFileDropOverwriteDialog dialog(this, L"x.thm");
        answer = dialog.DoModal();
      } else if (LOWORD(wParam) == kRenameButton) {
        CRenameDlg dialog(kRenameTitle, renamed, this);
        answer = dialog.DoModal();
        newPath = dialog.GetNewPath() ? dialog.GetNewPath() : L"";
      } else if (LOWORD(wParam) == kWildcardButton) {
        CWildcardDialog dialog(1, this);
        answer = dialog.DoModal();
        ratingMode = dialog.GetRatingMode();
        rating = dialog.GetRating();
      } else if (LOWORD(wParam) == kDeleteButton) {
        KluDeleteRequest request{m_hWnd, files.c_str(), true, false};
        CFileDeleteDlg dialog(&request);
        answer = dialog.DoModal();
        deleteResult = dialog.Result();
      }
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }
};

// FromHandlePermanent gives null for a window with no lasting CWnd object, and dynamic_cast passes
// null on, so a missing list or one of another class yields -1. That equals neither 0, unchecked,
// nor 1, checked, so the steps' comparisons simply fail.
int CheckOf(HWND list, int index) {
  const auto* checks = dynamic_cast<CCheckListBox*>(CWnd::FromHandlePermanent(list));
  return checks ? checks->GetCheck(index) : -1;
}

// A start index of -1 makes the search cover the whole list from its first entry, and the match is
// of the full text regardless of case. Without a match the result is LB_ERR, -1.
int IndexOf(HWND list, const wchar_t* text) {
  return static_cast<int>(::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text)));
}

POINT EntryCentre(HWND list, int index) {
  RECT item{};
  ::SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
  // LB_GETITEMRECT answers in the list's client coordinates, while a click through the X server
  // needs a place on the screen. An entry from 0,16 to 200,32 has its centre at 100,24 before
  // ClientToScreen adds the list's position.
  POINT point{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ::ClientToScreen(list, &point);
  return point;
}

// Whether trash-list names the path among the trashed files.
// What a program prints, read whole.
std::string Output(const std::string& command) {
  std::string out;
  // Only standard output is read. If the pipe cannot be opened the result stays empty, so the
  // callers' comparisons fail instead of the program.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    for (size_t read; (read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, read);
    ::pclose(pipe);
  }
  return out;
}

// The orientation flag exiftool reads from the photo.
std::string Orientation(const fs::path& photo) {
  // -s3 prints the bare value without a tag name and -n keeps it a number, so a photo turned left
  // reads as 8 followed by a newline. The single quotes keep a path with spaces one argument.
  return Output("/usr/bin/exiftool -s3 -n -Orientation '" + photo.string() + "'");
}

// The folder of the photos, listed to its end, with every photo selected.
kp::ComPtr<IKdaFolder> SelectedFolder(tagKdaContext* context, const fs::path& folder) {
  kp::ComPtr<IKluPath> path;
  kp::ComPtr<IKdaFolder> opened;
  if (KluCreateShellPathFromPath(kp::Utf8ToWide(folder.string()).c_str(), path.Put()) != S_OK ||
      path->BindToObject(context, IID_IKdaFolder, opened.PutVoid()) != S_OK) {
    throw std::runtime_error("the photos' folder does not open");
  }
  // The listing is polled, up to 250 times with 20 ms between, about 5 seconds of waiting in all,
  // and the loop leaves as soon as the source is complete. After the last round the code goes on
  // with whatever is listed by then.
  for (int i = 0; i < 250; ++i) {
    opened->Refresh();
    opened->CheckForEvents();
    if (opened->IsSourceComplete()) break;
    Sleep(20);
  }
  opened->SelectAll();
  return opened;
}

bool InTrash(const fs::path& path) {
  // trash-list prints a line per file with the original path at its end. The leading space and the
  // newline pin the whole path, so a trashed x.xmp.bak does not count as x.xmp.
  return Output("/usr/bin/trash-list").find(" " + path.string() + "\n") != std::string::npos;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_file_dialogs_window");
  const fs::path folder = scratch.path();
  // Each file holds just its own name as text; x.nef is no real RAW image. What ties the three
  // together is the shared base name x.
  for (const char* name : {"x.nef", "x.xmp", "x.thm"}) std::ofstream(folder / name, std::ios::binary) << name;
  // A file list in the shell's form: a null ends each path and one more null ends the list. Both
  // are added explicitly so that they belong to the string's length and are copied with it.
  const std::wstring files = kp::Utf8ToWide((folder / "x.nef").string()) + L'\0' + L'\0';
  const window_program::Session session({.registryRoot = "Software\\KelvoFileDialogsWindow", .media = true, .scheme = 0,
                                         .language = true});
  // Stored settings are cleared first because the checks start from default choices, such as
  // upright and anticlockwise. The order matters: done after the next line, this would drop the
  // flag saved there.
  KbaDeleteRegKeyW(nullptr, nullptr);
  KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
  // The photos get a folder of their own: SelectedFolder selects everything in it, and the x files
  // must stay out of the orientation command.
  fs::create_directories(folder / "photos");
  const std::vector<std::wstring> photoPaths = window_program::MakePhotoSeries(folder / "photos", 2, 7, 2);
  // Drops the four characters of the extension: shot.png gives shot, from which the steps build
  // names such as shot_delete.png.
  const std::string base = screenshot.substr(0, screenshot.size() - 4);
  std::vector<std::string> failures;
  {
    // The block ends the frame, the item and the folder before the session they were made with is
    // torn down.
    DialogsFrame frame(screenshot, files);
    window_program::CreateFrameWindow(frame, L"Kelvo Lumiva 13 x64", kFramePlace, kFrameSize);
    const auto button = [&](CButton& made, const wchar_t* text, int top, UINT id) {
      if (!made.Create(text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{20, top, 240, top + 30}, &frame, id)) {
        throw std::runtime_error("a button could not be made");
      }
    };
    button(frame.orientation, L"Set orientation...", 20, kOrientationButton);
    button(frame.proportions, L"Rotate by proportions...", 60, kProportionsButton);
    button(frame.remove, L"Delete...", 100, kDeleteButton);
    button(frame.copy, L"Copy to...", 140, kCopyButton);
    button(frame.drop, L"Drop a file...", 180, kDropButton);
    button(frame.rename, L"Rename...", 220, kRenameButton);
    button(frame.wildcard, L"Select by pattern...", 260, kWildcardButton);
    const auto wildcardItem = [&](int item) { return frame.Item(CWildcardDialog::kPatternId, item); };
    const auto starCentre = [&](int star) {
      auto* stars = dynamic_cast<CExtRatingCtrl*>(CWnd::FromHandlePermanent(wildcardItem(CWildcardDialog::kRatingId)));
      const RECT cell = stars->CellRect(star);
      POINT point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
      ::ClientToScreen(stars->m_hWnd, &point);
      return point;
    };
    const auto modeChecked = [&](int mode) {
      auto* button = dynamic_cast<CThemeToolBarButton*>(
          CWnd::FromHandlePermanent(wildcardItem(CWildcardDialog::kModeIds[mode])));
      return button && button->GetCheck();
    };
    kp::ComPtr<IKdaItem> thm;
    // Attach takes over the reference that KdaCreateShellItem returns; frame.renamed only borrows
    // it. The item stands for x.thm, which must still exist at the rename step, hence the delete
    // step that leaves it out.
    thm.Attach(KdaCreateShellItem(session.media(), kp::Utf8ToWide((folder / "x.thm").string()).c_str(), 0));
    frame.renamed = thm.Get();
    const kp::ComPtr<IKdaFolder> photos = SelectedFolder(session.media(), folder / "photos");
    frame.photos = photos.Get();
    const auto question = [&] { return frame.Open(CFileDropOverwriteDialog::kSkipId); };
    const auto nameEdit = [&] { return frame.Item(CRenameDlg::kNameId, CRenameDlg::kNameId); };
    frame.sourceFolder = kp::Utf8ToWide(folder.string());
    const auto targets = [&] { return frame.Item(CCopyMoveToDlg::kTargetId, CCopyMoveToDlg::kTargetId); };
    const auto targetText = [&] {
      wchar_t text[MAX_PATH] = {};
      ::GetWindowTextW(targets(), text, MAX_PATH);
      return std::wstring(text);
    };
    const auto list = [&] { return frame.Item(CFileDeleteDlg::kDeleteId, CFileDeleteDlg::kListId); };
    const auto orientations = [&] { return frame.Item(CSetOrientationDlg::kListId, CSetOrientationDlg::kListId); };
    // The steps run in order and each builds on the state the one before left. An action may be
    // repeated until its check holds, which is why actions that type, toggle or move on test the
    // current state first.
    frame.SetSteps({
        {"a click opens the set-orientation dialog on its stored choice, upright",
         [&] { qt::FakeClick(CentreOf(frame.orientation.m_hWnd)); },
         [&] { return orientations() && ::SendMessageW(orientations(), CB_GETCURSEL, 0, 0) == 0; }},
        // Down moves on from the current line: sent again only while the list is still on the first.
        {"the Down key moves the list to the next orientation",
         [&] {
           if (::SendMessageW(orientations(), CB_GETCURSEL, 0, 0) == 0) qt::FakeKey(kKeyDown);
         },
         [&] { return ::SendMessageW(orientations(), CB_GETCURSEL, 0, 0) == 1; }},
        {"the set-orientation dialog photographed", [&] { frame.Photograph(base + "_orientation.png"); },
         [] { return true; }},
        // Each Return goes again only while its dialog is open: the frame below takes no keys.
        {"Return takes the orientation turned left, 8, stores it and writes it into both photos",
         [&] {
           if (orientations()) qt::FakeKey(kKeyReturn);
         },
         [&] {
           // The tests to the left fail first, so exiftool starts only after the command has
           // returned and chosenOrientation is set. The second line of the list stands for flag 8,
           // so the list position, 1, is not the stored value.
           return frame.Closed() && frame.chosenOrientation == 8 &&
                  Orientation(kp::WideToUtf8(photoPaths[0])) == "8\n" &&
                  Orientation(kp::WideToUtf8(photoPaths[1])) == "8\n";
         }},
        {"a click opens the rotate-by-proportions dialog, anticlockwise",
         [&] { qt::FakeClick(CentreOf(frame.proportions.m_hWnd)); },
         [&] {
           // kRotateRightGroup, despite its name, is the button checked for anticlockwise: the
           // next step chooses clockwise through kClockwiseId.
           return frame.Open(CRotateByProportionsDlg::kClockwiseId) &&
                  ::IsDlgButtonChecked(frame.Open(CRotateByProportionsDlg::kClockwiseId),
                                       CRotateByProportionsDlg::kRotateRightGroup) == BST_CHECKED;
         }},
        {"a click chooses clockwise",
         [&] { qt::FakeClick(CentreOf(frame.Item(CRotateByProportionsDlg::kClockwiseId,
                                                 CRotateByProportionsDlg::kClockwiseId))); },
         [&] {
           return ::IsDlgButtonChecked(frame.Open(CRotateByProportionsDlg::kClockwiseId),
                                       CRotateByProportionsDlg::kClockwiseId) == BST_CHECKED && !::GetCapture();
         }},
        {"the rotate-by-proportions dialog photographed", [&] { frame.Photograph(base + "_proportions.png"); },
         [] { return true; }},
        {"OK stores the clockwise choice",
         [&] { qt::FakeClick(CentreOf(frame.Item(CRotateByProportionsDlg::kClockwiseId, IDOK))); },
         [&] {
           return frame.Closed() && frame.answer == IDOK && frame.rotateRight &&
                  KbaLoadRegInt("Dialogs\\GenerateFileList", "RotateRight", 0, 0, 1, 0) == 1;
         }},
        {"a click opens the delete dialog with the photo and its two side files checked",
         [&] { qt::FakeClick(CentreOf(frame.remove.m_hWnd)); },
         [&] {
           // While the dialog is still opening list() is null and the check stops there. One photo
           // was asked for, yet three entries must appear, as the dialog adds the XMP and THM
           // files itself.
           return list() && ::SendMessageW(list(), LB_GETCOUNT, 0, 0) == 3 && CheckOf(list(), 0) == 1 &&
                  CheckOf(list(), 1) == 1 && CheckOf(list(), 2) == 1;
         }},
        {"Details shows the companion boxes",
         [&] {
           // The XMP box is enabled only with the details open, so its state tells whether Details
           // still has to be clicked; a repeated action then does not click it a second time.
           if (!::IsWindowEnabled(frame.Item(CFileDeleteDlg::kDeleteId, CFileDeleteDlg::kXmpId))) {
             qt::FakeClick(CentreOf(frame.Item(CFileDeleteDlg::kDeleteId, CFileDeleteDlg::kDetailsId)));
           }
         },
         [&] {
           return ::IsWindowEnabled(frame.Item(CFileDeleteDlg::kDeleteId, CFileDeleteDlg::kXmpId)) && !::GetCapture();
         }},
        // The click toggles the check: sent again only while it is still set.
        {"a click on the THM file leaves it out",
         [&] {
           const int thm = IndexOf(list(), L"x.thm");
           if (CheckOf(list(), thm) == 1) qt::FakeClick(EntryCentre(list(), thm));
         },
         [&] { return CheckOf(list(), IndexOf(list(), L"x.thm")) == 0 && !::GetCapture(); }},
        {"the delete dialog photographed", [&] { frame.Photograph(base + "_delete.png"); }, [] { return true; }},
        {"Delete moves the photo and its XMP file into the trash and keeps the THM file",
         [&] { qt::FakeClick(CentreOf(frame.Item(CFileDeleteDlg::kDeleteId, CFileDeleteDlg::kDeleteId))); },
         [&] {
           // deleteResult starts at -1 and is set after DoModal, so it shows the dialog's own
           // verdict, while the three file tests show what really happened on disk: two files
           // gone, the unchecked one kept.
           return frame.Closed() && frame.deleteResult == CFileDeleteDlg::kDeleted && !fs::exists(folder / "x.nef") &&
                  !fs::exists(folder / "x.xmp") && fs::exists(folder / "x.thm");
         }},
        {"trash-list reads both deleted files", [] {},
         [&] { return InTrash(folder / "x.nef") && InTrash(folder / "x.xmp"); }},
        {"a click opens the copy-to dialog proposing the photos' folder",
         [&] { qt::FakeClick(CentreOf(frame.copy.m_hWnd)); },
         [&] { return targets() && targetText() == frame.sourceFolder; }},
        // Typed only while the field still shows the proposal: a second typing would append.
        {"a typed name replaces the proposal",
         [&] {
           if (targetText() != frame.sourceFolder) return;
           for (unsigned key : {'s', 'u', 'b'}) qt::FakeKey(key);
         },
         [&] { return targetText() == L"sub"; }},
        {"the copy-to dialog photographed", [&] { frame.Photograph(base + "_copy_to.png"); }, [] { return true; }},
        {"Return gives the subfolder beside the photos",
         [&] {
           // The typed name is relative and is taken from the source folder, not the working
           // directory: sub gives the source folder plus /sub/, with a closing slash.
           if (targets()) qt::FakeKey(kKeyReturn);
         },
         [&] { return frame.Closed() && frame.answer == IDOK && frame.target == frame.sourceFolder + L"/sub/"; }},
        {"a click asks about the dropped file whose name is taken",
         [&] { qt::FakeClick(CentreOf(frame.drop.m_hWnd)); }, [&] { return question() != nullptr; }},
        {"the drop question photographed", [&] { frame.Photograph(base + "_drop_overwrite.png"); },
         [] { return true; }},
        {"Skip answers 101",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(question(), CFileDropOverwriteDialog::kSkipId))); },
         [&] { return frame.Closed() && frame.answer == CFileDropOverwriteDialog::kSkip; }},
        {"a click opens the rename dialog on the THM file's name",
         [&] { qt::FakeClick(CentreOf(frame.rename.m_hWnd)); },
         [&] {
           wchar_t text[MAX_PATH] = {};
           ::GetWindowTextW(nameEdit(), text, MAX_PATH);
           return nameEdit() && std::wstring(text) == L"x.thm";
         }},
        {"a typed name replaces the selected base name",
         [&] {
           // Only the base name is selected when the dialog opens, so typing new keeps the
           // extension and gives new.thm. Once the first letter is in, the text differs from x.thm
           // and a repeated action types nothing.
           if (WindowTextOf(nameEdit()) != L"x.thm") return;
           for (unsigned key : {'n', 'e', 'w'}) qt::FakeKey(key);
         },
         [&] {
           wchar_t text[MAX_PATH] = {};
           ::GetWindowTextW(nameEdit(), text, MAX_PATH);
           return std::wstring(text) == L"new.thm";
         }},
        {"the rename dialog photographed", [&] { frame.Photograph(base + "_rename.png"); }, [] { return true; }},
        {"Return gives the new path beside the old one",
         [&] {
           if (nameEdit()) qt::FakeKey(kKeyReturn);
         },
         [&] {
           // x.thm must still be there: the dialog only works out the new path and leaves the
           // renaming to its caller.
           return frame.Closed() && frame.answer == IDOK &&
                  frame.newPath == kp::Utf8ToWide((folder / "new.thm").string()) && fs::exists(folder / "x.thm");
         }},
        {"a click opens the selection-by-pattern dialog with any rating and the add action",
         [&] { qt::FakeClick(CentreOf(frame.wildcard.m_hWnd)); },
         [&] {
           return wildcardItem(CWildcardDialog::kRatingId) && modeChecked(0) &&
                  ::IsDlgButtonChecked(frame.Open(CWildcardDialog::kPatternId), 45202) == BST_CHECKED;
         }},
        {"a click on the fourth star asks for exactly four stars",
         [&] {
           // Clicking a star moves the mode from 0 to 1 by itself. The mode is therefore the test
           // for whether the click has already taken effect.
           if (!modeChecked(1)) qt::FakeClick(starCentre(4));
         },
         [&] { return modeChecked(1) && !::GetCapture(); }},
        {"a click on the last mode button asks for at least the rating",
         [&] { qt::FakeClick(CentreOf(wildcardItem(CWildcardDialog::kModeIds[3]))); },
         [&] { return modeChecked(3) && !modeChecked(1) && !::GetCapture(); }},
        {"the selection-by-pattern dialog photographed", [&] { frame.Photograph(base + "_wildcard.png"); },
         [] { return true; }},
        {"OK hands back at least four stars",
         [&] { qt::FakeClick(CentreOf(wildcardItem(IDOK))); },
         [&] { return frame.Closed() && frame.answer == IDOK && frame.ratingMode == 3 && frame.rating == 4; }},
    });
    failures = frame.Run(true);
  }
  return window_program::ReportFailures("klu_file_dialogs_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_file_dialogs_window", Run); }
