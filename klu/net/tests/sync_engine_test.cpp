// SPDX-License-Identifier: GPL-3.0-or-later
// The synchronisation engine on its own threads, from a disk folder to a real FTP server on
// loopback: a first run uploads the tree and its state files, a second run sends nothing,
// local deletions reach the server only for what the engine put there, kept files are never
// overwritten, a folder replaces a file of its name, and a refused upload asks the user, whose
// answer ignores the file or ends the run with both sides disconnected. Also the wildcard
// matching of the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "klu/net/sync_engine.h"
#include "klu/net/tests/windowed_sync_engine.h"
#include "klu/net/tests/ftp_test_server.h"
#include "klu/tests/language_module.h"
#include "platform/ui/host_null.h"
#include "platform/ui/queue.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

// Runs the whole engine against a server on loopback and judges it from outside: by the files in
// the server's folder, the server's log of commands and the engine's state after the run. SetUp
// makes the local tree; each engine test then calls Serve, which starts a server with that test's
// options and sets side 0 to the local folder and side 1 to the server. Synchronize runs to the
// end, and tests that expect questions have BoxAnswers press the buttons meanwhile. State files
// have this name and are checked apart from the tree.
constexpr char kStateFile[] = "klufiles.md5";

TEST(WildcardMatch, MatchesAsTheRulesNeed) {
  struct Case {
    const wchar_t* pattern;
    const wchar_t* text;
    bool matches;
  };
  // A pattern must cover the whole text and is case-sensitive. A star may stand for nothing, as in
  // "*.htm" with ".htm", and may cover dots; a question mark needs one character and does not
  // accept a dot.
  const Case cases[] = {
      {L"*.htm", L"index.htm", true},   {L"*.htm", L"index.html", false}, {L"*.htm", L".htm", true},
      {L"a?c", L"abc", true},           {L"a?c", L"a.c", false},          {L"", L"", true},
      {L"", L"a", false},               {L"*", L"", true},                {L"**x", L"aax", true},
      {L"*a*b", L"xaxab", true},        {L"*a*b", L"xaxa", false},        {L"Data.TXT", L"data.txt", false},
      {L"a*", L"ba", false},            {L"a*c*e", L"abcxcde", true},     {L"data.*", L"data.", true},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}

TEST(WildcardMatch, TheLastMatchingRuleSetsTheAction) {
  SSyncFileList list(2);
  list.front().name = L"a.htm";
  list.back().name = L"b.txt";
  // A rule is a folder pattern, a file pattern and an action. In "site" a.htm gets 1 from the
  // first rule and then 0 from the second; b.txt matches none and stays 0. In "other" the third
  // rule comes last and sets a.htm to 1 again.
  const std::vector<SSyncRule> rules = {{L"*", L"*.htm", 1}, {L"*", L"a*", 0}, {L"other", L"*", 1}};
  ApplySyncRules(rules, L"site", list);
  EXPECT_EQ(list.front().action, 0);
  EXPECT_EQ(list.back().action, 0);
  ApplySyncRules(rules, L"other", list);
  EXPECT_EQ(list.front().action, 1) << "the rule's folder pattern is matched against the folder's own name";
}

// Every file below the root with its bytes, by relative path; the state files left out.
std::map<std::string, std::string> Tree(const fs::path& root) {
  // Keyed by relative path, so two trees compare equal whatever order the folders are read in.
  // Folders are entered with a marker, so an empty folder counts and cannot pass for a file.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    if (entry.path().filename() == kStateFile) continue;
    files[relative] = entry.is_directory() ? std::string("<folder>") : ReadFileBytes(entry.path());
  }
  return files;
}

// Counts the log lines that start with the verb and a space, that is, commands sent with an
// argument. The log grows over all runs of a test, so tests that run the engine more than once
// compare with a count taken earlier.
size_t CommandsSent(const fs::path& log, const std::string& verb) {
  std::ifstream in(log);
  size_t count = 0;
  for (std::string line; std::getline(in, line);) count += line.rfind(verb + " ", 0) == 0 ? 1 : 0;
  return count;
}

class SyncEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    WriteFileBytes(local_ / "index.htm", "<html>index</html>");
    fs::create_directories(local_ / "images" / "thumbs");
    // Two files called a.jpg with different contents: one that landed in the wrong folder would
    // show in the comparison of the trees.
    WriteFileBytes(local_ / "images" / "a.jpg", std::string(70000, 'a'));
    WriteFileBytes(local_ / "images" / "thumbs" / "a.jpg", "small");
    WriteFileBytes(local_ / "empty.txt", "");
  }
  void TearDown() override {
    // The engine runs threads and must be gone before KbaDone; left to the member's destructor, it
    // would go only after TearDown.
    engine_.reset();
    KbaDone();
  }

  // Called by each test, not by SetUp, because the server's options differ and some files have to
  // exist before the run.
  void Serve(const std::vector<std::string>& options = {}) {
    std::vector<std::string> all = {"--log", log_.string()};
    all.insert(all.end(), options.begin(), options.end());
    ASSERT_TRUE(klu::test::StartFtpServer(server_, remote_, all));
    engine_ = std::make_unique<WindowedSyncEngine>();
    ASSERT_TRUE(engine_->StartThreads());
    engine_->m_settings[0].kind = 0;
    engine_->m_settings[0].host = kp::Utf8ToWide(local_.string());
    SSyncSideSettings& ftp = engine_->m_settings[1];
    ftp.kind = 1;
    ftp.host = L"127.0.0.1";
    ftp.port = server_.port();
    ftp.user = kp::Utf8ToWide(klu::test::kFtpUser);
    ftp.password = kp::Utf8ToWide(klu::test::kFtpPassword);
    // Neither folder exists on a fresh server, so the first run has to make them; Site gives the
    // same place on disk.
    ftp.startFolder = L"www/site";
  }

  fs::path Site() const { return remote_ / "www" / "site"; }

  const KluLanguageModule texts_;
  const fs::path local_ = kelvo::test::MakeTempDir("local");
  const fs::path remote_ = kelvo::test::MakeTempDir("remote");
  const fs::path log_ = kelvo::test::MakeTempDir("log") / "commands.log";
  klu::test::LoopbackServer server_;
  std::unique_ptr<WindowedSyncEngine> engine_;
};

TEST_F(SyncEngineTest, AFirstRunUploadsTheTreeAndASecondSendsNothing) {
  Serve();
  ASSERT_TRUE(engine_->Synchronize());
  EXPECT_EQ(Tree(Site()), Tree(local_)) << "the server holds the source tree";
  for (const fs::path& folder : {Site(), Site() / "images", Site() / "images" / "thumbs"}) {
    EXPECT_TRUE(fs::exists(folder / kStateFile)) << folder;
  }
  EXPECT_EQ(engine_->m_pLayers[0], nullptr) << "both sides are disconnected after the run";
  EXPECT_EQ(engine_->m_pLayers[1], nullptr);
  EXPECT_EQ(engine_->m_sideStates[1].error, 0);

  // The count after the first run is the baseline for both later runs.
  const size_t stored = CommandsSent(log_, "STOR");
  ASSERT_TRUE(engine_->Synchronize());
  EXPECT_EQ(CommandsSent(log_, "STOR"), stored) << "an unchanged tree uploads nothing, not even a state file";

  WriteFileBytes(local_ / "images" / "a.jpg", "changed");
  ASSERT_TRUE(engine_->Synchronize());
  EXPECT_EQ(ReadFileBytes(Site() / "images" / "a.jpg"), "changed");
  // One upload for a.jpg and one for the state file of images; the state files of the other
  // folders are not sent again.
  EXPECT_EQ(CommandsSent(log_, "STOR"), stored + 2) << "the changed file and its folder's state file";
}

TEST_F(SyncEngineTest, ATreeIsPublishedToAServerThatRequiresTls) {
  const klu::test::TestCertificates tls = klu::test::MakeTestCertificates(kelvo::test::MakeTempDir("tls"));
  // OpenSSL takes its trusted authorities from the file named here, so the client accepts the
  // test's certificate. The variable is cleared after the run to leave other tests unaffected.
  setenv("SSL_CERT_FILE", tls.authority.c_str(), 1);
  Serve({"--tls", tls.certificate.string(), tls.key.string()});
  ASSERT_TRUE(engine_->Synchronize());
  unsetenv("SSL_CERT_FILE");
  EXPECT_EQ(Tree(Site()), Tree(local_));
  EXPECT_EQ(engine_->m_sideStates[1].error, 0);
  EXPECT_GE(CommandsSent(log_, "PROT"), 1u) << "the data connections are protected";
}

TEST_F(SyncEngineTest, OnlyWhatTheEngineUploadedIsDeletedAndKeptFilesStayAsTheyAre) {
  WriteFileBytes(local_ / "data.txt", "first");
  Serve();
  // Action 1 marks the files that this test calls kept: uploaded if missing on the server,
  // otherwise left alone.
  engine_->m_rules.push_back({L"*", L"data.*", 1});
  ASSERT_TRUE(engine_->Synchronize());
  EXPECT_EQ(ReadFileBytes(Site() / "data.txt"), "first") << "a kept file is uploaded while it is missing";
  // Written straight into the server's folder, so no state file mentions it, unlike empty.txt,
  // which the first run uploaded.
  WriteFileBytes(Site() / "foreign.txt", "somebody else's");
  WriteFileBytes(local_ / "data.txt", "second");
  fs::remove(local_ / "empty.txt");
  ASSERT_TRUE(engine_->Synchronize());
  EXPECT_FALSE(fs::exists(Site() / "empty.txt")) << "the state file named it";
  EXPECT_TRUE(fs::exists(Site() / "foreign.txt")) << "a file the engine did not put there stays";
  EXPECT_EQ(ReadFileBytes(Site() / "data.txt"), "first") << "a kept file is never overwritten";
}

TEST_F(SyncEngineTest, AFolderReplacesAFileOfItsNameOnTheServer) {
  Serve();
  ASSERT_TRUE(engine_->Synchronize());
  // Both directions in one run: images, on the server a folder with a subfolder, gives way to a
  // file, and index.htm, a file there, gives way to a folder.
  fs::remove_all(local_ / "images");
  WriteFileBytes(local_ / "images", "now a file");
  fs::remove(local_ / "index.htm");
  fs::create_directories(local_ / "index.htm");
  WriteFileBytes(local_ / "index.htm" / "inner.txt", "inside");
  ASSERT_TRUE(engine_->Synchronize());
  EXPECT_EQ(Tree(Site()), Tree(local_));
}

// Answers the message boxes that come up while it lives with the buttons in turn (the last one
// for every box after them), keeping their texts.
class BoxAnswers {
 public:
  // The state is shared with the queued idle callback, which may run after this object is gone; it
  // then finds done set and does not arm itself again. At least one button is needed, as the last
  // one serves all further boxes.
  explicit BoxAnswers(std::vector<int> buttons) : state_(std::make_shared<State>()) {
    state_->buttons = std::move(buttons);
    Arm(state_);
  }
  explicit BoxAnswers(int button) : BoxAnswers(std::vector<int>{button}) {}
  ~BoxAnswers() { state_->done = true; }
  const std::vector<std::wstring>& Texts() const { return state_->texts; }

 private:
  struct State {
    std::vector<int> buttons;
    bool done = false;
    HWND last = nullptr;
    std::vector<std::wstring> texts;
  };
  // Queues one look at the active message box; the callback queues the next look itself, so the
  // watch goes on until done is set.
  static void Arm(std::shared_ptr<State> state) {
    kp::ui::null_host::WhenIdle([state] {
      if (state->done) return;
      const HWND box = ActiveMessageBox();
      // A box can still be active at the next idle turn after its button was pressed; remembering
      // it keeps it from being answered twice.
      if (box != nullptr && box != state->last) {
        state->last = box;
        // Taken before the text is added, so the first box gets index 0. With Yes and No, boxes
        // one to three get min(0, 1), min(1, 1) and min(2, 1): Yes, No, No.
        const size_t turn = std::min(state->texts.size(), state->buttons.size() - 1);
        state->texts.push_back(BoxText(box));
        Press(box, state->buttons[turn]);
      }
      // A short pause, since the callback arms itself again and would otherwise keep the thread
      // busy without a break.
      Sleep(2);
      Arm(state);
    });
  }
  std::shared_ptr<State> state_;
};

TEST_F(SyncEngineTest, ARefusedUploadAsksAndIgnoreGoesOnWithTheNextFile) {
  // Made before BoxAnswers and so destroyed after it: the idle callbacks depend on this host.
  const kp::ui::null_host::Scope host;
  Serve({"--refuse-stor"});
  const BoxAnswers answers(IDIGNORE);
  ASSERT_TRUE(engine_->Synchronize());
  ASSERT_FALSE(answers.Texts().empty());
  EXPECT_NE(answers.Texts().front().find(L"for writing"), std::wstring::npos) << answers.Texts().front();
  // Three folders of files: every file and every state file asked about, one by one.
  EXPECT_GE(answers.Texts().size(), 4u);
  EXPECT_TRUE(fs::exists(Site() / "images" / "thumbs")) << "the run went on into every folder";
  EXPECT_EQ(engine_->m_pLayers[1], nullptr) << "and disconnected";
}

TEST_F(SyncEngineTest, AbortInTheQuestionEndsTheRunWithBothSidesDisconnected) {
  const kp::ui::null_host::Scope host;
  Serve({"--refuse-stor"});
  const BoxAnswers answers(IDABORT);
  // Synchronize returns true here too: it tells that the run came to its end, not that every file
  // arrived.
  ASSERT_TRUE(engine_->Synchronize());
  EXPECT_EQ(answers.Texts().size(), 1u) << "the first refusal ends the run";
  // The server logs the refused STOR as well, so one means that no other upload was tried.
  EXPECT_EQ(CommandsSent(log_, "STOR"), 1u) << "nothing after it is sent";
  EXPECT_EQ(engine_->m_pLayers[0], nullptr);
  EXPECT_EQ(engine_->m_pLayers[1], nullptr);
}

TEST_F(SyncEngineTest, AConnectionLostDuringADeleteIsMadeAgainAndTheDeleteRetried) {
  const kp::ui::null_host::Scope host;
  Serve();
  ASSERT_TRUE(engine_->Synchronize());
  // The same server root behind a server that drops the connection at every DELE.
  klu::test::LoopbackServer dropping;
  // Shares the folder and the log with the first server, so the state files are found again and
  // the counts run on.
  ASSERT_TRUE(klu::test::StartFtpServer(dropping, remote_, {"--log", log_.string(), "--drop-on", "DELE"}));
  engine_->m_settings[1].port = dropping.port();
  // The file is named in its folder's state file, so its absence makes the next run send a DELE.
  fs::remove(local_ / "images" / "thumbs" / "a.jpg");
  const size_t logins = CommandsSent(log_, "USER");
  // Yes: connect again (and the retried delete drops it once more); then No: give up, also on
  // the way back out of each folder.
  const BoxAnswers answers({IDYES, IDNO});
  ASSERT_TRUE(engine_->Synchronize());
  ASSERT_GE(answers.Texts().size(), 2u);
  for (const std::wstring& text : answers.Texts()) EXPECT_NE(text.find(L"Connect again"), std::wstring::npos) << text;
  EXPECT_EQ(CommandsSent(log_, "USER"), logins + 2) << "the run's login and the reconnect";
  EXPECT_EQ(CommandsSent(log_, "DELE"), 2u) << "the delete is retried after the reconnect";
  std::ifstream in(log_);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Searching from the end finds the last login, the one made by the reconnect. The reverse range
  // up to it holds just the lines logged afterwards, and a CWD into thumbs must be among them.
  const auto secondLogin = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return l.rfind("USER ", 0) == 0; });
  EXPECT_TRUE(std::any_of(lines.rbegin(), secondLogin,
                          [](const std::string& l) { return l.rfind("CWD ", 0) == 0 && l.find("thumbs") != std::string::npos; }))
      << "the reconnected side goes back into the folder it was in";
}

TEST_F(SyncEngineTest, ACancelByTheCallerEndsTheRunWithoutQuestions) {
  const kp::ui::null_host::Scope host;
  Serve();
  // No box is expected. One that did appear would be answered, so the run would not hang, and its
  // text would fail the check below.
  const BoxAnswers answers(IDRETRY);
  SSyncSideState& target = engine_->m_sideStates[1];
  // The cancel is raised as soon as the run is under way.
  ASSERT_NE(engine_->StartSync(), nullptr);
  target.cancel = 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // StartSync returns while the run is still going, so this loop serves the messages and the
  // queues of both sides until the state is back to 0. The deadline turns a run that never ends
  // into a failure.
  while (engine_->m_nSyncState != 0 && std::chrono::steady_clock::now() < deadline) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    engine_->DispatchQueue(0);
    engine_->DispatchQueue(1);
  }
  ASSERT_EQ(engine_->m_nSyncState, 0);
  EXPECT_TRUE(answers.Texts().empty());
  // The site folder may not exist yet when the cancel takes effect. The existence check comes
  // first because Tree cannot walk a missing folder.
  EXPECT_FALSE(fs::exists(Site()) && Tree(Site()) == Tree(local_)) << "the run stopped before the tree was complete";
  EXPECT_EQ(engine_->m_pLayers[1], nullptr) << "and disconnected";
}

}  // namespace
