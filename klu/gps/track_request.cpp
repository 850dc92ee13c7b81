// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/track_request.h"

#include <cctype>
#include <charconv>

#include "klu/gps/map_pages.h"
#include "klu/shell/options/registry_values.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

// Turns the tracking service setting into a host and port, and a key with two file times into the
// request path. Both report unusable input by an empty result, an empty host or an empty path,
// which callers must check before they connect.
constexpr uint64_t kUnixEpochTicks = 116444736000000000ULL;
constexpr uint64_t kTicksPerSecond = 10000000ULL;
constexpr size_t kMaxPathLength = 4095;

}  // namespace

TrackingService ReadTrackingService() {
  const std::string setting =
      kp::WideToUtf8(LoadRegString(L"Preferences\\General", L"TrackingService", L""));
  TrackingService service;
  const size_t colon = setting.rfind(':');
  std::string host = setting.substr(0, colon);
  if (colon != std::string::npos) {
    unsigned port = 0;
    const char* end = setting.data() + setting.size();
    const auto [at, error] = std::from_chars(setting.data() + colon + 1, end, port);
    // The digits must reach the end of the setting, so "80x" fails; the service returned still has
    // an empty host.
    if (error != std::errc() || at != end || port == 0 || port > 65535) return service;
    service.port = port;
  }
  // A host name or address only: nothing that would change the request's address.
  for (const char c : host) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return TrackingService{};
  }
  service.host = kp::Utf8ToWide(host);
  return service;
}

int64_t FileTimeToUnixSeconds(const FILETIME& time) {
  // The subtraction is signed, so times before 1970 come out negative instead of wrapping.
  return (static_cast<int64_t>(kp::FileTimeTicks(time)) - static_cast<int64_t>(kUnixEpochTicks)) /
         static_cast<int64_t>(kTicksPerSecond);
}

std::wstring TrackingRequestPath(const std::wstring& key, const FILETIME& from, const FILETIME& till) {
  std::wstring path = L"/?page=gw&cmd=gpsdata&key=" + PercentEncodeQueryValue(key) + L"&maxcount=10000&order=asc";
  if (kp::FileTimeTicks(from) != 0) path += L"&from=" + std::to_wstring(FileTimeToUnixSeconds(from));
  if (kp::FileTimeTicks(till) != 0) path += L"&till=" + std::to_wstring(FileTimeToUnixSeconds(till));
  // Encoding can triple a key: 1400 "&" become 4200 characters of "%26", past the limit, and give
  // no path.
  return path.size() > kMaxPathLength ? std::wstring() : path;
}
