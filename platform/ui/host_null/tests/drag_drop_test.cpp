// SPDX-License-Identifier: GPL-3.0-or-later
// OLE drag and drop over the process's windows, driven by scripted mouse and keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/ole.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"

namespace {

namespace null_host = kp::ui::null_host;

// Counts references like the real objects, never frees (it lives on the test's stack).
template <typename Interface>
class StackObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  // Starts at 0 because nobody owns the object through a reference; the tests read it to see that
  // what was taken was given back.
  ULONG references = 0;
};

// The standard behaviour: Escape or the right button cancels, releasing the left one drops.
class Source : public StackObject<IDropSource> {
 public:
  // The cancelling conditions come first, so left and right held together cancel. With no button
  // down, keys lacks MK_LBUTTON and the answer is a drop.
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape || (keys & MK_RBUTTON)) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD effect) override {
    // Kept in call order, so a test can compare the whole sequence of effects shown during a drag.
    feedback.push_back(effect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
  std::vector<DWORD> feedback;
};

// Records its calls as text; takes copies (or moves with Shift held).
class Target : public StackObject<IDropTarget> {
 public:
  explicit Target(std::string name) : name_(std::move(name)) {}
  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    // Held without a reference: it serves only for comparing which object arrived, not for using
    // it later.
    entered = data;
    return Answer("enter", keys, point, effect);
  }
  HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override { return Answer("over", keys, point, effect); }
  HRESULT DragLeave() override {
    calls->push_back(name_ + " leave");
    return S_OK;
  }
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    dropped = data;
    return Answer("drop", keys, point, effect);
  }
  // The fixture points both targets at one shared list before registering them, which makes the
  // order of calls across the two visible.
  std::vector<std::string>* calls = nullptr;
  IDataObject* entered = nullptr;
  IDataObject* dropped = nullptr;

 private:
  // On entry *effect holds what is allowed, and the mask narrows it to what this target wants.
  // Copy and move allowed without Shift gives 3 & 1 = 1, a copy; only move allowed gives 2 & 1 =
  // 0, no effect.
  HRESULT Answer(const char* what, DWORD keys, POINTL point, DWORD* effect) {
    calls->push_back(name_ + " " + what + " " + std::to_string(point.x) + "," + std::to_string(point.y));
    *effect &= (keys & MK_SHIFT) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    return S_OK;
  }
  std::string name_;
};

// The order of the members matters: the windows need the class that log_ registers, the two
// children need top_, and the data and targets must exist before a test body starts a drag. SetUp
// registers the targets on the children alone, so the strip of top_ above them accepts nothing.
class DragDrop : public testing::Test {
 protected:
  void SetUp() override {
    left_.calls = &calls_;
    right_.calls = &calls_;
    ASSERT_EQ(RegisterDragDrop(left_window_, &left_), S_OK);
    ASSERT_EQ(RegisterDragDrop(right_window_, &right_), S_OK);
  }
  void TearDown() override {
    RevokeDragDrop(left_window_);
    RevokeDragDrop(right_window_);
    // Takes both child windows with it, so they are revoked first, while their handles are still
    // valid.
    DestroyWindow(top_);
    // With the registrations revoked, a count other than 0 means that a drag or the registry kept
    // a reference.
    EXPECT_EQ(left_.references, 0u);
    EXPECT_EQ(right_.references, 0u);
  }
  // Scripted input that arrives while the drag's loop waits for it.
  static void Later(std::function<void()> input) { null_host::WhenIdle(std::move(input)); }
  HRESULT Drag(DWORD allowed, DWORD* effect) {
    return DoDragDrop(data_.Get(), &source_, allowed, effect);
  }

  null_host::Scope host_;
  kp::ui::null_host::MessageLog log_{L"DragDropLog"};
  // A 600x300 pop-up at (100, 100): a plain strip at the top (screen y 100 to 199), two target
  // children below it, x 100 to 399 and 400 to 699.
  HWND top_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 600, 300,
                              nullptr, nullptr, nullptr, nullptr);
  HWND left_window_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 0, 100, 300, 200,
                                      top_, nullptr, nullptr, nullptr);
  HWND right_window_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 300, 100, 300,
                                       200, top_, nullptr, nullptr, nullptr);
  std::vector<std::string> calls_;
  Target left_{"left"};
  Target right_{"right"};
  Source source_;
  kp::ComPtr<IDataObject> data_ = kp::ui::MakeItemsDataObject({{CF_UNICODETEXT, {}, {'h', 0, 0, 0, 0, 0, 0, 0}}});
};

TEST_F(DragDrop, DragAcrossTwoTargetsDropsOnTheSecond) {
  // y 150 lies in the strip, so the drag begins over no target and the first call recorded is the
  // enter at the next point.
  null_host::MouseDown({150, 150});
  Later([] { kp::ui::InjectMouseMove({160, 250}); });
  Later([] { kp::ui::InjectMouseMove({500, 250}); });
  Later([] { kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, {510, 260}); });
  // A value that no expected result has, so the check below shows that the call wrote the effect.
  DWORD effect = 99;
  EXPECT_EQ(Drag(DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  // The release at a new point goes straight to a drop, with no "over" before it, and the left
  // target hears its leave before the right one hears its enter.
  const std::vector<std::string> expected{"left enter 160,250", "left leave", "right enter 500,250",
                                          "right drop 510,260"};
  EXPECT_EQ(calls_, expected);
  EXPECT_EQ(right_.entered, data_.Get());
  EXPECT_EQ(right_.dropped, data_.Get());
  // Pressed over the strip: nothing to drop on there.
  EXPECT_EQ(source_.feedback, (std::vector<DWORD>{DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_COPY}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragDrop, ShiftChangesWhatTheTargetDoesAndTheEffectStaysWithinTheAllowed) {
  null_host::MouseDown({450, 250});
  // Arrives after the enter, which was answered with a copy; the later calls see MK_SHIFT and
  // answer with a move, and that last answer is the result.
  Later([] { kp::ui::InjectKey(VK_SHIFT, true); });
  Later([] { kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, {450, 250}); });
  DWORD effect = 0;
  EXPECT_EQ(Drag(DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_MOVE);
  // Were Shift still down, the target would answer the second drag with a move, which is allowed
  // there, and the refusal would not be tested.
  null_host::KeyUp(VK_SHIFT);

  // A target that wants to copy when only moving is allowed gets nothing.
  calls_.clear();
  null_host::MouseDown({450, 250});
  Later([] { kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, {450, 250}); });
  EXPECT_EQ(Drag(DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  // Allowed move and wanted copy share no bit, so the release ends in a leave instead of a drop,
  // though the result code still says the source dropped.
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(calls_, (std::vector<std::string>{"right enter 450,250", "right leave"}));
}

TEST_F(DragDrop, EscapeCancelsAndOutsideDropsNothing) {
  null_host::MouseDown({150, 250});
  Later([] { kp::ui::InjectMouseMove({160, 260}); });
  Later([] { kp::ui::InjectKey(VK_ESCAPE, true); });
  DWORD effect = 99;
  EXPECT_EQ(Drag(DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(calls_, (std::vector<std::string>{"left enter 150,250", "left over 160,260", "left leave"}));
  // The cancelled drag ended with Escape and the left button still down; both are let go so that
  // the next drag starts from a clean state.
  null_host::KeyUp(VK_ESCAPE);
  null_host::MouseUp({150, 250});

  // Released over the strip without a target, then with no button down at all.
  calls_.clear();
  null_host::MouseDown({150, 120});
  // The window spans x 100 to 699 and y 100 to 399, so this release is outside all of it.
  Later([] { kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, {1500, 900}); });
  EXPECT_EQ(Drag(DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  // Nothing is scripted here: the button is already up from the release before, so the source
  // answers with a drop without waiting for input.
  EXPECT_EQ(Drag(DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(DoDragDrop(nullptr, &source_, DROPEFFECT_COPY, &effect), E_INVALIDARG);
}

TEST_F(DragDrop, RegistryRefusesWhatItCannotHold) {
  EXPECT_EQ(RegisterDragDrop(left_window_, &right_), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RegisterDragDrop(nullptr, &right_), DRAGDROP_E_INVALIDHWND);
  EXPECT_EQ(RegisterDragDrop(top_, nullptr), E_INVALIDARG);
  EXPECT_EQ(RevokeDragDrop(top_), DRAGDROP_E_NOTREGISTERED);
  // Still the one reference from SetUp: the refused second registration did not disturb the first.
  EXPECT_EQ(left_.references, 1u);
}

TEST_F(DragDrop, AnotherProgramsDragReachesTheTargetsAsItems) {
  const std::vector<uint8_t> text = {'x', 0, 0, 0, 0, 0, 0, 0};
  // Counts how often the items are fetched, which a host may find costly while the pointer only
  // moves.
  int asked = 0;
  const auto items = [&] {
    ++asked;
    return std::vector<kp::ui::ClipboardItem>{
        {CF_UNICODETEXT, {}, text}, {0, L"Kelvo Test Format", {1, 2, 3}}, {0, L"Kelvo Empty Format", {}}};
  };
  EXPECT_EQ(kp::ui::HostDragOver({150, 250}, 0, DROPEFFECT_COPY, items), DROPEFFECT_COPY);
  EXPECT_EQ(kp::ui::HostDragOver({450, 250}, 0, DROPEFFECT_COPY, items), DROPEFFECT_COPY);
  EXPECT_EQ(kp::ui::HostDrop({450, 260}, 0, DROPEFFECT_COPY, items), DROPEFFECT_COPY);
  // Three calls, one fetch: the items got at the first drag-over serve the move to the other
  // target and the drop as well.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"left enter 150,250", "left leave", "right enter 450,250",
                                              "right drop 450,260"}));
  // A drag that leaves the windows asks for its data afresh next time.
  EXPECT_EQ(kp::ui::HostDragOver({450, 250}, 0, DROPEFFECT_LINK, items), DROPEFFECT_NONE);
  // The target wants a copy and only a link was offered, so the effect came to none; it was
  // entered all the same and is therefore owed a leave.
  kp::ui::HostDragLeave();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(calls_.back(), "right leave");
  // The dropped data object was a copy of the items, now released; a fresh one shows them.
  const std::vector<kp::ui::ClipboardItem> back = kp::ui::DataObjectItems(kp::ui::MakeItemsDataObject(items()).Get());
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].bytes, text);
  // The named formats went in with the number 0, so the name is what identifies them on the way
  // back.
  EXPECT_EQ(back[1].name, L"Kelvo Test Format");
  EXPECT_EQ(back[1].bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(back[2].name, L"Kelvo Empty Format");
  EXPECT_TRUE(back[2].bytes.empty());  // an empty item stays empty, with no stray byte
}

TEST(DragImage, TravelsInTheDataObject) {
  // A data object that keeps what is set into it: the items object refuses SetData, so a
  // small recorder stands in.
  class Keeper : public StackObject<IDataObject> {
   public:
    // Also right when nothing was set: a zeroed medium has no storage type, and releasing it does
    // nothing.
    ~Keeper() { ReleaseStgMedium(&kept); }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
      if (format->cfFormat != cf || !kept.hGlobal) return DV_E_FORMATETC;
      const size_t size = GlobalSize(kept.hGlobal);
      medium->tymed = TYMED_HGLOBAL;
      // The caller gets a block of its own, since it will free what it receives; handing out the
      // kept handle would free that one twice.
      medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE, size);
      std::memcpy(GlobalLock(medium->hGlobal), GlobalLock(kept.hGlobal), size);
      GlobalUnlock(medium->hGlobal);
      GlobalUnlock(kept.hGlobal);
      // Null tells ReleaseStgMedium to free the memory handle itself rather than call back to an
      // owner.
      medium->pUnkForRelease = nullptr;
      return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
      // With release set, ownership of the medium passes to this object, so copying the structure
      // is enough and the destructor does the freeing.
      EXPECT_TRUE(release);
      cf = format->cfFormat;
      kept = *medium;
      return S_OK;
    }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    CLIPFORMAT cf = 0;
    STGMEDIUM kept{};
  } keeper;

  BITMAPINFO info{};
  // The negative height makes the rows run from the top down, in the same order as the array
  // below.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const uint32_t pixels[6] = {0x80800000, 0xFF00FF00, 0, 0x40000040, 0xFFFFFFFF, 0x01010101};
  // Three 32-bit pixels a row need no padding, so the 2 rows are 24 bytes, exactly the size of the
  // array.
  std::memcpy(bits, pixels, sizeof pixels);
  kp::ComPtr<IDragSourceHelper> helper;
  ASSERT_EQ(CreateDragSourceHelper(helper.Put()), S_OK);
  SHDRAGIMAGE image{{3, 2}, {1, 1}, bitmap, CLR_INVALID};
  ASSERT_EQ(helper->InitializeFromBitmap(&image, &keeper), S_OK);
  DeleteObject(bitmap);  // the helper took a copy
  kp::ui::DragImageHeader header{};
  std::vector<uint32_t> read;
  // Reads through the keeper's GetData, so the image makes the full trip from SetData into a
  // medium and back.
  ASSERT_TRUE(kp::ui::ReadDragImage(&keeper, &header, &read));
  EXPECT_EQ(header.size.cx, 3);
  EXPECT_EQ(header.offset.y, 1);
  // Compares order as well as values: rows turned upside down would begin with the fourth pixel.
  EXPECT_EQ(read, std::vector<uint32_t>(std::begin(pixels), std::end(pixels)));
  EXPECT_EQ(helper->InitializeFromWindow(nullptr, nullptr, &keeper), E_NOTIMPL);
}

}  // namespace
