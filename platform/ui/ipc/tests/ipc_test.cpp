// SPDX-License-Identifier: GPL-3.0-or-later
// The message service between this test and real peer processes (tests/peers/ipc_peer.cpp):
// windows found by class and title, answers with payloads, what may not cross, a peer that
// never answers and one that dies, posted messages, a foreign user's connection and runtime
// folders that others may enter.
#include "platform/ui/ipc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kClass[] = L"KelvoIpcPeer";
constexpr UINT kSum = 0x807B;
constexpr UINT kSender = 0x80B1;
constexpr UINT kCallBack = 0x80B2;
constexpr UINT kDie = 0x80AE;
constexpr UINT kHang = 0x80B0;
constexpr UINT kPostRun = 0x80B3;
constexpr UINT kPosted = 0x80B4;
constexpr UINT kStyleOf = 0x80B5;
constexpr UINT kSizeOf = 0x80B6;

fs::path RuntimeFolder() { return fs::path(std::getenv("XDG_RUNTIME_DIR")) / "kelvo"; }

// A peer process, ended when the object goes. `line` is its first line of output.
class Peer {
 public:
  explicit Peer(const std::string& title, const std::string& runtime = {}) {
    int out[2];
    EXPECT_EQ(0, pipe(out));
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      if (!runtime.empty()) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      const std::string program = (kelvo::test::TestBinDir() / "ipc_peer").string();
      execl(program.c_str(), program.c_str(), title.c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
  }
  ~Peer() { End(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // The exit code once the process has ended: killed first unless `wait`, then waited for.
  int End(bool wait = false) {
    if (pid_ > 0) {
      int status = 0;
      if (wait || waitpid(pid_, &status, WNOHANG) == 0) {
        if (!wait) kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      pid_ = -1;
    }
    return code_;
  }
  pid_t pid() const { return pid_; }
  std::string line;

 private:
  pid_t pid_ = -1;
  int code_ = -1;
};

std::span<const BYTE> Bytes(const std::vector<BYTE>& bytes) { return bytes; }

class IpcTest : public testing::Test {
 protected:
  void SetUp() override {
    kp::ui::ipc::DeclareMessage(kSum, 64);
    kp::ui::ipc::DeclareMessage(kDie, 0);
    kp::ui::ipc::DeclareMessage(kHang, 0);
    kp::ui::ipc::DeclareMessage(kSender, 0);
    kp::ui::ipc::DeclareMessage(kCallBack, 0);
    kp::ui::ipc::DeclareMessage(kPostRun, 0);
    kp::ui::ipc::DeclareMessage(kPosted, 0);
    kp::ui::ipc::DeclareMessage(kStyleOf, 0);
    kp::ui::ipc::DeclareMessage(kSizeOf, 0);
  }
};

// SetWindowLongPtrW, SetWindowPos, ShowWindow and IsWindow on a peer's handle are carried out by
// the peer on its own window: a child style stays a top-level window's (a pop-up style). The
// handle's value in the peer gives the same handle back. SetParent into a window of ours needs a
// host with desktop windows: without one it is refused and the peer's window is hidden. Once the
// peer has ended, its window is none.
TEST_F(IpcTest, WindowCallsOnAPeersWindowAreCarriedOutByThePeer) {
  Peer one("one");
  ASSERT_EQ("ready", one.line);
  const HWND peer = FindWindowW(kClass, nullptr);
  ASSERT_TRUE(IsWindow(peer));
  const std::optional<uint64_t> value = kp::ui::ipc::PeerWindowValue(peer);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(kp::ui::ipc::PeerWindowHandle(peer, *value), peer);
  EXPECT_EQ(kp::ui::ipc::PeerWindowHandle(nullptr, *value), nullptr) << "no message from the peer is being answered";

  const auto style = [peer] { return static_cast<DWORD>(SendMessageW(peer, kStyleOf, 0, 0)); };
  EXPECT_EQ(static_cast<DWORD>(SetWindowLongPtrW(peer, GWL_STYLE, WS_CHILD | WS_CLIPCHILDREN)), WS_POPUP);
  EXPECT_EQ(style(), WS_POPUP | WS_CLIPCHILDREN);
  EXPECT_TRUE(SetWindowPos(peer, nullptr, 7, 9, 321, 123, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(SendMessageW(peer, kSizeOf, 0, 0), 321 * 65536 + 123);
  EXPECT_FALSE(ShowWindow(peer, SW_SHOWNA)) << "it was hidden";
  EXPECT_EQ(style() & WS_VISIBLE, WS_VISIBLE);
  EXPECT_FALSE(kp::ui::ipc::IsPeerWindowCapturing(peer));

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.lpszClassName = L"KelvoIpcParent";
  RegisterClassW(&window_class);
  const HWND parent = CreateWindowExW(0, L"KelvoIpcParent", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SetParent(peer, parent), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(style() & WS_VISIBLE, 0u) << "handed over, it was hidden";
  EXPECT_EQ(SetParent(peer, nullptr), GetDesktopWindow());
  DestroyWindow(parent);

  one.End();
  EXPECT_FALSE(IsWindow(peer));
  EXPECT_FALSE(SetWindowPos(peer, nullptr, 0, 0, 10, 10, SWP_NOZORDER));
}

TEST_F(IpcTest, FindsPeerWindowsByClassAndTitleAndReturnsTheirAnswers) {
  Peer one("one");
  Peer two("two");
  ASSERT_EQ("ready", one.line);
  ASSERT_EQ("ready", two.line);

  const HWND first = FindWindowW(kClass, nullptr);
  ASSERT_TRUE(kp::ui::ipc::IsPeerWindow(first));
  const HWND second = FindWindowExW(nullptr, first, kClass, nullptr);
  ASSERT_TRUE(kp::ui::ipc::IsPeerWindow(second));
  EXPECT_NE(first, second);
  EXPECT_EQ(nullptr, FindWindowExW(nullptr, second, kClass, nullptr));
  EXPECT_TRUE(IsWindow(first)) << "the peer answers for its live window";
  EXPECT_FALSE(IsWindowVisible(first)) << "other window functions do not know a peer's window";

  const HWND named = FindWindowW(kClass, L"TWO");
  EXPECT_EQ(named, FindWindowW(kClass, L"two")) << "one window keeps one handle";
  EXPECT_TRUE(named == first || named == second);
  EXPECT_EQ(nullptr, FindWindowW(kClass, L"three"));
  EXPECT_EQ(nullptr, FindWindowW(L"KelvoNoSuchClass", nullptr));

  const std::vector<BYTE> payload = {1, 2, 3};
  EXPECT_EQ(200000 + 3000 + 6, kp::ui::ipc::SendToPeer(named, kSum, 2, 3, Bytes(payload), 5000));
  EXPECT_EQ(100000, SendMessageW(named, kSum, 1, 0)) << "the handler sees an empty payload, never none";
  EXPECT_EQ(-1000, SendMessageW(named, kSum, 0, -1)) << "integers cross with their sign";
  EXPECT_EQ(getpid(), SendMessageW(named, kSender, 0, 0)) << "the handler learns which process sent the message";
}

TEST_F(IpcTest, RefusesMessagesThatMayNotCross) {
  Peer peer("one");
  ASSERT_EQ("ready", peer.line);
  const HWND hwnd = FindWindowW(kClass, nullptr);
  ASSERT_NE(nullptr, hwnd);
  kp::ui::ipc::DeclareMessage(0x8079, 16);  // this side only

  struct Case {
    const char* what;
    UINT message;
    size_t payload;
    DWORD max_payload;  // of the message on this side
    DWORD error;
  };
  const Case cases[] = {
      {"a pointer message nobody declares", 0x8078, 0, 0, ERROR_ACCESS_DENIED},
      {"a message the peer does not declare", 0x8079, 0, 16, ERROR_ACCESS_DENIED},
      {"more payload than this side declares", kSum, 65, 64, ERROR_INVALID_PARAMETER},
      {"more payload than the peer declares", kSum, 65, 4096, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    if (c.max_payload) kp::ui::ipc::DeclareMessage(c.message, c.max_payload);
    SetLastError(0);
    const std::vector<BYTE> payload(c.payload, 1);
    EXPECT_FALSE(kp::ui::ipc::SendToPeer(hwnd, c.message, 0, 0, Bytes(payload), 5000)) << c.what;
    EXPECT_EQ(c.error, GetLastError()) << c.what;
  }
  kp::ui::ipc::DeclareMessage(kSum, 64);
  EXPECT_EQ(0, SendMessageW(hwnd, 0x8078, 0, reinterpret_cast<LPARAM>(&peer)));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  EXPECT_EQ(64, kp::ui::ipc::SendToPeer(hwnd, kSum, 0, 0, Bytes(std::vector<BYTE>(64, 1)), 5000)) << "the peer still answers";
}

TEST_F(IpcTest, ASendEndsWhenThePeerDoesNotAnswerOrDies) {
  Peer hanging("hanging");
  Peer dying("dying");
  ASSERT_EQ("ready", hanging.line);
  ASSERT_EQ("ready", dying.line);

  SetLastError(0);
  EXPECT_FALSE(kp::ui::ipc::SendToPeer(FindWindowW(kClass, L"hanging"), kHang, 0, 0, {}, 300));
  EXPECT_EQ(ERROR_TIMEOUT, GetLastError());

  const HWND doomed = FindWindowW(kClass, L"dying");
  SetLastError(0);
  EXPECT_EQ(0, SendMessageW(doomed, kDie, 0, 0));
  EXPECT_EQ(ERROR_BROKEN_PIPE, GetLastError());
  const pid_t dying_pid = dying.pid();
  EXPECT_EQ(3, dying.End(true));
  EXPECT_EQ(nullptr, FindWindowW(kClass, L"dying"));
  EXPECT_FALSE(fs::exists(RuntimeFolder() / ("ipc-" + std::to_string(dying_pid))))
      << "the socket of an ended process is removed";
  EXPECT_FALSE(fs::exists(RuntimeFolder() / ("ipc-" + std::to_string(dying_pid) + ".classes"))) << "and its class index";
  SetLastError(0);
  EXPECT_FALSE(kp::ui::ipc::SendToPeer(doomed, kSum, 0, 0, {}, 5000));
  EXPECT_NE(0u, GetLastError());
}

// A peer's handler that sends back to a window of the waiting thread is answered while the
// thread waits for the peer, instead of both waiting until one gives up.
TEST_F(IpcTest, AThreadWaitingOnAPeerAnswersWhatThePeerSendsBack) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    return message == kSum ? static_cast<LRESULT>(wParam * 10) + lParam : DefWindowProcW(hwnd, message, wParam, lParam);
  };
  window_class.lpszClassName = L"KelvoIpcAsker";
  RegisterClassW(&window_class);
  const HWND asker = CreateWindowExW(0, L"KelvoIpcAsker", L"asker", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(asker, nullptr);
  ASSERT_TRUE(kp::ui::ipc::PublishWindowClass(L"KelvoIpcAsker"));
  Peer peer("one");
  ASSERT_EQ("ready", peer.line);
  EXPECT_EQ(4 * 10 + 2 + 1, kp::ui::ipc::SendToPeer(FindWindowW(kClass, nullptr), kCallBack, 4, 2, {}, 5000));
  DestroyWindow(asker);
}

TEST_F(IpcTest, APostReturnsOnceThePeerHasQueuedTheMessage) {
  Peer hanging("hanging");
  Peer dying("dying");
  ASSERT_EQ("ready", hanging.line);
  ASSERT_EQ("ready", dying.line);
  EXPECT_TRUE(PostMessageW(FindWindowW(kClass, L"hanging"), kHang, 0, 0)) << "not held up by a handler that never ends";
  EXPECT_TRUE(PostMessageW(FindWindowW(kClass, L"dying"), kDie, 0, 0));
  EXPECT_EQ(3, dying.End(true)) << "the peer handled the posted message";
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(FindWindowW(kClass, L"hanging"), 0x8078, 0, 0));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
}

// Keeps this process, and the processes it starts meanwhile, on the processor it runs on.
class OneProcessor {
 public:
  OneProcessor() {
    sched_getaffinity(0, sizeof(all_), &all_);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);
  }
  ~OneProcessor() { sched_setaffinity(0, sizeof(all_), &all_); }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
  cpu_set_t all_{};
};

// Messages one thread of another process posts arrive in the order it posted them, as they do
// within one process: a progress that counts up must not be seen going back. Both processes
// share one processor, so a service thread that has answered a post can lose the processor
// before it queues the message, as it does on a loaded machine.
TEST_F(IpcTest, PostsOfOneThreadArriveInTheirOrder) {
  const OneProcessor pinned;
  static std::vector<WPARAM> arrived;
  arrived.clear();
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != kPosted) return DefWindowProcW(hwnd, message, wParam, lParam);
    arrived.push_back(wParam);
    return 0;
  };
  window_class.lpszClassName = L"KelvoIpcOrder";
  RegisterClassW(&window_class);
  const HWND target = CreateWindowExW(0, L"KelvoIpcOrder", L"target", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(kp::ui::ipc::PublishWindowClass(L"KelvoIpcOrder"));
  Peer peer("poster");
  ASSERT_EQ("ready", peer.line);
  constexpr WPARAM kCount = 400;
  ASSERT_EQ(static_cast<LRESULT>(kCount), kp::ui::ipc::SendToPeer(FindWindowW(kClass, nullptr), kPostRun, kCount, 0, {}, 20000));
  MSG msg;
  for (int waited = 0; arrived.size() < kCount && waited < 10000; ++waited) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) usleep(1000);
    else DispatchMessageW(&msg);
  }
  std::vector<WPARAM> expected(kCount);
  std::iota(expected.begin(), expected.end(), WPARAM{0});
  EXPECT_EQ(expected, arrived);
  DestroyWindow(target);
}

// A listener of a live process that only waits (so a search never finds it ended): a socket in
// the runtime folder under that process's name that nobody accepts on, with a class index of
// `classes` (the index file's bytes) when given.
class SilentListener {
 public:
  explicit SilentListener(const std::optional<std::string>& classes) {
    idle_ = fork();
    if (idle_ == 0) {
      pause();
      _exit(0);
    }
    path_ = RuntimeFolder() / ("ipc-" + std::to_string(idle_));
    fd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path_.c_str());
    EXPECT_EQ(0, bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    EXPECT_EQ(0, listen(fd_, 4));
    if (classes) kelvo::test::WriteFileBytes(path_.string() + ".classes", *classes);
  }
  ~SilentListener() {
    close(fd_);
    fs::remove(path_);
    fs::remove(path_.string() + ".classes");
    kill(idle_, SIGKILL);
    waitpid(idle_, nullptr, 0);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  // Whether a search has connected to it.
  bool Asked() const {
    const int connection = accept(fd_, nullptr, nullptr);
    if (connection < 0) return false;
    close(connection);
    return true;
  }

 private:
  pid_t idle_ = -1;
  fs::path path_;
  int fd_ = -1;
};

TEST_F(IpcTest, ASearchAsksOnlyTheProcessesThatPublishTheClass) {
  Peer peer("one");
  ASSERT_EQ("ready", peer.line);
  const std::pair<const char*, std::optional<std::string>> listeners[] = {
      {"a process without a class index", std::nullopt},
      {"a process of another class", std::string("KelvoOtherClass\0KelvoIpcPeerX\0", 30)}};
  for (const auto& [what, classes] : listeners) {
    const SilentListener silent(classes);
    EXPECT_NE(nullptr, FindWindowW(kClass, L"one")) << what;
    EXPECT_EQ(nullptr, FindWindowW(kClass, L"nobody")) << what;
    EXPECT_FALSE(silent.Asked()) << what;
  }
}

// A find request for the peer's class, as the wire carries it.
std::vector<BYTE> RawFindRequest() {
  std::vector<BYTE> packet = {'K', 'I', 'P', 'C', 1, 0, 1, 0};
  const std::u16string name = u"KelvoIpcPeer";
  for (const uint32_t field : {static_cast<uint32_t>(name.size()), 0xFFFFFFFFu}) {
    for (int i = 0; i < 4; ++i) packet.push_back(static_cast<BYTE>(field >> (8 * i)));
  }
  for (const char16_t unit : name) {
    packet.push_back(static_cast<BYTE>(unit));
    packet.push_back(static_cast<BYTE>(unit >> 8));
  }
  return packet;
}

// Sends the request to the socket and answers the size of the answer: 0 when the connection was
// closed without one (before or after the request), -1 when no connection could be made.
ssize_t AskRaw(const fs::path& socket_path) {
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socket_path.c_str());
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  const std::vector<BYTE> request = RawFindRequest();
  ssize_t size = 0;
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    pollfd entry{fd, POLLIN, 0};
    poll(&entry, 1, 10000);
    BYTE answer[64];
    size = std::max<ssize_t>(0, recv(fd, answer, sizeof(answer), MSG_DONTWAIT));
  }
  close(fd);
  return size;
}

TEST_F(IpcTest, AnswersNoProcessOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "a second user id needs root";
  Peer peer("one");
  ASSERT_EQ("ready", peer.line);
  const fs::path socket_path = RuntimeFolder() / ("ipc-" + std::to_string(peer.pid()));
  EXPECT_EQ(4 + 8, AskRaw(socket_path)) << "the same user gets the one window";

  // Let the other user reach the socket, as a careless folder would.
  std::vector<fs::path> opened;
  for (fs::path folder = RuntimeFolder(); folder != kelvo::test::TempRoot().parent_path(); folder = folder.parent_path()) {
    opened.push_back(folder);
  }
  for (const fs::path& folder : opened) chmod(folder.c_str(), 0711);
  chmod(socket_path.c_str(), 0777);
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const ssize_t answer = AskRaw(socket_path);
    _exit(answer == 0 ? 0 : answer < 0 ? 3 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  for (const fs::path& folder : opened) chmod(folder.c_str(), 0700);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "1: the other user got an answer, 2: no second user, 3: no connection";
}

TEST_F(IpcTest, RefusesARuntimeFolderThatIsNotPrivate) {
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;  // 0: this user
  };
  std::vector<Case> cases = {{"others may enter", 0755, 0}, {"the group may enter", 0710, 0}};
  if (geteuid() == 0) cases.push_back({"another user's folder", 0700, 65534});
  for (const Case& c : cases) {
    const fs::path runtime = kelvo::test::MakeTempDir("runtime");
    const fs::path folder = runtime / "kelvo";
    fs::create_directory(folder);
    chmod(folder.c_str(), 0700);
    Peer peer("one", runtime.string());
    ASSERT_EQ("ready", peer.line) << c.what;

    const std::string saved = std::getenv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_NE(nullptr, FindWindowW(kClass, nullptr)) << c.what;
    chmod(folder.c_str(), c.mode);
    if (c.owner) {
      EXPECT_EQ(0, chown(folder.c_str(), c.owner, c.owner));
    }
    EXPECT_EQ(nullptr, FindWindowW(kClass, nullptr)) << c.what << ": a search refuses the folder";
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);

    Peer refused("two", runtime.string());
    EXPECT_EQ("refused 5", refused.line) << c.what << ": publishing refuses it (ERROR_ACCESS_DENIED)";
    EXPECT_EQ(2, refused.End(true)) << c.what;
  }
}

}  // namespace
