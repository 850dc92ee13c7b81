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
#include <cstddef>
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
  // The engine opens connections ahead and may leave one unused, or open while a page ends: the
  // server waits on every open connection at once, answers each that asks, and closes the rest
  // when it stops.
  void Serve() {
    std::vector<pollfd> waiting{{listener_, POLLIN, 0}};
    while (!stop_) {
      if (poll(waiting.data(), waiting.size(), 100) <= 0) continue;
      for (size_t i = waiting.size(); i-- > 1;) {
        if (waiting[i].revents == 0) continue;
        Answer(waiting[i].fd);
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
      }
      if (waiting[0].revents & POLLIN) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) waiting.push_back({client, POLLIN, 0});
      }
    }
    for (size_t i = 1; i < waiting.size(); ++i) close(waiting[i].fd);
  }

  // Reads the request of a connection that asks (or has closed) and answers it with the page.
  void Answer(int client) {
    char request[4096];
    const ssize_t size = read(client, request, sizeof request);
    if (size > 0) {
      Note(std::string(request, static_cast<size_t>(size)));
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: " + type_ +
                                 "\r\nConnection: close\r\nContent-Length: " + std::to_string(page_.size()) +
                                 "\r\n\r\n" + page_;
      (void)!write(client, answer.data(), answer.size());
    }
    close(client);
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
