// SPDX-License-Identifier: GPL-3.0-or-later
// A web server on the loopback interface (a port the system picks) that answers every request
// with one page (HTML unless another content type is given), on a thread of its own, for as
// long as it exists; it keeps the target of each request it was sent.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class LoopbackPageServer {
 public:
  explicit LoopbackPageServer(std::string page, std::string type = "text/html")
      : page_(std::move(page)), type_(std::move(type)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("the loopback web server could not start");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackPageServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  LoopbackPageServer(const LoopbackPageServer&) = delete;
  LoopbackPageServer& operator=(const LoopbackPageServer&) = delete;

  std::wstring Address() const { return L"http://127.0.0.1:" + std::to_wstring(port_) + L"/"; }

  // The targets ("/path?query") of the requests answered so far, in their order.
  std::vector<std::string> Targets() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // The engine opens connections ahead, and a page that ends keeps one that never asks:
      // a connection quiet for a second is closed, and none keeps the server from stopping.
      if (!AwaitRequest(client)) {
        close(client);
        continue;
      }
      char request[4096];
      const ssize_t size = read(client, request, sizeof request);
      Note(std::string(request, size > 0 ? static_cast<size_t>(size) : 0));
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: " + type_ + "\r\nConnection: close\r\nContent-Length: " +
                                 std::to_string(page_.size()) + "\r\n\r\n" + page_;
      (void)!write(client, answer.data(), answer.size());
      close(client);
    }
  }

  bool AwaitRequest(int client) const {
    pollfd ready{client, POLLIN, 0};
    for (int waited = 0; waited < 10 && !stop_; ++waited) {
      if (poll(&ready, 1, 100) > 0) return true;
    }
    return false;
  }

  // The target of the request's first line "GET /path?query HTTP/1.1".
  void Note(const std::string& request) {
    const size_t start = request.find(' ');
    const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    if (end == std::string::npos) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    targets_.push_back(request.substr(start + 1, end - start - 1));
  }

  const std::string page_;
  const std::string type_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
  std::thread thread_;
};
