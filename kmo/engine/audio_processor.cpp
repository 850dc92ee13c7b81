// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/audio_processor.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "kmo/engine/byte_records.h"
#include "kmo/engine/project_record.h"
#include "kmo/engine/tool_process.h"
#include "platform/win/file_handles.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

// Runs an external sound program, either to mix a title's sound into an output handle or to
// measure one file. For mixing, SetOutput must come before Run, which starts the program and has
// Forward pass its sound on in blocks, each behind a small header. The output is closed at the end
// of each run, so another run needs a new SetOutput.
const char kSoundProgram[] = "sonorel";

namespace {

constexpr size_t kBlock = 192000;  // one second of 48 kHz 16-bit stereo
constexpr int kPipeSize = 1048576;
constexpr int kEndWait = 15000;
constexpr int kLengthWait = 5000;

// Sets the descriptor to -1, so closing it again does nothing; Run relies on this when it sweeps
// all four ends.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// What the program writes to its output until it closes it or the time is over; false then.
bool ReadUntilEnd(int fd, std::string& text, int limit_ms) {
  // One deadline for the whole reading, so a program that keeps sending small pieces cannot extend
  // it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  char chunk[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd, POLLIN, 0};
    // A timeout or an interrupted wait goes back to the deadline check.
    if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) return true;
    text.append(chunk, static_cast<size_t>(got));
  }
}

}  // namespace

CAudioProcessor::~CAudioProcessor() { CloseOutput(); }

void CAudioProcessor::CloseOutput() {
  if (m_hOutput) CloseHandle(m_hOutput);
  m_hOutput = nullptr;
}

void CAudioProcessor::SetOutput(HANDLE output, const std::wstring& base) {
  CloseOutput();
  // The processor holds its own duplicate, so the caller may close its handle independently.
  if (output) DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &m_hOutput, 0, FALSE, DUPLICATE_SAME_ACCESS);
  m_strBase = base;
}

void CAudioProcessor::Forward(int input, int output) {
  std::vector<char> block(kBlock);
  uint32_t total = 0;
  for (;;) {
    if (CheckRunning() != S_OK) {
      // Tells the program over its standard input to stop; Run then waits for it to exit.
      WriteAllTo(input, "break", 5);
      return;
    }
    const ssize_t got = read(output, block.data(), block.size());
    if (got == 0) return;
    if (got < 0) continue;
    std::string header;
    // The header carries the block's start time in seconds, its byte count and a zero. After 96000
    // bytes the next block starts at 0.5. The total is therefore raised only after the header is
    // made.
    AppendLe(header, total / 192000.0);
    AppendLe(header, static_cast<int32_t>(got));
    AppendLe(header, int32_t{0});
    total += static_cast<uint32_t>(got);
    DWORD wrote = 0;
    // Without an output the sound is still read, so the program does not stall on a full pipe and
    // progress goes on.
    if (m_hOutput) {
      WriteFile(m_hOutput, header.data(), static_cast<DWORD>(header.size()), &wrote, nullptr);
      WriteFile(m_hOutput, block.data(), static_cast<DWORD>(got), &wrote, nullptr);
    }
    SetProgress(total / 192000.0);
  }
}

HRESULT CAudioProcessor::Run() {
  {
    CKmoMutexLock run(m_hRunLock);
    if (BeginRun() != S_OK) {
      // An aborted run closes the output too, so a reader at the other end is not kept waiting by
      // this handle.
      CloseOutput();
      return E_ABORT;
    }
    if (CheckRunning() == S_OK) {
      SetProgress(0);
      int input[2] = {-1, -1}, output[2] = {-1, -1};
      CKmoToolProcess program;
      if (CreateToolPipe(input, kPipeSize) && CreateToolPipe(output, kPipeSize) &&
          program.Start(kSoundProgram, {"-p", kp::WideToUtf8(m_strBase) + ".cfg"}, {}, input[0], output[1])) {
        // The program has its own copies of these two ends. If this process kept the write end of
        // the output open, Forward would never read the end of the stream.
        CloseFd(input[0]);
        CloseFd(output[1]);
        Forward(input[1], output[0]);
      }
      for (int* fd : {&input[0], &input[1], &output[0], &output[1]}) CloseFd(*fd);
      // The program gets 15 seconds to finish after its pipes are closed, then it is killed.
      if (program.Started() && !program.Wait(kEndWait)) program.Kill();
    }
    CloseOutput();
  }
  return EndRun();
}

// Answers 0.0 if the program cannot be run or does not finish in time. Reading and waiting for the
// exit have 5 seconds each.
double GetSoundLength(const std::wstring& path, int flags) {
  int output[2] = {-1, -1};
  if (!CreateToolPipe(output, kPipeSize)) return 0.0;
  CKmoToolProcess program;
  const bool started = program.Start(kSoundProgram, {flags == 0 ? "-T" : "-t", kp::WideToUtf8(path)}, {}, -1, output[1]);
  CloseFd(output[1]);
  std::string text;
  const bool ended = started && ReadUntilEnd(output[0], text, kLengthWait) && program.Wait(kLengthWait);
  CloseFd(output[0]);
  if (!ended) {
    program.Kill();
    return 0.0;
  }
  // Reads the leading number, so "183.25" and a line break give 183.25; text without a number
  // gives 0.
  return std::strtod(text.c_str(), nullptr);
}
