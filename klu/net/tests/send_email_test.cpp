// SPDX-License-Identifier: GPL-3.0-or-later
// Sending photos by e-mail: the reduced size and the space estimate as tables, the archive's
// name, an archive with clashing names and entry comments read back with unzip and zipinfo,
// and the dialog on the headless host handing three reduced photos (two of one name) to the
// real xdg-email, whose scratch mailto handler records the link it is given.
#include "klu/net/send_email_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "kba/kim_format_ids.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/net/mail_preparation.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/net/tests/left_open_modals.h"
#include "klu/shell/files/clipboard_files.h"
#include "klu/tests/language_module.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using kelvo::test::RunProgram;

// Checks the sums behind mailing photos against tables, then the archive writer and the dialog by
// what outside programs read from their results. A dialog test saves its settings first, then
// queues idle callbacks that press the buttons, because DoModal holds the test's thread until the
// dialog closes. Send runs one such dialog and waits for the file that the handler from
// InstallMailHandler writes. Attached turns that link back into paths, and Identify or zipinfo
// looks at the files themselves.
TEST(MailPreparation, PicturesAreReducedIntoTheBoxKeepingTheirProportions) {
  // Picture size, box, expected size. The tighter side sets the scale: 1000x500 in 800x200 allows
  // 0.8 by width but 0.4 by height, so 400x200. A picture that fits is not enlarged (600x400
  // stays). The other side is rounded to the nearest pixel: 337 * 0.8 = 269.6 gives 270, while 3 *
  // 800 / 1001 = 2.4 gives 2.
  const struct {
    int w, h, bw, bh, ew, eh;
  } cases[] = {
      {4000, 3000, 800, 800, 800, 600}, {3000, 4000, 800, 800, 600, 800}, {600, 400, 800, 800, 600, 400},
      {800, 800, 800, 800, 800, 800},   {1000, 500, 800, 200, 400, 200}, {1001, 3, 800, 800, 800, 2},
      {1000, 337, 800, 800, 800, 270},
  };
  for (const auto& c : cases) {
    const ReducedSize got = ReduceIntoBox(c.w, c.h, c.bw, c.bh);
    EXPECT_EQ(got.width, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(got.height, c.eh) << c.w << "x" << c.h;
  }
}

TEST(MailPreparation, TheSpaceEstimateCountsEachFileAsTheOptionsMakeIt) {
  const MailFileFacts png{1000, true, kKimFormatPNG}, jpeg{1000, true, kKimFormatJPEG}, text{300, false, 0};
  const MailFileFacts raw{5000, true, 150};
  // The options read reduce, JPEG, archive, box width, box height. JPEG halves the PNG only: 500 +
  // 1000 + 300 = 1800. A reduced picture counts three bytes a pixel whatever its file size: 100 *
  // 50 * 3 = 15000, plus 300 for the text. With JPEG as well that is halved to 7500. The archive
  // row doubles the sum, 1300 to 2600.
  const struct {
    const char* what;
    std::vector<MailFileFacts> files;
    MailOptions options;
    uint64_t expected;
  } cases[] = {
      {"as they are", {png, jpeg, text}, {}, 2300},
      {"JPEG halves what is not compressed yet", {png, jpeg, text}, {FALSE, TRUE, FALSE, 800, 800}, 1800},
      {"a reduced picture counts its box", {png, text}, {TRUE, FALSE, FALSE, 100, 50}, 15300},
      {"a reduced JPEG half its box", {png}, {TRUE, TRUE, FALSE, 100, 50}, 7500},
      {"an archive doubles", {png, text}, {FALSE, FALSE, TRUE, 800, 800}, 2600},
      {"camera RAW adds 100 MB once", {raw, raw}, {}, 10000 + 104857600},
  };
  for (const auto& c : cases) EXPECT_EQ(EstimateMailBytes(c.files, c.options), c.expected) << c.what;
}

TEST(MailPreparation, TheArchiveNameEndsInZip) {
  // The first pair is spelled out because the type of the whole list is deduced from it. An ending
  // in capitals counts and is kept as typed; "zip" without a dot is a name, not an ending, and
  // ".zip" inside a name does not count either.
  for (const auto& [typed, expected] : {std::pair{L"Photos", L"Photos.zip"}, {L"Holiday.ZIP", L"Holiday.ZIP"},
                                        {L"a", L"a.zip"}, {L"zip", L"zip.zip"}, {L"x.zip.txt", L"x.zip.txt.zip"}}) {
    EXPECT_EQ(MailArchiveName(typed), expected);
  }
}

TEST(MailPreparation, TheArchiveHoldsEveryFileUnderANameOfItsOwn) {
  // Two folders, so that two different files can both be called a.jpg; their lengths and letters
  // tell them apart once they are in the archive.
  const fs::path one = kelvo::test::MakeTempDir("one"), two = kelvo::test::MakeTempDir("two");
  kelvo::test::WriteFileBytes(one / "a.jpg", std::string(5000, 'a'));
  kelvo::test::WriteFileBytes(two / "a.jpg", std::string(3000, 'b'));
  kelvo::test::WriteFileBytes(two / "notes.txt", "notes");
  const fs::path archive = kelvo::test::MakeTempDir("zip") / "Photos.zip";
  // Each entry is a source path and the comment stored with it; an empty comment is allowed.
  const std::vector<MailArchiveEntry> entries = {
      {kp::Utf8ToWide((one / "a.jpg").string()), "4000 x 3000"},
      {kp::Utf8ToWide((two / "a.jpg").string()), ""},
      {kp::Utf8ToWide((two / "notes.txt").string()), ""},
  };
  ASSERT_TRUE(WriteMailArchive(kp::Utf8ToWide(archive.string()), entries, 2, "the photos"));
  // unzip -t unpacks every entry in memory and compares its checksum, so exit code 0 means the
  // whole archive is readable.
  const auto tested = RunProgram("/usr/bin/unzip", {"-t", archive.string()});
  EXPECT_EQ(tested.exit_code, 0) << tested.out << tested.err;
  // With -1 zipinfo prints bare names in archive order. The source folders are not stored, and the
  // second a.jpg gets its number before the extension.
  const auto listed = RunProgram("/usr/bin/zipinfo", {"-1", archive.string()});
  EXPECT_EQ(listed.out, "a.jpg\na (1).jpg\nnotes.txt\n");
  // The renamed entry must hold the second file's bytes: a right list of names alone would not
  // show that the contents were swapped.
  const auto printed = RunProgram("/usr/bin/unzip", {"-p", archive.string(), "a (1).jpg"});
  EXPECT_EQ(printed.out, std::string(3000, 'b'));
  // -z prints the comment of the archive as a whole; the comments of single entries need -v, used
  // next.
  const auto comments = RunProgram("/usr/bin/zipinfo", {"-z", archive.string()});
  EXPECT_NE(comments.out.find("the photos"), std::string::npos) << comments.out;
  const auto verbose = RunProgram("/usr/bin/zipinfo", {"-v", archive.string()});
  EXPECT_NE(verbose.out.find("4000 x 3000"), std::string::npos) << "the entry's comment";
}

// The dialog with the real xdg-email, whose mailto handler is a scratch program of the test.
class SendEmailDialog : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The root is switched to a key of this test's own before the delete that names no key, so
    // that settings left by an earlier run cannot steer the dialog. TearDown repeats the delete
    // before KbaDone.
    KbaSetRegRoot("Software\\KelvoSendEmailTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    InstallMailHandler();
    photos_ = kelvo::test::MakeTempDir("photos");
    fs::create_directories(photos_ / "other");
    // Two photos exceed 800 pixels on one side, one lying and one upright, and the PNG does not.
    // The PNG's name clashes with the others only after it has become a JPEG.
    MakePhoto(photos_ / "beach.jpg", "1200x900");
    MakePhoto(photos_ / "other" / "beach.jpg", "900x1200");
    MakePhoto(photos_ / "beach.png", "640x480");
  }
  void TearDown() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }
  // A desktop file in the test's data folder, made the mailto default with xdg-mime; its
  // program writes the link it gets into "mailto" beside it.
  void InstallMailHandler() {
    // XDG_DATA_HOME has to be set before the tests start: the desktop file is written below it,
    // where xdg-mime and xdg-email look for applications.
    const fs::path data = std::getenv("XDG_DATA_HOME");
    handler_ = kelvo::test::MakeTempDir("handler");
    // The link is written to mailto.part and then renamed. Send waits for a file called mailto, so
    // it can never read a half-written link.
    kelvo::test::WriteFileBytes(handler_ / "record.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"" +
                                                            (handler_ / "mailto.part").string() + "\"\nmv \"" +
                                                            (handler_ / "mailto.part").string() + "\" \"" +
                                                            (handler_ / "mailto").string() + "\"\n");
    fs::permissions(handler_ / "record.sh", fs::perms::owner_all);
    fs::create_directories(data / "applications");
    // The %u in the Exec line is replaced by the link, which reaches the script as its first
    // argument.
    kelvo::test::WriteFileBytes(data / "applications" / "kelvo-mail-recorder.desktop",
                                "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" +
                                    (handler_ / "record.sh").string() + " %u\nMimeType=x-scheme-handler/mailto;\n");
    const auto made = RunProgram("/usr/bin/xdg-mime", {"default", "kelvo-mail-recorder.desktop", "x-scheme-handler/mailto"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    // xdg-email starts a desktop's handlers only with a display named; the handler needs none.
    if (!std::getenv("DISPLAY")) setenv("DISPLAY", ":0", 1);
  }
  static void MakePhoto(const fs::path& path, const std::string& size) {
    // ImageMagick draws the picture itself and takes the file format from the extension in the
    // path, so beach.png is a real PNG.
    const auto made = RunProgram("/usr/bin/convert", {"-size", size, "plasma:fractal", "-seed", "1", path.string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
  }
  // Runs the dialog with Send pressed; the mailto link the handler got (empty when none came).
  std::string Send(const std::vector<fs::path>& files) {
    // The dialog gets its files from this callback, which appends the paths and adds their sizes
    // to the total.
    CSendEmailDlg dialog(
        [&](std::vector<std::wstring>& paths, uint64_t& total) {
          for (const fs::path& file : files) {
            paths.push_back(kp::Utf8ToWide(file.string()));
            total += fs::file_size(file);
          }
        },
        nullptr);
    // Queued before DoModal, since nothing after that call runs until the dialog has closed. By
    // the time the callback runs the dialog is the active window. The button press is posted, not
    // sent, so the callback returns before the dialog acts on it.
    null_host::WhenIdle([] {
      const HWND shown = ::GetActiveWindow();
      EXPECT_EQ(::SendDlgItemMessageW(shown, CSendEmailDlg::kCompressionId, CB_GETCOUNT, 0, 0), 3) << "the levels";
      ::PostMessageW(shown, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    const LeftOpenModals guard;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The handler is a separate process and may write its file after DoModal has returned. The
    // file is looked for every 20 ms, and after 60 seconds the wait is given up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(handler_ / "mailto") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return kelvo::test::ReadFileBytes(handler_ / "mailto");
  }
  // The attached paths of the link, decoded.
  static std::vector<fs::path> Attached(const std::string& mailto) {
    std::vector<fs::path> paths;
    // A link can hold several attach fields; each value runs up to the next ampersand.
    const std::regex attach("attach=([^&]*)");
    for (std::sregex_iterator at(mailto.begin(), mailto.end(), attach), end; at != end; ++at) {
      const std::string coded = (*at)[1];
      std::string plain;
      for (size_t i = 0; i < coded.size(); ++i) {
        // Two digits must follow the percent sign, otherwise it is kept as it stands. In "%20" the
        // digits give 0x20, a space; i moves on by 2 here and by 1 in the loop, past all three
        // characters.
        if (coded[i] == '%' && i + 2 < coded.size()) {
          plain += static_cast<char>(std::stoi(coded.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          plain += coded[i];
        }
      }
      paths.push_back(plain);
    }
    return paths;
  }
  static std::string Identify(const fs::path& file) {
    // identify reads the format from the file's contents, so a PNG merely renamed to .jpg would
    // still be reported as PNG.
    return RunProgram("/usr/bin/identify", {"-format", "%m %wx%h", file.string()}).out;
  }

  // Members are constructed in this order before SetUp runs, so the headless host is in place
  // before anything makes a window.
  null_host::Scope host_;
  const KluLanguageModule texts_;
  fs::path photos_, handler_;
};

TEST_F(SendEmailDialog, ThreePhotosGoReducedToJpegEachUnderANameOfItsOwn) {
  KbaSaveRegIntW(CSendEmailDlg::kSettingsKey, L"Resize", 1, 0);
  KbaSaveRegIntW(CSendEmailDlg::kSettingsKey, L"ConvertToJPEG", 1, 0);
  const std::string mailto =
      Send({photos_ / "beach.jpg", photos_ / "other" / "beach.jpg", photos_ / "beach.png"});
  // rfind with position 0 can match only at the start, so this asks whether the link begins with
  // "mailto:".
  ASSERT_EQ(mailto.rfind("mailto:", 0), 0u) << mailto;
  EXPECT_NE(mailto.find("subject=Photos"), std::string::npos) << mailto;
  const std::vector<fs::path> attached = Attached(mailto);
  ASSERT_EQ(attached.size(), 3u) << mailto;
  // Sets, because the order of the attachments does not matter here. Two equal names would
  // collapse into one and fail the comparison below.
  std::set<std::string> names, sizes;
  for (const fs::path& file : attached) {
    names.insert(file.filename().string());
    sizes.insert(Identify(file));
    // The folder of the prepared files is open to its owner alone; the mask leaves special mode
    // bits out of the comparison.
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_EQ(names, (std::set<std::string>{"beach.jpg", "beach (1).jpg", "beach (2).jpg"}));
  EXPECT_EQ(sizes, (std::set<std::string>{"JPEG 800x600", "JPEG 600x800", "JPEG 640x480"}));
  EXPECT_EQ(Identify(photos_ / "beach.jpg"), "JPEG 1200x900") << "the originals stay as they were";
}

TEST_F(SendEmailDialog, AnArchiveCarriesTheReducedPhotosWithTheirOriginalSizes) {
  KbaSaveRegIntW(CSendEmailDlg::kSettingsKey, L"Resize", 1, 0);
  KbaSaveRegIntW(CSendEmailDlg::kSettingsKey, L"ZIP", 1, 0);
  // The slash must not lead out of the folder: it becomes an underscore, and the missing ending is
  // added, giving ".._Holiday.zip".
  KbaSaveRegStringW(CSendEmailDlg::kSettingsKey, L"ZIPArchiveName", L"../Holiday", 0);
  const std::vector<fs::path> attached = Attached(Send({photos_ / "beach.jpg", photos_ / "other" / "beach.jpg"}));
  ASSERT_EQ(attached.size(), 1u);
  EXPECT_EQ(attached[0].filename(), ".._Holiday.zip") << "the typed name stays one file name";
  EXPECT_EQ(RunProgram("/usr/bin/unzip", {"-t", attached[0].string()}).exit_code, 0);
  EXPECT_EQ(RunProgram("/usr/bin/zipinfo", {"-1", attached[0].string()}).out, "beach.jpg\nbeach (1).jpg\n");
  const std::string verbose = RunProgram("/usr/bin/zipinfo", {"-v", attached[0].string()}).out;
  // The comments carry the sizes from before the reduction, as the pictures in the archive no
  // longer show them.
  EXPECT_NE(verbose.find("1200 x 900"), std::string::npos);
  EXPECT_NE(verbose.find("900 x 1200"), std::string::npos);
}

TEST_F(SendEmailDialog, ASizeOverTheLimitIsAskedAboutAndNoKeepsTheDialogOpen) {
  KbaSaveRegIntW(CSendEmailDlg::kSettingsKey, L"WarnSize", 1, 0);
  KbaSaveRegIntW(CSendEmailDlg::kSettingsKey, L"WarnSizeValue", 1000, 0);
  const fs::path exact = photos_ / "exact.bin", over = photos_ / "over.bin";
  // The limit is saved in units of 1024 bytes: 1000 means 1,024,000 bytes. This file has exactly
  // that many, the next one a single byte more.
  kelvo::test::WriteFileBytes(exact, std::string(1000 * 1024, 'x'));
  kelvo::test::WriteFileBytes(over, std::string(1000 * 1024 + 1, 'x'));
  const std::string sent = Send({exact});
  EXPECT_NE(sent.find("exact.bin"), std::string::npos) << "exactly the limit is sent without a question";

  // The first link has to go, or the check at the end would find it and not notice whether a
  // second was sent.
  fs::remove(handler_ / "mailto");
  CSendEmailDlg dialog(
      [&](std::vector<std::wstring>& paths, uint64_t& total) {
        paths.push_back(kp::Utf8ToWide(over.string()));
        total += fs::file_size(over);
      },
      nullptr);
  HWND asked = nullptr, dialogWindow = nullptr;
  // Three callbacks run one after the other, each for the window that the previous step brought
  // up: Send in the dialog, No in the question, Cancel in the dialog again.
  null_host::WhenIdle([&] {
    dialogWindow = ::GetActiveWindow();
    ::PostMessageW(dialogWindow, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  null_host::WhenIdle([&] {  // the question, answered No
    asked = ::GetActiveWindow();
    ::PostMessageW(asked, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
  });
  null_host::WhenIdle([&] { ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
  const LeftOpenModals guard;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "the dialog stayed open after No";
  // Had no question come up, the second callback would have found the dialog itself active and the
  // two handles would be equal.
  EXPECT_NE(asked, dialogWindow) << "a question was asked";
  EXPECT_FALSE(fs::exists(handler_ / "mailto")) << "nothing was sent";
}

TEST_F(SendEmailDialog, TheClipboardGetsThePreparedFilesWhichStayUntilExit) {
  KbaSaveRegIntW(CSendEmailDlg::kSettingsKey, L"ConvertToJPEG", 1, 0);
  CSendEmailDlg dialog(
      [&](std::vector<std::wstring>& paths, uint64_t&) { paths.push_back(kp::Utf8ToWide((photos_ / "beach.png").string())); },
      nullptr);
  bool informed = false;
  null_host::WhenIdle([] {
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(CSendEmailDlg::kClipboardId, BN_CLICKED), 0);
  });
  null_host::WhenIdle([&] {  // the once-only information
    // Only the information box is expected to have the "don't show" control, so finding it tells
    // that box from the dialog.
    informed = ::GetDlgItem(::GetActiveWindow(), CWarningDlg::kDontShowId) != nullptr;
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  const LeftOpenModals guard;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(informed) << "the once-only information was shown";
  wchar_t* list = GetClipboardFileList();
  ASSERT_NE(list, nullptr);
  const fs::path put = kp::WideToUtf8(list);
  // The list is a run of terminated paths closed by an empty one. For a path of n characters,
  // list[n] ends the path and list[n + 1] is null only if no second path follows.
  EXPECT_EQ(list[put.wstring().size() + 1], L'\0') << "one file";
  // The caller owns the list; put holds its own copy by now.
  delete[] list;
  EXPECT_EQ(put.filename(), "beach.jpg");
  EXPECT_EQ(Identify(put), "JPEG 640x480") << "the prepared file stays for the paste";
}

}  // namespace
