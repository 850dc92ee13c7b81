// SPDX-License-Identifier: GPL-3.0-or-later
// Which of some folders were opened, as the kernel saw it: a folder whose entries were read was
// opened, one whose status alone was read was not.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace kelvo::test {

class FolderOpenings {
 public:
  explicit FolderOpenings(const std::vector<std::filesystem::path>& folders)
      : queue_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(queue_, 0);
    for (const std::filesystem::path& folder : folders) {
      names_[inotify_add_watch(queue_, folder.c_str(), IN_OPEN)] = folder.filename();
    }
  }
  FolderOpenings(const FolderOpenings&) = delete;
  FolderOpenings& operator=(const FolderOpenings&) = delete;
  ~FolderOpenings() { close(queue_); }

  // The folders opened themselves (not a file inside them) since last asked, by name.
  std::set<std::string> Opened() {
    std::set<std::string> opened;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t got; (got = read(queue_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len == 0) opened.insert(names_[event->wd]);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opened;
  }

 private:
  int queue_;
  std::map<int, std::string> names_;
};

}  // namespace kelvo::test
