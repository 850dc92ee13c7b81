// SPDX-License-Identifier: GPL-3.0-or-later
// A map kit library for the viewer window's tests: its viewer object draws a green map, keeps
// a centre and a zoom step of four (the scale doubles with each), maps positions as map
// coordinates of 1000 units a degree (x the longitude, y the latitude, north up) and logs its
// calls; the registration export counts its calls.
#include <cstdio>
#include <string>

#include "klu/gps/map_kit_viewer.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

std::string calls;
int registrations = 0;

void Log(const char* format, double a = 0, double b = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b);
  calls += line;
  calls += ';';
}

class FakeViewer final : public IPLMapViewer {
 public:
  int OpenMap(const wchar_t* directory) override {
    Log("open");
    return directory[0] == L'/' ? 1 : 0;
  }
  void Release() override {
    Log("release");
    delete this;
  }
  void SetSize(int width, int height) override {
    width_ = width;
    height_ = height;
    Log("size %g %g", width, height);
  }
  void CenterOn(double x, double y) override {
    x_ = x;
    y_ = y;
    Log("centre %g %g", x, y);
  }
  void Pan(int dx, int dy) override {
    x_ -= dx / Scale();
    y_ += dy / Scale();
    Log("pan %g %g", dx, dy);
  }
  void ZoomIn() override {
    if (step_ < 3) ++step_;
    Log("in");
  }
  void ZoomOut() override {
    if (step_ > 0) --step_;
    Log("out");
  }
  int ZoomStepCount() override { return 4; }
  int ZoomStep() override { return step_; }
  void Unused() override {}
  void ClientToMap(int x, int y, double* mapX, double* mapY) override {
    *mapX = x_ + (x - width_ / 2.0) / Scale();
    *mapY = y_ - (y - height_ / 2.0) / Scale();
  }
  void MapToClient(double mapX, double mapY, double* x, double* y) override {
    *x = width_ / 2.0 + (mapX - x_) * Scale();
    *y = height_ / 2.0 - (mapY - y_) * Scale();
  }
  void Draw(HDC dc, const RECT* rect) override {
    const HBRUSH green = ::CreateSolidBrush(RGB(150, 210, 150));
    ::FillRect(dc, rect, green);
    ::DeleteObject(green);
  }
  void LatLonToMap(double latitude, double longitude, double* mapX, double* mapY) override {
    *mapX = longitude * 1000;
    *mapY = latitude * 1000;
  }
  void MapToLatLon(double mapX, double mapY, double* latitude, double* longitude) override {
    *latitude = mapY / 1000;
    *longitude = mapX / 1000;
  }

 private:
  ~FakeViewer() = default;
  double Scale() const { return static_cast<double>(1 << step_); }
  int width_ = 0, height_ = 0, step_ = 0;
  double x_ = 0, y_ = 0;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IPLMapViewer* PLCreateMapViewer() { return new FakeViewer; }
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  ++registrations;
  return 0;
}
// What the tests read: the viewer's calls since the last read, and the registrations.
extern "C" __attribute__((visibility("default"))) const char* FakeMapKitCalls() {
  static std::string taken;
  taken.swap(calls);
  calls.clear();
  return taken.c_str();
}
extern "C" __attribute__((visibility("default"))) int FakeMapKitRegistrations() { return registrations; }
