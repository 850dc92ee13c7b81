// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/disc_drive.h"

#include <fcntl.h>
#include <libburn/libburn.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kre {

namespace {

// Works a disc drive through libburn: finds writers, holds one from Grab until the destructor, and
// queries, erases or writes its medium. Both public write calls end in WriteSource, which puts a
// buffer before the stream, wraps it as a single-track disc and has medium and options checked
// before the burn starts. Erasing and burning go on inside the library while this code polls the
// drive until it is idle, watching for a cancel. The library is started once, on first need, and
// its queued messages supply the text of a failure.
constexpr int kStatusPollUs = 100000;
constexpr uint64_t kSectorBytes = 2048;
constexpr uint32_t kSdkDeviceBusy = 7;
// The buffer between the files and the drive: 4 MiB in sectors.
constexpr int kBufferSectors = 2048;

bool StartLayer() {
  // The static keeps the first outcome for the whole process: a failed start is not tried again.
  static const bool started = [] {
    if (!burn::burn_initialize()) return false;
    // The library's messages are collected for the record, none printed.
    char queue[] = "ALL", print[] = "NEVER", prefix[] = "kdisc: ";
    burn::burn_msgs_set_severities(queue, print, prefix);
    return true;
  }();
  return started;
}

// The library's last message of some weight into the error text.
uint32_t Fail(SdkErrorFields error, uint32_t number, const char* what) {
  // Reading until nothing is left empties the queue, so messages from this failure do not turn up
  // in the text of a later one. Messages below SORRY are left out.
  char severity[80] = {}, message[BURN_MSGS_MESSAGE_LEN] = {}, minimum[] = "SORRY";
  int code = 0, systemError = 0;
  std::string last;
  while (burn::burn_msgs_obtain(minimum, &code, message, &systemError, severity) > 0) last = message;
  std::snprintf(error.text, error.textSize, "%s%s%s", what, last.empty() ? "" : ": ", last.c_str());
  if (systemError != 0) *error.systemError = static_cast<uint32_t>(systemError);
  return number;
}

constexpr char kFileDrivePrefix[] = "stdio:";

// The layer shares a "stdio:" drive's file with anyone who asks: an exclusive lock on the
// file, which every process of this program takes, keeps a second writer off it. -1 with
// errno when the file is held; -2 for an address that is not such a drive.
int LockFileDrive(const std::string& address) {
  if (address.rfind(kFileDrivePrefix, 0) != 0) return -2;
  const std::string path = address.substr(sizeof kFileDrivePrefix - 1);
  // The file is created when absent, and a symbolic link as the last part of the path is refused.
  // Close-on-exec matters for the lock: a child that inherited the descriptor would keep the lock
  // held after this one is closed.
  const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (file < 0) return -1;
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    close(file);
    return -1;
  }
  return file;
}

burn::burn_drive* DriveOf(void* info) { return static_cast<burn::burn_drive_info*>(info)->drive; }

// The session of one data track read from the stream; freed with the disc.
burn::burn_disc* OneTrackDisc(burn::burn_source* source) {
  burn::burn_disc* disc = burn::burn_disc_create();
  burn::burn_session* session = burn::burn_session_create();
  burn::burn_track* track = burn::burn_track_create();
  burn::burn_track_define_data(track, 0, 0, 1, BURN_MODE1);
  burn::burn_track_set_source(track, source);
  burn::burn_session_add_track(session, track, BURN_POS_END);
  burn::burn_disc_add_session(disc, session, BURN_POS_END);
  burn::burn_track_free(track);
  burn::burn_session_free(session);
  return disc;
}

// The size and fill of the buffer in front of the drive: the drive's own when it tells one,
// else that of the write's own buffer (a "stdio:" drive has none).
std::pair<uint64_t, uint64_t> BufferFill(const burn::burn_progress& state, burn::burn_source* fifo) {
  if (state.buffer_capacity > 0) {
    // The min keeps the unsigned subtraction from wrapping: capacity 1000 with 250 available gives
    // 750 filled, and with 1200 available gives 0.
    return {state.buffer_capacity, state.buffer_capacity - std::min(state.buffer_available, state.buffer_capacity)};
  }
  int size = 0, free = 0;
  char* status = nullptr;
  if (burn::burn_fifo_inquire_status(fifo, &size, &free, &status) < 0 || size <= 0) return {0, 0};
  return {static_cast<uint64_t>(size), static_cast<uint64_t>(std::clamp(size - free, 0, size))};
}

}  // namespace

uint32_t LayerVersion() {
  int major = 0, minor = 0, micro = 0;
  burn::burn_version(&major, &minor, &micro);
  return static_cast<uint32_t>(major * 10000 + minor * 100 + micro);
}

std::vector<DriveAddress> FindDrives() {
  // With the setting at /tmp/disc the answer is the address "stdio:/tmp/disc" named "File
  // /tmp/disc", and the library is not started for it.
  if (const char* file = std::getenv(kTestDriveSetting)) {
    if (!*file) return {};
    return {{kFileDrivePrefix + std::string(file), std::string("File ") + file}};
  }
  std::vector<DriveAddress> drives;
  burn::burn_drive_info* infos = nullptr;
  unsigned int count = 0;
  if (!StartLayer() || burn::burn_drive_scan(&infos, &count) != 1) return drives;
  for (unsigned int i = 0; i < count; ++i) {
    char address[BURN_DRIVE_ADR_LEN] = {};
    if (burn::burn_drive_d_get_adr(infos[i].drive, address) != 1) continue;
    if (!infos[i].write_dvdr && !infos[i].write_cdr && !infos[i].write_cdrw && !infos[i].write_dvdram) continue;
    drives.push_back({address, std::string(infos[i].vendor) + " " + infos[i].product + " (" + address + ")"});
  }
  burn::burn_drive_info_free(infos);
  return drives;
}

std::unique_ptr<Drive> Drive::Grab(const std::string& address, SdkErrorFields error, uint32_t* result) {
  if (!StartLayer()) {
    *result = Fail(error, kSdkFailure, "start");
    return nullptr;
  }
  // A result of 0 or more is a locked file, -1 stops the grab before the library touches the file,
  // and -2 lets a real drive go on without this lock.
  const int lock = LockFileDrive(address);
  burn::burn_drive_info* info = nullptr;
  std::string name = address;
  if (lock == -1 || burn::burn_drive_scan_and_grab(&info, name.data(), 1) != 1) {
    if (lock >= 0) close(lock);
    *result = Fail(error, kSdkDeviceBusy, address.c_str());
    return nullptr;
  }
  *result = kSdkSuccess;
  return std::unique_ptr<Drive>(new Drive(info, lock));
}

Drive::~Drive() {
  // The order matters: the drive pointer is read from the record, so the release comes before the
  // free, and the lock goes last so that no other process of this program gets the file while the
  // library still holds it.
  burn::burn_drive_release(DriveOf(info_), eject_ ? 1 : 0);
  burn::burn_drive_info_free(static_cast<burn::burn_drive_info*>(info_));
  if (lock_ >= 0) close(lock_);
}

MediumState Drive::Medium() const {
  burn::burn_drive* drive = DriveOf(info_);
  MediumState medium;
  const burn::burn_disc_status status = burn::burn_disc_get_status(drive);
  // An empty or unready drive is answered with the defaults: profile 0, not blank, no speeds.
  medium.present = status != burn::BURN_DISC_EMPTY && status != burn::BURN_DISC_UNREADY;
  if (!medium.present) return medium;
  char name[80] = {};
  if (burn::burn_disc_get_profile(drive, &medium.profile, name) != 1) medium.profile = 0;
  medium.blank = status == burn::BURN_DISC_BLANK;
  burn::burn_speed_descriptor* speeds = nullptr;
  if (burn::burn_drive_get_speedlist(drive, &speeds) == 1) {
    for (const burn::burn_speed_descriptor* s = speeds; s; s = s->next) {
      if (s->write_speed > 0) medium.writeSpeeds.push_back(static_cast<uint32_t>(s->write_speed));
    }
    burn::burn_drive_free_speedlist(&speeds);
  }
  // Sorting through reverse iterators puts the fastest first and equal speeds side by side, as
  // unique needs: 4000, 8000, 4000 becomes 8000, 4000, 4000 and then 8000, 4000.
  std::sort(medium.writeSpeeds.rbegin(), medium.writeSpeeds.rend());
  medium.writeSpeeds.erase(std::unique(medium.writeSpeeds.begin(), medium.writeSpeeds.end()),
                           medium.writeSpeeds.end());
  return medium;
}

uint32_t Drive::SetWriteSpeed(uint32_t speed) {
  // The library takes 0 as the fastest speed, so kFastest must not reach it as the number 65535.
  // The answer is read back from the drive and can differ from the request.
  burn::burn_drive_set_speed(DriveOf(info_), 0, speed == kFastest ? 0 : static_cast<int>(speed));
  return WriteSpeed();
}

uint32_t Drive::WriteSpeed() const {
  const int speed = burn::burn_drive_get_write_speed(DriveOf(info_));
  return speed > 0 ? static_cast<uint32_t>(speed) : 0;
}

bool Drive::Blank(const std::function<bool()>& cancelled) {
  burn::burn_drive* drive = DriveOf(info_);
  burn::burn_disc_erase(drive, 1);
  burn::burn_progress state{};
  while (burn::burn_drive_get_status(drive, &state) != burn::BURN_DRIVE_IDLE) {
    // Cancelling only asks the drive to stop; the loop goes on until it is idle, and only then is
    // the outcome known.
    if (cancelled()) burn::burn_drive_cancel(drive);
    usleep(kStatusPollUs);
  }
  return burn::burn_drive_wrote_well(drive) && !cancelled();
}

std::string Drive::Formats(bool write) const {
  const auto* info = static_cast<const burn::burn_drive_info*>(info_);
  std::string cd, dvd = write ? "" : (info->read_dvdrom ? "-ROM," : "");
  // The comma after each kind stays in the text, so a drive that writes CD-R, CD-RW and DVD-R
  // gives "CD-R,-RW, DVD-R, ".
  if (write ? info->write_cdr : info->read_cdr) cd += "-R,";
  if (write ? info->write_cdrw : info->read_cdrw) cd += "-RW,";
  if (write ? info->write_dvdr : info->read_dvdr) dvd += "-R,";
  if (write ? info->write_dvdram : info->read_dvdram) dvd += "-RAM,";
  std::string text;
  if (!cd.empty()) text += "CD" + cd + " ";
  if (!dvd.empty()) text += "DVD" + dvd + " ";
  return text;
}

bool Drive::Eject() {
  eject_ = true;  // the layer ejects when it gives the drive back
  return true;
}

uint32_t Drive::WriteTree(FileTree& tree, const WriteReports& reports, SdkErrorFields error) {
  if (!tree.Source()) return Fail(error, kSdkInvalidState, "write");
  return WriteSource(tree.Source(), tree.SizeInBytes(), reports, error);
}

uint32_t Drive::WriteImageFile(int file, uint64_t size, const WriteReports& reports, SdkErrorFields error) {
  burn::burn_source* source = burn::burn_fd_source_new(file, -1, static_cast<off_t>(size));
  if (!source) return Fail(error, kSdkNoMemory, "write");
  const uint32_t result = WriteSource(reinterpret_cast<::burn_source*>(source), size, reports, error);
  burn::burn_source_free(source);
  return result;
}

uint32_t Drive::WriteSource(::burn_source* stream, uint64_t size, const WriteReports& reports, SdkErrorFields error) {
  burn::burn_drive* drive = DriveOf(info_);
  const burn::burn_disc_status status = burn::burn_disc_get_status(drive);
  if (status != burn::BURN_DISC_BLANK && status != burn::BURN_DISC_APPENDABLE) {
    return Fail(error, kSdkInvalidState, "the medium cannot be written");
  }
  burn::burn_source* fifo =
      burn::burn_fifo_source_new(reinterpret_cast<burn::burn_source*>(stream), kSectorBytes, kBufferSectors, 0);
  if (!fifo) return Fail(error, kSdkNoMemory, "write");
  burn::burn_disc* disc = OneTrackDisc(fifo);
  burn::burn_write_opts* options = burn::burn_write_opts_new(drive);
  burn::burn_write_opts_set_perform_opc(options, 0);
  char reasons[BURN_REASONS_LEN] = {};
  uint32_t result = kSdkSuccess;
  // The library picks the write type for this disc and medium, and the precheck then tests the
  // chosen options; either can refuse while the medium is still untouched, and reasons then goes
  // into the error text.
  if (burn::burn_write_opts_auto_write_type(options, disc, reasons, 0) == burn::BURN_WRITE_NONE ||
      burn::burn_precheck_write(options, disc, reasons, 0) != 1) {
    result = Fail(error, kSdkInvalidState, reasons);
  } else {
    // This starts the burn and returns while it runs, so the options, the disc and the buffer are
    // freed only after the drive is idle.
    burn::burn_disc_write(options, disc);
    burn::burn_progress state{};
    while (burn::burn_drive_get_status(drive, nullptr) == burn::BURN_DRIVE_SPAWNING) usleep(kStatusPollUs);
    while (burn::burn_drive_get_status(drive, &state) != burn::BURN_DRIVE_IDLE) {
      if (reports.cancelled()) burn::burn_drive_cancel(drive);
      // Whole sectors can pass the end of the data, so the count is capped: with 5000 bytes, 2
      // sectors give 4096 and 3 give 5000, not 6144. Widening before the product keeps it from
      // overflowing 32 bits on images of 4 GiB and more.
      reports.progress(size, std::min<uint64_t>(size, uint64_t(state.sector) * kSectorBytes));
      const auto [bufferSize, filled] = BufferFill(state, fifo);
      reports.buffer(bufferSize, filled);
      usleep(kStatusPollUs);
    }
    if (!burn::burn_drive_wrote_well(drive)) result = Fail(error, kSdkFailure, "write");
    else reports.progress(size, size);
  }
  burn::burn_write_opts_free(options);
  burn::burn_disc_free(disc);
  burn::burn_source_free(fifo);
  return result;
}

}  // namespace kre
