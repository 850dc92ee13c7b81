// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a saved document of 10,000 shapes (paths, rectangles, ellipses, polygons and stars on
// one layer) through the document object's storage face, beside olefile reading every stream of
// the same compound file, in the same run: ours opens the file and builds the document with its
// pages, layers and objects (letting it go is not timed); olefile opens the file and reads each
// stream's bytes, the floor any loader of the file stands on. olefile's side is timed inside its
// own process, each iteration one run, without the interpreter's start. Run from the optimised
// build: build-release/bench/vexport_document_load_bench.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "platform/com/storage.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/objects/pline.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/objects/ring_shapes.h"

namespace {

using namespace vexport;
namespace fs = std::filesystem;

const int32_t kObjects = BenchWork(10000, 50);

// Every stream of the file opened and read whole; the seconds that took on stdout.
const char kOlefileReader[] =
    "import sys, time, olefile\n"
    "start = time.perf_counter()\n"
    "ole = olefile.OleFileIO(sys.argv[1])\n"
    "size = sum(len(ole.openstream(p).read()) for p in ole.listdir())\n"
    "ole.close()\n"
    "print(time.perf_counter() - start, size)\n";

std::wstring Wide(const fs::path& path) {
  const std::string narrow = path.string();
  return std::wstring(narrow.begin(), narrow.end());
}

// The next shape of the five kinds, placed by its index on a 100 x 100 grid.
CKWObject* Shape(int32_t index) {
  const LONG x = index % 100 * 2000, y = index / 100 % 100 * 2000;
  const POINT box[4] = {{x, y}, {x + 1500, y}, {x + 1500, y + 1200}, {x, y + 1200}};
  switch (index % 5) {
    case 0: {
      auto* line = new CPLine;
      line->AppendNode({x, y}, 0, 2);
      line->AppendNode({x, y + 900}, 2, 3);
      line->AppendNode({x + 900, y + 900}, 3, 4);
      line->AppendNode({x + 900, y}, 4, 0);
      return line;
    }
    case 1: {
      auto* rect = new CRectangle;
      rect->SetCorners(box, nullptr);
      rect->SetCornerStyle(2, 300, nullptr);
      return rect;
    }
    case 2: {
      auto* ellipse = new CCircle;
      ellipse->SetCorners(box, nullptr);
      return ellipse;
    }
    case 3: {
      auto* polygon = new CNPolygon;
      polygon->SetPoints({x + 700, y + 600}, {x + 700, y}, nullptr);
      return polygon;
    }
    default: {
      auto* star = new CStar;
      star->SetPoints({x + 700, y + 600}, {x + 700, y}, nullptr);
      return star;
    }
  }
}

// The saved document, made once for the run.
const fs::path& SavedDocument() {
  static const fs::path file = [] {
    const fs::path path = BenchFolder() / "shapes.kvd";
    auto* owner = new CDoc_IUnknown(nullptr);
    owner->AddRef();
    CDoc_IPersistStorage* face = owner->Storage();
    IStorage* storage = nullptr;
    if (StgCreateDocfile(Wide(path).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage) != S_OK ||
        face->InitNew(storage) != S_OK) {
      std::exit(1);
    }
    CKWDoc* document = face->GetDocument();
    document->AddPage(nullptr, 0);  // the master page
    document->AddLayer("Shapes", 1, 0, 1, 0, 1);
    document->AddPage(nullptr, 0);
    document->SetActiveLayer("Shapes", 1);
    CNode* layer = nullptr;
    document->FindLayer(document->GetPage(1), "Shapes", &layer);
    for (int32_t i = 0; i < kObjects; ++i) {
      CKWObject* object = Shape(i);
      object->SetParent(document);
      srvAddToEnd(LayerOf(layer)->GetObjectList(), nodeCreate(object, 0));
    }
    document->Settings().object_count = kObjects;
    document->SetModified(1);
    if (face->Save(storage, TRUE) != S_OK || face->SaveCompleted(nullptr) != S_OK || storage->Commit(0) != S_OK) {
      std::exit(1);
    }
    face->HandsOffStorage();
    storage->Release();
    owner->Release();
    return path;
  }();
  return file;
}

void OursLoad(benchmark::State& state) {
  const std::wstring file = Wide(SavedDocument());
  for (auto _ : state) {
    IStorage* storage = nullptr;
    auto* owner = new CDoc_IUnknown(nullptr);
    owner->AddRef();
    if (StgOpenStorage(file.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage) != S_OK ||
        owner->Storage()->Load(storage) != S_OK) {
      state.SkipWithError("the document did not load");
      break;
    }
    state.PauseTiming();  // the document is let go outside the load's time
    owner->Storage()->HandsOffStorage();
    owner->Release();
    storage->Release();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(SavedDocument()));
}

void OlefileRead(benchmark::State& state) {
  const fs::path script = BenchFolder() / "read_streams.py";
  if (FILE* out = std::fopen(script.c_str(), "w")) {
    std::fputs(kOlefileReader, out);
    std::fclose(out);
  }
  const std::string command = "/usr/bin/python3 " + script.string() + " " + SavedDocument().string();
  for (auto _ : state) {
    FILE* run = popen(command.c_str(), "r");
    double seconds = -1;
    long size = 0;
    if (run == nullptr || std::fscanf(run, "%lf %ld", &seconds, &size) != 2 || pclose(run) != 0 || seconds < 0) {
      state.SkipWithError("olefile did not read the document");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

}  // namespace

BENCHMARK(OursLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));
BENCHMARK(OlefileRead)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(BenchMinTime(0.5));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
