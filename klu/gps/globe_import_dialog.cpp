// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/globe_import_dialog.h"

#include <charconv>
#include <cmath>
#include <fstream>

#include "kba/kim_drawing.h"
#include "kba/kim_info.h"
#include "kba/kim_info_support.h"
#include "kba/kim_loading.h"
#include "klu/gps/globe_position.h"
#include "klu/gps/kml_export.h"
#include "klu/gps/position_clipboard.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/utils/window_placement.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/shell/shell_execute.h"
#include "klu/gps/window_class.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kNoViewerText = 30654, kWriteFailedText = 30437;
constexpr uint32_t kLongitudeItem = 82, kLatitudeItem = 83, kAltitudeItem = 84;
// The distance of the viewpoint in metres, the unit KML uses for `range`.
constexpr double kFlightRange = 300;
// The gap in pixels between the dialog and the edges of the work area.
constexpr int kEdge = 10;
constexpr wchar_t kViewerClass[] = L"KLU_WND_HIMAGEVIEWERWND";

// The cross the viewer shows in the middle of its view: 31 x 31 pixels, red on clear.
constexpr unsigned char kCrossPng[] = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00, 0x1f, 0x04, 0x03, 0x00, 0x00, 0x00, 0xed, 0x80, 0x0b, 0x0a, 0x00, 0x00, 0x00, 0x04, 0x67, 0x41, 0x4d, 0x41, 0x00, 0x00, 0xb1, 0x8f, 0x0b, 0xfc, 0x61, 0x05, 0x00, 0x00, 0x00, 0x20, 0x63, 0x48, 0x52, 0x4d, 0x00, 0x00, 0x7a, 0x26, 0x00, 0x00, 0x80, 0x84, 0x00, 0x00, 0xfa, 0x00, 0x00, 0x00, 0x80, 0xe8, 0x00, 0x00, 0x75, 0x30, 0x00, 0x00, 0xea, 0x60, 0x00, 0x00, 0x3a, 0x98, 0x00, 0x00, 0x17, 0x70, 0x9c, 0xba, 0x51, 0x3c, 0x00, 0x00, 0x00, 0x0f, 0x50, 0x4c, 0x54, 0x45, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0xff, 0x00, 0x00, 0xff, 0x00, 0x00, 0xff, 0xff, 0xff, 0xd4, 0x22, 0x17, 0x7d, 0x00, 0x00, 0x00, 0x03, 0x74, 0x52, 0x4e, 0x53, 0x00, 0x40, 0x70, 0x5a, 0x0a, 0xfa, 0xe7, 0x00, 0x00, 0x00, 0x01, 0x62, 0x4b, 0x47, 0x44, 0x04, 0x8f, 0x68, 0xd9, 0x51, 0x00, 0x00, 0x00, 0x07, 0x74, 0x49, 0x4d, 0x45, 0x07, 0xeb, 0x01, 0x01, 0x05, 0x07, 0x13, 0xf8, 0xbf, 0x1a, 0xc6, 0x00, 0x00, 0x00, 0x25, 0x49, 0x44, 0x41, 0x54, 0x28, 0xcf, 0x63, 0x60, 0x80, 0x00, 0x63, 0x43, 0x06, 0x54, 0x30, 0x3c, 0x05, 0x8c, 0x51, 0x81, 0x01, 0x11, 0x02, 0x82, 0x10, 0x60, 0x6c, 0x04, 0xa1, 0x05, 0x06, 0x8d, 0x5f, 0x68, 0x21, 0x00, 0x00, 0xe9, 0x8a, 0x15, 0x66, 0x74, 0x30, 0x74, 0x8b, 0x00, 0x00, 0x00, 0x25, 0x74, 0x45, 0x58, 0x74, 0x64, 0x61, 0x74, 0x65, 0x3a, 0x63, 0x72, 0x65, 0x61, 0x74, 0x65, 0x00, 0x32, 0x30, 0x32, 0x37, 0x2d, 0x30, 0x31, 0x2d, 0x30, 0x31, 0x54, 0x30, 0x35, 0x3a, 0x30, 0x37, 0x3a, 0x31, 0x39, 0x2b, 0x30, 0x30, 0x3a, 0x30, 0x30, 0xb6, 0x0e, 0xa4, 0x5c, 0x00, 0x00, 0x00, 0x25, 0x74, 0x45, 0x58, 0x74, 0x64, 0x61, 0x74, 0x65, 0x3a, 0x6d, 0x6f, 0x64, 0x69, 0x66, 0x79, 0x00, 0x32, 0x30, 0x32, 0x37, 0x2d, 0x30, 0x31, 0x2d, 0x30, 0x31, 0x54, 0x30, 0x35, 0x3a, 0x30, 0x37, 0x3a, 0x31, 0x39, 0x2b, 0x30, 0x30, 0x3a, 0x30, 0x30, 0xc7, 0x53, 0x1c, 0xe0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Writes the shortest text that reads back as the same value, with a point as decimal separator
// whatever the locale, as KML requires. 47.5 becomes "47.5", and 64 characters are more than the
// longest such text of a double.
std::string Number(double value) {
  char out[64];
  const auto written = std::to_chars(out, out + sizeof out, value);
  return std::string(out, written.ptr);
}

// Writes the text into the file of the name in this run's own temporary folder and hands it to
// the desktop's opener; false when either fails.
bool HandOver(const wchar_t* name, const std::string& kml) {
  const std::wstring path = GpsTemporaryPath(name);
  if (path.empty()) return false;
  {
    // The inner block closes the file before the opener is called, so the viewer finds the text
    // complete on disk.
    std::ofstream file(kp::WideToUtf8(path), std::ios::binary | std::ios::trunc);
    if (!(file << kml)) return false;
  }
  // `ShellExecuteW` reports success with a value above 32. That means the opener accepted the
  // file, not that a viewer has shown it.
  const auto opened = reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOW));
  return opened > 32;
}

// The photo's coordinate of the item; false when the photo holds none.
bool ReadItemCoordinate(IKdaItem* item, uint32_t id, GPSCoordinate& coordinate) {
  // A missing item, a failed read and a detail of another type all count as no coordinate.
  InfoItemDetails details{};
  details.id = id;
  details.size = sizeof coordinate;
  if (!item || FAILED(item->GetDetailValue(&coordinate, &details)) || details.type != kInfoTypeGPS) return false;
  // A coordinate whose three denominators are all 0 is an empty one. A single denominator other
  // than 0 is enough for it to count.
  return coordinate.degrees_denominator != 0 || coordinate.minutes_denominator != 0 ||
         coordinate.seconds_denominator != 0;
}

}  // namespace

// The same fraction of .5 for the picture and the screen puts the middle of the cross on the
// middle of the view, the spot whose position the user then copies.
std::string GlobeOverlayKml(const std::string& crossFile) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
         "\t<ScreenOverlay>\n"
         "\t\t<name>Kelvo Lumiva Overlay</name>\n"
         "\t\t<Icon>\n\t\t\t<href>" + crossFile + "</href>\n\t\t</Icon>\n"
         "\t\t<overlayXY x=\".5\" y=\".5\" xunits=\"fraction\" yunits=\"fraction\"/>\n"
         "\t\t<screenXY x=\".5\" y=\".5\" xunits=\"fraction\" yunits=\"fraction\"/>\n"
         "\t\t<rotationXY x=\"0\" y=\"0\" xunits=\"fraction\" yunits=\"fraction\"/>\n"
         "\t\t<size x=\"0\" y=\"0\" xunits=\"fraction\" yunits=\"fraction\"/>\n"
         "\t</ScreenOverlay>\n"
         "</kml>\n";
}

// A heading and tilt of 0 look straight down with north at the top, so the given point lies in the
// middle of the view, under the cross.
std::string GlobeViewKml(double latitude, double longitude, double range) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
         "\t<Document>\n\t\t<LookAt>\n"
         "\t\t\t<longitude>" + Number(longitude) + "</longitude>\n"
         "\t\t\t<latitude>" + Number(latitude) + "</latitude>\n"
         "\t\t\t<altitude>0</altitude>\n\t\t\t<heading>0</heading>\n\t\t\t<tilt>0</tilt>\n"
         "\t\t\t<range>" + Number(range) + "</range>\n"
         "\t\t\t<altitudeMode>relativeToGround</altitudeMode>\n"
         "\t\t</LookAt>\n\t</Document>\n"
         "</kml>\n";
}

// Infinite and undefined values are refused here because `Number` would write them as words such
// as "nan", which are no KML coordinates.
bool FlyGoogleEarthTo(double latitude, double longitude) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) return false;
  return HandOver(L"GlobeView.kml", GlobeViewKml(latitude, longitude, kFlightRange));
}

// ---- The image window ----

CHIMAGEViewerWnd::~CHIMAGEViewerWnd() {
  // Frees a picture that is still held, for instance when the window was never created and so got
  // no WM_DESTROY.
  if (m_image) KIMDeleteImage(m_image);
}

// The window class must be registered before the window is made. `rect` is in client coordinates
// of the parent, and for a child window the menu argument carries the control's id.
BOOL CHIMAGEViewerWnd::CreateViewer(const RECT& rect, CWnd* parent, UINT id) {
  if (!RegisterViewerClass(kViewerClass)) return FALSE;
  return CreateEx(0, kViewerClass, L"HIMAGEVIEWERWND", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// The window keeps its own copy, so the caller may free `image` afterwards. The old copy is
// deleted first, so `image` must not be the one already held here. Passing 0 empties the window.
void CHIMAGEViewerWnd::SetImage(HIMAGE image) {
  if (m_image) KIMDeleteImage(m_image);
  m_image = image ? KimCreateImageFrom(image) : 0;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Shrinks a picture to the area with its proportions kept and centres it; a picture that fits
// already stays at its own size.
RECT CHIMAGEViewerWnd::FitPicture(const RECT& area, int width, int height) {
  const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  // With no picture or no area the result is an empty rectangle, which `Paint` recognises by its
  // width of 0.
  if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return RECT{area.left, area.top, area.left, area.top};
  int w = width, h = height;
  if (w > areaWidth || h > areaHeight) {
    // Compares the proportions by cross multiplication, in 64 bits so that large pictures don't
    // overflow. For 4000 x 3000 in 200 x 200, 800000 is above 600000, so the width becomes 200 and
    // the height 150.
    if (static_cast<int64_t>(width) * areaHeight > static_cast<int64_t>(height) * areaWidth) {
      w = areaWidth;
      // A very flat picture would round to a height of 0: 10000 x 10 in 200 x 200 gives 0.2, which
      // is raised to 1 so that something remains visible.
      h = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * areaWidth / width)));
    } else {
      h = areaHeight;
      w = std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * areaHeight / height)));
    }
  }
  const int left = area.left + (areaWidth - w) / 2, top = area.top + (areaHeight - h) / 2;
  return RECT{left, top, left + w, top + h};
}

void CHIMAGEViewerWnd::Paint() {
  PAINTSTRUCT paint{};
  const HDC dc = ::BeginPaint(m_hWnd, &paint);
  // The area is one pixel smaller on each side, which leaves room for the frame around a picture
  // that fills it.
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::InflateRect(&client, -1, -1);
  RECT picture = m_image ? FitPicture(client, KIMWidth(m_image), KIMHeight(m_image)) : RECT{};
  const HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_MENU));
  ::FillRect(dc, &client, face);
  ::DeleteObject(face);
  // Without an image, or with an empty rectangle, only the background is painted.
  if (m_image && picture.right > picture.left) {
    KIMStretchBlt(dc, &picture, m_image, nullptr, 3, SRCCOPY, 0);
    RECT frame = picture;
    ::InflateRect(&frame, 1, 1);
    ::FrameRect(dc, &frame, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  }
  ::EndPaint(m_hWnd, &paint);
}

LRESULT CHIMAGEViewerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    Paint();
    return 0;
  }
  // Reports the background as erased, since `Paint` fills it itself; erasing it before would make
  // the picture flicker.
  if (message == WM_ERASEBKGND) return 1;
  // Frees the picture with the window, although the C++ object may live on; the message still goes
  // to the base class.
  if (message == WM_DESTROY) SetImage(0);
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- The dialog ----

CGEImportGPSDlg::CGEImportGPSDlg() = default;

// Frees the loaded pictures also when the dialog was not closed through `OnCancel`.
CGEImportGPSDlg::~CGEImportGPSDlg() { ClearItems(); }

// Context and owner are stored even when there is no item. An entry added this way has no path, so
// `ShowCurrentItem` loads no picture for it.
void CGEImportGPSDlg::AddItem(tagKdaContext* context, IKdaItem* item, CWnd* owner) {
  m_context = context;
  m_pOwner = owner;
  if (!item) return;
  Entry entry;
  entry.item = kp::ComPtr<IKdaItem>(item);
  m_entries.push_back(std::move(entry));
}

// Files for which no item can be made are left out. Together with the check in `AddItem` this
// ensures that an entry has an item, and the writing code uses it without checking again.
void CGEImportGPSDlg::AddFiles(tagKdaContext* context, const wchar_t* const* paths, int count) {
  m_context = context;
  for (int i = 0; i < count && paths; ++i) {
    Entry entry;
    entry.path = paths[i];
    // `Attach` takes over the reference that the creating call returned.
    entry.item.Attach(KdaCreateShellItem(context, paths[i], 0x80000008));
    if (entry.item) m_entries.push_back(std::move(entry));
  }
}

BOOL CGEImportGPSDlg::Create(UINT templateId, CWnd* parent) { return CDialog::Create(templateId, parent); }

// The pictures are plain handles and must be deleted by hand before the entries go; the items are
// released by their smart pointers.
void CGEImportGPSDlg::ClearItems() {
  for (Entry& entry : m_entries) {
    if (entry.image) KIMDeleteImage(entry.image);
  }
  m_entries.clear();
}

BOOL CGEImportGPSDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  RECT work{};
  GetWindowMonitorRect(&work, m_hWnd, TRUE);
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  // Puts the dialog into the lower right corner of the monitor's work area, where it covers little
  // of the globe. With a right edge of 1920 and a width of 400, its left edge is at 1510.
  const int width = window.right - window.left, height = window.bottom - window.top;
  ::SetWindowPos(m_hWnd, nullptr, work.right - kEdge - width, work.bottom - kEdge - height, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The control in the dialog template only marks the place. Its rectangle is taken over in client
  // coordinates, and it is destroyed before the viewer is created under the same id.
  if (const HWND place = ::GetDlgItem(m_hWnd, kImageId)) {
    RECT rect{};
    ::GetWindowRect(place, &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    ::DestroyWindow(place);
    m_imageWnd.CreateViewer(rect, this, kImageId);
  }
  return TRUE;
}

// The picture of the cross is written first, because the KML refers to it by its path and the
// viewer may read it as soon as the KML is opened.
BOOL CGEImportGPSDlg::ConnectGoogleEarth() {
  const std::wstring cross = GpsTemporaryPath(L"cross.png");
  bool handed = false;
  if (!cross.empty()) {
    std::ofstream file(kp::WideToUtf8(cross), std::ios::binary | std::ios::trunc);
    handed = static_cast<bool>(file.write(reinterpret_cast<const char*>(kCrossPng), sizeof kCrossPng));
  }
  // If the picture could not be written, no viewer is started.
  handed = handed && HandOver(L"GlobeOverlay.kml", GlobeOverlayKml(kp::WideToUtf8(cross)));
  if (!handed) {
    AppMessageBoxId(m_hWnd, kNoViewerText, MB_OK | MB_ICONERROR, -1);
    return FALSE;
  }
  // Set only after a successful handover. Flying to a photo and taking a position both depend on
  // it.
  m_bConnected = TRUE;
  return TRUE;
}

// Returns nullptr for an empty list or an index outside it, for example after `ClearItems`, which
// leaves the index alone.
CGEImportGPSDlg::Entry* CGEImportGPSDlg::Current() {
  return m_nIndex >= 0 && m_nIndex < static_cast<int>(m_entries.size()) ? &m_entries[m_nIndex] : nullptr;
}

void CGEImportGPSDlg::ShowCurrentItem(BOOL noFly) {
  Entry* const entry = Current();
  if (entry) {
    // The picture is loaded when its entry is first shown and then kept, so paging back doesn't
    // read the file again. After a failed load the next visit tries once more.
    if (!entry->image && !entry->path.empty()) {
      entry->image = KimLoadImageFromFileW(entry->path.c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
    }
    m_imageWnd.SetImage(entry->image);
    if (!noFly && m_bConnected) {
      GPSCoordinate longitude{}, latitude{};
      // The view moves only when the photo has both coordinates; for a photo without a position it
      // stays where it is, ready for the user to find the place.
      if (ReadItemCoordinate(entry->item.Get(), kLongitudeItem, longitude) &&
          ReadItemCoordinate(entry->item.Get(), kLatitudeItem, latitude)) {
        entry->longitude = GPSCoordinateToDegree(&longitude);
        entry->latitude = GPSCoordinateToDegree(&latitude);
        FlyGoogleEarthTo(entry->latitude, entry->longitude);
      }
    }
  }
  // With three entries, index 2 disables the next button and keeps the previous one. With an empty
  // list and index 0, both are disabled.
  const int count = static_cast<int>(m_entries.size());
  ::EnableWindow(::GetDlgItem(m_hWnd, kNextId), m_nIndex < count - 1);
  ::EnableWindow(::GetDlgItem(m_hWnd, kPreviousId), m_nIndex > 0);
}

// Only Retry returns true; Abort and Ignore both end the attempt.
bool CGEImportGPSDlg::AskAgain(const Entry& entry) {
  const std::wstring text = LoadTextFilled(kWriteFailedText, {entry.path});
  return AppMessageBox(m_hWnd, text.c_str(), MB_ABORTRETRYIGNORE | MB_ICONERROR, nullptr) == IDRETRY;
}

// Repeats the same write until it succeeds or the user stops asking for another try; false tells
// the caller to give up the whole position.
bool CGEImportGPSDlg::WriteDetail(Entry& entry, const void* value, InfoItemDetails& details) {
  while (FAILED(entry.item->SetDetailValue(value, &details))) {
    if (!AskAgain(entry)) return false;
  }
  return true;
}

// Takes the position from the placemark that was copied in the viewer, sets longitude, latitude
// and altitude one after the other on the current item and then commits them together.
void CGEImportGPSDlg::TakePosition() {
  GlobePoint point{};
  // Without a placemark of the viewer there is nothing to take: the viewer gets the cross again.
  if (!m_bConnected || !PasteGlobePlacemark(m_hWnd, point)) {
    ConnectGoogleEarth();
    return;
  }
  Entry* const entry = Current();
  if (!entry) return;
  const WaitCursor wait;
  // Set before the first write, so the message sent on closing reports a change even when a write
  // is given up later.
  m_bChanged = TRUE;
  // The letters are the references for positive and negative degrees: a longitude of -71.5 gets
  // 'W'.
  GPSCoordinate longitude = GlobeCoordinate(point.longitude, 'E', 'W');
  GPSCoordinate latitude = GlobeCoordinate(point.latitude, 'N', 'S');
  InfoItemDetails details{};
  details.id = kLongitudeItem;
  details.type = kInfoTypeGPS;
  details.size = sizeof longitude;
  // A refused coordinate ends the method here, before `CommitChanges` is reached.
  if (!WriteDetail(*entry, &longitude, details)) return;
  details = InfoItemDetails{};
  details.id = kLatitudeItem;
  details.type = kInfoTypeGPS;
  details.size = sizeof latitude;
  if (!WriteDetail(*entry, &latitude, details)) return;
  details = InfoItemDetails{};
  details.id = kAltitudeItem;
  details.type = kInfoTypeSRational;
  // The altitude is stored as a signed fraction inside `details` itself, which is why the
  // following call passes no separate value.
  GlobeAltitude(point.altitude, details.value.rational.numerator, details.value.rational.denominator);
  if (FAILED(entry->item->SetDetailValue(nullptr, &details))) {
    AskAgain(*entry);
    return;
  }
  // The commit comes after all three values are set, and it can be repeated because the item still
  // holds them.
  while (FAILED(entry->item->CommitChanges())) {
    if (!AskAgain(*entry)) return;
  }
}

void CGEImportGPSDlg::OnCancel() {
  // The owner is told by a posted message, so it handles the closing after this method has
  // returned. Without an owner window the message goes to the thread's queue; its first parameter
  // is 1 when a position was taken.
  const HWND owner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
  if (owner) {
    ::PostMessageW(owner, kClosedMessage, m_bChanged ? 1 : 0, 0);
  } else {
    ::PostThreadMessageW(::GetCurrentThreadId(), kClosedMessage, m_bChanged ? 1 : 0, 0);
  }
  // Pictures and items are released before the window goes, so the files' items are no longer held
  // here when the posted message is handled.
  ClearItems();
  // The focus moves while the dialog still exists, so that the owner becomes active and not some
  // other window.
  if (owner) ::SetFocus(owner);
  // Last: a dialog that deletes itself is gone after this.
  DestroyWindow();
}

void CGEImportGPSDlg::PostNcDestroy() {
  CDialog::PostNcDestroy();
  // The last call a window gets, and so the place where a dialog that owns itself can be deleted.
  // No member may be touched after this line.
  if (m_bSelfOwned) delete this;
}

BOOL CGEImportGPSDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    if (id == kTakeId) {
      TakePosition();
      return TRUE;
    }
    // The index changes only within the list, even if a click arrives while the button should be
    // disabled; such a click goes on to the base class.
    if (id == kNextId && m_nIndex < static_cast<int>(m_entries.size()) - 1) {
      ++m_nIndex;
      ShowCurrentItem(FALSE);
      return TRUE;
    }
    if (id == kPreviousId && m_nIndex > 0) {
      --m_nIndex;
      ShowCurrentItem(FALSE);
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CGEImportGPSDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The viewer is connected when the dialog is first shown. If that fails, `m_bConnected` stays
  // unset and the next showing tries again.
  if (message == WM_SHOWWINDOW && wParam && !m_bConnected) {
    const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    ConnectGoogleEarth();
    ShowCurrentItem(FALSE);
    return result;
  }
  // Shows the current entry without moving the viewer, unlike paging and the first showing.
  if (message == kShowMessage && wParam == 4) {
    ShowCurrentItem(TRUE);
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
