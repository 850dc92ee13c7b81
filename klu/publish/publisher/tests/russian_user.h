// SPDX-License-Identifier: GPL-3.0-or-later
// The environment of a Russian user while it lives: the user's default character set is then
// the Cyrillic one, which is not the first set a face lists.
#pragma once

#include <cstdlib>
#include <string>

class RussianUser {
 public:
  RussianUser() {
    const char* value = getenv("LC_ALL");
    had_ = value != nullptr;
    if (had_) before_ = value;
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
  }
  ~RussianUser() {
    if (had_) {
      setenv("LC_ALL", before_.c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }
  RussianUser(const RussianUser&) = delete;
  RussianUser& operator=(const RussianUser&) = delete;

 private:
  bool had_ = false;
  std::string before_;
};
