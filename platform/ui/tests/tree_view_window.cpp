// SPDX-License-Identifier: GPL-3.0-or-later
// A tree view in a real window on the desktop, renamed by input that goes through the X
// server as a user's would: the label of the selected folder is clicked, which opens its
// label edit once the double-click time has passed, a new name is typed and Enter pressed.
// The folders are put in order by a callback first, and the selected one carries an overlay
// over its image. The screen is photographed while the edit is open. Checks that the end of
// the edit told the typed name and that the accepted name became the label. Exits 0 only
// when every check passes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxtree.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/image_list.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/user.h"

namespace {

constexpr int kTreeId = 401;
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 200;
constexpr int kPatience = 8;
constexpr int kMinColours = 16;
constexpr unsigned kReturnKey = 0xFF0D;
constexpr wchar_t kTypedName[] = L"Harbour at dawn";
constexpr int kIconSize = 16;

kp::ui::DialogSpec TreeTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
  spec.x = 40;
  spec.y = 30;
  spec.cx = 200;
  spec.cy = 150;
  spec.title = L"Folders";
  spec.items = {
      kp::ui::DialogItem(WC_TREEVIEWW, L"", kTreeId,
                         TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS |
                             TVS_TRACKSELECT | WS_BORDER | WS_TABSTOP,
                         7, 7, 186, 112),
      kp::ui::DialogItem(WC_BUTTONW, L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 143, 127, 50, 14),
  };
  return spec;
}

// An image of the list: an opaque square of `colour` (0xRRGGBB) within `area`, clear around it.
void AddSquare(HIMAGELIST images, RECT area, uint32_t colour) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, kIconSize, -kIconSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      pixels[y * kIconSize + x] = inside ? 0xFF000000u | colour : 0;
    }
  }
  ImageList_Add(images, bitmap, nullptr);
  DeleteObject(bitmap);
}

int CompareYears(LPARAM first, LPARAM second, LPARAM) { return static_cast<int>(first - second); }

class TreeDialog : public ScriptTimerDialog<TreeDialog> {
 public:
  explicit TreeDialog(std::string screenshot)
      : ScriptTimerDialog<TreeDialog>(*this, kTickTimer), screenshot_(std::move(screenshot)) {}
  ~TreeDialog() override {
    if (images_) ImageList_Destroy(images_);
  }

  void Start(HWND) {
    tree_.SubclassDlgItem(kTreeId, this);
    Fill();
    SetTimer(kTickTimer, kTickMs, nullptr);
    steps_.SetSteps({
        {"click the selected folder's label", [this] { kp::ui::qt_host::FakeClick(LabelPoint()); },
         [this] { return tree_.GetEditControl() != nullptr; }},
        // Typed over the whole old name, and only while the edit still shows it: a second typing
        // would append, and a late click may have put the caret into the name.
        {"type a new name",
         [this] {
           const CEdit* edit = tree_.GetEditControl();
           if (!edit || WindowTextOf(edit->m_hWnd) != L"Summer") return;
           ::SendMessageW(edit->m_hWnd, EM_SETSEL, 0, -1);
           kp::ui::qt_host::FakeTyping(kTypedName);
         },
         [this] { return tree_.GetEditControl() && WindowTextOf(tree_.GetEditControl()->m_hWnd) == kTypedName; }},
        {"photograph the open edit", [this] { PhotographScreen(screenshot_, kMinColours, failures); },
         [] { return true; }},
        {"press Enter",
         [this] {
           if (tree_.GetEditControl()) kp::ui::qt_host::FakeKey(kReturnKey);
         },
         [this] { return !tree_.GetEditControl() && told_ == kTypedName; }},
        {"press OK", [this] { kp::ui::qt_host::FakeClick(CentreOf(::GetDlgItem(m_hWnd, IDOK))); },
         [] { return false; }},
    });
  }

  void Tick() {
    if (steps_.Tick()) return;
    KillTimer(kTickTimer);
    for (const std::string& failure : steps_.Unfinished()) failures.push_back(failure);
    EndDialog(IDCANCEL);
  }

  // What the end of the label edit and the tree told, checked once the dialog has ended.
  void Check() {
    if (begun_ != 1) failures.push_back("the label edit began " + std::to_string(begun_) + " times");
    if (told_ != kTypedName) failures.push_back("the end of the label edit did not tell the typed name");
    if (label_ != kTypedName) failures.push_back("the accepted name did not become the label");
    if (order_ != std::vector<std::wstring>{L"2024", L"Summer", L"2025"}) {
      failures.push_back("the folders were not put in order by the callback");
    }
  }

  std::vector<std::string> failures;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_NOTIFY) return ScriptTimerDialog<TreeDialog>::WindowProc(message, wParam, lParam);
    const auto& notice = *reinterpret_cast<const NMTVDISPINFOW*>(lParam);
    if (notice.hdr.code == TVN_BEGINLABELEDITW) ++begun_;
    if (notice.hdr.code != TVN_ENDLABELEDITW) return 0;
    told_ = notice.item.pszText ? notice.item.pszText : L"";
    return TRUE;
  }
  void OnOK() override {
    label_ = tree_.GetItemText(summer_).GetString();
    CDialog::OnOK();
  }

 private:
  void Fill() {
    images_ = ImageList_Create(kIconSize, kIconSize, ILC_COLOR32 | ILC_MASK, 2, 0);
    AddSquare(images_, RECT{1, 3, 15, 14}, 0xE0B040u);
    AddSquare(images_, RECT{0, 9, 7, 16}, 0x2060E0u);
    ImageList_SetOverlayImage(images_, 1, 1);
    tree_.SetImageList(images_, TVSIL_NORMAL);
    const HTREEITEM root = tree_.InsertItem(L"Photos", 0, 0);
    for (const auto& [name, year] : {std::pair{L"2025", 2025}, std::pair{L"2024", 2024}, std::pair{L"Summer", 2024}}) {
      const HTREEITEM item = tree_.InsertItem(name, 0, 0, root);
      tree_.SetItemData(item, static_cast<DWORD_PTR>(year));
      if (std::wstring_view(name) == L"Summer") summer_ = item;
    }
    TVSORTCB sort{root, &CompareYears, 0};
    tree_.SortChildrenCB(&sort);
    for (HTREEITEM child = tree_.GetChildItem(root); child; child = tree_.GetNextSiblingItem(child)) {
      order_.push_back(tree_.GetItemText(child).GetString());
    }
    tree_.SetItemState(summer_, INDEXTOOVERLAYMASK(1), TVIS_OVERLAYMASK);
    tree_.Expand(root, TVE_EXPAND);
    tree_.SelectItem(summer_);
  }

  POINT LabelPoint() const {
    RECT label{};
    tree_.GetItemRect(summer_, &label, TRUE);
    return ScreenPoint(tree_.m_hWnd, label.left + 6, (label.top + label.bottom) / 2);
  }

  const std::string screenshot_;
  CTreeCtrl tree_;
  HIMAGELIST images_ = nullptr;
  HTREEITEM summer_ = nullptr;
  StepScript steps_{kMaxTicks, kPatience};
  int begun_ = 0;
  std::wstring told_;
  std::wstring label_;
  std::vector<std::wstring> order_;
};

int Run(const std::string& screenshot) {
  kp::ui::qt_host::Scope host;
  TreeDialog dialog(screenshot);
  const int status = RunScriptedDialog("tree_view_window", dialog, TreeTemplate(), [&] {
    dialog.Check();
    return dialog.failures;
  });
  return status;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "tree_view_window", Run); }
