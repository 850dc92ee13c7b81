// SPDX-License-Identifier: GPL-3.0-or-later
// A peer on 127.0.0.1 that plays a fixed exchange with the one connection it accepts, on a
// thread of its own: each step reads a number of bytes (`kUntilEmptyLine`: up to an empty line,
// as an HTTP request ends), waits for its gate when it has one, and then writes its answer
// (which may close the connection instead). What it read is kept for the test. After the last
// step it keeps the connection open until the object goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace klu::test {

constexpr size_t kUntilEmptyLine = std::numeric_limits<size_t>::max();

struct PeerStep {
  size_t read = 0;
  std::string answer;
  bool close = false;                           // closes the connection after the answer
  const std::atomic<bool>* gate = nullptr;      // answers once it holds true
};

class ScriptedPeer {
 public:
  explicit ScriptedPeer(std::vector<PeerStep> steps) : steps_(std::move(steps)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    listen(listener_, 1);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Play(); });
  }
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;
  ~ScriptedPeer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }

  int port() const { return port_; }
  // Everything the peer read, once the exchange is over; empty when it is not over within ten
  // seconds.
  std::string Received() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done_ && std::chrono::steady_clock::now() < end) poll(nullptr, 0, 10);
    return done_ ? received_ : std::string();
  }

 private:
  bool Ready(int fd) const {
    while (!stop_) {
      pollfd wait{fd, POLLIN, 0};
      if (poll(&wait, 1, 20) > 0) return true;
    }
    return false;
  }

  void Play() {
    if (!Ready(listener_)) return;
    int connection = accept(listener_, nullptr, nullptr);
    for (const PeerStep& step : steps_) {
      const size_t start = received_.size();
      while (step.read == kUntilEmptyLine ? received_.find("\r\n\r\n", start) == std::string::npos
                                          : received_.size() - start < step.read) {
        char c = 0;
        if (!Ready(connection) || recv(connection, &c, 1, 0) != 1) break;
        received_.push_back(c);
      }
      while (step.gate != nullptr && !*step.gate && !stop_) poll(nullptr, 0, 5);
      send(connection, step.answer.data(), step.answer.size(), MSG_NOSIGNAL);
      if (step.close) {
        close(connection);
        connection = -1;
        break;
      }
    }
    done_ = true;
    while (!stop_) poll(nullptr, 0, 20);
    if (connection >= 0) close(connection);
  }

  std::vector<PeerStep> steps_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::string received_;
  std::thread thread_;
};

}  // namespace klu::test
