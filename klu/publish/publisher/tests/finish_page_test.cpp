// SPDX-License-Identifier: GPL-3.0-or-later
// The finish page on the headless host at the end of a publication of photos with texts: the
// question when finishing without an action, saves and prints cancelled or failed after which
// Finish still asks, a save cancelled after the question that keeps the wizard open, and
// the publication exported to PDF through the page's button and read by Poppler and qpdf, after
// which Finish ends the wizard at once, and the publication handed over to a vector editor
// (which ends the wizard) or kept with a message when no editor takes it.
#include "klu/publish/publisher/finish_page.h"

#include <chrono>
#include <deque>
#include <thread>
#include <memory>
#include <regex>

#include "kba/orv_undo.h"
#include "klu/acquire/pdf_config_dialog.h"
#include "klu/editor/editor_shell.h"
#include "klu/publish/print/tests/fake_photo_printer.h"
#include "klu/publish/print/vector_print_dialog.h"
#include "klu/publish/publisher/drawing_program.h"
#include "klu/publish/publisher/tests/publish_wizard_fixture.h"
#include "klu/publish/publisher/tests/window_colours.h"
#include "platform/print/printers.h"
#include "platform/ui/file_dialog.h"
#include "platform/win/errors.h"
#include "platform/win/registry.h"

namespace {

using namespace publish_test;

using Step = std::function<void(HWND)>;
// Answers the windows that open over the wizard, in turn, with the steps, while `live`; a window
// that no step expected fails the test and is answered No, which ends the wizard.
void AnswerInTurn(HWND wizard, std::shared_ptr<std::deque<Step>> steps, std::shared_ptr<bool> live) {
  // One idle callback deals with at most one window and queues its successor, so the chain lives
  // on inside the message loops of the dialogs it answers. The steps and the flag are held by
  // shared pointers because a queued callback can run after the caller's action has returned.
  host::WhenIdle([wizard, steps, live] {
    // Clearing the flag is what ends the chain: the callback still queued returns here without
    // queueing another.
    if (!*live) return;
    const HWND active = ::GetActiveWindow();
    if (active == nullptr || active == wizard) {
      AnswerInTurn(wizard, steps, live);
      return;
    }
    if (steps->empty()) {
      ADD_FAILURE() << "a window that no step expected";
      ::SendMessageW(active, WM_COMMAND, MAKEWPARAM(::GetDlgItem(active, IDNO) ? IDNO : IDCANCEL, BN_CLICKED), 0);
      AnswerInTurn(wizard, steps, live);
      return;
    }
    // The step leaves the queue and the next callback is queued before the step runs. A step sends
    // its messages synchronously, so a window opened while it is still running would otherwise
    // find nobody to answer it.
    Step step = std::move(steps->front());
    steps->pop_front();
    AnswerInTurn(wizard, steps, live);
    step(active);
  });
}
// Sends the command straight to the window, so the handler has finished, with the modal windows it
// opened, when this returns. The control itself is neither looked up nor clicked.
void Press(HWND window, int id) { ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
// Answers a message box with the button, noting its text.
Step ReadBox(std::wstring& text, int button) {
  // The text is captured by reference and filled only when the box is answered, so the caller's
  // string has to outlive the step. The button is copied.
  return [&text, button](HWND box) {
    wchar_t shown[256] = {};
    ::GetDlgItemTextW(box, 0xFFFF, shown, 256);
    text = shown;
    ::SendDlgItemMessageW(box, button, BM_CLICK, 0, 0);
  };
}

class FinishPageTest : public PublishWizardTest {
 protected:
  // Photos with texts: the image page and the type's pages up to the finish page, then two
  // photos placed on the page the layout makes.
  static CPublishFinish* WalkToFinish(CPublishWizard& wizard) {
    // Leaves the page the wizard opens on; the loop below then presses Next until the finish page
    // is active or no page is.
    wizard.PressButton(PSBTN_NEXT);
    while (wizard.GetActivePage() != wizard.GetSlotPage(kFinishSlot) && wizard.GetActiveIndex() >= 0) {
      const int before = wizard.GetActiveIndex();
      wizard.PressButton(PSBTN_NEXT);
      // A page that refuses Next leaves the index as it was; without this break the loop would
      // never end.
      if (wizard.GetActiveIndex() == before) break;
    }
    // The publication is built anew over what the placement pages made of it.
    CPublishDocument& publication = wizard.GetDocument();
    EXPECT_EQ(publication.BuildPublication(1), 1);
    // Frame 0 gets the first image path and frame 1 the second, so the wizard must have been given
    // at least two images. The index is not checked here.
    for (int frame = 0; frame < 2; ++frame) {
      EXPECT_EQ(publication.PlaceImage(frame, wizard.GetImagePaths()[static_cast<size_t>(frame)].c_str(), 2, 0, frame), 1);
    }
    publication.FillHeadersAndFooters();
    // Null when the walk stopped on some other page, which is why the callers assert the result
    // before using it.
    return dynamic_cast<CPublishFinish*>(wizard.GetActivePage());
  }
  std::string Tool(const std::string& program, const std::vector<std::string>& args) const {
    const auto ran = kelvo::test::RunProgram(program, args);
    // A failed run is reported with the tool's error output but does not stop the test; the output
    // is returned either way.
    EXPECT_EQ(ran.exit_code, 0) << program << ": " << ran.err;
    return ran.out;
  }
};

TEST_F(FinishPageTest, FinishingWithoutAnActionAsksAndCancelKeepsThePage) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishFinish* page = WalkToFinish(wizard);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsUnsaved());
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, CPublishFinish::kDrawingProgramId)))
        << "no drawing program is installed";
    std::wstring asked;
    const auto live = std::make_shared<bool>(true);
    // Queued before Finish is pressed, because the press returns only once the question has been
    // answered.
    AnswerInTurn(wizard.m_hWnd, std::make_shared<std::deque<Step>>(std::deque<Step>{ReadBox(asked, IDCANCEL)}), live);
    wizard.PressButton(PSBTN_FINISH);
    *live = false;
    EXPECT_NE(asked.find(L"save it first"), std::wstring::npos) << kp::WideToUtf8(asked);
    EXPECT_EQ(wizard.GetActivePage(), page) << "Cancel keeps the wizard on the page";
    // The flag is set on entering the page, so going back and forth must leave the publication
    // unsaved again.
    wizard.PressButton(PSBTN_BACK);
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_TRUE(page->IsUnsaved()) << "coming back sets the flag again";
  });
}

// Actions that did not do their work: a save into a folder that does not exist, a save dialog
// cancelled, a print the printer refuses (a printer of the fake list without an output file)
// and a print dialog cancelled.
TEST_F(FinishPageTest, AnActionCancelledOrFailedLeavesThePublicationUnsaved) {
  const fs::path nowhere = root_ / "no such folder" / "book.kvp";
  const Step saveNowhere = [&](HWND save) {
    ::SetDlgItemTextW(save, kFileNameId, Wide(nowhere).c_str());
    // OK goes only to a window that has the file name field. Any other window is cancelled, so
    // that a wrong dialog is not accepted by mistake.
    Press(save, ::GetDlgItem(save, kFileNameId) ? IDOK : IDCANCEL);
  };
  const Step cancel = [](HWND window) { Press(window, IDCANCEL); };
  const Step print = [](HWND window) {
    // The permanent map holds only windows that belong to a living object, so the cast tells the
    // dialog's real class and gives null for a foreign window.
    const bool printDialog = dynamic_cast<CKCPrintDialog*>(CWnd::FromHandlePermanent(window)) != nullptr;
    EXPECT_TRUE(printDialog) << "no print dialog";
    Press(window, printDialog ? IDOK : IDCANCEL);
  };
  struct Case {
    const char* what;
    int button;
    Step step;
  };
  const Case cases[] = {{"a save that fails", CPublishFinish::kSaveId, saveNowhere},
                        {"a save dialog cancelled", CPublishFinish::kSaveId, cancel},
                        {"a print the printer refuses", CPublishFinish::kPrintId, print},
                        {"a print dialog cancelled", CPublishFinish::kPrintId, cancel}};
  // The fake list replaces the system's printers for the whole process until it is put back below.
  // An assertion that fails inside the lambda leaves only the lambda, so the restoring call is
  // still reached.
  kp::print::UseFakeDestinations({FakePhotoPrinter("")});
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishFinish* page = WalkToFinish(wizard);
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
      // Each case comes to the page afresh, which sets the flag again.
      wizard.PressButton(PSBTN_BACK);
      wizard.PressButton(PSBTN_NEXT);
      ASSERT_EQ(wizard.GetActivePage(), page);
      // Each case gets a flag and a queue of its own. The chain of the case before has been told
      // to end, so two chains never answer the same window.
      const auto live = std::make_shared<bool>(true);
      AnswerInTurn(wizard.m_hWnd, std::make_shared<std::deque<Step>>(std::deque<Step>{c.step}), live);
      Press(page->m_hWnd, c.button);
      *live = false;
      // The flag is read after the action has returned, so it shows what the cancelled or failed
      // action left behind.
      EXPECT_TRUE(page->IsUnsaved()) << c.what << ": Finish still asks to save";
    }
  });
  kp::print::UseCupsDestinations();
  // The save into the missing folder must not have created it or the file.
  EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(FinishPageTest, ASaveCancelledAfterTheQuestionKeepsTheWizardOnThePage) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishFinish* page = WalkToFinish(wizard);
    ASSERT_NE(page, nullptr);
    // Two windows are expected in this order: the question, answered Yes, and the save dialog that
    // follows from it, cancelled. A third would fail the test.
    const auto live = std::make_shared<bool>(true);
    AnswerInTurn(wizard.m_hWnd,
                 std::make_shared<std::deque<Step>>(std::deque<Step>{
                     [](HWND box) { ::SendDlgItemMessageW(box, IDYES, BM_CLICK, 0, 0); },
                     [](HWND save) { Press(save, IDCANCEL); }}),
                 live);
    wizard.PressButton(PSBTN_FINISH);
    *live = false;
    // Yes alone does not finish the wizard; the save it leads to has to succeed as well.
    EXPECT_EQ(wizard.GetActivePage(), page) << "the publication is not left unsaved";
    EXPECT_TRUE(page->IsUnsaved());
  });
}

TEST_F(FinishPageTest, APublicationExportedToPdfHoldsItsPagesTextsAndPhotos) {
  // Switched off so that the export does not open the finished file in a reader during the test.
  KbaSaveRegBOOLW(L"Dialogs\\PDFConfig", L"ViewResultInReader", FALSE, 0);
  const fs::path pdf = root_ / "book.pdf";
  INT_PTR ended = 0;
  // Declared outside the block because a queued callback may outlast the wizard, and cleared as
  // soon as the wizard has ended.
  const auto live = std::make_shared<bool>(true);
  {
    // The wizard is run here by hand, since the test needs the value that DoModal returns.
    CPublishWizard wizard(nullptr, 0, kPublishKey, 19, context_, handle_, nullptr, kImageWithText);
    wizard.SetTemplatePattern(Wide(root_ / "templates" / "*.KPT"));
    // Runs once the modal loop is idle. Capturing by reference holds because DoModal keeps this
    // scope alive until the wizard ends.
    host::WhenIdle([&] {
      CPublishFinish* page = WalkToFinish(wizard);
      ASSERT_NE(page, nullptr);
      // The export opens its settings first and the save dialog second; each step cancels if it
      // does not find the control it expects.
      AnswerInTurn(wizard.m_hWnd,
                   std::make_shared<std::deque<Step>>(std::deque<Step>{
                       [](HWND settings) { Press(settings, ::GetDlgItem(settings, CPDFConfigDlg::kTitleId) ? IDOK : IDCANCEL); },
                       [&](HWND save) {
                         ::SetDlgItemTextW(save, kFileNameId, Wide(pdf).c_str());
                         Press(save, ::GetDlgItem(save, kFileNameId) ? IDOK : IDCANCEL);
                       }}),
                   live);
      Press(page->m_hWnd, CPublishFinish::kPdfId);
      EXPECT_FALSE(page->IsUnsaved());
      // The answering chain is still live here with no steps left, so a question at this point
      // would be reported as an unexpected window.
      wizard.PressButton(PSBTN_FINISH);
    });
    ended = wizard.DoModal();
    *live = false;
  }
  EXPECT_EQ(ended, ID_WIZFINISH) << "no question after an action";
  ASSERT_TRUE(fs::exists(pdf));
  Tool("/usr/bin/qpdf", {"--check", pdf.string()});
  const std::string info = Tool("/usr/bin/pdfinfo", {pdf.string()});
  // The line break right after the 1 keeps a count such as 10 or 12 from matching.
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+1\\n"))) << info;
  // A4, 210 by 297 mm, is about 595 by 842 points at 72 to the inch. Decimals may follow, but
  // 841.89 would not match.
  EXPECT_TRUE(std::regex_search(info, std::regex("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts"))) << info;
  const std::string text = Tool("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"});
  EXPECT_TRUE(std::regex_search(text, std::regex("1 ?/ ?1"))) << "the footer's page numbers in\n" << text;
  for (const char* title : {"a.jpg", "b.jpg"}) {
    EXPECT_NE(text.find(title), std::string::npos) << title << " in\n" << text;
  }
  const std::string images = Tool("/usr/bin/pdfimages", {"-list", pdf.string()});
  // The list starts with two heading lines and then has one line for each image, so two photos
  // make four line breaks.
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2 + 2) << "one image per filled frame:\n" << images;
}

// Whether a step begun on the document would record its changes for undo.
bool RecordsUndo(IUnknown* document) {
  // Opens a trial step and closes it again at once, so that the check leaves no step open on the
  // document. Tracking that does not begin means that undo is off.
  KvdUndoStartTracking(document, nullptr, "step");
  const bool recording = KvdUndoIsTracking(document) != 0;
  KvdUndoStopTracking(document);
  return recording;
}

// Each action button shows a picture of the icon strips: its picture's square at the left end
// holds a colour that the same square at the right end, plain button face, does not.
TEST_F(FinishPageTest, TheActionButtonsShowTheirPictures) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishFinish* page = WalkToFinish(wizard);
    ASSERT_NE(page, nullptr);
    ::RedrawWindow(wizard.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Lets messages still waiting after the forced redraw be handled before the pixels are read.
    host::PumpMessages();
    for (const int id : {CPublishFinish::kPrintId, CPublishFinish::kSaveId, CPublishFinish::kPdfId,
                         CPublishFinish::kImagesId, CPublishFinish::kEditorId}) {
      const HWND button = ::GetDlgItem(page->m_hWnd, id);
      RECT client{};
      ::GetClientRect(button, &client);
      // The picture is 24 pixels in a button higher than 30 and 16 otherwise, centred in height,
      // with the same margin at the side. A height of 40 gives size 24 and edge 8.
      const int size = client.bottom > 30 ? 24 : 16, edge = (client.bottom - size) / 2;
      const RECT left{edge + 1, edge, edge + size, edge + size - 1};
      // Mirrors the left square at the same size. In a button 200 wide and 40 high the left one
      // spans 9 to 32 and this one 168 to 191, both 23 wide.
      const RECT right{client.right - edge - size, edge, client.right - edge - 1, edge + size - 1};
      const std::string name = "button-" + std::to_string(id) + ".png";
      const auto picture = ColoursIn(button, left, root_ / name), face = ColoursIn(button, right, root_ / name);
      // One colour missing from the plain square is enough, so the check does not depend on what
      // the picture shows.
      const bool own = std::any_of(picture.begin(), picture.end(),
                                   [&](const auto& colour) { return face.count(colour.first) == 0; });
      EXPECT_TRUE(own) << "button " << id << " shows no picture";
    }
  });
}

// A main window's editor shell that keeps what it is handed.
class TakingEditorShell : public IKluEditorShell {
 public:
  ~TakingEditorShell() override {
    if (taken != nullptr) taken->Release();
  }
  void ActivateTabOfWindow(HWND) override {}
  void CloseTabOfWindow(HWND) override {}
  void ToggleFullScreen() override {}
  BOOL OpenInVectorEditorTab(IUnknown* document) override {
    // Kept without adding a reference: the shell takes over the caller's and releases it in its
    // destructor. It has room for one document only.
    taken = document;
    return TRUE;
  }
  IUnknown* taken = nullptr;
};

TEST_F(FinishPageTest, ThePublicationHandedToTheVectorEditorLeavesTheWizard) {
  // Declared before the wizard's block, so that the shell and the document it took outlive the
  // wizard.
  TakingEditorShell shell;
  SetEditorShell(&shell);
  INT_PTR ended = 0;
  {
    CPublishWizard wizard(nullptr, 0, kPublishKey, 19, context_, handle_, nullptr, kImageWithText);
    wizard.SetTemplatePattern(Wide(root_ / "templates" / "*.KPT"));
    host::WhenIdle([&] {
      CPublishFinish* page = WalkToFinish(wizard);
      ASSERT_NE(page, nullptr);
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, CPublishFinish::kEditorId)));
      Press(page->m_hWnd, CPublishFinish::kEditorId);
      // If the hand-over did not close the wizard, this cancel keeps DoModal from waiting forever,
      // and the result checked below is then not the finish code. It is posted so that this
      // callback returns first.
      if (::IsWindow(wizard.m_hWnd)) wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ended = wizard.DoModal();
    EXPECT_EQ(wizard.GetDocument().GetOutputDocument(), nullptr) << "the editor alone holds the publication";
    EXPECT_EQ(wizard.GetDocument().GetTemplateDocument(), nullptr);
  }
  // Unregistered before the local shell goes out of scope, so that no later test reaches a
  // destroyed object.
  SetEditorShell(nullptr);
  EXPECT_EQ(ended, ID_WIZFINISH) << "the wizard ends at once, without asking to save";
  ASSERT_NE(shell.taken, nullptr);
  void* found = nullptr;
  // The interface obtained here carries a reference of its own, given back at the end of the test;
  // the shell's reference is separate.
  ASSERT_EQ(shell.taken->QueryInterface(IID_IOrvDocument, &found), S_OK);
  auto* document = static_cast<IOrvDocument*>(found);
  EXPECT_EQ(document->GetPageCount(), 1);
  EXPECT_TRUE(RecordsUndo(document)) << "the editor can undo its changes";
  document->Release();
}

// Started on its own there is no main window whose editor could take the publication.
TEST_F(FinishPageTest, WithoutAnEditorThePublicationStaysInTheWizard) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishFinish* page = WalkToFinish(wizard);
    ASSERT_NE(page, nullptr);
    // Remembered to show afterwards that the wizard still holds the very same document and not a
    // rebuilt one.
    IOrvDocument* publication = wizard.GetDocument().GetOutputDocument();
    ASSERT_NE(publication, nullptr);
    std::wstring told;
    const auto live = std::make_shared<bool>(true);
    AnswerInTurn(wizard.m_hWnd, std::make_shared<std::deque<Step>>(std::deque<Step>{ReadBox(told, IDOK)}), live);
    Press(page->m_hWnd, CPublishFinish::kEditorId);
    *live = false;
    EXPECT_NE(told.find(L"vector editor"), std::wstring::npos) << kp::WideToUtf8(told);
    EXPECT_EQ(wizard.GetActivePage(), page);
    EXPECT_TRUE(page->IsUnsaved());
    EXPECT_EQ(wizard.GetDocument().GetOutputDocument(), publication);
    EXPECT_EQ(publication->GetPageCount(), 1);
    // Contrast with the hand-over, after which undo is on: a refused hand-over must leave it off.
    EXPECT_FALSE(RecordsUndo(publication)) << "the publisher still builds it without undo";
  });
}

TEST_F(FinishPageTest, TheDrawingProgramIsStartedOnAPrivateCopyOfThePublication) {
  CPublishDocument publication;
  ASSERT_EQ(publication.InitEngine(), 1);
  EXPECT_EQ(publication.SaveDocument(Wide(root_ / "none.kvd").c_str()), 0) << "no publication yet";
  // Both calls answer 0 before a publication is built, and the export does so again below while no
  // program is registered.
  EXPECT_EQ(publication.ExportToDrawingProgram(), 0);
  ASSERT_EQ(publication.GenerateGrid(-1, 210000, 297000, 10000, 10000, 10000, 10000, 2, 2, 5000, 5000, nullptr, {}, {},
                                     {}, {}, nullptr),
            1);
  ASSERT_EQ(publication.BuildPublication(1), 1);
  EXPECT_EQ(publication.ExportToDrawingProgram(), 0) << "not installed";
  // A stand-in program that notes its arguments.
  const fs::path folder = root_ / "Kpen";
  const fs::path told = root_ / "told.txt";
  fs::create_directories(folder / "program");
  // The script writes its argument count and first argument to a .part file and then renames it,
  // so the waiting loop cannot read a half-written text.
  kelvo::test::WriteFileBytes(folder / "program" / "KPEN5.EXE",
                              "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + told.string() + ".part' && mv '" +
                                  told.string() + ".part' '" + told.string() + "'\n");
  fs::permissions(folder / "program" / "KPEN5.EXE", fs::perms::owner_all);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\KELVO\\Kpen 5", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const std::string installed = folder.string();
  RegSetValueExA(key, "InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(installed.c_str()),
                 static_cast<DWORD>(installed.size() + 1));
  RegCloseKey(key);
  EXPECT_EQ(publication.ExportToDrawingProgram(), 1);
  // The export does not wait for the program, so the test looks for its note every 20 ms, 500
  // times at most, about 10 seconds. If none comes, the check of the prefix fails.
  for (int i = 0; i < 500 && !fs::exists(told); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string arguments = kelvo::test::ReadFileBytes(told);
  // The leading 1 is the number of arguments: the switch and the path must arrive together as one.
  const std::string prefix = "1|/OpenFromPublish:";
  ASSERT_EQ(arguments.rfind(prefix, 0), 0u) << arguments;
  const fs::path file = arguments.substr(prefix.size());
  EXPECT_EQ(file.extension(), ".kvp");
  EXPECT_EQ(file.filename().string().rfind("KDAPUB", 0), 0u) << file;
  ASSERT_TRUE(fs::exists(file));
  // Masks out the owner's rights, so any right left to the group or to others fails the check.
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
      << "made private at once";
  EXPECT_GT(fs::file_size(file), 0u) << "the publication saved into it";
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\KELVO");
}

TEST(DrawingProgramTest, TheInstallFolderIsFoundWithOrWithoutItsTrailingSlash) {
  const fs::path folder = kelvo::test::MakeTempDir("drawing-program");
  fs::create_directories(folder / "program");
  kelvo::test::WriteFileBytes(folder / "program" / "KPEN5.EXE", "#!/bin/sh\n");
  // Filled beforehand to show that a lookup that finds nothing leaves the buffer as it was.
  wchar_t path[260] = L"untouched";
  EXPECT_EQ(FindDrawingProgram(path, 260), 0u) << "not installed";
  EXPECT_STREQ(path, L"untouched");
  EXPECT_FALSE(IsDrawingProgramAvailable());
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\KELVO\\Kpen 5", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const std::string expected = (folder / "program" / "KPEN5.EXE").string();
  // The key stays open while its value is overwritten in each round. Both spellings must give the
  // same path, so the separator is added when absent and not doubled when present.
  for (const std::string& installed : {folder.string(), folder.string() + "/"}) {
    ASSERT_EQ(RegSetValueExA(key, "InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(installed.c_str()),
                             static_cast<DWORD>(installed.size() + 1)),
              ERROR_SUCCESS);
    EXPECT_EQ(FindDrawingProgram(path, 260), expected.size()) << installed;
    EXPECT_EQ(kp::WideToUtf8(path), expected) << installed;
  }
  RegCloseKey(key);
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\KELVO");
}

}  // namespace
