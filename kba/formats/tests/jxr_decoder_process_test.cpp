// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder program that JPEG XR and HD Photo codestreams decode in: many decodings while
// other threads allocate all the time (a child process that shared their allocator's locks
// could hang there: a hang ends in the test's time-out), each as JxrDecApp decodes; and
// stand-in decoders that never end, fail, fault, or try to shrink the rows, each making the
// decoding fail cleanly with its process reaped and no descriptor of ours handed over.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/jxr_codec.h"
#include "kba/formats/jxr_library.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/formats/tests/reader_test_support.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;

class JxrDecoderProcess : public StartedLibrary {
 protected:
  void TearDown() override {
    JxrSetDecoderForTests("", 0);
    StartedLibrary::TearDown();
  }
};

// The bytes of every pixel, top row first.
std::vector<uint8_t> PixelBytes(HIMAGE image) {
  std::vector<uint8_t> bytes;
  const int64_t row = (int64_t{KIMWidth(image)} * KIMbpp(image) + 7) / 8;
  for (int y = 0; y < KIMHeight(image); ++y) {
    const BYTE* bits = KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
    bytes.insert(bytes.end(), bits, bits + row);
  }
  return bytes;
}

// Threads that allocate and free blocks of changing sizes until they are stopped.
class Allocators {
 public:
  explicit Allocators(int count) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this, i] {
        size_t size = 16 + 97 * static_cast<size_t>(i);
        while (!stop_.load(std::memory_order_relaxed)) {
          std::vector<std::unique_ptr<char[]>> blocks;
          for (int b = 0; b < 64; ++b) {
            blocks.emplace_back(new char[size]);
            blocks.back()[0] = static_cast<char>(b);
            size = size * 7 % 65521 + 16;
          }
        }
      });
    }
  }
  ~Allocators() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

TEST_F(JxrDecoderProcess, ManyDecodingsWhileThreadsAllocateAllEndAsJxrDecAppDecodes) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 45x33 -seed 5 plasma: -depth 8 s.tif && "
                   "JxrEncApp -i s.tif -o a.jxr -c 0 -q 0.9 >/dev/null && JxrDecApp -i a.jxr -o a.tif >/dev/null && "
                   "JxrEncApp -i s.tif -o b.wdp -c 0 -q 0.9 >/dev/null && JxrDecApp -i b.wdp -o b.tif >/dev/null");
  struct File {
    std::string bytes;
    KimStreamReader reader;
    fs::path reference;
    std::vector<uint8_t> first;
  };
  // The JPEG XR reader decodes these rows straight into the image, the HD Photo reader into
  // rows that it converts: both ways into the decoder program.
  File files[] = {{ReadFileBytes(folder / "a.jxr"), &KimLoadJXRFromStream, folder / "a.tif", {}},
                  {ReadFileBytes(folder / "b.wdp"), &KimLoadHDPFromStream, folder / "b.tif", {}}};
  const Allocators allocators(16);
  for (int i = 0; i < 200; ++i) {
    File& file = files[i % 2];
    ReaderResult result;
    ReadWith(file.reader, file.bytes, result);
    ASSERT_EQ(result.code, kKbaOk) << "decoding " << i;
    ASSERT_NE(result.image(), 0u);
    if (file.first.empty()) {
      ExpectPixelsLikeImageMagick(result.image(), file.reference, 0);
      file.first = PixelBytes(result.image());
    } else {
      ASSERT_EQ(PixelBytes(result.image()), file.first) << "decoding " << i;
    }
  }
}

// A stand-in decoder program: a shell script in the folder.
fs::path StandIn(const fs::path& folder, const std::string& name, const std::string& body) {
  const fs::path path = folder / name;
  kelvo::test::WriteFileBytes(path, "#!/bin/sh\n" + body + "\n");
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

bool ProcessExists(const std::string& pid) { return !pid.empty() && fs::exists("/proc/" + pid); }

TEST_F(JxrDecoderProcess, ADecoderThatNeverEndsFailsOrTriesTheRowsEndsTheDecodingCleanly) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 21x17 -seed 2 plasma: -depth 8 s.tif && JxrEncApp -i s.tif -o a.jxr >/dev/null");
  const std::string codestream_file = ReadFileBytes(folder / "a.jxr");
  // A descriptor of this process that children could inherit: none may reach the decoder.
  const fs::path marker = folder / "inheritable-marker";
  kelvo::test::WriteFileBytes(marker, "x");
  const int inheritable = open(marker.c_str(), O_RDONLY);
  ASSERT_GE(inheritable, 0);
  // Each stand-in notes its process id and the files its descriptors lead to first.
  const std::string notes = "echo $$ > pid; for f in /proc/$$/fd/*; do readlink \"$f\"; done > fds; ";
  constexpr int64_t kLimitMs = 400;
  struct Case {
    const char* name;
    std::string body;
    int code;
  };
  const Case cases[] = {
      {"never ends", notes + "exec sleep 600", kJxrDecodeTimedOut},
      {"ignores the stop request", notes + "trap '' TERM INT HUP; while :; do sleep 1; done", kJxrDecodeTimedOut},
      {"fails", notes + "exit 1", -1},
      {"faults", notes + "kill -SEGV $$", -1},
      // The rows' size is sealed: the attempt fails and the rows keep their size.
      {"shrinks the rows", notes + "truncate -s 0 /proc/$$/fd/1; exit 0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder / "pid");
    JxrSetDecoderForTests(StandIn(folder, "decoder", "cd '" + folder.string() + "' && " + c.body).string(), kLimitMs);
    MemoryStream memory(codestream_file);
    CodecStream stream(*memory.stream());
    JxrRows rows;
    JxrRowLayout layout;
    const auto started = std::chrono::steady_clock::now();
    const int code = JxrDecodeRows(stream, static_cast<int64_t>(codestream_file.find("WMPHOTO")), layout, false, rows, [](int64_t, int64_t, int64_t) {});
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(code, c.code);
    if (c.code == kJxrDecodeTimedOut) {
      EXPECT_GE(elapsed, std::chrono::milliseconds(kLimitMs));
    }
    const std::string pid = kelvo::test::ReadFileBytes(folder / "pid");
    ASSERT_FALSE(pid.empty());
    EXPECT_FALSE(ProcessExists(pid.substr(0, pid.find('\n')))) << "the decoder process is reaped";
    const std::string fds = kelvo::test::ReadFileBytes(folder / "fds");
    EXPECT_EQ(fds.find(marker.filename().string()), std::string::npos) << fds;
    EXPECT_NE(fds.find("memfd:jxr-codestream"), std::string::npos) << fds;
    EXPECT_NE(fds.find("memfd:jxr-rows"), std::string::npos) << fds;
    if (code == 0) {
      EXPECT_EQ(rows.width, 21);
    }
  }
  close(inheritable);
}

}  // namespace
