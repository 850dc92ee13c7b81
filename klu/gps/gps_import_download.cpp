// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS import dialog's track from the online vehicle-tracking service: the access key typed
// in the service's login, the track of the photos' days fetched over TLS (the certificate
// checked, the key only in the request), read like a track file and shown.
#include <algorithm>
#include <string>

#include "kba/folder_items.h"
#include "kba/kim_files.h"
#include "klu/gps/gps_import_dialog.h"
#include "klu/gps/track_request.h"
#include "klu/net/tracking_login_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/utils/web_download.h"
#include "platform/ui/dialog.h"
#include "platform/com/unknown.h"
#include "platform/win/clock.h"

namespace {

constexpr UINT kDownloadFailedText = 30656, kNoPointsText = 30657;
constexpr uint64_t kDayTicks = 864000000000ULL;
constexpr uint32_t kTakenItem = 12;

// The photo's date taken through its folder item, else its file's creation time as local
// time; 0 when neither is known.
uint64_t PhotoTakenTicks(tagKdaContext* context, const std::wstring& path) {
  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(context, path.c_str(), 0x80000008));
  InfoItemDetails taken{};
  taken.id = kTakenItem;
  if (item && item->GetDetailValue(nullptr, &taken) == S_OK && taken.type == kInfoTypeFileTime) {
    return kp::FileTimeTicks(taken.value.time);
  }
  return kp::FileTimeTicks(LocalCreationTime(path));
}

}  // namespace

void CImportGPSDlg::GetDownloadRange(FILETIME* start, FILETIME* end) {
  uint64_t first = kp::FileTimeTicks(m_photoTime), last = first;
  const int count = PhotoCount();
  for (int i = 0; count > 1 && i < count; ++i) {
    const uint64_t taken = PhotoTakenTicks(m_context, PhotoPath(i));
    if (taken == 0) continue;
    first = std::min(first, taken);
    last = std::max(last, taken);
  }
  *start = kp::MakeFileTime(first > kDayTicks ? first - kDayTicks : 0);
  *end = kp::MakeFileTime(last + kDayTicks);
}

void CImportGPSDlg::OnDownloadTrack() {
  CRCSystemLoginDialog login(this);
  if (login.DoModal() != IDOK) return;
  FILETIME from{}, till{};
  GetDownloadRange(&from, &till);
  const std::wstring object = TrackingRequestPath(login.m_strKey.GetString(), from, till);
  const TrackingService service = ReadTrackingService();
  BYTE* data = nullptr;
  int size = 0;
  BOOL fetched = FALSE;
  if (!object.empty() && !service.host.empty()) {
    const WaitCursor wait;
    // Always over TLS, whatever the login's switch says: the key travels in the request.
    fetched = klu::web::HttpGetToMemoryAt(service.host.c_str(), service.port, object.c_str(), nullptr, nullptr, TRUE,
                                          &data, &size);
  }
  if (!fetched) {
    AppMessageBoxId(m_hWnd, kDownloadFailedText, MB_OK | MB_ICONERROR, -1);
    return;
  }
  m_track.RemoveAll();
  // The track came from no file a setting could name again.
  m_strTrackFile.clear();
  if (wchar_t* file = KimWriteDataToTempFileW(data, size, 1)) {
    ReadGPSTrackFile(file, &m_track, 1, &m_photoTime);
    KDeleteFileW(file, 0);
    delete[] file;
  }
  delete[] data;
  if (m_track.GetCount() == 0) AppMessageBoxId(m_hWnd, kNoPointsText, MB_OK | MB_ICONWARNING, -1);
  ShowLoadedTrack();
}
