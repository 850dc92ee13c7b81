// SPDX-License-Identifier: GPL-3.0-or-later
// The offline archive's medium dialogs on a real desktop. A click asks for an archived medium
// that is away: the request names it, is photographed, and closes by itself once the medium is
// inserted. A second click asks for the restore folder: the proposal below the picture folder
// is photographed and taken with a click on OK, which makes the folder. A third click lists the
// media whose large previews can go: photographed, all unchecked, one checked again by a click
// and OK removes that medium's previews only. A fourth click opens the archive's search: all
// media checked, photographed; "Check none" disables OK, a click on one medium enables it, and
// OK leaves only that medium in the filter. Exits 0 only when every check passes.

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/folder_filter.h"
#include "kba/registry.h"
#include "klu/browser/archive/medium_request_dialog.h"
#include "klu/browser/archive/preview_removal_dialog.h"
#include "klu/browser/archive/restore_folder_dialog.h"
#include "klu/browser/archive/tests/away_medium.h"
#include "klu/browser/archive/tests/recording_archive.h"
#include "klu/dialogs/search/search_archive_page.h"
#include "klu/dialogs/search/search_sheet.h"
#include "klu/dialogs/search/tests/sheet_page.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// WindowProc tells the four buttons apart by these ids, which arrive in the low word of
// WM_COMMAND, so they must stay distinct.
constexpr UINT kRequestId = 401;
constexpr UINT kRestoreId = 402;
constexpr UINT kPreviewsId = 403;
constexpr UINT kSearchId = 404;
constexpr UINT kSearchCaption = 30270;
constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{460, 300};

// Each button click runs a modal dialog inside WindowProc, which returns only when that dialog
// closes. The step script goes on during the dialog's own message loop, so it can look at the open
// dialog and click in it. The public fields are how the handler hands its results to the step
// checks.
class MediaFrame : public ScriptedFrame {
 public:
  // The medium is given the path of a file named "inserted" that does not exist yet; a later step
  // writes that file to play the insertion. The picture folder is made here because the restore
  // proposal lies below it.
  MediaFrame(std::string screenshot, const fs::path& folder)
      : ScriptedFrame(std::move(screenshot)),
        pictures(folder / "Pictures"),
        medium(L"Holiday card 2024", 0x4A1F03C2, folder / "inserted") {
    fs::create_directories(pictures);
    filter.Attach(KdaCreateFilter(nullptr));
  }
  CButton request;
  CButton restore;
  CButton previews;
  CButton search;
  kp::ComPtr<IKdaFilter> filter;
  // The answers start at 0, which is neither IDOK (1) nor IDCANCEL (2), so a check on one cannot
  // pass before its dialog has returned.
  INT_PTR searchAnswer = 0;
  RecordingArchive archive;
  INT_PTR previewsAnswer = 0;
  fs::path pictures;
  AwayMedium medium;
  INT_PTR requestAnswer = 0;
  INT_PTR restoreAnswer = 0;
  std::wstring chosen;
  // True from the accepted click until the modal call returns. It blocks a second dialog, and the
  // checks read it to know whether an answer is already final.
  bool asking = false;

  // An open dialog is recognised by a control it contains, so callers pass an item id that marks
  // the dialog they mean.
  HWND Dialog(int item) const { return window_program::OpenMessageBox(m_hWnd, item); }
  // The first id finds the dialog, the second names the control to read. With no such dialog the
  // text is empty, so a check comparing it simply does not pass yet. Text beyond 1023 characters
  // would be cut.
  std::wstring Text(int dialogItem, int item) const {
    const HWND dialog = Dialog(dialogItem);
    wchar_t text[1024] = {};
    if (dialog) ::GetDlgItemTextW(dialog, item, text, 1024);
    return text;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A step's click may be sent again while its check still fails. Without the test of asking, a
    // repeated click could open a second dialog inside the first one's loop.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && !asking) {
      if (LOWORD(wParam) == kRequestId) {
        asking = true;
        requestAnswer = RequestMedium(m_hWnd, &medium);
        asking = false;
      } else if (LOWORD(wParam) == kRestoreId) {
        asking = true;
        CMediumMaterializeDialog dialog(this, kp::Utf8ToWide(pictures.string()).c_str());
        restoreAnswer = dialog.DoModal();
        // The folder is read after DoModal, while the dialog object still exists although its
        // window has closed.
        chosen = dialog.GetFolder();
        asking = false;
      } else if (LOWORD(wParam) == kPreviewsId) {
        asking = true;
        CRemovePreviewDialog dialog(this, &archive);
        previewsAnswer = dialog.DoModal();
        asking = false;
      } else if (LOWORD(wParam) == kSearchId) {
        asking = true;
        // The sheet works on the frame's own filter, which outlives it; the last step reads the
        // chosen media back from that same filter.
        CSearchSheet sheet(kSearchCaption, this, filter.Get(), nullptr, nullptr, 0, &archive);
        searchAnswer = sheet.DoModal();
        asking = false;
      }
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }
};

// Besides naming the list control, this id is what makes MediaList look in the search sheet, so it
// must differ from the preview dialog's list id.
constexpr int kSearchList = CSearchFileArchivePage::kMediaId;
// The open search sheet, known by its Reset button, and its archive page; null while closed.
HWND SearchSheet(const MediaFrame& frame) { return frame.Dialog(CSearchSheet::kResetId); }
HWND SearchPage(const MediaFrame& frame) { return SheetPageWith(SearchSheet(frame), kSearchList); }

// The media list of the open preview removal dialog (or of the search, by its list's id); null
// when none is open.
HWND MediaList(const MediaFrame& frame, int listId = CRemovePreviewDialog::kMediaId) {
  // The preview list is a direct child of its dialog, but the search list sits one level deeper,
  // on a page of the sheet.
  const HWND dialog = listId == kSearchList ? SearchPage(frame) : frame.Dialog(listId);
  return dialog ? ::GetDlgItem(dialog, listId) : nullptr;
}

// How many media are checked in the open list; -1 without one. The check state is the list's
// own, read through its window object.
int CheckedCount(const MediaFrame& frame, int listId = CRemovePreviewDialog::kMediaId) {
  // The cast is unchecked, so listId must name a CExtCheckListBox. A missing list gives -1 and not
  // 0, which keeps a closed dialog from passing as one with nothing checked.
  auto* list = static_cast<CExtCheckListBox*>(CWnd::FromHandlePermanent(MediaList(frame, listId)));
  if (!list) return -1;
  int checked = 0;
  for (int entry = 0; entry < list->GetCount(); ++entry) checked += list->GetCheck(entry) ? 1 : 0;
  return checked;
}

// A false result alone does not prove that the sheet is open, so the steps pair it with
// CheckedCount, which needs a live list.
bool SearchOkEnabled(const MediaFrame& frame) {
  return ::IsWindowEnabled(::GetDlgItem(SearchSheet(frame), IDOK)) != FALSE;
}

// Entries count from 0. The list reports the rectangle in its own client coordinates, while the
// click needs screen coordinates: a rectangle from (0, 16) to (200, 32) gives (100, 24), which is
// then moved by the list's place on the screen.
POINT EntryCentre(HWND list, int entry) {
  RECT item{};
  ::SendMessageW(list, LB_GETITEMRECT, entry, reinterpret_cast<LPARAM>(&item));
  POINT point{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ::ClientToScreen(list, &point);
  return point;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_archive_media_window");
  const window_program::Session session({.registryRoot = "Software\\KelvoArchiveMediaWindow", .scheme = 0,
                                         .language = true});
  // The restore folder's history starts empty, so that the proposal shows.
  KbaDeleteRegKeyW(nullptr, nullptr);
  // Cuts a four-character extension: "out/media.png" becomes "out/media", and the first picture is
  // "out/media_request.png".
  const std::string stem = screenshot.substr(0, screenshot.size() - 4);
  std::vector<std::string> failures;
  {
    // The inner block destroys the frame, its buttons and its filter before the report and before
    // the session ends; the failures are declared outside so that they survive it.
    MediaFrame frame(screenshot, scratch.path());
    window_program::CreateFrameWindow(frame, L"Kelvo Lumiva 13 x64", kFramePlace, kFrameSize);
    // The buttons need the frame's window as their parent, so it is created first. The chain stops
    // at the first button that fails.
    if (!frame.request.Create(L"Show the archived photos", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                              RECT{20, 20, 240, 50}, &frame, kRequestId) ||
        !frame.restore.Create(L"Copy them to disk", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{20, 70, 240, 100},
                              &frame, kRestoreId) ||
        !frame.previews.Create(L"Remove large previews", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                               RECT{20, 120, 240, 150}, &frame, kPreviewsId) ||
        !frame.search.Create(L"Search the archive", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{20, 170, 240, 200},
                             &frame, kSearchId)) {
      throw std::runtime_error("the buttons could not be made");
    }
    // The trailing slash is part of the expected text: the dialog's field and the folder it
    // returns are both compared with this string exactly.
    const std::wstring proposal = kp::Utf8ToWide(frame.pictures.string()) + L"/Restored from the archive/";
    // Each step is a name, an action and a check. The lambdas hold references to the locals here,
    // which must therefore live until frame.Run returns. Steps build on one another: each dialog
    // must be closed before the next button is clicked.
    frame.SetSteps({
        {"a click asks for the medium, named with its label and serial number",
         [&] { qt::FakeClick(CentreOf(frame.request.m_hWnd)); },
         [&] {
           // The serial number is shown as two groups of four hexadecimal digits, so 0x4A1F03C2
           // reads 4A1F-03C2.
           return frame.asking && frame.Text(CMediumRequestDialog::kNameId, CMediumRequestDialog::kNameId) ==
                                      L"Holiday card 2024" &&
                  frame.Text(CMediumRequestDialog::kNameId, CMediumRequestDialog::kSerialId) == L"4A1F-03C2" &&
                  frame.Text(CMediumRequestDialog::kNameId, CMediumRequestDialog::kPathId) == L"/media/u/HOLIDAY";
         }},
        {"the request photographed", [&] { frame.Photograph(stem + "_request.png"); }, [] { return true; }},
        {"the medium inserted closes the request by itself",
         [&] { std::ofstream(scratch.path() / "inserted") << "seen"; },
         [&] {
           // Closing by itself is reported as IDCANCEL, and the mount count must still be 0:
           // noticing the medium may not mount it.
           return !frame.asking && frame.requestAnswer == IDCANCEL && !frame.Dialog(CMediumRequestDialog::kNameId) &&
                  frame.medium.mounts == 0;
         }},
        {"a click asks for the restore folder, proposing one below the picture folder",
         [&] { qt::FakeClick(CentreOf(frame.restore.m_hWnd)); },
         [&] {
           return frame.asking &&
                  frame.Text(CMediumMaterializeDialog::kFolderId, CMediumMaterializeDialog::kFolderId) == proposal;
         }},
        {"the restore folder photographed", [&] { frame.Photograph(stem + "_restore.png"); }, [] { return true; }},
        {"OK takes the folder and makes it",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(frame.Dialog(CMediumMaterializeDialog::kFolderId), IDOK))); },
         [&] {
           // A modal dialog disables its owner, so the frame must be enabled again before the next
           // button can take a click. A mouse capture still held would draw that click to the
           // wrong window.
           return !frame.asking && frame.restoreAnswer == IDOK && frame.chosen == proposal &&
                  fs::is_directory(frame.pictures / "Restored from the archive") && frame.IsWindowEnabled() &&
                  !::GetCapture();
         }},
        {"a click lists the archive's media, all checked",
         [&] { qt::FakeClick(CentreOf(frame.previews.m_hWnd)); },
         [&] { return frame.asking && MediaList(frame) && CheckedCount(frame) == 3; }},
        {"the preview removal photographed", [&] { frame.Photograph(stem + "_previews.png"); }, [] { return true; }},
        {"uncheck all unchecks every medium",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(::GetParent(MediaList(frame)), CRemovePreviewDialog::kUncheckAllId))); },
         [&] { return CheckedCount(frame) == 0 && !::GetCapture(); }},
        {"a click on the disc checks it again",
         [&] {
           // A click toggles the entry, so it is sent only while nothing is checked; a repeat
           // would uncheck it again. Index 1 is the second entry.
           if (CheckedCount(frame) == 0) qt::FakeClick(EntryCentre(MediaList(frame), 1));
         },
         [&] { return CheckedCount(frame) == 1 && !::GetCapture(); }},
        {"OK removes the disc's previews only",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(::GetParent(MediaList(frame)), IDOK))); },
         [&] {
           // Comparing the whole list proves that there was exactly one removal, for the medium
           // with id 9, and none for the two left unchecked.
           return !frame.asking && frame.previewsAnswer == IDOK &&
                  frame.archive.removals == std::vector<std::wstring>{L"9"} && !::GetCapture();
         }},
        {"a click opens the archive's search with every medium checked",
         [&] { qt::FakeClick(CentreOf(frame.search.m_hWnd)); },
         [&] { return frame.asking && CheckedCount(frame, kSearchList) == 3 && SearchOkEnabled(frame); }},
        {"the archive's search photographed", [&] { frame.Photograph(stem + "_search.png"); }, [] { return true; }},
        {"check none leaves OK disabled",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(SearchPage(frame), CSearchFileArchivePage::kCheckNoneId))); },
         [&] { return CheckedCount(frame, kSearchList) == 0 && !SearchOkEnabled(frame) && !::GetCapture(); }},
        {"a click on the phone checks it and enables OK",
         [&] {
           // The same guard against toggling twice; it also sends no click when the list is gone,
           // as the count is then -1. Index 2 is the third entry.
           if (CheckedCount(frame, kSearchList) == 0) qt::FakeClick(EntryCentre(MediaList(frame, kSearchList), 2));
         },
         [&] { return CheckedCount(frame, kSearchList) == 1 && SearchOkEnabled(frame) && !::GetCapture(); }},
        {"OK leaves the phone alone in the filter's media",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(SearchSheet(frame), IDOK))); },
         [&] {
           int32_t* ids = nullptr;
           int count = 0;
           frame.filter->GetMediumIds(&ids, &count);
           // The count is tested before ids[0] is read, so an empty result never touches the
           // pointer. The 2 is a medium's id, not a list position: the entry at position 1 had id
           // 9 in the removal above.
           return !frame.asking && frame.searchAnswer == IDOK && count == 1 && ids[0] == 2 && !::GetCapture();
         }},
    });
    failures = frame.Run(true);
  }
  return window_program::ReportFailures("klu_archive_media_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_archive_media_window", Run); }
