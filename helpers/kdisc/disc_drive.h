// SPDX-License-Identifier: GPL-3.0-or-later
// The disc-writing layer's drive: one drive (a real one or the "stdio:" drive on a file) held
// for this program alone, written from a finished file tree in one session.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "helpers/kdisc/disc_file_tree.h"

namespace kre {

class Drive {
 public:
  ~Drive();
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  // Takes the drive at the address for this program alone; null with the error filled (drive
  // busy: error 7) when it cannot be had.
  static std::unique_ptr<Drive> Grab(const std::string& address, SdkErrorFields error, uint32_t* result);

  // Writes the finished tree as one data track, telling the progress (total and done bytes)
  // and asking `cancelled` while it runs. A volume the medium cannot take is refused before
  // anything is written.
  uint32_t WriteTree(FileTree& tree, const std::function<void(uint64_t, uint64_t)>& progress,
                     const std::function<bool()>& cancelled, SdkErrorFields error);

 private:
  Drive(void* info, int lock) : info_(info), lock_(lock) {}

  void* info_;  // the layer's drive record
  int lock_;    // the file of a "stdio:" drive, locked for this program alone; -1 for others
};

}  // namespace kre
