// SPDX-License-Identifier: GPL-3.0-or-later
// The photos on the map on a real desktop with the real web engine: the display-only map page
// loads a stand-in of the web map service's script library from a web server of the program on
// the loopback interface and marks the first photo's position; a click on the second photo in
// the strip through the X server marks that photo's position instead, and the position text
// follows; the dialog is photographed. Without a key the page says where to set one and loads
// no script. Exits 0 only when every check passes.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/controls/batch/ext_bitmap_view.h"
#include "klu/gps/show_gps_dialog.h"
#include "klu/tests/loopback_page_server.h"
#include "klu/tests/run_quietly.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// What the display-only page calls of the service's library, as the position picker's program
// serves it.
constexpr char kStandInLibrary[] = R"(var google={maps:{}};(function(){var g=google.maps;
g.MapTypeId={ROADMAP:'roadmap',SATELLITE:'satellite',HYBRID:'hybrid',TERRAIN:'terrain'};
g.LatLng=function(a,b){this.a=a;this.b=b};g.LatLng.prototype.lat=function(){return this.a};
g.LatLng.prototype.lng=function(){return this.b};
g.Map=function(div,o){var self=this;this.c=o.center;this.z=o.zoom;this.items=[];this.listeners={};
var cv=document.createElement('canvas');cv.width=div.clientWidth;cv.height=div.clientHeight;cv.style.display='block';
div.appendChild(cv);this.cv=cv;cv.addEventListener('click',function(e){var r=cv.getBoundingClientRect();
var p=self.toLatLng(e.clientX-r.left,e.clientY-r.top);window.lastClick=[p.lat(),p.lng()];
(self.listeners.click||[]).forEach(function(f){f({latLng:p})})});this.draw()};
g.Map.prototype.scale=function(){return 360/(256*Math.pow(2,this.z))};
g.Map.prototype.toLatLng=function(x,y){var s=this.scale();
return new g.LatLng(this.c.lat()-(y-this.cv.height/2)*s,this.c.lng()+(x-this.cv.width/2)*s)};
g.Map.prototype.toPixel=function(p){var s=this.scale();
return [this.cv.width/2+(p.lng()-this.c.lng())/s,this.cv.height/2-(p.lat()-this.c.lat())/s]};
g.Map.prototype.getZoom=function(){return this.z};g.Map.prototype.setZoom=function(z){this.z=z;this.draw()};
g.Map.prototype.panTo=function(p){this.c=p;this.draw()};
g.Map.prototype.getBounds=function(){var a=this.toLatLng(0,this.cv.height),b=this.toLatLng(this.cv.width,0);
return {contains:function(p){return p.lat()>=a.lat()&&p.lat()<=b.lat()&&p.lng()>=a.lng()&&p.lng()<=b.lng()}}};
g.Map.prototype.draw=function(){var x=this.cv.getContext('2d'),self=this;x.fillStyle='#e4ecd8';
x.fillRect(0,0,this.cv.width,this.cv.height);x.strokeStyle='#b8c4a8';x.lineWidth=1;
for(var i=0;i<this.cv.width;i+=40){x.beginPath();x.moveTo(i,0);x.lineTo(i,this.cv.height);x.stroke()}
for(var j=0;j<this.cv.height;j+=40){x.beginPath();x.moveTo(0,j);x.lineTo(this.cv.width,j);x.stroke()}
this.items.forEach(function(t){t.paint(x,self)})};
function attach(m){if(this.m){var l=this.m.items;l.splice(l.indexOf(this),1);this.m.draw()}this.m=m;
if(m){m.items.push(this);m.draw()}}
g.Marker=function(o){this.p=o.position;this.setMap(o.map)};g.Marker.prototype.setMap=attach;
g.Marker.prototype.paint=function(x,m){var q=m.toPixel(this.p);x.fillStyle='#0000ff';x.beginPath();
x.arc(q[0],q[1],7,0,7);x.fill()};
g.Polyline=function(o){this.path=o.path;this.color=o.strokeColor;this.w=o.strokeWeight};g.Polyline.prototype.setMap=attach;
g.Polyline.prototype.paint=function(x,m){x.strokeStyle=this.color;x.lineWidth=Math.max(4,this.w);x.beginPath();
this.path.forEach(function(p,i){var q=m.toPixel(p);if(i)x.lineTo(q[0],q[1]);else x.moveTo(q[0],q[1])});x.stroke()};
g.event={addListener:function(m,n,f){(m.listeners[n]=m.listeners[n]||[]).push(f)}};})();
)";


struct Place {
  double latitude, longitude;
};
constexpr Place kFirst{48.25, 16.375}, kSecond{-33.875, 151.25};

BOOL FindView(HWND child, LPARAM found) {
  if (auto* const view = dynamic_cast<CExtBitmapView*>(CWnd::FromHandlePermanent(child))) {
    *reinterpret_cast<CExtBitmapView**>(found) = view;
    return FALSE;
  }
  return TRUE;
}

class ShowWindow : public ScriptedModal<CShowGPSDlg> {
 public:
  ShowWindow(const std::string& screenshot, bool keyed)
      : ScriptedModal(screenshot, IDCANCEL, nullptr), keyed_(keyed) {}

 protected:
  void OnScriptTick() override {
    if (inStep_) return;
    inStep_ = true;
    ScriptedModal::OnScriptTick();
    inStep_ = false;
  }

 private:
  std::wstring Ask(const std::wstring& expression) {
    const auto answer = m_browser.CallScript(nullptr, L"eval", {kp::ui::JsonString(expression)});
    return answer ? *answer : L"(none)";
  }
  double Number(const std::wstring& expression) {
    const std::wstring text = Ask(expression);
    wchar_t* end = nullptr;
    const double value = std::wcstod(text.c_str(), &end);
    return end && *end == 0 && !text.empty() ? value : NAN;
  }
  bool MarkerAt(const Place& place) {
    return Ask(L"markersArray.length") == L"1" && std::fabs(Number(L"markersArray[0].p.lat()") - place.latitude) < 1e-5 &&
           std::fabs(Number(L"markersArray[0].p.lng()") - place.longitude) < 1e-5;
  }
  std::wstring PositionText() {
    wchar_t text[512] = {};
    ::GetDlgItemTextW(m_hWnd, kPositionTextId, text, 512);
    return text;
  }

  std::vector<ScriptStep> Steps() override {
    if (!keyed_) {
      return {{"without a key the page says where to set one and loads no script", [] {},
               [this] {
                 return Ask(L"document.scripts.length") == L"0" &&
                        Ask(L"document.body.innerText").find(L"GoogleMapsKey") != std::wstring::npos;
               }},
              PhotographStep()};
    }
    return {
        {"the display-only page loads the stand-in library and marks the first photo", [] {},
         [this] { return Ask(L"initialized") == L"true" && MarkerAt(kFirst); }},
        {"a click on the second photo in the strip through the X server marks its position",
         [this] {
           CExtBitmapView* view = nullptr;
           ::EnumChildWindows(m_hWnd, FindView, reinterpret_cast<LPARAM>(&view));
           if (clicked_ || !view) return;
           const RECT item = view->GetItemRect(1);
           POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
           ::ClientToScreen(view->m_hWnd, &centre);
           clicked_ = qt::FakeClick(centre);
         },
         [this] { return MarkerAt(kSecond) && PositionText().find(L"33") != std::wstring::npos; }},
        PhotographStep(),
    };
  }
  const bool keyed_;
  bool inStep_ = false, clicked_ = false;
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoMapShowWindow", .media = true, .scheme = 0, .language = true});
  const window_program::ScratchFolder scratch("klu_map_show_window");
  std::vector<std::string> failures;
  const LoopbackPageServer server(kStandInLibrary, "text/javascript");
  KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapsScript", server.Address().c_str(), 0);
  KbaSaveRegIntW(L"Dialogs\\Filters\\ShowGPS", L"MapIndex", CGPSExtDialog::kGoogleMap, 0);
  std::vector<IKdaItem*> items;
  int seed = 3;
  for (const Place& place : {kFirst, kSecond}) {
    const fs::path photo = scratch.path() / ("photo" + std::to_string(seed) + ".jpg");
    window_program::ConvertPicture(window_program::PlasmaPhoto("320x240", seed++), photo);
    if (!RunQuietly({"exiftool", "-q", "-overwrite_original", "-GPSLatitude=" + std::to_string(std::fabs(place.latitude)),
                     std::string("-GPSLatitudeRef=") + (place.latitude < 0 ? "S" : "N"),
                     "-GPSLongitude=" + std::to_string(std::fabs(place.longitude)), "-GPSLongitudeRef=E",
                     photo.string()})) {
      failures.push_back("exiftool could not place " + photo.string());
    }
    items.push_back(KdaCreateShellItem(session.media(), photo.wstring().c_str(), 0x80000008));
  }
  for (const bool keyed : {true, false}) {
    KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapsKey", keyed ? L"stand-in key" : L"", 0);
    const std::string shot = keyed ? screenshot : screenshot.substr(0, screenshot.size() - 4) + "_no_key.png";
    ShowWindow dialog(shot, keyed);
    dialog.SetItems(session.media(), items.data(), static_cast<int>(items.size()));
    dialog.DoModal();
    failures.insert(failures.end(), dialog.failures.begin(), dialog.failures.end());
  }
  for (IKdaItem* item : items) {
    if (item) item->Release();
  }
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_map_show_window", failures);
}

}  // namespace

int main(int argc, char** argv) {
  qt::ShowsWebPages();
  return RunScreenshotProgram(argc, argv, "klu_map_show_window", Run);
}
