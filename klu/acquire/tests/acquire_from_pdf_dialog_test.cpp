// SPDX-License-Identifier: GPL-3.0-or-later
// The acquire-images dialog on the headless host, over PDF files that img2pdf and qpdf make:
// where the images land for each folder choice, the question about earlier output, an encrypted
// file among others, Cancel during a run, folders that cannot be used, and the JPEG mode.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/acquire/acquire_from_pdf_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

namespace null_host = kp::ui::null_host;
using kelvo::test::RunProgram;

// Plays the user from inside the dialog's own modal loop: Run queues an idle callback that finds
// the open window and works its controls, while BoxAnswers queues callbacks that answer the
// message boxes. A box opens during the click on OK and that click returns only after the box has
// closed, so Arm has to come before the click. The inputs are made by external programs in a
// temporary directory, and the settings live under a registry root of the tests' own. Results are
// judged by the files on disk, the box texts and the stored values.
constexpr wchar_t kKey[] = L"Dialogs\\AcquireFromPDF";

// Sent and not posted, so the call returns only after the dialog has handled the command,
// including any message box it opened meanwhile.
void Click(HWND dialog, int id) { ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void Choose(HWND dialog, int radio) {
  // CheckDlgButton changes the buttons without notifying the dialog, so the Click after the loop
  // supplies the BN_CLICKED that a user's press would bring.
  for (const int id : {CAcquireFromPDF::kDefaultFolderId, CAcquireFromPDF::kCustomFolderId})
    ::CheckDlgButton(dialog, id, id == radio ? BST_CHECKED : BST_UNCHECKED);
  Click(dialog, radio);
}

// Answers the message boxes that open in turn, one per button given: its text into `texts`, the
// dialog's status line into `statuses`, then the button. Idle moments without a box wait on.
struct BoxAnswers {
  // The default suits a run that shows a single box, the total at the end.
  std::vector<int> buttons{IDOK};
  std::vector<std::wstring> texts, statuses;
  // Set by Run. The status line has to be read through this handle because the active window is
  // the box at that moment.
  HWND dialog = nullptr;

  void Arm() {
    // The callback keeps a pointer to this object, so the object must stay in place until the last
    // expected box is answered.
    null_host::WhenIdle([this] {
      const HWND box = ::GetActiveWindow();
      // A window that has the status control is the acquire dialog itself, not a box, so the wait
      // is queued again and nothing is recorded.
      if (!box || ::GetDlgItem(box, CAcquireFromPDF::kStatusId)) return Arm();
      texts.push_back(BoxText(box));
      statuses.push_back(ItemText(dialog, CAcquireFromPDF::kStatusId));
      // The text was added just above, so the first box takes buttons[0], the second buttons[1].
      // Once the list is used up nothing is queued any more.
      const int button = buttons[texts.size() - 1];
      // Queued before the click, so that an answer is already waiting if closing this box leads to
      // the next one.
      if (texts.size() < buttons.size()) Arm();
      ::SendDlgItemMessageW(box, button, BM_CLICK, 0, 0);
    });
  }
};

// Types a text into the history combo: no entry stays selected.
void TypeInCombo(HWND window, const std::wstring& text) {
  ::SendMessageW(::GetDlgItem(window, CAcquireFromPDF::kFolderId), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  ::SetDlgItemTextW(window, CAcquireFromPDF::kFolderId, text.c_str());
}

class AcquireFromPDFDialog : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoAcquireFromPDFTest");
    // Comes after the root is set, so that what is cleared is the tests' own branch and settings
    // from an earlier run do not leak in.
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    dir_ = kelvo::test::MakeTempDir("acquire-dialog");
  }
  void TearDown() override { KbaDone(); }

  // A PDF of `count` JPEG pages made by img2pdf.
  fs::path MakePdf(const std::string& name, int count) {
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
      const fs::path jpeg = dir_ / (name + std::to_string(i) + ".jpg");
      EXPECT_EQ(RunProgram("/usr/bin/convert", {"-size", "40x30", "plasma:", "-seed", std::to_string(i + 1),
                                                jpeg.string()})
                    .exit_code,
                0);
      // img2pdf makes the pages in the order of its arguments, so page one comes from the file
      // numbered 0. These JPEG files stay in the directory beside the PDF.
      arguments.push_back(jpeg.string());
    }
    const fs::path pdf = dir_ / (name + ".pdf");
    arguments.insert(arguments.end(), {"-o", pdf.string()});
    EXPECT_EQ(RunProgram("/usr/bin/img2pdf", arguments).exit_code, 0);
    return pdf;
  }
  fs::path MakeEncrypted(const fs::path& plain) {
    // The name is fixed, so a test can hold only one encrypted file at a time.
    const fs::path locked = dir_ / "locked.pdf";
    EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--encrypt", "", "owner", "256", "--", plain.string(), locked.string()})
                  .exit_code,
              0);
    return locked;
  }
  static int PdfimagesCount(const fs::path& pdf) {
    const auto run = RunProgram("/usr/bin/pdfimages", {"-list", pdf.string()});
    int lines = 0;
    // Two images give four lines and so the result 2. Empty output gives -2, which cannot pass for
    // a real count.
    for (const char c : run.out) lines += c == '\n';
    return lines - 2;  // two heading lines
  }
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    // A folder that was never made counts as empty, which lets tests expect no files without
    // caring whether the folder exists.
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to be compared with fixed
    // lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs the dialog; once it is open, `act` looks at it and answers it.
  INT_PTR Run(CAcquireFromPDF& dialog, const std::function<void(HWND)>& act) {
    // DoModal does not return until the dialog closes, so the action is queued beforehand and runs
    // within its loop. `act` is captured by reference and must therefore have run before this
    // method returns; it also has to see to it that the dialog gets closed.
    null_host::WhenIdle([&act, this] {
      answers_.dialog = ::GetActiveWindow();
      act(answers_.dialog);
    });
    return dialog.DoModal();
  }

  static std::vector<std::wstring> Paths(std::initializer_list<fs::path> files) {
    std::vector<std::wstring> paths;
    for (const fs::path& file : files) paths.push_back(file.wstring());
    return paths;
  }

  // Members are built in this order and destroyed in reverse, so the host is there before the
  // language module and outlasts it.
  null_host::Scope host_;
  const KluLanguageModule texts_;
  fs::path dir_;
  BoxAnswers answers_;
};

TEST_F(AcquireFromPDFDialog, TheFolderChoiceDecidesWhereTheImagesLand) {
  const fs::path pdf = MakePdf("photos", 2);
  // Confirms the input itself, so that a wrong number of images later points to the dialog and not
  // to img2pdf.
  ASSERT_EQ(PdfimagesCount(pdf), 2);
  fs::create_directories(dir_ / "browser");
  // With no browser folder the default is the folder of the PDF, here dir_; otherwise it is the
  // browser folder. "elsewhere" is typed only where the default is chosen, so its absence
  // afterwards shows that the typed text was ignored.
  struct Case {
    std::wstring browserFolder;
    int radio;
    std::wstring comboText;
    fs::path expected;
  } const cases[] = {
      // The default folder, whatever the combo holds.
      {L"", CAcquireFromPDF::kDefaultFolderId, (dir_ / "elsewhere").wstring(), dir_},
      {(dir_ / "browser/").wstring(), CAcquireFromPDF::kDefaultFolderId, (dir_ / "elsewhere").wstring(),
       dir_ / "browser"},
      // A relative text is taken within the default folder, and made.
      {(dir_ / "browser/").wstring(), CAcquireFromPDF::kCustomFolderId, L"sub/deeper", dir_ / "browser/sub/deeper"},
      {(dir_ / "browser/").wstring(), CAcquireFromPDF::kCustomFolderId, (dir_ / "absolute").wstring(), dir_ / "absolute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.string());
    const std::vector<std::wstring> files = Paths({pdf});
    CAcquireFromPDF dialog(nullptr, c.browserFolder.c_str(), files, CAcquireFromPDF::kPDFMode);
    // Reset for each case because BoxAnswers picks the button by the number of texts recorded so
    // far.
    answers_ = {};
    std::wstring status;
    const INT_PTR result = Run(dialog, [&](HWND window) {
      // Read before OK is pressed, since the run changes the status line.
      status = ItemText(window, CAcquireFromPDF::kStatusId);
      Choose(window, c.radio);
      TypeInCombo(window, c.comboText);
      answers_.Arm();
      Click(window, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(status, LoadTextFilled(30011, {L"photos.pdf"}));
    EXPECT_EQ(answers_.texts, std::vector<std::wstring>{kp::FormatW(LoadText(30010).c_str(), 2)});
    EXPECT_TRUE(fs::exists(c.expected / "photos.0001.jpg"));
    EXPECT_TRUE(fs::exists(c.expected / "photos.0002.jpg"));
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
    // Removes the extracted images only: "photos.0001.jpg" has the stem "photos.0001", whose own
    // extension is ".0001", while a source page such as "photos0.jpg" has none and stays.
    for (const auto& entry : fs::directory_iterator(c.expected))
      if (entry.path().extension() == ".jpg" && entry.path().stem().extension() != "") fs::remove(entry.path());
  }
  // The last two cases chose the custom folder, hence 1. The default of -1 would expose a value
  // that was never stored.
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"CustomPath", -1, 0, 0, 0), 1);
  // Entry "0" is the newest, so it holds the folder of the last case.
  wchar_t* top = KbaLoadRegStringW(L"History\\AcquirePDFTargetFolder", L"0", nullptr, 0);
  ASSERT_NE(top, nullptr) << "the custom folder joins the history";
  EXPECT_EQ(std::wstring(top), (dir_ / "absolute").wstring());
  KbaFreeLoadedStringW(top);
}

TEST_F(AcquireFromPDFDialog, AnEncryptedFileIsToldAndTheOthersAreTaken) {
  const fs::path first = MakePdf("first", 2), third = MakePdf("third", 1);
  const fs::path locked = MakeEncrypted(first);
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  const std::vector<std::wstring> files = Paths({first, locked, third});
  CAcquireFromPDF dialog(nullptr, (out.wstring() + L"/").c_str(), files, CAcquireFromPDF::kPDFMode);
  std::wstring status;
  const auto start = std::chrono::steady_clock::now();
  const INT_PTR result = Run(dialog, [&](HWND window) {
    status = ItemText(window, CAcquireFromPDF::kStatusId);
    answers_.Arm();
    Click(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // The encrypted file's message stays up for a time, so a shorter run would mean that the user
  // had no chance to read it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400)) << "the failure is shown a while";
  // Several files are announced by their number, 3 here, where a single file is announced by its
  // name.
  EXPECT_EQ(status, kp::FormatW(LoadText(30012).c_str(), 3));
  // The total counts images and not files: two from the first, none from the locked one and one
  // from the third.
  EXPECT_EQ(answers_.texts, std::vector<std::wstring>{kp::FormatW(LoadText(30010).c_str(), 3)});
  EXPECT_EQ(Names(out), (std::vector<std::string>{"first.0001.jpg", "first.0002.jpg", "third.0001.jpg"}));

  // With the encrypted file last, its line is what the status shows when the total is told.
  const std::vector<std::wstring> lockedLast = Paths({third, locked});
  CAcquireFromPDF again(nullptr, (dir_ / "again/").wstring().c_str(), lockedLast, CAcquireFromPDF::kPDFMode);
  answers_ = {};
  Run(again, [&](HWND window) {
    answers_.Arm();
    Click(window, IDOK);
  });
  // Has to stop the test on failure, since the next check reads the first element.
  ASSERT_EQ(answers_.statuses.size(), 1u);
  EXPECT_EQ(answers_.statuses[0], LoadTextFilled(30009, {locked.wstring()}));
}

TEST_F(AcquireFromPDFDialog, EarlierOutputIsAskedAboutOnceBeforeAnythingRuns) {
  const fs::path one = MakePdf("one", 1), two = MakePdf("two", 1);
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  // The first two cases show that another number or another image extension still counts as
  // earlier output. "one.txt" shares the base name but has no number, so no question is expected.
  struct Case {
    const char* earlier;
    int answer;
    std::vector<std::wstring> boxes;
    INT_PTR result;
  } const cases[] = {
      {"two.0007.png", IDNO, {LoadText(30007)}, IDCANCEL},
      {"one.0001.jp2", IDNO, {LoadText(30007)}, IDCANCEL},
      {"one.0001.jpg", IDYES, {LoadText(30007), kp::FormatW(LoadText(30010).c_str(), 2)}, IDOK},
      {"one.txt", IDOK, {kp::FormatW(LoadText(30010).c_str(), 2)}, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.earlier);
    fs::remove_all(out);
    fs::create_directories(out);
    kelvo::test::WriteFileBytes(out / c.earlier, "earlier");
    const std::vector<std::wstring> files = Paths({one, two});
    CAcquireFromPDF dialog(nullptr, (out.wstring() + L"/").c_str(), files, CAcquireFromPDF::kPDFMode);
    answers_ = {};
    // Yes is followed by the run and so by a second box with the total. No ends after the
    // question, and the remaining case keeps the default single OK.
    if (c.answer == IDYES) answers_.buttons = {IDYES, IDOK};
    if (c.answer == IDNO) answers_.buttons = {IDNO};
    bool stillOpen = false;
    const INT_PTR result = Run(dialog, [&](HWND window) {
      answers_.Arm();
      Click(window, IDOK);
      // Click returns once the question has been answered, so after No this sees whether the
      // dialog can still be used.
      stillOpen = ::IsWindowEnabled(::GetDlgItem(window, IDOK)) != FALSE;
      // After No the dialog is still open, and DoModal would not return without this press.
      if (c.answer == IDNO) Click(window, IDCANCEL);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(answers_.texts, c.boxes);
    if (c.answer == IDNO) {
      EXPECT_TRUE(stillOpen) << "No leaves the dialog as it was";
      // The whole list is compared, so the earlier file has to survive and nothing may be added.
      EXPECT_EQ(Names(out), std::vector<std::string>{c.earlier}) << "nothing written";
    } else {
      EXPECT_TRUE(fs::exists(out / "one.0001.jpg"));
      EXPECT_TRUE(fs::exists(out / "two.0001.jpg"));
    }
  }
}

TEST_F(AcquireFromPDFDialog, CancelDuringTheRunStopsTheFilesAndStillTellsTheTotal) {
  const fs::path one = MakePdf("one", 2), two = MakePdf("two", 2);
  const fs::path out = dir_ / "out";
  const std::vector<std::wstring> files = Paths({one, two});
  CAcquireFromPDF dialog(nullptr, (out.wstring() + L"/").c_str(), files, CAcquireFromPDF::kPDFMode);
  const INT_PTR result = Run(dialog, [&](HWND window) {
    answers_.Arm();
    // The press waits in the queue until the run handles its messages.
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // Sent straight to the dialog, so it is handled ahead of the posted Cancel and the run has
    // begun when that press is taken from the queue.
    Click(window, IDOK);
  });
  // Cancel sets the result even though the run was started with OK.
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(answers_.texts.size(), 1u) << "the total so far is told";
  EXPECT_FALSE(fs::exists(out / "two.0001.jpg")) << "no file after the press is read";
}

TEST_F(AcquireFromPDFDialog, UnusableTargetFoldersKeepTheDialogOpenWithNothingWritten) {
  const fs::path pdf = MakePdf("photos", 1);
  kelvo::test::WriteFileBytes(dir_ / "a-file", "x");
  const fs::path readOnly = dir_ / "read-only";
  fs::create_directories(readOnly);
  // Reading and entering stay allowed, so the folder is found as usual and only the making of a
  // file in it fails.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  // A superuser may write despite the mode, so touch tries whether the permission takes effect
  // here.
  const bool permissionsHold = RunProgram("/usr/bin/touch", {(readOnly / "probe").string()}).exit_code != 0;
  // Two different failures with a text each: below a plain file no folder can be made, and the
  // read-only folder exists but takes no file.
  struct Case {
    fs::path folder;
    UINT text;
  } cases[] = {{dir_ / "a-file" / "below", 30229}, {readOnly, 30230}};
  for (const Case& c : cases) {
    if (c.text == 30230 && !permissionsHold) continue;  // permissions do not bind this user
    SCOPED_TRACE(c.folder.string());
    const std::vector<std::wstring> files = Paths({pdf});
    CAcquireFromPDF dialog(nullptr, L"", files, CAcquireFromPDF::kPDFMode);
    answers_ = {};
    bool stillOpen = false;
    Run(dialog, [&](HWND window) {
      Choose(window, CAcquireFromPDF::kCustomFolderId);
      TypeInCombo(window, c.folder.wstring());
      answers_.Arm();
      Click(window, IDOK);
      // Read between the two presses: the failed OK must leave the dialog usable, and Cancel then
      // ends it.
      stillOpen = ::IsWindowEnabled(::GetDlgItem(window, IDOK)) != FALSE;
      Click(window, IDCANCEL);
    });
    EXPECT_EQ(answers_.texts, std::vector<std::wstring>{LoadText(c.text)});
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(fs::exists(dir_ / "photos.0001.jpg"));
  }
  // Gives back the access taken above, so that later work on the temporary tree is not refused at
  // this folder.
  fs::permissions(readOnly, fs::perms::owner_all);
}

TEST_F(AcquireFromPDFDialog, JpegModeHidesThePixelLimitAndKeepsWholeCopiesOnlyWhenAsked) {
  const fs::path jpeg = dir_ / "plain.jpg";
  ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "64x48", "plasma:", jpeg.string()}).exit_code, 0);
  KbaSaveRegIntW(kKey, L"PixelLimit", 5000, 0);  // would refuse every image, were it used
  struct Case {
    BOOL allowCopies;
    int written;
  } const cases[] = {{TRUE, 0}, {FALSE, 1}};
  // The order of the cases matters. Each run stores its choice under AllowCopies, so the first
  // leaves 1 and the second dialog still opens with the box checked; the other way round, the
  // second would open with it cleared.
  for (const Case& c : cases) {
    // Gives "out1" and then "out0", so neither case meets output of the other and no question
    // comes up.
    const fs::path out = dir_ / ("out" + std::to_string(c.allowCopies));
    const std::vector<std::wstring> files = Paths({jpeg});
    CAcquireFromPDF dialog(nullptr, (out.wstring() + L"/").c_str(), files, CAcquireFromPDF::kJPEGMode);
    answers_ = {};
    // The flags start as the opposite of what is expected, so the checks fail if the callback
    // never runs.
    BOOL limitShown = TRUE, checked = FALSE;
    std::wstring title, checkText;
    Run(dialog, [&](HWND window) {
      // Either control being visible makes this true, so the check below requires both the field
      // and its label to be hidden.
      limitShown = ::IsWindowVisible(::GetDlgItem(window, CAcquireFromPDF::kPixelLimitId)) ||
                   ::IsWindowVisible(::GetDlgItem(window, CAcquireFromPDF::kPixelLimitLabelId));
      checked = ::IsDlgButtonChecked(window, CAcquireFromPDF::kCheckId) == BST_CHECKED;
      wchar_t text[256] = {};
      ::GetWindowTextW(window, text, 256);
      title = text;
      ::CheckDlgButton(window, CAcquireFromPDF::kCheckId, c.allowCopies ? BST_CHECKED : BST_UNCHECKED);
      answers_.Arm();
      Click(window, IDOK);
    });
    EXPECT_FALSE(limitShown);
    EXPECT_TRUE(checked) << "AllowCopies is on by default";
    EXPECT_EQ(title, L"Open JPEG file");
    // With the box checked the total is 0 and no file appears; with it cleared the one image is
    // written.
    EXPECT_EQ(answers_.texts, std::vector<std::wstring>{kp::FormatW(LoadText(30010).c_str(), c.written)});
    EXPECT_EQ(Names(out).size(), static_cast<size_t>(c.written));
    EXPECT_EQ(KbaLoadRegIntW(kKey, L"AllowCopies", -1, 0, 0, 0), c.allowCopies);
  }
}

TEST_F(AcquireFromPDFDialog, PdfModeShowsItsSettingsAndKeepsThem) {
  const fs::path pdf = MakePdf("photos", 1);  // 40x30 images
  // Stored before the dialog is built, so that it opens with these values instead of its defaults.
  KbaSaveRegIntW(kKey, L"PixelLimit", 35, 0);
  KbaSaveRegIntW(kKey, L"ConvertCMYKJPEG2RGB", 0, 0);
  const std::vector<std::wstring> files = Paths({pdf});
  CAcquireFromPDF dialog(nullptr, L"", files, CAcquireFromPDF::kPDFMode);
  // Each flag starts as the opposite of what is expected, so a callback that did not run cannot
  // pass.
  BOOL limitShown = FALSE, checked = TRUE, comboEnabled = TRUE;
  std::wstring checkText, title, combo;
  Run(dialog, [&](HWND window) {
    limitShown = ::IsWindowVisible(::GetDlgItem(window, CAcquireFromPDF::kPixelLimitLabelId));
    checked = ::IsDlgButtonChecked(window, CAcquireFromPDF::kCheckId) == BST_CHECKED;
    comboEnabled = ::IsWindowEnabled(::GetDlgItem(window, CAcquireFromPDF::kFolderId));
    checkText = ItemText(window, CAcquireFromPDF::kCheckId);
    combo = ItemText(window, CAcquireFromPDF::kFolderId);
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    title = text;
    answers_.Arm();
    Click(window, IDOK);
  });
  EXPECT_TRUE(limitShown);
  EXPECT_FALSE(checked);
  EXPECT_FALSE(comboEnabled) << "the default folder is chosen";
  EXPECT_EQ(checkText, LoadText(30004));
  EXPECT_EQ(title, L"Import from PDF");
  // With no browser folder given, the default is the PDF's own folder, shown with a slash at the
  // end.
  EXPECT_EQ(combo, dir_.wstring() + L"/") << "an empty history shows the default folder";
  EXPECT_EQ(answers_.texts, std::vector<std::wstring>{kp::FormatW(LoadText(30010).c_str(), 0)})
      << "the 40x30 images are under the limit of 35 px in height";
  // The limit must come through the run unchanged; the default of -1 would reveal a value that had
  // been removed.
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"PixelLimit", -1, 0, 0, 0), 35);
}

}  // namespace
