// SPDX-License-Identifier: GPL-3.0-or-later
// A view that shows nothing and writes every call the document's view server or zoom storage
// makes of it into a log shared by all such views, each line prefixed with the view's name.
// It answers a window, a current page, a draw state, a zoom state and a mapper that a test sets.
#pragma once

#include <string>
#include <vector>

#include "kba/orv_unknown.h"
#include "kba/orv_view.h"
#include "kba/vector/model/view_mapper.h"

namespace kelvo::test {

// Stands in for a view so that a test can see which calls reach it and steer what it answers.
// Calls that change or redraw the view keep their argument in a public field where there is one,
// append a line through Log and answer S_OK. Getters hand a field back and write nothing, so a
// test may set a field before a call or read it afterwards. The remaining methods answer E_NOTIMPL
// and leave no trace. Because views share one log, the order of its lines is the order of calls
// across all of them.
class RecordingView final : public COrvUnknown<IOrvView, IID_IOrvView> {
 public:
  // The log may be null, in which case Log drops every line. A null window is a valid answer too:
  // GetHWND still returns S_OK with it.
  RecordingView(std::string name, std::vector<std::string>* log, HWND window = nullptr)
      : name_(std::move(name)), log_(log), window_(window) {}

  uint32_t page = 0;
  uint32_t draw_state = 0;
  // No getter here answers this value, so a test reads the field itself.
  uint32_t quality = 0;
  tagORVZOOMSTATE zoom{};
  IOrvMapper* mapper = nullptr;  // not held: the test keeps it

  HRESULT GetDocument(IUnknown**) override { return E_NOTIMPL; }
  HRESULT GetViewUIManager(IOrvUIManager**, int32_t) override { return E_NOTIMPL; }
  HRESULT ProcessMessage(MSG*) override { return E_NOTIMPL; }
  HRESULT Command(uint32_t command, void*) override { return Log("Command " + std::to_string(command)); }
  HRESULT GetHWND(HWND* out) override {
    *out = window_;
    return S_OK;
  }
  HRESULT GetDeviceDC(HDC*) override { return E_NOTIMPL; }
  HRESULT ReleaseDeviceDC(HDC) override { return E_NOTIMPL; }
  HRESULT SetDrawState(uint32_t state) override {
    draw_state = state;
    // The state is logged in hexadecimal without padding: 0x1F gives "SetDrawState 0x1F".
    return Log("SetDrawState " + Hex(state));
  }
  HRESULT GetDrawState(uint32_t* out) override {
    *out = draw_state;
    return S_OK;
  }
  HRESULT SetDrawStateBitsCtrlFilter(uint32_t) override { return E_NOTIMPL; }
  HRESULT GetDrawStateBitsCtrlFilter(uint32_t*) override { return E_NOTIMPL; }
  HRESULT SetRedrawQuality(uint32_t value) override {
    quality = value;
    return Log("SetRedrawQuality " + std::to_string(value));
  }
  HRESULT SetDeviceType(tagDEVICETYPE*) override { return E_NOTIMPL; }
  HRESULT GetDeviceType(tagDEVICETYPE*) override { return E_NOTIMPL; }
  HRESULT SetCurrentPage(uint32_t index) override {
    page = index;
    return Log("SetCurrentPage " + std::to_string(index));
  }
  HRESULT GetCurrentPage(uint32_t* out) override {
    *out = page;
    return S_OK;
  }
  HRESULT SetClient(RECT*) override { return E_NOTIMPL; }
  HRESULT GetClient(RECT*) override { return E_NOTIMPL; }
  HRESULT GetDefaultMapper(IOrvMapper** out) override {
    if (!mapper) return E_NOTIMPL;
    // The caller receives a reference of its own to release; without this AddRef its release would
    // use up the one the test holds.
    mapper->AddRef();
    *out = mapper;
    return S_OK;
  }
  HRESULT CreateViewMapper(IOrvMapper**, int32_t) override { return E_NOTIMPL; }
  HRESULT Zoom(uint32_t mode, tagORVZOOMDATA* data) override {
    // The data is read as a zoom state in every mode, because Text puts it in the log line. Only a
    // restore stores it for GetZoomState; other modes leave the field as it was.
    const auto* state = reinterpret_cast<const tagORVZOOMSTATE*>(data);
    if (mode == kZoomRestore && state) zoom = *state;
    return Log("Zoom " + std::to_string(mode) + (state ? " " + Text(*state) : ""));
  }
  HRESULT GetZoomState(tagORVZOOMSTATE* out) override {
    *out = zoom;
    return S_OK;
  }
  HRESULT EnableScroll(HWND, int32_t, HWND, int32_t) override { return E_NOTIMPL; }
  HRESULT ScrollBy(SIZE*, int32_t) override { return E_NOTIMPL; }
  HRESULT ScrollEnd() override { return E_NOTIMPL; }
  HRESULT GetScrollData(tagSCROLLDATA*) override { return E_NOTIMPL; }
  HRESULT MapPoint(POINT*, tagFCPOINT*, void*, int32_t) override { return E_NOTIMPL; }
  HRESULT MapRect(RECT*, tagFCRECT*, void*, int32_t) override { return E_NOTIMPL; }
  HRESULT MapSize(SIZE*, tagFCSIZE*, void*, int32_t) override { return E_NOTIMPL; }
  HRESULT Update(RECT*, HRGN) override { return E_NOTIMPL; }
  HRESULT DrawDocument(RECT* area) override {
    // A null area is logged in words, so it cannot be confused with an empty rectangle.
    if (!area) return Log("DrawDocument all");
    return Log("DrawDocument " + std::to_string(area->left) + ' ' + std::to_string(area->top) + ' ' +
               std::to_string(area->right) + ' ' + std::to_string(area->bottom));
  }
  HRESULT Synchronize() override { return E_NOTIMPL; }
  HRESULT GetDrawContext(IOrvDrawContext**, int32_t, HDC) override { return E_NOTIMPL; }
  HRESULT ReleaseDrawContext(IOrvDrawContext*) override { return E_NOTIMPL; }
  HRESULT OnCoreNotify(uint32_t code, void*) override { return Log("OnCoreNotify " + std::to_string(code)); }

  // Formats as "flags:left,top,right,bottom". It is public and static so that a test can build the
  // line it expects without a view.
  static std::string Text(const tagORVZOOMSTATE& state) {
    return std::to_string(state.flags) + ':' + std::to_string(state.zoom.left) + ',' + std::to_string(state.zoom.top) +
           ',' + std::to_string(state.zoom.right) + ',' + std::to_string(state.zoom.bottom);
  }

 private:
  static std::string Hex(uint32_t value) {
    // The longest text is "0x", eight digits and the terminator, 11 bytes.
    char text[16];
    snprintf(text, sizeof text, "0x%X", value);
    return text;
  }
  // Answers S_OK even without a log, so that logging methods can return its result directly.
  HRESULT Log(const std::string& line) {
    if (log_) log_->push_back(name_ + ' ' + line);
    return S_OK;
  }

  std::string name_;
  // Borrowed: the log must outlive the view.
  std::vector<std::string>* log_;
  HWND window_;
};

}  // namespace kelvo::test
