// SPDX-License-Identifier: GPL-3.0-or-later
// The sound engine's half-buffer loop on the fake device and the headless host's virtual
// clock: when each half is handed over or recorded, what progress is told, when a sound ends,
// and what a stop leaves.
#include "kbadlgs/voice/sound_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "kba/kim_streams.h"
#include "platform/media/fake_device.h"
#include "platform/ui/host_null.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/sync.h"

namespace {

namespace host = kp::ui::null_host;

// 8000 Hz mono 16-bit and a buffer of 200 ms: B = 3200 bytes, a half H = 1600 bytes (100 ms).
constexpr uint32_t kBuffer = 3200;
constexpr uint32_t kHalf = 1600;

std::vector<uint8_t> Ramp(size_t length) {
  std::vector<uint8_t> bytes(length);
  std::iota(bytes.begin(), bytes.end(), uint8_t{0});
  return bytes;
}

// Waits by moving the virtual clock in 10 ms steps and pumping the fake device, so a loop runs
// on one thread in exact time; `step` runs after each pump (a stop "dispatched" at a time).
class ClockWaiter : public SoundWaiter {
 public:
  explicit ClockWaiter(kp::media::FakeDevice& device) : device_(device) {}
  std::function<void()> step;

  DWORD Wait(const HANDLE* handles, DWORD count, DWORD timeout_ms) override {
    for (DWORD waited = 0;; waited += 10) {
      for (DWORD i = 0; i < count; ++i)
        if (WaitForSingleObject(handles[i], 0) == WAIT_OBJECT_0) return WAIT_OBJECT_0 + i;
      if (waited >= timeout_ms) return WAIT_TIMEOUT;
      host::AdvanceClock(10);
      device_.Pump();
      if (step) step();
    }
  }

 private:
  kp::media::FakeDevice& device_;
};

// A file stream into a string.
struct StringStream : tagSTREAMCB {
  std::string bytes;
  StringStream() : tagSTREAMCB{} {
    write = [](tagSTREAMCB* stream, const void* data, int32_t count) {
      static_cast<StringStream*>(stream)->bytes.append(static_cast<const char*>(data), static_cast<size_t>(count));
      return count;
    };
  }
};

class SoundEngineTest : public ::testing::Test {
 protected:
  SoundEngineTest() {
    engine.SetFormat(1, 8000, 16, 200);
    engine.SetDevice(&device);
    engine.SetProgress([this](uint32_t bytes, uint32_t percent) {
      notes.push_back(std::to_string(bytes) + " " + std::to_string(percent) + "%@" + Elapsed());
    });
  }
  std::string Elapsed() const { return std::to_string(host::Now() - start); }
  void StopAt(uint64_t ms) {
    waiter.step = [this, ms] {
      if (host::Now() - start == ms) engine.Stop();
    };
  }

  host::Scope scope;
  kp::media::FakeDevice device{host::Now};
  ClockWaiter waiter{device};
  CDirectSoundEngine engine{&waiter};
  uint64_t start = host::Now();
  std::vector<std::string> notes;
};

struct PlayCase {
  const char* what;
  uint32_t length;
  std::vector<std::string> notes;  // progress, then "end@ms"
};

class SoundEnginePlay : public SoundEngineTest, public ::testing::WithParamInterface<PlayCase> {};

// A sound shorter than the buffer plays in one piece without progress; from B bytes on it is
// streamed: a half handed over after each half played, with the bytes handed over so far.
TEST_P(SoundEnginePlay, HandsHalvesOverAsTheyArePlayed) {
  const auto sound = Ramp(GetParam().length);
  EXPECT_EQ(engine.BufferLength(), kBuffer);
  ASSERT_TRUE(engine.Play(sound.data(), static_cast<int32_t>(sound.size())));
  notes.push_back("end@" + Elapsed());
  EXPECT_EQ(notes, GetParam().notes);
  EXPECT_EQ(device.TakePlayed(), sound);
  EXPECT_FALSE(engine.IsBusy());
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, SoundEnginePlay,
    ::testing::Values(PlayCase{"short", 1000, {"end@70"}},
                      PlayCase{"one_buffer", kBuffer, {"end@200"}},
                      PlayCase{"buffer_and_a_half", kBuffer + kHalf, {"3200 66%@100", "end@300"}},
                      PlayCase{"two_and_a_half_buffers",
                               kBuffer * 5 / 2,
                               {"3200 40%@100", "4800 60%@200", "6400 80%@300", "end@500"}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SoundEngineTest, StopEndsAStreamedPlayAtOnce) {
  const auto sound = Ramp(kBuffer * 3);
  StopAt(150);
  ASSERT_TRUE(engine.Play(sound.data(), static_cast<int32_t>(sound.size())));
  notes.push_back("end@" + Elapsed());
  EXPECT_EQ(notes, (std::vector<std::string>{"3200 33%@100", "end@150"}));
  EXPECT_EQ(device.TakePlayed(), std::vector<uint8_t>(sound.begin(), sound.begin() + 150 * 16));
  EXPECT_FALSE(engine.IsBusy());
}

TEST_F(SoundEngineTest, RecordsANoteOfItsLengthIntoMemory) {
  const auto source = Ramp(10000);
  device.SetCaptureSource(source);
  std::vector<uint8_t> note(4000, 0xEE);
  ASSERT_TRUE(engine.CaptureToMemory(note.data(), static_cast<int32_t>(note.size())));
  EXPECT_EQ(Elapsed(), "250");
  EXPECT_EQ(note, std::vector<uint8_t>(source.begin(), source.begin() + 4000));
  EXPECT_TRUE(notes.empty());

  // A stop keeps the halves recorded before it (the device's source goes on where the first
  // note ended); the rest of the note stays as it was.
  std::vector<uint8_t> stopped(4000, 0xEE);
  start = host::Now();
  StopAt(120);
  ASSERT_TRUE(engine.CaptureToMemory(stopped.data(), static_cast<int32_t>(stopped.size())));
  EXPECT_EQ(Elapsed(), "120");
  EXPECT_EQ(std::vector<uint8_t>(stopped.begin(), stopped.begin() + kHalf),
            std::vector<uint8_t>(source.begin() + 4000, source.begin() + 4000 + kHalf));
  EXPECT_EQ(stopped[kHalf], 0xEE);
}

// Recording into a file: each whole half written with its progress; a stop a third into the
// second half writes H plus that third.
TEST_F(SoundEngineTest, RecordsIntoAFileUntilStopped) {
  const auto source = Ramp(10000);
  device.SetCaptureSource(source);
  StringStream file;
  StopAt(130);
  ASSERT_TRUE(engine.CaptureToFile(&file));
  EXPECT_EQ(notes, (std::vector<std::string>{"1600 0%@100"}));
  EXPECT_EQ(file.bytes.size(), kHalf + 30 * 16);
  EXPECT_EQ(file.bytes, std::string(source.begin(), source.begin() + kHalf + 30 * 16));
}

// The progress marker sweeps once every 120 halves: the percentage goes back to 0.
TEST_F(SoundEngineTest, FileRecordingProgressSweepsEvery120Halves) {
  StringStream file;
  StopAt(121 * 100 + 10);
  ASSERT_TRUE(engine.CaptureToFile(&file));
  ASSERT_EQ(notes.size(), 121u);
  EXPECT_EQ(notes[0], "1600 0%@100");
  EXPECT_EQ(notes[59], "96000 50%@6000");
  EXPECT_EQ(notes[118], "190400 99%@11900");
  EXPECT_EQ(notes[119], "192000 0%@12000");
  EXPECT_EQ(notes[120], "193600 0%@12100");
  EXPECT_EQ(file.bytes.size(), 121 * kHalf + 10 * 16);
}

TEST_F(SoundEngineTest, RefusesWithoutDeviceFormatOrData) {
  const auto sound = Ramp(100);
  CDirectSoundEngine idle{&waiter};
  EXPECT_FALSE(idle.Play(sound.data(), 100));
  const WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 2, 11025, 44100, 4, 16, 0};
  EXPECT_FALSE(idle.SetPlaybackFormat(&pcm));
  EXPECT_FALSE(engine.Play(nullptr, 100));
  EXPECT_FALSE(engine.Play(sound.data(), 0));

  const WAVEFORMATEX adpcm{WAVE_FORMAT_IMA_ADPCM, 1, 22050, 11100, 512, 4, 2};
  EXPECT_FALSE(engine.SetPlaybackFormat(&adpcm));
  EXPECT_EQ(engine.BufferLength(), kBuffer);
  ASSERT_TRUE(engine.SetPlaybackFormat(&pcm));  // the buffer keeps its duration
  EXPECT_EQ(engine.BufferLength(), 8820u);
  device.RefuseNextOpen();
  EXPECT_FALSE(engine.Play(sound.data(), 100));
  EXPECT_FALSE(engine.IsBusy());
}

}  // namespace

namespace {

HANDLE stop_requested = nullptr;

LRESULT StopOnRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 1) SetEvent(stop_requested);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A stop request already in the queue when the wait starts (seen by an earlier look at the
// queue) is dispatched at once, not after the next message that arrives.
TEST(DispatchingSoundWaiter, DispatchesWhatWasQueuedBeforeTheWait) {
  host::Scope scope;
  stop_requested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = StopOnRequest;
  window_class.lpszClassName = L"SoundWaiterTest";
  ASSERT_TRUE(RegisterClassW(&window_class));
  const HWND window = CreateWindowExW(0, L"SoundWaiterTest", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 0, 0));
  MSG seen;
  ASSERT_TRUE(PeekMessageW(&seen, nullptr, 0, 0, PM_NOREMOVE));
  DispatchingSoundWaiter waiter;
  const DWORD start = GetTickCount();
  EXPECT_EQ(waiter.Wait(&stop_requested, 1, 3000), WAIT_OBJECT_0);
  EXPECT_LT(GetTickCount() - start, 1000u);
  DestroyWindow(window);
  UnregisterClassW(L"SoundWaiterTest", nullptr);
  CloseHandle(stop_requested);
}

}  // namespace
