// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of blur (with its centre picked in the preview), canvas size, convolution and crop.
#include <cmath>
#include <new>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/corner_control.h"
#include "klu/controls/values/angle_ctrl.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/pages/simple_page.h"
#include "klu/filters/pages/simple_page_groups.h"

namespace {

using enum PageControl;
using enum PageHandler;
using P = CSimpleFilterPage;

// The current image's sides from the queue's context, 0 and 0 without an image.
void ContextSize(CFilterQueue* queue, int* width, int* height) {
  *width = *height = 0;
  // A zero return counts as a failed lookup, so the side goes back to 0 whatever the call left in
  // it. The canvas page takes 0 as an unknown size.
  if (queue->GetContextInt(L"ImageWidth", width) == 0) *width = 0;
  if (queue->GetContextInt(L"ImageHeight", height) == 0) *height = 0;
}

// ---- Blur ----

constexpr int kCentrePick = 20869;
constexpr UINT kPickerBitmap = 4031;

// Types 4 and 5 are the ones with a centre. The rules of X, Y and the pick button use this test,
// and so does UpdateControls to end a running pick.
bool Radial(const P& p) { return p.Int(L"Type") == 4 || p.Int(L"Type") == 5; }
const PageParam kBlur[] = {
    {.key = L"Type", .control = Combo, .id = 20866, .handler = ModeChanged},
    {.key = L"Blur", .control = Slider, .id = 20862, .minimum = 0, .maximum = 50, .format = L"%3.0f",
     .flags = ESF_EDIT, .handler = ModeChanged},
    {.key = L"Angle", .control = Angle, .id = 20863, .minimum = 0, .maximum = 180, .flags = CExtAngleCtrl::kHalfCircle,
     .handler = ModeChanged},
    {.key = L"HQ", .control = Check, .id = 20864, .handler = ModeChanged},
    {.key = L"X", .control = Slider, .id = 20867, .minimum = 0, .maximum = 100, .format = L"%3.0f%%",
     .flags = ESF_EDIT, .handler = ModeChanged},
    {.key = L"Y", .control = Slider, .id = 20868, .minimum = 0, .maximum = 100, .format = L"%3.0f%%",
     .flags = ESF_EDIT, .handler = ModeChanged},
    {.key = L"SelectionOnly", .control = Check, .id = 20865, .handler = ModeChanged},
};
// Each rule ties a control's id to the settings under which it applies. With Type 4 that is HQ,
// the selection check, both centre sliders and the pick button, but not the angle, which needs
// Type 3. With Type 0 none of these rules holds.
const PageRule kBlurRules[] = {
    {20863, [](const P& p) { return p.Int(L"Type") == 3; }},
    {20864, [](const P& p) { return p.Int(L"Type") == 1 || Radial(p); }},
    {20865, [](const P& p) { return p.Int(L"Type") != 0; }},
    {20867, Radial},
    {20868, Radial},
    {kCentrePick, Radial},
};
const SimplePageTable kBlurTable{3108, kBlur, kBlurRules};

// Adds a centre picked in the preview to the table page. The button's check mark is the record of
// whether a pick is running, so the mark and the pick must be changed together.
class CBlurFilterPage : public CSimpleFilterPage {
 public:
  CBlurFilterPage() : CSimpleFilterPage(kBlurTable) {}

  BOOL OnInitDialog() override {
    if (!CSimpleFilterPage::OnInitDialog()) return FALSE;
    if (centrePick_.SubclassDlgItem(kCentrePick, this)) centrePick_.SetBitmaps(kPickerBitmap, RGB(0, 255, 0), FALSE, FALSE);
    // The pick button has its window only now, and UpdateControls skips the button before that, so
    // the state is worked out once more.
    UpdateControls();
    return TRUE;
  }

  void OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t*) override {
    width_ = KIMWidth(source);
    height_ = KIMHeight(source);
  }

  // The centre in percent of the image's sides, rounded half away from zero.
  void OnPreviewPoint(int x, int y) override {
    // Without an image size there is nothing to take a percentage of, and the divisions below
    // would be by zero.
    if (width_ == 0 || height_ == 0) return;
    // In an image 400 wide, x = 150 is 37.5 percent and is stored as 38.
    SetInt(L"X", static_cast<int>(std::lround(x * 100.0 / width_)));
    SetInt(L"Y", static_cast<int>(std::lround(y * 100.0 / height_)));
    // The new centre goes into the sliders before the commit, so that a later read of the controls
    // does not bring the old one back.
    UpdateData(FALSE);
    UpdateControls();
    CommitChange(0);
  }

  // Picking the centre ends when the blur has none.
  void UpdateControls() override {
    CSimpleFilterPage::UpdateControls();
    // This can run while the dialog or the button has no window yet; there is no pick to end then.
    if (m_hWnd == nullptr || Radial(*this) || centrePick_.m_hWnd == nullptr) return;
    centrePick_.SetCheck(0);
    EndColorPick();
  }

 protected:
  void OnOwnCommand(UINT id, int code) override {
    if (id != kCentrePick || code != BN_CLICKED) return;
    // A click while a pick is running cancels it; otherwise the click starts one.
    if (centrePick_.GetCheck() != 0) {
      centrePick_.SetCheck(0);
      EndColorPick();
      return;
    }
    centrePick_.SetCheck(1);
    BeginColorPick();
    SetPickRawPoint(1);
  }

 private:
  CKBitmapButton centrePick_;
  int width_ = 0, height_ = 0;
};

// ---- Canvas: an absolute size or a change of size ----

constexpr int kRelative = 20872;

// Width and Height reach below zero because with Relative set they are changes of size, and a
// negative change shrinks the canvas.
const PageParam kCanvas[] = {
    {.key = L"Width", .control = Spin, .id = 20875, .minimum = -65536, .maximum = 65536, .format = L"%.0f"},
    {.key = L"Height", .control = Spin, .id = 20874, .minimum = -65536, .maximum = 65536, .format = L"%.0f"},
    {.key = L"Anchor", .control = Corner, .id = 20871},
    {.key = L"Relative", .control = Check, .id = kRelative, .handler = Own},
    {.key = L"Color", .type = PageValue::Colour, .control = Colour, .id = 20873},
};
const SimplePageTable kCanvasTable{3110, kCanvas};

// Keeps the image's sides beside the table's fields, since both the defaults and the switch
// between absolute and relative sizes are worked out from them. They come from the queue's context
// on a load and from the source image later.
class CCanvasFilterPage : public CSimpleFilterPage {
 public:
  CCanvasFilterPage() : CSimpleFilterPage(kCanvasTable) {}

  void OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t*) override {
    // With no image the sides known so far stay in use.
    if (source == 0) return;
    width_ = KIMWidth(source);
    height_ = KIMHeight(source);
  }

  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override {
    // The sides come first, because AdaptAfterLoad works from them and must not see those of an
    // earlier queue.
    ContextSize(queue, &width_, &height_);
    CSimpleFilterPage::LoadFromElement(queue, position, defaults, fit);
  }

 protected:
  // The defaults and a fit take the image's size, or no change of it.
  void AdaptAfterLoad(CFilterQueue* queue, int position, int defaults, int fit) override {
    // A plain load keeps the stored size, and so does an unknown image size.
    if ((defaults == 0 && fit == 0) || width_ <= 0 || height_ <= 0) return;
    const bool relative = Int(L"Relative") != 0;
    SetInt(L"Width", relative ? 0 : width_);
    SetInt(L"Height", relative ? 0 : height_);
    // The adapted size is written to the element as well, so that the element and the page agree
    // without waiting for an edit.
    queue->SetIntParam(position, L"Width", Int(L"Width"));
    queue->SetIntParam(position, L"Height", Int(L"Height"));
  }

  // Switching turns an absolute size into a change of size and back.
  void OnOwnCommand(UINT id, int code) override {
    if (id != kRelative || code != BN_CLICKED) return;
    UpdateData(TRUE);
    // After the read above, Relative holds the new state of the check, so ticking it subtracts the
    // image's sides and clearing it adds them. For an 800 x 600 image, 1000 x 600 becomes 200 x 0
    // and turns back into 1000 x 600.
    const int sign = Int(L"Relative") != 0 ? -1 : 1;
    SetInt(L"Width", Int(L"Width") + sign * width_);
    SetInt(L"Height", Int(L"Height") + sign * height_);
    UpdateData(FALSE);
    CommitChange(0);
  }

 private:
  int width_ = 0, height_ = 0;
};

// ---- Convolution: a 5 x 5 kernel ----

const PageParam kConvolve[] = {
    {.key = L"AutoScale", .control = Check, .id = 20917, .handler = ModeChanged, .readsDefaults = false},
    {.key = L"Scale", .type = PageValue::Float, .control = Spin, .id = 20944, .minimum = 1, .maximum = 9999,
     .format = L"%4.2f", .readsDefaults = false},
    {.key = L"Offset", .type = PageValue::Float, .control = Spin, .id = 20943, .minimum = -9999, .maximum = 9999,
     .format = L"%4.0f", .readsDefaults = false},
#define KELVO_KERNEL_CELL(r, c)                                                                                  \
  {.key = L"E" #r #c, .type = PageValue::Float, .control = Spin, .id = 20918 + 5 * (r) + (c), .minimum = -9999, \
   .maximum = 9999, .format = L"%4.2f", .readsDefaults = false}
#define KELVO_KERNEL_ROW(r) \
  KELVO_KERNEL_CELL(r, 0), KELVO_KERNEL_CELL(r, 1), KELVO_KERNEL_CELL(r, 2), KELVO_KERNEL_CELL(r, 3), KELVO_KERNEL_CELL(r, 4)
    KELVO_KERNEL_ROW(0), KELVO_KERNEL_ROW(1), KELVO_KERNEL_ROW(2), KELVO_KERNEL_ROW(3), KELVO_KERNEL_ROW(4),
#undef KELVO_KERNEL_ROW
#undef KELVO_KERNEL_CELL
};
// The scale can be typed in only while it is not worked out automatically.
const PageRule kConvolveRules[] = {{20944, [](const P& p) { return p.Int(L"AutoScale") == 0; }}};

// ---- Crop: the size, its alignment and a kept aspect ratio ----

constexpr int kCropWidth = 20487, kCropHeight = 20486, kKeepAspect = 20945, kAlignRow = 2;
// The alignment code the element stores for each corner position, and back.
constexpr int kCodeOfPosition[9] = {1, 2, 3, 7, 0, 8, 4, 5, 6};
// The two tables must stay inverses of each other, or a load followed by a save would move the
// alignment. Position 3 is stored as code 7, and entry 7 here is 3 again.
constexpr int kPositionOfCode[9] = {4, 0, 1, 2, 6, 7, 8, 3, 5};

// StoredInt recognises Align by its row, so kAlignRow must follow when entries are added or moved:
// Width is row 0, Height 1 and Align 2.
const PageParam kCrop[] = {
    {.key = L"Width", .control = Spin, .id = kCropWidth, .minimum = 1, .maximum = 65536, .format = L"%.0f",
     .handler = Own},
    {.key = L"Height", .control = Spin, .id = kCropHeight, .minimum = 1, .maximum = 65536, .format = L"%.0f",
     .handler = Own},
    {.key = L"Align", .control = Corner, .id = 20473},
    {.key = L"KeepAspect", .control = Check, .id = kKeepAspect, .handler = Own},
};
const SimplePageTable kCropTable{3117, kCrop};

// The Align field holds a corner position while the element holds a code. AdaptAfterLoad converts
// on the way in and StoredInt on the way out. aspect_ is the width divided by the height that
// Follow keeps.
class CCropFilterPage : public CSimpleFilterPage {
 public:
  CCropFilterPage() : CSimpleFilterPage(kCropTable) {}

  BOOL OnInitDialog() override {
    if (!CSimpleFilterPage::OnInitDialog()) return FALSE;
    TakeAspect();
    return TRUE;
  }

  void OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t*) override {
    const int w = KIMWidth(source), h = KIMHeight(source);
    // A 3000 x 2000 image gives 1.5. The fallback of 1.0 also avoids dividing by a height of 0.
    aspect_ = w > 0 && h > 0 ? static_cast<double>(w) / h : 1.0;
  }

 protected:
  int StoredInt(size_t row) const override {
    const int value = CSimpleFilterPage::StoredInt(row);
    if (row != kAlignRow) return value;
    // A position outside the table is stored as 0, the code of position 4.
    return value >= 0 && value < 9 ? kCodeOfPosition[value] : 0;
  }

  // The stored code becomes a corner position; the defaults and a fit take the image's size.
  void AdaptAfterLoad(CFilterQueue* queue, int, int defaults, int fit) override {
    // This stands before the early return because a plain load brings in a code too. It must run
    // once per load: a second pass would take the position for a code. Code 7 becomes position 3,
    // and an unknown code becomes 4.
    const int code = Int(L"Align");
    SetInt(L"Align", code >= 0 && code < 9 ? kPositionOfCode[code] : 4);
    if (defaults == 0 && fit == 0) return;
    int w = 0, h = 0;
    ContextSize(queue, &w, &h);
    SetInt(L"Width", w);
    SetInt(L"Height", h);
    TakeAspect();
  }

  void OnOwnCommand(UINT id, int code) override {
    if (id == kCropWidth && code == EN_CHANGE) return Follow(kCropHeight);
    if (id == kCropHeight && code == EN_CHANGE) return Follow(kCropWidth);
    if (id != kKeepAspect || code != BN_CLICKED) return;
    UpdateData(TRUE);
    // Ticking the check fits the height to the present width at once. Clearing it leaves both
    // sides alone, and Follow just commits.
    Follow(kCropHeight);
  }

 private:
  void TakeAspect() {
    // A height of 0 gives no ratio, so the former one stays.
    if (Int(L"Height") != 0) aspect_ = static_cast<double>(Int(L"Width")) / Int(L"Height");
  }

  // With the aspect kept, the other side follows the one changed.
  void Follow(int other) {
    CExtSpinEdit *width = Spin(L"Width"), *height = Spin(L"Height");
    // The check is read from the field but the sides straight from their controls, so after a
    // click on the check UpdateData must run before this.
    if (Int(L"KeepAspect") != 0 && width != nullptr && height != nullptr && aspect_ > 0) {
      // With a ratio of 1.5, a width of 100 gives a height of 67, and a height of 100 gives a
      // width of 150.
      if (other == kCropHeight) height->SetValue(static_cast<float>(std::lround(width->GetValue() / aspect_)));
      if (other == kCropWidth) width->SetValue(static_cast<float>(std::lround(height->GetValue() * aspect_)));
    }
    // Both sides have the Own handler, so their edits are committed here, whether or not the
    // aspect is kept.
    CommitChange(0);
  }

  double aspect_ = 1.0;
};

const SimplePageTable kTablePages[] = {{3116, kConvolve, kConvolveRules}};

}  // namespace

// The three pages with behaviour of their own are made here by class; the convolution page needs
// nothing beyond its table and rules.
CFilterPage2* CreateBlurToCropPage(UINT templateId) {
  if (templateId == 3108) return new (std::nothrow) CBlurFilterPage;
  if (templateId == 3110) return new (std::nothrow) CCanvasFilterPage;
  if (templateId == 3117) return new (std::nothrow) CCropFilterPage;
  return CreateTablePage(kTablePages, templateId);
}
