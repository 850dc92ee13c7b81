// SPDX-License-Identifier: GPL-3.0-or-later
// A real pipe whose read end a thread of the test reads to its end, as an encoder would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/win/file_handles.h"
#include "platform/win/sync.h"

namespace kmo_test {

class PipeReader {
 public:
  PipeReader() {
    EXPECT_TRUE(CreatePipe(&read_, &write_, nullptr, 0));
    reader_ = std::thread([this] {
      char chunk[65536];
      DWORD got = 0;
      while (ReadFile(read_, chunk, sizeof chunk, &got, nullptr) && got > 0) stream_.append(chunk, got);
    });
  }
  ~PipeReader() {
    CloseWriteEnd();
    if (reader_.joinable()) reader_.join();
    CloseHandle(read_);
  }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  HANDLE WriteEnd() const { return write_; }
  // The test's own write end, once the writer holds a duplicate.
  void CloseWriteEnd() {
    if (write_) CloseHandle(write_);
    write_ = nullptr;
  }
  // Everything written, once every write end is closed.
  const std::string& Stream() {
    if (reader_.joinable()) reader_.join();
    return stream_;
  }

 private:
  HANDLE read_ = nullptr, write_ = nullptr;
  std::thread reader_;
  std::string stream_;
};

}  // namespace kmo_test
