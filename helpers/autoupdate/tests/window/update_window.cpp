// SPDX-License-Identifier: GPL-3.0-or-later
// The updater on a real desktop against the loopback HTTPS server: a forced run shows the
// offer's page in its browser (photographed into <build>/screenshots/updater_offer.png);
// Return starts the download, and the installer the publisher signed runs. A second offer whose
// installer another key signed is downloaded and refused with its page (photographed into
// updater_refused.png), nothing runs; meanwhile further starts find the running updater and
// end at once. Escape then closes it. The main program (under a window manager) starts the
// updater at its start; after the download the updater asks it to close through its communication window, the program's question is
// answered Yes through the X server (photographed into updater_closing.png), and the installer
// runs once the program has gone. An automatic run that checks hidden comes to the front when a
// forced start asks it (updater_called.png). News a check brings reach the running main
// program, whose news menu lists them (klu_news.png) and marks them read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "helpers/autoupdate/tests/update_server.h"
#include "klu/utils/message_centre.h"
#include "klu/utils/reg_values.h"
#include "platform/win/format.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"
#include "tests/support/window_manager.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

constexpr wchar_t kMachine[] = L"Software\\KELVO\\Autoupdater";
const std::map<std::string, std::string> kDesktop = {{"QT_QPA_PLATFORM", "xcb"}, {"QTWEBENGINE_DISABLE_SANDBOX", "1"}};

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

std::wstring SkipMessages(int product) {
  return ReadRegString(HKEY_CURRENT_USER, kp::FormatW(L"Software\\KELVO\\Autoupdater\\product.%04d", product),
                       L"SkipMessages", L"-");
}

int WaitForExit(pid_t child, std::chrono::seconds patience) {
  int code = -1;
  WaitFor(
      [&] {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) != child) return false;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return true;
      },
      patience);
  return code;
}

// The updater's mapped window, or empty.
std::string UpdaterWindow() {
  std::string out = RunProgram("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Kelvo Lumiva - Updates$"}).out;
  return out.substr(0, out.find('\n'));
}

void Photograph(const std::string& name) {
  const fs::path shots = kelvo::test::BinDir().parent_path() / "screenshots";
  fs::create_directories(shots);
  EXPECT_EQ(RunProgram("/usr/bin/import", {"-window", "root", (shots / name).string()}).exit_code, 0);
}

void Key(const std::string& window, const char* key) {
  EXPECT_EQ(RunProgram("/usr/bin/xdotool", {"windowfocus", "--sync", window}).exit_code, 0);
  EXPECT_EQ(RunProgram("/usr/bin/xdotool", {"key", key}).exit_code, 0);
}

// The key, sent again while its answer does not come: on a loaded machine a key can reach the
// window before it takes keys. Answers whether the answer came.
bool KeyAnswered(const std::string& window, const char* key, const std::function<bool()>& answered) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    Key(window, key);
    if (WaitFor(answered, std::chrono::seconds(40))) return true;
  }
  return false;
}

// The window manager, once it has taken the screen: a window the updater hides while the
// manager is still starting may be shown again when the manager takes it.
pid_t StartWindowManager() {
  const pid_t manager = kelvo::test::StartTiedProcess({"/usr/bin/openbox"}, {}, true);
  EXPECT_TRUE(WaitFor(kelvo::test::WindowManagerRunning, std::chrono::seconds(60))) << "no window manager";
  return manager;
}

std::vector<std::string> Updater(const char* reason) {
  return {(kelvo::test::BinDir() / "autoupdate").string(), "/reason", reason, "/kluplatform", "x64", "/currentbuild",
          "5", "/productid", "31", "/customizationid", "1", "/language", "ENU"};
}

class UpdateWindow : public UpdateServerTest {
 protected:
  void SetUp() override {
    WriteRegString(HKEY_LOCAL_MACHINE, kMachine, L"Server", kp::Utf8ToWide(base_).c_str());
    WriteRegString(HKEY_LOCAL_MACHINE, kMachine, L"CAFile", kp::Utf8ToWide((dir_ / "ca.pem").string()).c_str());
    WriteRegString(HKEY_LOCAL_MACHINE, kMachine, L"PublisherCertificate",
                   kp::Utf8ToWide((dir_ / "publisher.pem").string()).c_str());
    // The main program started here finds its first start done: no first-run wizard waits.
    WriteRegDword(HKEY_CURRENT_USER, L"Software\\KELVO\\Kelvo Lumiva 13\\Preferences", L"PreventFirstRunWizard", 1);
  }
  void Offer(int build, const char* file) {
    fs::remove(dir_ / "www" / "last_query");
    WriteFileBytes(dir_ / "www" / "reply.xml",
                   "<autoupdate><patch build=\"" + std::to_string(build) + "\" url=\"" + base_ + "/file/" + file +
                       "\"><![CDATA[<h3>Build " + std::to_string(build) +
                       " is ready</h3><p style='color:#1060c0'>Sharper previews and a faster catalogue.</p>]]>"
                       "</patch></autoupdate>");
  }
};

TEST_F(UpdateWindow, TheSignedInstallerRunsAndAnotherSignersIsRefused) {
  const fs::path mark = dir_ / "installed";
  WriteFileBytes(dir_ / "setup", "#!/bin/sh\necho installed > '" + mark.string() + "'\n");
  Sign(dir_ / "setup", "publisher", dir_ / "www" / "good.p7");
  Sign(dir_ / "setup", "other", dir_ / "www" / "other.p7");

  Offer(6, "good.p7");
  const pid_t first = kelvo::test::StartTiedProcess(Updater("forced"), kDesktop);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitFor([] { return !UpdaterWindow().empty(); }, std::chrono::seconds(120))) << "no window";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ / "www" / "last_query"); }, std::chrono::seconds(60)));
  std::this_thread::sleep_for(std::chrono::seconds(4));  // the page loads and paints
  Photograph("updater_offer.png");
  EXPECT_TRUE(KeyAnswered(UpdaterWindow(), "Return", [&] { return fs::exists(mark); })) << "the installer did not run";
  EXPECT_EQ(WaitForExit(first, std::chrono::seconds(60)), 0);
  EXPECT_EQ(ReadFileBytes(mark), "installed\n");

  fs::remove(mark);
  Offer(7, "other.p7");
  const pid_t second = kelvo::test::StartTiedProcess(Updater("forced"), kDesktop);
  ASSERT_TRUE(WaitFor([] { return !UpdaterWindow().empty(); }, std::chrono::seconds(120))) << "no window";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ / "www" / "last_query"); }, std::chrono::seconds(60)));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const std::string window = UpdaterWindow();
  const fs::path downloaded = fs::path(std::getenv("XDG_DATA_HOME")) / "kelvo/product.0031/autoupdate.enu" /
                              "KLU13_Update_Build07.exe";
  EXPECT_TRUE(KeyAnswered(window, "Return", [&] { return fs::exists(downloaded.string() + ".size"); }));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  Photograph("updater_refused.png");
  EXPECT_FALSE(fs::exists(mark)) << "another signer's installer ran";

  // The running updater is the only one: later starts end at once, a forced one asks it to show.
  for (const char* reason : {"auto", "forced", "showmessage"}) {
    const std::vector<std::string> command = Updater(reason);
    const auto start = RunProgram(command[0], {command.begin() + 1, command.end()}, kDesktop);
    EXPECT_EQ(start.exit_code, 0) << reason;
  }
  EXPECT_EQ(UpdaterWindow(), window);
  // On a loaded machine a key can reach the window before it takes keys: sent again while the
  // updater stays.
  int ended = -1;
  for (int attempt = 0; attempt < 3 && ended == -1; ++attempt) {
    Key(window, "Escape");
    ended = WaitForExit(second, std::chrono::seconds(20));
  }
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(UpdaterWindow(), "");
}

// The main program's window, or empty.
std::string MainWindow() {
  std::string out = RunProgram("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Kelvo Lumiva"}).out;
  std::string first;
  for (size_t start = 0; start < out.size();) {
    const size_t end = out.find('\n', start);
    const std::string id = out.substr(start, end - start);
    if (id != UpdaterWindow()) return id;
    start = end == std::string::npos ? out.size() : end + 1;
  }
  return first;
}

TEST_F(UpdateWindow, TheMainProgramIsAskedToCloseBeforeTheInstallerRuns) {
  const fs::path mark = dir_ / "installed-after-close";
  WriteFileBytes(dir_ / "setup2", "#!/bin/sh\necho installed > '" + mark.string() + "'\n");
  Sign(dir_ / "setup2", "publisher", dir_ / "www" / "after.p7");
  Offer(8, "after.p7");
  const pid_t manager = StartWindowManager();
  // The program starts the updater itself at its start: an automatic run, which finds the offer.
  const pid_t klu = kelvo::test::StartTiedProcess({(kelvo::test::BinDir() / "klu").string()}, kDesktop);
  ASSERT_TRUE(WaitFor([] { return !MainWindow().empty(); }, std::chrono::seconds(180))) << "klu did not show";
  ASSERT_TRUE(WaitFor([] { return !UpdaterWindow().empty(); }, std::chrono::seconds(120))) << "no updater window";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ / "www" / "last_query"); }, std::chrono::seconds(60)));
  EXPECT_NE(ReadFileBytes(dir_ / "www" / "last_query").find("productid=1&customizationid=1"), std::string::npos);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  // The program puts its question in front; Return answers Yes.
  std::string box;
  KeyAnswered(UpdaterWindow(), "Return", [&] {
    box = RunProgram("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Kelvo$"}).out;
    box = box.substr(0, box.find('\n'));
    return !box.empty();
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Photograph("updater_closing.png");
  EXPECT_FALSE(fs::exists(mark)) << "the installer ran while the program was open";
  ASSERT_FALSE(box.empty()) << "the program did not ask";
  Key(box, "Return");
  EXPECT_EQ(WaitForExit(klu, std::chrono::seconds(60)), 0) << "klu did not close";
  EXPECT_TRUE(WaitFor([&] { return fs::exists(mark); }, std::chrono::seconds(30))) << "the installer did not run";
  EXPECT_TRUE(WaitFor([] { return UpdaterWindow().empty(); }, std::chrono::seconds(30)));
  kelvo::test::StopProcess(manager);
}

TEST_F(UpdateWindow, AForcedStartBringsTheHiddenAutomaticRunToTheFront) {
  // The check's reply trickles in, one byte every 0.2 s: the automatic run stays in its check.
  WriteFileBytes(dir_ / "www" / "Default.aspx", "<autoupdate><patch build=\"5\"/>" + std::string(300, ' ') + "</autoupdate>");
  WriteRegString(HKEY_LOCAL_MACHINE, kMachine, L"Server", kp::Utf8ToWide(base_ + "/slow").c_str());
  fs::remove(dir_ / "www" / "last_query");
  const pid_t manager = StartWindowManager();
  const pid_t automatic = kelvo::test::StartTiedProcess(Updater("auto"), kDesktop);
  ASSERT_GT(automatic, 0);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ / "www" / "last_query"); }, std::chrono::seconds(120)));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(UpdaterWindow(), "") << "an automatic run checks unseen";
  const std::vector<std::string> forced = Updater("forced");
  EXPECT_EQ(RunProgram(forced[0], {forced.begin() + 1, forced.end()}, kDesktop).exit_code, 0);
  ASSERT_TRUE(WaitFor([] { return !UpdaterWindow().empty(); }, std::chrono::seconds(30))) << "the running updater stayed hidden";
  // The window shown is the automatic run's, now the active one. Its process is named once the
  // window manager has taken the window, which a busy machine may delay.
  std::string window;
  EXPECT_TRUE(WaitFor(
      [&] {
        window = UpdaterWindow();
        return RunProgram("/usr/bin/xdotool", {"getwindowpid", window}).out == std::to_string(automatic) + "\n";
      },
      std::chrono::seconds(30)))
      << "the window shown is not the automatic run's";
  EXPECT_TRUE(WaitFor([&] { return RunProgram("/usr/bin/xdotool", {"getactivewindow"}).out == window + "\n"; },
                      std::chrono::seconds(10)));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Photograph("updater_called.png");
  // Escape stops the check; the automatic run then ends.
  int ended = -1;
  for (int attempt = 0; attempt < 3 && ended == -1; ++attempt) {
    Key(window, "Escape");
    ended = WaitForExit(automatic, std::chrono::seconds(20));
  }
  EXPECT_EQ(ended, 0);
  kelvo::test::StopProcess(manager);
}

TEST_F(UpdateWindow, NewsACheckBringsReachTheRunningMainProgram) {
  constexpr int kKluProduct = 1;
  RegDeleteTreeW(HKEY_CURRENT_USER, kp::FormatW(L"Software\\KELVO\\Autoupdater\\product.%04d", kKluProduct).c_str());
  WriteFileBytes(dir_ / "www" / "reply.xml",
                 "<autoupdate><patch build=\"5\"/><messages>"
                 "<item id=\"n7\" title=\"Autumn news\" url=\"https://e.org/7\"/></messages></autoupdate>");
  fs::remove(dir_ / "www" / "last_query");
  const fs::path stored = kp::WideToUtf8(StoredMessagesPath(kKluProduct));
  fs::remove(stored);
  const pid_t manager = StartWindowManager();
  // The program starts the updater at its start; the automatic run finds nothing newer, stores
  // the news and tells the program through its communication window, unseen.
  const pid_t klu = kelvo::test::StartTiedProcess({(kelvo::test::BinDir() / "klu").string()}, kDesktop);
  ASSERT_TRUE(WaitFor([] { return !MainWindow().empty(); }, std::chrono::seconds(180))) << "klu did not show";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(stored); }, std::chrono::seconds(120))) << "no news were stored";
  EXPECT_EQ(SkipMessages(kKluProduct), L";") << "the news are new";
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_EQ(UpdaterWindow(), "");
  // The news button of the main bar opens the news menu; its "Mark all as read" marks what the
  // program has loaded. The button is no window of its own: it is clicked where the default
  // layout puts it on the maximised window of the 1280 x 1024 screen, left of Settings.
  const std::string main = MainWindow();
  EXPECT_EQ(RunProgram("/usr/bin/xdotool", {"windowfocus", "--sync", main}).exit_code, 0);
  EXPECT_EQ(RunProgram("/usr/bin/xdotool", {"mousemove", "1118", "72", "click", "1"}).exit_code, 0);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  Photograph("klu_news.png");
  EXPECT_EQ(RunProgram("/usr/bin/xdotool", {"key", "r"}).exit_code, 0);
  EXPECT_TRUE(WaitFor([&] { return SkipMessages(kKluProduct) == L";n7;"; }, std::chrono::seconds(20)))
      << kp::WideToUtf8(SkipMessages(kKluProduct));
  kelvo::test::StopProcess(klu);
  kelvo::test::StopProcess(manager);
}

}  // namespace
