// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML gallery's script host beside its peers, in the same run: a gallery of 200 photos
// made with the suite's own template beside vipsthumbnail making the same previews and
// thumbnails; a million native RGBColor calls beside a million calls of the same function
// written in the script; a 10^8-step loop with the watchdog's interrupt beside the same loop in
// a context without one; and scanning 200 ZIP templates (description cache cold and warm)
// beside unzip -p reading their details.ini.
#include <jsapi.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Initialization.h>
#include <js/SourceText.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "klu/publish/html/html_template.h"
#include "klu/publish/html/script/script_runtime.h"
#include "klu/publish/html/script_engine.h"
#include "klu/publish/html/tests/log_sink.h"
#include "platform/shell/special_folders.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 200;
constexpr int kTemplates = 200;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// An engine with a template whose GenerateAlbum runs the settings' `work()`.
struct ScriptBench {
  ScriptBench() {
    Write(folder / "main.js",
          "function rgb(r, g, b) { return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16); }\n"
          "function GenerateAlbum(t, o) { return String(work()); }\nINIT_OK;\n");
    engine.LoadTemplate(Wide(folder), &sink);
  }
  std::wstring Run(const std::wstring& work) {
    return engine.GenerateAlbum({}, L"function work() {" + work + L"}", Wide(BenchFolder() / "out") + L"/", 65001,
                                nullptr, FALSE, SAlbum(), L"");
  }
  fs::path folder = BenchFolder() / "script";
  script_test::LogSink sink;
  CHTMLEngine engine;
};

ScriptBench& Scripts() {
  static ScriptBench bench;
  return bench;
}

void NativeRGBColorCalls(benchmark::State& state) {
  for (auto _ : state) Scripts().Run(L"var s = 0; for (var i = 0; i < 1000000; i++) s ^= RGBColor(i, 1, 2); return s;");
}
BENCHMARK(NativeRGBColorCalls)->Unit(benchmark::kMillisecond);

void ScriptRGBColorCalls(benchmark::State& state) {
  for (auto _ : state) Scripts().Run(L"var s = 0; for (var i = 0; i < 1000000; i++) s ^= rgb(i, 1, 2); return s;");
}
BENCHMARK(ScriptRGBColorCalls)->Unit(benchmark::kMillisecond);

const wchar_t kLoop[] = L"var s = 0; for (var i = 0; i < 100000000; i++) s = (s + i) | 0; return s;";

double SecondsSince(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// The seconds that the work gives, run on a thread of its own (the engine has one context a
// thread).
double OnOwnThread(double (*work)()) {
  double seconds = 0;
  std::thread side([&seconds, work] { seconds = work(); });
  side.join();
  return seconds;
}

// The loop's run, timed alike on both sides: a function of the loop called in a new context of
// a thread of its own. One side is a script host's context, with its interrupt callback and the
// watchdog asking for it every period; the other is a bare context with neither.
double HostLoopSeconds() {
  ScriptBench host;
  const auto begin = std::chrono::steady_clock::now();
  host.Run(kLoop);
  return SecondsSince(begin);
}

double BareLoopSeconds() {
  JSContext* cx = JS_NewContext(kjs::kHeapLimitBytes);
  JS::InitSelfHostedCode(cx);
  double seconds = 0;
  {
    JS::RealmOptions options;
    static const JSClass kBare = {"bare", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};
    JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kBare, nullptr, JS::FireOnNewGlobalHook, options));
    JSAutoRealm realm(cx, global);
    const std::u16string source = kp::WideToUtf16(std::wstring(L"(function () {") + kLoop + L"})()");
    JS::SourceText<char16_t> text;
    JS::CompileOptions compile(cx);
    JS::RootedValue result(cx);
    const auto begin = std::chrono::steady_clock::now();
    if (text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed)) {
      JS::Evaluate(cx, compile, text, &result);
    }
    seconds = SecondsSince(begin);
  }
  JS_DestroyContext(cx);
  return seconds;
}

void LoopWithInterrupt(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(OnOwnThread(HostLoopSeconds));
}
BENCHMARK(LoopWithInterrupt)->Unit(benchmark::kMillisecond)->UseManualTime();

void LoopWithoutInterrupt(benchmark::State& state) {
  // The host's module starts the engine for the process; a bare context is made after it.
  Scripts();
  for (auto _ : state) state.SetIterationTime(OnOwnThread(BareLoopSeconds));
}
BENCHMARK(LoopWithoutInterrupt)->Unit(benchmark::kMillisecond)->UseManualTime();

const fs::path& Templates() {
  static const fs::path folder = [] {
    const fs::path publish = BenchFolder() / "HTMLPublish";
    fs::create_directories(publish);
    std::string script = "import zipfile, sys\nfor i in range(" + std::to_string(kTemplates) + "):\n" +
                         "  z = zipfile.ZipFile(sys.argv[1] + '/T%03d.KHT' % i, 'w', zipfile.ZIP_DEFLATED)\n"
                         "  z.writestr('details.ini', '[general]\\nname=T%d\\ncategory=A;B%d\\n' % (i, i % 7))\n"
                         "  z.writestr('main.js', 'true;\\n' * 2000)\n  z.writestr('page.html', '<p>' * 5000)\n"
                         "  z.close()\n";
    Write(BenchFolder() / "make.py", script);
    SpawnAndWait({"/usr/bin/python3", (BenchFolder() / "make.py").string(), publish.string()}, true);
    return publish;
  }();
  return folder;
}

void ClearCache() {
  std::error_code ignored;
  fs::remove_all(kp::WideToUtf8(kp::shell::DataHomeFolder()) + "/Kelvo/KLU 13/IniCache/KHT", ignored);
}

void ScanZipTemplatesCold(benchmark::State& state) {
  const fs::path& folder = Templates();
  for (auto _ : state) {
    state.PauseTiming();
    ClearCache();
    state.ResumeTiming();
    CHtmlTemplates catalogue;
    catalogue.Scan(Wide(folder / "*.KHT"));
    benchmark::DoNotOptimize(catalogue.GetCategories().size());
  }
}
BENCHMARK(ScanZipTemplatesCold)->Unit(benchmark::kMillisecond);

void ScanZipTemplatesWarm(benchmark::State& state) {
  const fs::path& folder = Templates();
  CHtmlTemplates().Scan(Wide(folder / "*.KHT"));
  for (auto _ : state) {
    CHtmlTemplates catalogue;
    catalogue.Scan(Wide(folder / "*.KHT"));
    benchmark::DoNotOptimize(catalogue.GetCategories().size());
  }
}
BENCHMARK(ScanZipTemplatesWarm)->Unit(benchmark::kMillisecond);

void UnzipDetailsPeer(benchmark::State& state) {
  const fs::path& folder = Templates();
  for (auto _ : state) {
    for (int i = 0; i < kTemplates; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "T%03d.KHT", i);
      SpawnAndWait({"unzip", "-p", (folder / name).string(), "details.ini"}, true);
    }
  }
}
BENCHMARK(UnzipDetailsPeer)->Unit(benchmark::kMillisecond);

const std::vector<std::wstring>& Photos() {
  static const std::vector<std::wstring> photos = [] {
    const fs::path folder = BenchFolder() / "photos";
    fs::create_directories(folder);
    SpawnAndWait({"convert", "-size", "1600x1067", "plasma:fractal", "-seed", "3", (folder / "base.jpg").string()},
                 true);
    std::vector<std::wstring> paths;
    for (int i = 0; i < kPhotos; ++i) {
      const fs::path photo = folder / ("IMG_" + std::to_string(i) + ".jpg");
      fs::copy_file(folder / "base.jpg", photo, fs::copy_options::overwrite_existing);
      paths.push_back(Wide(photo));
    }
    fs::remove(folder / "base.jpg");
    return paths;
  }();
  return photos;
}

void GalleryOf200Photos(benchmark::State& state) {
  const std::vector<std::wstring>& photos = Photos();
  CHtmlTemplate simple(kp::Utf8ToWide(KELVO_BENCH_GALLERY_TEMPLATE), 1);
  const std::wstring working = simple.Extract(L"");
  // The engine takes the thread's one context: the script benchmarks' engine loads the template.
  CHTMLEngine& engine = Scripts().engine;
  engine.LoadTemplate(working, &Scripts().sink);
  int round = 0;
  for (auto _ : state) {
    const fs::path out = BenchFolder() / ("gallery" + std::to_string(round++));
    fs::create_directories(out);
    engine.GenerateAlbum(photos, L"", Wide(out) + L"/", 65001, nullptr, FALSE, SAlbum(), L"");
  }
  engine.LoadTemplate(Wide(Scripts().folder), &Scripts().sink);
}
BENCHMARK(GalleryOf200Photos)->Unit(benchmark::kMillisecond)->Iterations(1);

void VipsthumbnailPeer(benchmark::State& state) {
  const std::vector<std::wstring>& photos = Photos();
  int round = 0;
  for (auto _ : state) {
    const fs::path out = BenchFolder() / ("vips" + std::to_string(round++));
    fs::create_directories(out / "photos");
    fs::create_directories(out / "thumbs");
    std::vector<std::string> large = {"vipsthumbnail", "-s", "1024", "-o", (out / "photos/%s.jpg[Q=85]").string()};
    std::vector<std::string> small = {"vipsthumbnail", "-s", "160", "-o", (out / "thumbs/%s.jpg[Q=80]").string()};
    for (const std::wstring& photo : photos) large.push_back(kp::WideToUtf8(photo));
    SpawnAndWait(large, true);
    for (const std::wstring& photo : photos) {
      small.push_back((out / "photos" / (fs::path(kp::WideToUtf8(photo)).stem().string() + ".jpg")).string());
    }
    SpawnAndWait(small, true);
  }
}
BENCHMARK(VipsthumbnailPeer)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
