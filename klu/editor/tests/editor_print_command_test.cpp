// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's print command on the headless host: without any printer it says so and opens
// no dialog; it is offered only with a photo open; the photo print dialog gets the file's path
// only while the document is unchanged; OK prints the page to the chosen printer of a fake
// list, which writes the PDF; a stored fixed-layout print mode is told and printed in the
// standard mode.
#include <gtest/gtest.h>

#include <string>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/recording_shell.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "klu/publish/print/editor_print.h"
#include "klu/publish/print/tests/fake_photo_printer.h"
#include "klu/publish/print/tests/print_setup_probe.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/print/printers.h"
#include "platform/ui/file_dialog.h"

namespace {

using editor_view_test::EditorViewFixture;
namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

class EditorPrintCommandTest : public EditorViewFixture {
 protected:
  void TearDown() override {
    kp::print::UseCupsDestinations();
    EditorViewFixture::TearDown();
  }
  // Once the next message box is open: its text into `text` and every window seen then into
  // `windows`, then OK.
  static void AnswerNextBox(std::wstring* text, std::vector<HWND>* windows) {
    null_host::WhenIdle([text, windows] {
      const HWND box = GetActiveWindow();
      *windows = null_host::TopLevelWindows();
      wchar_t line[512] = {};
      GetDlgItemTextW(box, 0xFFFF, line, 512);
      *text = line;
      SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
    });
  }
};

TEST_F(EditorPrintCommandTest, WithoutAnyPrinterItSaysSoAndOpensNoDialog) {
  kp::print::UseFakeDestinations({});
  Open("xc:teal", "64x48");
  EXPECT_EQ(1, view_->QueryCommandState(IDM_EDITOR_PRINT));
  std::wstring told;
  std::vector<HWND> windows;
  AnswerNextBox(&told, &windows);
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_PRINT, 0);
  EXPECT_EQ(LoadText(30926), told);
  for (HWND window : windows) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    EXPECT_NE(L"Print Photo", std::wstring(title)) << "no print dialog";
  }
}

TEST_F(EditorPrintCommandTest, IsOfferedOnlyWithAPhotoOpen) {
  EXPECT_EQ(0, view_->QueryCommandState(IDM_EDITOR_PRINT));
  Open("xc:teal", "64x48");
  EXPECT_EQ(1, view_->QueryCommandState(IDM_EDITOR_PRINT));
}

// Print set-up is offered with a photo open and opens the printers' set-up dialog; Show in the
// Manager and in the Viewer reach the main window, and the slide show's switch does nothing.
TEST_F(EditorPrintCommandTest, PrintSetUpOpensItsDialogAndTheModuleSwitchesReachTheShell) {
  RecordingShell shell;
  EXPECT_EQ(0, view_->QueryCommandState(IDM_EDITOR_PRINTSETUP));
  for (const UINT id : {IDM_EDITOR_SWITCHTOBROWSE, IDM_EDITOR_SWITCHTOSLIDESHOW, IDM_EDITOR_SWITCHTOVIEWER}) {
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, id, 0);
  }
  EXPECT_EQ(shell.switches, L"manager;viewer;");

  Open("xc:teal", "64x48");
  EXPECT_EQ(1, view_->QueryCommandState(IDM_EDITOR_PRINTSETUP));
  kp::print::UseFakeDestinations({FakePhotoPrinter((folder_ / "printed.pdf").string())});
  EXPECT_TRUE(OpensPrintSetUp([this] { SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_PRINTSETUP, 0); }));
}

// The photo print dialog that is open now, or null.
CEditorPrint* OpenPrintDialog() {
  return dynamic_cast<CEditorPrint*>(CWnd::FromHandlePermanent(GetActiveWindow()));
}

TEST_F(EditorPrintCommandTest, OnlyAnUnchangedDocumentGivesTheDialogItsFileAndOKPrintsThePage) {
  const fs::path pdf = folder_ / "printed.pdf";
  kp::print::UseFakeDestinations({FakePhotoPrinter(pdf.string())});
  KbaSaveRegStringW(L"Dialogs\\Print\\LastUsed", L"wcsCaption", L"[{NAME}]", 0);
  Open("xc:teal", "64x48");
  struct Seen {
    bool open = false;
    std::wstring caption;
  };
  const auto print = [&](int button, const wchar_t* copies) {
    Seen seen;
    null_host::WhenIdle([&seen, button, copies] {
      CEditorPrint* dialog = OpenPrintDialog();
      if (!dialog) return;
      seen.open = true;
      seen.caption = dialog->GetSettings().captionText;
      SetDlgItemTextW(dialog->m_hWnd, kPrintCopiesId, copies);
      SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_PRINT, 0);
    return seen;
  };
  const Seen unchanged = print(IDCANCEL, L"1");
  ASSERT_TRUE(unchanged.open);
  EXPECT_EQ(L"[picture1]", unchanged.caption) << "expanded for the file";
  EXPECT_FALSE(fs::exists(pdf)) << "Cancel prints nothing";

  view_->Document().SetDocumentModified(true);
  const Seen modified = print(IDOK, L"70000");
  ASSERT_TRUE(modified.open);
  EXPECT_EQ(std::wstring::npos, modified.caption.find(L"picture1")) << "no file for a modified document";
  const std::vector<kp::print::FakeJob> jobs = kp::print::TakeFakeJobs();
  ASSERT_EQ(1u, jobs.size());
  EXPECT_EQ(kp::WideToUtf8(view_->DocumentTitle()), jobs[0].title);
  EXPECT_EQ(9999, jobs[0].copies) << "the copies the printer takes at most";
  EXPECT_EQ("landscape", jobs[0].orientation) << "the paper turned for the landscape photo";
  const kelvo::test::RunResult info = kelvo::test::RunProgram("/usr/bin/pdfinfo", {pdf.string()});
  EXPECT_EQ(0, info.exit_code) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("Pages:")) << info.out;
  EXPECT_EQ("1", info.out.substr(info.out.find_first_not_of(' ', info.out.find("Pages:") + 6), 1));
  EXPECT_TRUE(view_->Document().IsModified()) << "the document is untouched";
}

TEST_F(EditorPrintCommandTest, PrintToFileAsksForTheFileAndARefusedJobIsReported) {
  // A printer that takes no job: printing to it is refused, printing to a file is not.
  kp::print::UseFakeDestinations({FakePhotoPrinter("")});
  Open("xc:teal", "64x48");
  const fs::path pdf = folder_ / "chosen.pdf";
  const auto print = [&](bool toFile, std::wstring* told) {
    null_host::WhenIdle([&, toFile, told] {
      CEditorPrint* dialog = OpenPrintDialog();
      if (!dialog) return;
      CheckDlgButton(dialog->m_hWnd, kPrintToFileId, toFile ? BST_CHECKED : BST_UNCHECKED);
      SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(kPrintToFileId, BN_CLICKED), 0);
      null_host::WhenIdle([&, told] {
        const HWND next = GetActiveWindow();
        if (GetDlgItem(next, kFileNameId)) {
          SetDlgItemTextW(next, kFileNameId, pdf.wstring().c_str());
          SendMessageW(next, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          return;
        }
        wchar_t line[512] = {};
        GetDlgItemTextW(next, 0xFFFF, line, 512);
        *told = line;
        SendDlgItemMessageW(next, IDOK, BM_CLICK, 0, 0);
      });
      SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_PRINT, 0);
  };
  std::wstring told;
  print(false, &told);
  EXPECT_EQ(LoadText(30001), told) << "the refused job is reported";
  EXPECT_TRUE(kp::print::TakeFakeJobs().empty());

  told.clear();
  print(true, &told);
  EXPECT_TRUE(told.empty()) << "no message for a print to file";
  ASSERT_TRUE(fs::exists(pdf)) << "written to the chosen file";
  EXPECT_EQ(0, kelvo::test::RunProgram("/usr/bin/qpdf", {"--check", pdf.string()}).exit_code);
}

TEST_F(EditorPrintCommandTest, AStoredFixedLayoutModeIsToldAndPrintsInTheStandardMode) {
  CKluCoordinator options;
  options.SetPrintMode(5);
  SetShellObjects({nullptr, &options, nullptr, nullptr});
  const fs::path pdf = folder_ / "fixed_layout.pdf";
  kp::print::UseFakeDestinations({FakePhotoPrinter(pdf.string())});
  Open("xc:teal", "64x48");
  std::wstring told;
  std::vector<HWND> windows;
  null_host::WhenIdle([&told, &windows] {
    CEditorPrint* dialog = OpenPrintDialog();
    if (!dialog) return;
    AnswerNextBox(&told, &windows);
    SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_PRINT, 0);
  SetShellObjects({});
  EXPECT_EQ(LoadText(37700), told);
  EXPECT_EQ(1u, kp::print::TakeFakeJobs().size()) << "printed after the notice";
  EXPECT_EQ(0, kelvo::test::RunProgram("/usr/bin/qpdf", {"--check", pdf.string()}).exit_code);
  EXPECT_EQ(5, options.GetPrintMode()) << "the stored choice is kept";
}

}  // namespace
