// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the image-stream tests: a fixture with the last-error slot, the file-to-stream
// mode and recorded file-sync hooks; stand-in volumes for network, removable and optical
// drives; and patterned files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kba/kba_error.h"
#include "kba/kim/drive_types.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/runtime/last_error.h"
#include "platform/win/volumes.h"
#include "tests/support/test_support.h"

namespace stream_test {

// The byte at each offset of a patterned file.
inline char PatternByte(uint64_t offset) { return static_cast<char>((offset * 131 + offset / 251) & 0xFF); }

inline std::string Pattern(uint64_t from, uint64_t count) {
  std::string bytes(count, '\0');
  for (uint64_t i = 0; i < count; ++i) bytes[i] = PatternByte(from + i);
  return bytes;
}

inline void WritePatternFile(const std::filesystem::path& path, uint64_t size) {
  kelvo::test::WriteFileBytes(path, Pattern(0, size));
}

// Reads `count` bytes through the stream's read callback.
inline std::string ReadStream(tagSTREAMCB& stream, int32_t count) {
  std::string bytes(count > 0 ? count : 0, '\0');
  const int32_t read = stream.read(&stream, bytes.data(), count);
  bytes.resize(read > 0 ? read : 0);
  return bytes;
}

// Volumes that the tests declare: each root (with a trailing '/') has its type, "/" is a
// fixed drive and every other folder is no root. Counts the questions per root.
class FakeVolumes {
 public:
  FakeVolumes() : outer_(instance_) {
    instance_ = this;
    previous_ = KimSetVolumeQueries({DriveType, VolumePath});
  }
  ~FakeVolumes() {
    KimSetVolumeQueries(previous_);
    instance_ = outer_;
  }
  FakeVolumes(const FakeVolumes&) = delete;
  FakeVolumes& operator=(const FakeVolumes&) = delete;

  // Declares a folder as a volume root of the type and answers the root as the queries name it.
  std::wstring Add(const std::filesystem::path& folder, UINT type) {
    std::filesystem::create_directories(folder);
    const std::wstring root = folder.wstring() + L"/";
    roots_[root] = type;
    return root;
  }

  int Questions(const std::wstring& root) const {
    const auto found = questions_.find(root);
    return found == questions_.end() ? 0 : found->second;
  }
  const std::vector<std::wstring>& probes() const { return probes_; }
  int VolumePathQuestions() const { return volume_path_questions_; }

 private:
  static UINT DriveType(LPCWSTR root) {
    FakeVolumes& self = *instance_;
    self.probes_.push_back(root);
    ++self.questions_[root];
    const auto found = self.roots_.find(root);
    if (found != self.roots_.end()) return found->second;
    return std::wstring(root) == L"/" ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
  }

  static BOOL VolumePath(LPCWSTR path, LPWSTR root, DWORD capacity) {
    ++instance_->volume_path_questions_;
    const std::wstring text(path);
    std::wstring best = L"/";
    for (const auto& entry : instance_->roots_) {
      if (text.rfind(entry.first, 0) == 0 && entry.first.size() > best.size()) best = entry.first;
    }
    if (best.size() >= capacity) return FALSE;
    best.copy(root, best.size());
    root[best.size()] = L'\0';
    return TRUE;
  }

  static inline FakeVolumes* instance_ = nullptr;
  FakeVolumes* const outer_;
  KimVolumeQueries previous_{};
  std::map<std::wstring, UINT> roots_;
  std::map<std::wstring, int> questions_;
  std::vector<std::wstring> probes_;
  int volume_path_questions_ = 0;
};

// The file-sync hooks of the stream tests write "r", "w" and "e" into this record.
inline std::string& HookCalls() {
  static std::string calls;
  return calls;
}

// Gives each test the last-error slot, a file-to-stream mode that maps nothing, recorded
// file-sync hooks and a folder of its own.
class StreamTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaErrorInit();
    saved_mode_ = KimGetFileToStreamMode();
    KimSetFileToStreamMode(0);
    HookCalls().clear();
    KimSetFileSyncHandlers([] { HookCalls() += "r"; }, [] { HookCalls() += "w"; }, [] { HookCalls() += "e"; });
    folder_ = kelvo::test::MakeTempDir("streams");
  }
  void TearDown() override {
    KimSetFileSyncHandlers(nullptr, nullptr, nullptr);
    KimSetFileToStreamMode(saved_mode_);
    KbaErrorDone();
  }

  std::wstring Path(const std::string& name) const { return (folder_ / name).wstring(); }
  std::wstring PatternFile(const std::string& name, uint64_t size) const {
    WritePatternFile(folder_ / name, size);
    return Path(name);
  }

  std::filesystem::path folder_;

 private:
  int saved_mode_ = 0;
};

}  // namespace stream_test
