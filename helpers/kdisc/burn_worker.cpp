// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's worker thread: it searches the drives, takes the dialog's commands from the
// queue one at a time and watches the medium of the open drive once a second.
#include <chrono>
#include <ctime>
#include <system_error>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burn_sequence.h"
#include "helpers/kdisc/burn_texts.h"
#include "helpers/kdisc/burner.h"
#include "helpers/kdisc/disc_drive.h"
#include "helpers/kdisc/medium_types.h"
#include "helpers/kdisc/volume_config.h"
#include "platform/win/text.h"

namespace {

// Start launches Run with a reference of its own; Run searches the drives or, in image mode,
// reports ready at once, then sleeps on the queue, passing commands to Execute and polling the
// medium when a period goes by without one. The queue and the stopping and ended flags are shared
// with other threads under queueLock_, which is released while a command or poll runs, so posting
// and cancelling need not wait for the drive. Results travel back through Notify on the worker's
// thread. Stop is repeated until it answers true.
constexpr auto kWatchPeriod = std::chrono::milliseconds(1000);
constexpr auto kStopPatience = std::chrono::milliseconds(100);

const char* YesNo(bool value) { return BurnText(value ? kTextYes : kTextNo); }

std::string MediumName(int type) {
  if (type == kNoMedium) return BurnText(kTextNoMedium);
  const char* name = MediumTypeInfo(type).name;
  return name ? name : BurnText(kTextUnknownMedium);
}

}  // namespace

CKRE::~CKRE() {
  // Destroying a std::thread that is still joinable terminates the program, so it is joined or
  // detached first.
  if (worker_.joinable()) {
    // The worker's own last reference may end the engine on the worker itself.
    if (worker_.get_id() == std::this_thread::get_id()) worker_.detach();
    else worker_.join();
  }
  ReleaseBurner();
}

void CKRE::Start(SKREError& error, int dvdVideoProject, int saveAsImage) {
  // Without a private runtime folder the burn goes on; only the file of its lines is missing.
  logFile_.Open();
  Log("%s", BurnText(kTextEngineStarts));
  Indent(+1);
  Log(BurnText(kTextLayerVersion), kre::LayerVersion());
  Log("%s", BurnText(kTextNoSptd));  // there is no such layer here: the query always fails
  // Set before the thread exists, so Run can read both without a lock.
  dvdVideoProject_ = dvdVideoProject;
  saveAsImage_ = saveAsImage;
  // Taken before the thread starts, because Run may finish and give it back before Start returns.
  AddRef();  // the worker's reference
  try {
    worker_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No Run will give the reference back, so it is dropped here.
    Release();
    error.result = E_FAIL;
  }
  Indent(-1);
}

bool CKRE::PostCommand(uint32_t code, uintptr_t first, uintptr_t second) {
  {
    const std::lock_guard lock(queueLock_);
    queue_.push_back({code, first, second});
    // Cleared under the lock, so the worker cannot take the new command while the old cancel still
    // stands.
    cancelled_.store(false);
  }
  wake_.notify_one();
  return true;
}

void CKRE::Cancel() {
  {
    const std::lock_guard lock(queueLock_);
    // Commands dropped here bring no kNotifyCommandDone.
    queue_.clear();
  }
  // The running drive operation asks for this flag while it waits on the drive.
  cancelled_.store(true);
}

bool CKRE::Stop() {
  std::unique_lock lock(queueLock_);
  // Set under the lock so that the worker cannot miss it between testing its condition and falling
  // asleep. It does not interrupt a running command; Cancel does that.
  stopping_ = true;
  wake_.notify_one();
  if (!endedSignal_.wait_for(lock, kStopPatience, [this] { return ended_; })) return false;
  lock.unlock();
  // The worker sets ended_ shortly before its final Release, so the join waits for that as well.
  if (worker_.joinable()) worker_.join();
  return true;
}

void CKRE::Run() {
  Notify(kNotifyThreadStarted, nullptr);
  if (saveAsImage_) {
    NotifyState(kStateReady);
  } else {
    SearchDrives();
  }
  std::unique_lock lock(queueLock_);
  while (!stopping_) {
    // The period starts anew after every command, so a poll comes after a full idle second, not at
    // fixed times.
    if (!wake_.wait_for(lock, kWatchPeriod, [this] { return stopping_ || !queue_.empty(); })) {
      lock.unlock();
      PollMedia();
      lock.lock();
      continue;
    }
    // A stop goes before waiting commands, which stay in the queue unexecuted.
    if (stopping_) break;
    const SKRECommand command = queue_.front();
    queue_.pop_front();
    lock.unlock();
    Execute(command);
    lock.lock();
  }
  lock.unlock();
  ReleaseBurner();
  drives_.clear();
  // Sent before ended_ is set, so no callback from the worker follows once Stop has answered true.
  // The lock is open, so the callback may post or cancel without a deadlock.
  Notify(kNotifyThreadEnded, nullptr);
  lock.lock();
  ended_ = true;
  endedSignal_.notify_all();
  // Unlocked by hand because Release may destroy the engine, and the mutex with it.
  lock.unlock();
  Release();
}

void CKRE::SearchDrives() {
  NotifyState(kStateSearching);
  Log("%s", BurnText(kTextSearchingDrives));
  Indent(+1);
  drives_.clear();
  driveAddresses_.clear();
  for (const kre::DriveAddress& found : kre::FindDrives()) {
    // A drive's place must fit the low byte of its identifier: places run from 0 to 255, and the
    // third drive gets 0xCD002. A cancelled search still reports the drives found so far.
    if (drives_.size() > 0xFF || IsCancelled()) break;
    Log("%s", found.name.c_str());
    drives_.push_back({kDriveMark | static_cast<uint32_t>(drives_.size()), found.name, {}, {}});
    driveAddresses_.push_back(found.address);
  }
  Indent(-1);
  Notify(kNotifyDrives, &drives_);
  NotifyState(drives_.empty() ? kStateNoDrive : kStateOpeningDrive);
}

void CKRE::Execute(const SKRECommand& command) {
  switch (command.code) {
    case kCommandOpenDrive: OpenDrive(static_cast<uint32_t>(command.first)); break;
    case kCommandWriteSpeed: SetWriteSpeed(static_cast<uint32_t>(command.first)); break;
    // The command carries just the address of the settings, so whoever posts it must keep them
    // alive until the burn has ended.
    case kCommandBurn: Burn(*reinterpret_cast<const CKREVolumeConfig*>(command.first)); break;
    default: break;
  }
}

void CKRE::ReleaseBurner() {
  if (burner_) burner_->Release();
  burner_ = nullptr;
}

void CKRE::OpenDrive(uint32_t identifier) {
  NotifyState(kStateOpeningDrive);
  // 0xCD002 gives place 2; a place beyond the list is refused before it can index the addresses.
  const size_t place = identifier & 0xFF;
  if ((identifier & kDriveMark) != kDriveMark || place >= drives_.size()) return;
  ReleaseBurner();
  SKREError error;
  burner_ = CKREBurner::Open(error, this, driveAddresses_[place]);
  // Forgetting the last type makes the next poll announce a medium of any type but 0.
  lastMediumType_ = 0;
  mediaWatch_ = burner_ != nullptr;
  if (!burner_) {
    const SKRECommandResult result{2, nullptr, &error};
    Notify(kNotifyCommandDone, &result);
    Log("%s", BurnText(kTextOpenFailed));
    return;
  }
  SKREDriveInfo description{identifier, drives_[place].name, burner_->Formats(false), burner_->Formats(true)};
  const SKRECommandResult result{2, &description, &error};
  Notify(kNotifyCommandDone, &result);
  Log(BurnText(kTextDrive), description.name.c_str());
  NotifyState(kStateDriveOpen);
  // Looks at once instead of after the first idle second.
  PollMedia();
}

void CKRE::SetWriteSpeed(uint32_t speed) {
  if (!burner_ || burner_->GetMediaClass() == kNoClass) return;
  burner_->SetWriteSpeed(speed);
  // Logs the speed read back from the burner, not the number asked for.
  Log(BurnText(kTextWriteSpeed), kp::WideToUtf8(FormatSpeed(burner_->GetMediaClass(), burner_->GetWriteSpeed(),
                                                            false)).c_str());
}

void CKRE::Burn(const CKREVolumeConfig& settings) {
  NotifyState(kStateBurning);
  // The burn may have changed the medium without changing its type, so the type is forgotten and
  // the next poll reports it afresh.
  lastMediumType_ = 0;
  mediaWatch_ = burner_ != nullptr;
  SKREError error;
  RunBurn(this, settings, saveAsImage_ ? nullptr : burner_, std::time(nullptr), error);
  const SKRECommandResult result{4, nullptr, &error};
  Notify(kNotifyCommandDone, &result);
  NotifyState(saveAsImage_ ? kStateReady : kStateDriveOpen);
}

void CKRE::PollMedia() {
  if (!mediaWatch_ || !burner_) return;
  SKREMediaInfo info = burner_->GetMediaInfo(dvdVideoProject_ != 0);
  // An unchanged type ends the poll quietly; otherwise the log would grow every second.
  if (info.type == lastMediumType_) return;
  lastMediumType_ = info.type;
  Log("%s", BurnText(kTextMediumChanged));
  Indent(+1);
  LogMedium(info);
  Indent(-1);
  Notify(kNotifyMedium, &info);
  NotifyState(info.usable ? kStateReady : kStateDriveOpen);
}

void CKRE::LogMedium(const SKREMediaInfo& info) {
  Log(BurnText(kTextMedium), MediumName(info.type).c_str());
  if (info.type == kNoMedium || info.type == 0) return;
  // Three texts make one format, so the arguments must follow in the same order: blank, writable,
  // erasable.
  Log((std::string(BurnText(kTextBlank)) + ", " + BurnText(kTextWritable) + ", " + BurnText(kTextErasable)).c_str(),
      YesNo(info.blank), YesNo(info.writable), YesNo(info.erasable));
  Log(BurnText(kTextUsable), YesNo(info.usable));
  if (info.usable) Log(BurnText(kTextSpeeds), kp::WideToUtf8(SpeedList(info)).c_str());
}
