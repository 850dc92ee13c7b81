// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of one step that changed every pixel of a 24-megapixel photo in the image
// editor's document, against a memcpy of the photo's 72 MB in the same run: a step puts back
// shared tile references, so it should cost far less than copying the pixels once. Best of
// five; prints milliseconds and ours/peer. The goal is under 50 ms for each. Run from the
// optimised build: build-rel/bench/undo_step_bench.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "kba/kim.h"
#include "klu/editor/image_document.h"
#include "platform/ui/host_null.h"

namespace {

const int kWidth = BenchWork(6000, 600);
const int kHeight = BenchWork(4000, 400);
const int kRounds = BenchWork(5, 1);

// An owner with one tool, which every step keeps.
class BenchOwner : public IKluDocumentOwner {
 public:
  explicit BenchOwner(std::wstring scratch) { options_.scratchFolder = std::move(scratch); }
  SKluDocumentOptions DocumentOptions() override { return options_; }
  void NotifyToolsDocumentChanged(int, int) override {}
  void ShowImageInfo() override {}
  void UpdateTitle() override {}
  void UpdateCapabilities() override {}
  void ZoomToFit() override {}
  bool IsToolAvailable(int) override { return true; }
  int CurrentToolId() override { return 1; }
  void SelectTool(int) override {}
  void WriteToolGeometry(SKluToolState&) override {}
  void RestoreToolGeometry(const SKluToolState&) override {}
  void SyncLayerOptions() override {}
  void RefreshFilterDialogMask() override {}
  int MaskFeather() override { return 0; }
  std::wstring DocumentFilePath() override { return {}; }
  void OnEngineCallback(ETIECallbackReason, void*) override {}
  HWND DocumentWindow() override { return nullptr; }
  void ShowMessage(unsigned) override {}
  void SetFilePath(const wchar_t*) override {}

 private:
  SKluDocumentOptions options_;
};

HIMAGE Photo() {
  const HIMAGE image = KimCreateImageEx(kWidth, kHeight, 24, 0, 0);
  BYTE* bits = KIMGetBits(image);
  const size_t size = static_cast<size_t>(KIMGetScanBytes(image)) * kHeight;
  for (size_t i = 0; i < size; ++i) bits[i] = static_cast<BYTE>(i * 2654435761u >> 24);
  return image;
}

}  // namespace

int main() {
  const std::filesystem::path scratch = BenchFolder() / "scratch";
  std::filesystem::create_directories(scratch);
  kp::ui::null_host::Scope host;
  BenchOwner owner(scratch.wstring() + L"/");
  double undo = 1e30, redo = 1e30, peer = 0;
  {
    CKluImageDocument document(&owner);
    if (document.AttachImage(Photo()) != S_OK) return 1;
    // One step that rewrites every pixel.
    std::vector<uint8_t> rows(static_cast<size_t>(kWidth) * kHeight * 3, 0x5A);
    STIEImageDataBufferEx buffer = PackedBuffer(rows.data(), kWidth, kHeight, TIEImageBufferType_BGR8);
    CKluImageDocument::EditTransaction* edit = nullptr;
    if (document.BeginEdit(&edit, KluChange_Image) != S_OK || document.BackgroundImage_Update(edit, &buffer) != S_OK ||
        document.CommitEdit(&edit, L"Fill") != S_OK) {
      return 1;
    }
    // The pixel in the middle after each move tells that the step really came back.
    const auto middle = [&document] {
      uint8_t pixel[3] = {};
      STIEImageDataBufferEx one;
      one.nWidth = one.nHeight = 1;
      one.eType = TIEImageBufferType_BGR8;
      one.nStride = 3;
      one.pData = pixel;
      one.ptPosition = POINT{kWidth / 2, kHeight / 2};
      document.CopyBackgroundTo(&one);
      return pixel[0];
    };
    for (int round = 0; round < kRounds; ++round) {
      undo = std::min(undo, BestOfMs(1, [&] { document.UndoSteps(1); }));
      if (middle() == 0x5A) return 1;
      redo = std::min(redo, BestOfMs(1, [&] { document.RedoSteps(1); }));
      if (middle() != 0x5A) return 1;
    }
    std::vector<uint8_t> target(rows.size());
    peer = BestOfMs(kRounds, [&] {
      memcpy(target.data(), rows.data(), rows.size());
      rows[target[rows.size() / 2] % rows.size()] ^= 1;
    });
    document.Close();
  }
  std::printf("undo of a %d x %d step: %.2f ms, redo %.2f ms; memcpy of %.0f MB: %.2f ms; ours/peer %.2f, %.2f\n",
              kWidth, kHeight, undo, redo, kWidth * kHeight * 3 / 1e6, peer, undo / peer, redo / peer);
  return 0;
}
