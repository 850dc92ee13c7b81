// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs of the GPS dialogs' web maps share: a stand-in of the web map
// service's script library, served by the program on the loopback interface, that does what the
// suite's map pages call (a linear map whose degrees per pixel follow the zoom, blue markers,
// polylines in their stroke colour, clicks reported to the page's listeners, the last one kept as
// window.lastClick) on a canvas; a track the photos are taken along; reads of the page; and the
// modal dialog whose page reads wait in the message loop, where its ticks go on, so that no step
// starts inside another.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "klu/publish/simple_browser.h"
#include "klu/tests/scripted_modal.h"
#include "platform/ui/web_page.h"

namespace map_stand_in {

inline constexpr char kLibrary[] = R"(var google={maps:{}};(function(){var g=google.maps;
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


// A GPX track of six fixes three minutes apart from 2011-06-18 10:00:00 (UTC, the photos'
// local time in the programs), from 47.5 N 12.25 E on by 0.01 and 0.02 degrees, climbing 10 m
// each from 500 m.
inline std::string Track() {
  std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"kelvo\" "
                    "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
  for (int i = 0; i < 6; ++i) {
    char point[200];
    std::snprintf(point, sizeof point,
                  "<trkpt lat=\"%.4f\" lon=\"%.4f\"><ele>%d</ele><time>2011-06-18T10:%02d:00Z</time></trkpt>\n",
                  47.5 + i * 0.01, 12.25 + i * 0.02, 500 + 10 * i, 3 * i);
    gpx += point;
  }
  return gpx + "</trkseg></trk></gpx>\n";
}

// The page's answer to the expression as its JSON text, "(none)" without one.
inline std::wstring Ask(SimpleBrowser& browser, const std::wstring& expression) {
  const auto answer = browser.CallScript(nullptr, L"eval", {kp::ui::JsonString(expression)});
  return answer ? *answer : L"(none)";
}

// The page's number, NaN when it answers something else.
inline double Number(SimpleBrowser& browser, const std::wstring& expression) {
  const std::wstring text = Ask(browser, expression);
  wchar_t* end = nullptr;
  const double value = std::wcstod(text.c_str(), &end);
  return end && *end == 0 && !text.empty() ? value : NAN;
}

// Whether the page shows one marker, at the position.
inline bool MarkerAt(SimpleBrowser& browser, double latitude, double longitude) {
  return Ask(browser, L"markersArray.length") == L"1" &&
         std::fabs(Number(browser, L"markersArray[0].p.lat()") - latitude) < 1e-5 &&
         std::fabs(Number(browser, L"markersArray[0].p.lng()") - longitude) < 1e-5;
}

template <class Base>
class PageModal : public ScriptedModal<Base> {
 public:
  using ScriptedModal<Base>::ScriptedModal;

 protected:
  void OnScriptTick() override {
    if (inStep_) return;
    inStep_ = true;
    ScriptedModal<Base>::OnScriptTick();
    inStep_ = false;
  }

 private:
  bool inStep_ = false;
};

}  // namespace map_stand_in
