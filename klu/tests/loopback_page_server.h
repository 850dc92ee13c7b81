// SPDX-License-Identifier: GPL-3.0-or-later
// A web server on the loopback interface (a port the system picks) that answers every request
// with one page (HTML unless another content type is given), on a thread of its own, for as
// long as it exists.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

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

 private:
  void Serve() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      char request[4096];
      (void)!read(client, request, sizeof request);  // the request itself does not matter
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: " + type_ + "\r\nConnection: close\r\nContent-Length: " +
                                 std::to_string(page_.size()) + "\r\n\r\n" + page_;
      (void)!write(client, answer.data(), answer.size());
      close(client);
    }
  }

  const std::string page_;
  const std::string type_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
