// SPDX-License-Identifier: GPL-3.0-or-later
// A thousand characters typed into a text frame through the text object tool's in-place editor
// (each one a character event to the document's tool host, then the edit written back to the
// object in one step), beside the same text set into the same kind of frame in one call (a text
// record sent to the selection). Both run on a real page document with a view on a window of
// the headless host, and both end once the view has drawn the result. The counters are the
// document's drawings: typing draws only the editor's own text, never the document. Run from
// the optimised build: build-release/bench/text_typing_bench.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "kba/orv_transport.h"
#include "kba/vector/tools/tests/text_tool_fixture.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/win/text.h"

namespace {

const int kCharacters = BenchWork(1000, 50);
// The transport's text record (the selected text objects take its text) and the write mode that
// applies a record to the selection.
constexpr uint32_t kRecordSetText = 62;
constexpr uint32_t kWriteModeSelection = 1;

// The typed text: words of a caption, with spaces, as a user types them.
std::wstring Typed() {
  const std::wstring words = L"Evening light over the harbour, boats coming home. ";
  std::wstring text;
  while (text.size() < static_cast<size_t>(kCharacters)) text += words;
  text.resize(static_cast<size_t>(kCharacters));
  return text;
}

// The text tools' set-up (a document, its view, its tool host) outside a test run.
class TypingRig : public kelvo::test::TextToolTest {
 public:
  TypingRig() { SetUp(); }
  ~TypingRig() override { TearDown(); }
  void TestBody() override {}

  // The frame's text typed in the editor and written back when the editor commits.
  void TypeIntoNewFrame(benchmark::State& state, const std::wstring& text) {
    state.PauseTiming();
    CTextShapeTool* tool = StartOnNewFrame(kTextModeEdit);
    styles_.drawn = 0;
    state.ResumeTiming();
    for (wchar_t c : text) Key(kToolChar, static_cast<uint32_t>(c));
    host_->OnEvent(nullptr, 14, nullptr);
    Settle();
    state.PauseTiming();
    drawn_ += styles_.drawn;
    host_->RemoveTool(tool);
    tool->Release();
    ClearPage();
    state.ResumeTiming();
  }
  // The same text sent to the selected new frame as one text record.
  void SetIntoNewFrame(benchmark::State& state, const std::wstring& text) {
    state.PauseTiming();
    MakeTextFrame();
    Settle();
    styles_.drawn = 0;
    state.ResumeTiming();
    SendText(text);
    Settle();
    state.PauseTiming();
    drawn_ += styles_.drawn;
    ClearPage();
    state.ResumeTiming();
  }
  long Drawn() const { return drawn_; }

 private:
  void SendText(const std::wstring& text) {
    IOrvTransportCore* core = nullptr;
    void* channel = nullptr;
    if (FAILED(document_->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core))) ||
        FAILED(core->OpenDocumentChannel(&channel))) {
      std::abort();
    }
    const std::u16string units = kp::WideToUtf16(text);
    std::vector<uint8_t> bytes(sizeof(tagORVTRANSPORTHEADER_RT) + 2 * (units.size() + 1), 0);
    auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data());
    record->size = static_cast<uint32_t>(bytes.size());
    record->type = kRecordSetText;
    record->id = kNoStyle;
    std::memcpy(bytes.data() + sizeof(tagORVTRANSPORTHEADER_RT), units.data(), 2 * units.size());
    if (FAILED(core->SendRecord(record, kWriteModeSelection, channel))) std::abort();
    core->CloseChannel(channel, 0);
    core->Release();
  }
  // The frame made for the run, still selected, goes again.
  void ClearPage() {
    IOrvSelection* selection = nullptr;
    if (SUCCEEDED(document_->GetSelection(&selection))) {
      selection->DeleteObjects();
      selection->Release();
    }
    Settle();
  }
  long drawn_ = 0;
};

void Report(benchmark::State& state, const TypingRig& rig) {
  state.counters["characters"] = kCharacters;
  state.counters["document_draws_per_run"] =
      benchmark::Counter(static_cast<double>(rig.Drawn()) / static_cast<double>(state.iterations()));
}

void BM_TypeIntoTextFrame(benchmark::State& state) {
  TypingRig rig;
  const std::wstring text = Typed();
  for (auto _ : state) rig.TypeIntoNewFrame(state, text);
  Report(state, rig);
}
BENCHMARK(BM_TypeIntoTextFrame)->Unit(benchmark::kMillisecond);

void BM_SetTextInOneCall(benchmark::State& state) {
  TypingRig rig;
  const std::wstring text = Typed();
  for (auto _ : state) rig.SetIntoNewFrame(state, text);
  Report(state, rig);
}
BENCHMARK(BM_SetTextInOneCall)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
