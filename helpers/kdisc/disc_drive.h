// SPDX-License-Identifier: GPL-3.0-or-later
// The disc-writing layer's drive: one drive (a real one or the "stdio:" drive on a file) held
// for this program alone, written from a finished file tree in one session.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "helpers/kdisc/disc_file_tree.h"

namespace kre {

// A drive the search found: its address for Grab and its name for the user.
struct DriveAddress {
  std::string address;
  std::string name;
};

// The medium in a drive as the layer reports it.
struct MediumState {
  int profile = 0;       // the MMC profile number; 0xFFFF for a "stdio:" drive on a file
  bool present = false;
  bool blank = false;
  std::vector<uint32_t> writeSpeeds;  // kB/s, fastest first
};

// The write speed that asks for the fastest the drive offers.
constexpr uint32_t kFastest = 0xFFFF;

// What a write tells while it runs (in bytes), and whether it is to end early.
struct WriteReports {
  std::function<void(uint64_t total, uint64_t done)> progress;
  // The buffer in front of the drive: its size and how much of it is filled.
  std::function<void(uint64_t size, uint64_t filled)> buffer;
  std::function<bool()> cancelled;
};

// The environment setting that makes the drive search answer one "stdio:" drive on that file
// and nothing else (set but empty: no drive at all), so that tests never reach a real drive.
constexpr char kTestDriveSetting[] = "KDISC_TEST_DRIVE";

// The disc-writing layer's version: major * 10000 + minor * 100 + micro.
uint32_t LayerVersion();

// The drives that can write: under the test setting its one file drive, else every drive the
// layer finds.
std::vector<DriveAddress> FindDrives();

class Drive {
 public:
  ~Drive();
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  // Takes the drive at the address for this program alone; null with the error filled (drive
  // busy: error 7) when it cannot be had.
  static std::unique_ptr<Drive> Grab(const std::string& address, SdkErrorFields error, uint32_t* result);

  MediumState Medium() const;
  // The write speed in kB/s (0xFFFF the fastest); the speed the drive now writes at.
  uint32_t SetWriteSpeed(uint32_t speed);
  uint32_t WriteSpeed() const;
  // Erases the medium fast; true when the drive says it went well.
  bool Blank(const std::function<bool()>& cancelled);
  bool Eject();
  // The kinds the drive reads or writes: "CD-R,-RW, DVD-R,-RAM, " (empty when none).
  std::string Formats(bool write) const;

  // Writes the finished tree as one data track through a buffer of its own, telling the
  // progress and the buffer's fill while it runs. A volume the medium cannot take is refused
  // before anything is written.
  uint32_t WriteTree(FileTree& tree, const WriteReports& reports, SdkErrorFields error);
  // The same for a finished image file of `size` bytes open for reading.
  uint32_t WriteImageFile(int file, uint64_t size, const WriteReports& reports, SdkErrorFields error);

 private:
  uint32_t WriteSource(::burn_source* source, uint64_t size, const WriteReports& reports, SdkErrorFields error);

  Drive(void* info, int lock) : info_(info), lock_(lock) {}

  void* info_;  // the layer's drive record
  int lock_;    // the file of a "stdio:" drive, locked for this program alone; -1 for others
  bool eject_ = false;
};

}  // namespace kre
