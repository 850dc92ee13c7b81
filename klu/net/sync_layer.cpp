// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/sync_layer.h"

#include <ctime>

#include "platform/win/clock.h"

CSyncLayer::~CSyncLayer() = default;

void CSyncLayer::SetCallback(SyncNotifyCallback callback, void* userData) {
  m_pCallback = callback;
  m_pUserData = userData;
}

// The kind-specific methods below send through this virtual method, so a layer that overrides it
// also sees what they send. The callback gets the caller's own notification by reference: a text
// in it is borrowed and may be gone once the call returns.
int CSyncLayer::Notify(CSyncNot& notification) {
  return m_pCallback != nullptr ? m_pCallback(notification, m_pUserData, m_nReserved) : 0;
}

int CSyncLayer::NotifyVoid() {
  CSyncNot notification;
  return Notify(notification);
}

int CSyncLayer::NotifyPerc(int percent) {
  CSyncNot notification;
  notification.kind = CSyncNot::kPercent;
  notification.percent = percent;
  return Notify(notification);
}

int CSyncLayer::NotifyLog(const wchar_t* text) {
  CSyncNot notification;
  notification.kind = CSyncNot::kLog;
  notification.text = text;
  return Notify(notification);
}

int CSyncLayer::NotifyStatus(const wchar_t* text) {
  CSyncNot notification;
  notification.kind = CSyncNot::kStatus;
  notification.text = text;
  return Notify(notification);
}

SYSTEMTIME SystemTimeFromSeconds(int64_t seconds) {
  // No time zone is applied: 0 gives Thursday 1970-01-01 00:00:00, and 86400 gives the same hour
  // on Friday, day of week 5.
  const FILETIME fileTime = kp::FileTimeFromUnix(timespec{static_cast<time_t>(seconds), 0});
  SYSTEMTIME time{};
  FileTimeToSystemTime(&fileTime, &time);
  return time;
}
