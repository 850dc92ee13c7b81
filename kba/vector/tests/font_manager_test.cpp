// SPDX-License-Identifier: GPL-3.0-or-later
// The font manager and the TrueType font driver: the engine's manager lists the families that
// Fontconfig lists, once each; drivers are numbered one after another and renumbered on a
// change, with every sink told once; the tables of drivers and sinks are bounded; the driver's
// style variants are the family's styles; a font change announced to the driver's window
// reaches the sinks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/orv_unknown.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/runtime/library_frame.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/styles/font_manager.h"
#include "platform/com/com.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// A driver of fixed fonts named "<prefix><i>".
class FakeDriver final : public COrvUnknown<IOrvFontDriver, IID_IOrvFontDriver> {
 public:
  // The answer is fixed at construction, so one class serves both as a driver the manager can keep
  // and as one that refuses it.
  FakeDriver(std::string prefix, int count, HRESULT sink_answer)
      : sink_answer_(sink_answer) {
    for (int i = 0; i < count; ++i) names_.push_back(prefix + std::to_string(i));
  }
  // On a failing answer sink_ stays null. The pointer is stored without AddRef, so a driver does
  // not keep its manager alive.
  HRESULT SetNotifySink(IOrvFontManager* sink) override {
    if (SUCCEEDED(sink_answer_)) sink_ = sink;
    return sink_answer_;
  }
  int GetFontCount() override { return static_cast<int>(names_.size()); }
  // The name points into names_, so it holds only until Grow changes the list. Callers that need
  // it longer copy it.
  HRESULT GetFontName(int n, const char** name) override {
    if (n < 0 || n >= GetFontCount()) return E_INVALIDARG;
    *name = names_[n].c_str();
    return S_OK;
  }
  // The match is exact and case-sensitive. A miss answers S_FALSE, which is still a success code,
  // so callers have to compare the result or look for -1 in *n.
  HRESULT FindFont(const char* name, int* n) override {
    for (size_t i = 0; i < names_.size(); ++i) {
      // The comma stores the index first and then yields S_OK as the value returned.
      if (names_[i] == name) return *n = static_cast<int>(i), S_OK;
    }
    return *n = -1, S_FALSE;
  }
  HRESULT IsTextFont(int) override { return 1; }
  HRESULT GetFontTypeBitmap(int, HBITMAP*) override { return E_NOTIMPL; }
  int GetStyleCount(int) override { return 0; }
  HRESULT GetStyleInfo(int, int, char*, DWORD*) override { return E_NOTIMPL; }
  HRESULT CreateFontStyle(int, IOrvStyleManager*, const char*, DWORD, float, BYTE, int, int*, IOrvStyle**) override {
    return E_NOTIMPL;
  }
  HRESULT GetLogFont(int, IOrvStyleManager*, DWORD, float, BYTE, int, LOGFONTA*) override { return E_NOTIMPL; }
  HRESULT GetStyleClassID(CLSID*) override { return E_NOTIMPL; }

  // Changes the list and tells the manager, as a driver does after a rebuild.
  void Grow(int more) {
    // The new names go behind the old ones: Grow(2) on a driver of three fonts puts "more0" at 3
    // and "more1" at 4.
    for (int i = 0; i < more; ++i) names_.push_back("more" + std::to_string(i));
    // The list has to be complete before this call, since the manager may ask for the new count
    // from within it. There is no null check, so Grow is only for a driver whose SetNotifySink
    // succeeded.
    sink_->OnFontsChanged(IID_IOrvFontDriver);
  }

 private:
  std::vector<std::string> names_;
  HRESULT sink_answer_;
  IOrvFontManager* sink_ = nullptr;
};

DEFINE_GUID(kFakeA, 0x5A1E0001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
DEFINE_GUID(kFakeB, 0x5A1E0002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
DEFINE_GUID(kFakeC, 0x5A1E0003, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
DEFINE_GUID(kFakeD, 0x5A1E0004, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4);
DEFINE_GUID(kRefusing, 0x5A1E0005, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5);

// The manager creates its drivers by class id, so this is how a test gets at the object behind
// one. It holds no reference and is overwritten by each MakeFake call, so it has to be copied
// right after the AddDriver concerned.
FakeDriver* g_last_fake = nullptr;
// The count is a template argument so that each instance is a plain function that can be
// registered as a class factory. It also goes into the names: MakeFake<3> gives f3_0 to f3_2, so a
// name tells both the driver and the position in it.
template <int Count>
IUnknown* MakeFake() {
  g_last_fake = new FakeDriver("f" + std::to_string(Count) + "_", Count, S_OK);
  // The reference taken here passes to the caller with the pointer.
  g_last_fake->AddRef();
  return g_last_fake;
}
// Makes a driver whose SetNotifySink fails with E_ACCESSDENIED. It leaves g_last_fake alone, so
// that still names the last ordinary driver.
IUnknown* MakeRefusing() {
  auto* driver = new FakeDriver("r", 1, E_ACCESSDENIED);
  driver->AddRef();
  return driver;
}

// A sink on the stack: its count is watched, never deleting it.
class CountingSink final : public IOrvFontManagerNotify {
 public:
  // Every interface is refused, so the manager can reach this sink only through the pointer handed
  // to Advise.
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT OnFontListChanged() override {
    ++calls;
    return S_OK;
  }
  ULONG References() const { return references; }
  int calls = 0;
  // Starts at zero, not one, so the figure is exactly the number of references others hold.
  ULONG references = 0;
};

IOrvFontManager* NewManager() {
  IOrvFontManager* manager = nullptr;
  // The result code is dropped here; the caller judges by the pointer and releases the reference
  // that comes with it.
  KgiCreateInstance(CLSID_OrvFontManager, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvFontManager,
                    reinterpret_cast<void**>(&manager));
  return manager;
}

// Gives the names the manager's list is measured against. The set folds together the lines of a
// family that has several files.
std::set<std::string> FcListFamilies() {
  const auto run = kelvo::test::RunProgram("/usr/bin/fc-list", {":scalable=true", "family"});
  std::set<std::string> families;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // A line may carry several names for one family, as in "DejaVu Sans,DejaVu Sans Condensed", of
    // which the first is kept. Without a comma find gives npos, and substr keeps the whole line.
    if (!line.empty()) families.insert(line.substr(0, line.find(',')));
  }
  return families;
}

class FontManager : public testing::Test {
 protected:
  // The factories are registered once the library and the engine are up, because AddDriver takes
  // only a class id and the object has to come from there.
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), S_OK);
    // The fakes bring 3, 5, 2 and 1 fonts. The tests below rely on these counts, for instance on 3
    // + 5 = 8 and on 11 for all four.
    KgiRegisterClass(kFakeA, MakeFake<3>);
    KgiRegisterClass(kFakeB, MakeFake<5>);
    KgiRegisterClass(kFakeC, MakeFake<2>);
    KgiRegisterClass(kFakeD, MakeFake<1>);
    KgiRegisterClass(kRefusing, MakeRefusing);
  }
  // Undoes SetUp in reverse: the class ids lose their factories first, then the engine goes, then
  // the library.
  void TearDown() override {
    for (const CLSID* clsid : {&kFakeA, &kFakeB, &kFakeC, &kFakeD, &kRefusing}) KgiRegisterClass(*clsid, nullptr);
    KvdDone(0);
    KbaDone();
  }
};

TEST_F(FontManager, TheEnginesManagerListsEachScalableFamilyOnce) {
  auto* manager = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
  ASSERT_NE(manager, nullptr);
  IOrvFontManager* created = NewManager();
  EXPECT_EQ(created, manager) << "creating the class reaches the stock manager";
  created->Release();
  std::vector<std::string> names;
  for (int n = 0; n < manager->GetFontCount(); ++n) {
    const char* name = nullptr;
    ASSERT_EQ(manager->GetFontName(n, &name), S_OK);
    names.push_back(name);
    // GDI marks the vertical variant of an East Asian face with a leading '@'; those are not
    // families of their own and must not be listed.
    EXPECT_NE(name[0], '@');
  }
  const std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), names.size()) << "a family in several character sets comes once";
  EXPECT_EQ(distinct, FcListFamilies());
  const char* name = nullptr;
  // Indexes run from 0 to the count less one, so the count itself is the first one refused.
  EXPECT_EQ(manager->GetFontName(manager->GetFontCount(), &name), E_INVALIDARG);
  int found = -1;
  // The manager's search ignores case, and the name read back below has the family's own spelling,
  // not the one asked for.
  EXPECT_EQ(manager->FindFont("liberation SANS", &found), S_OK);
  ASSERT_GE(found, 0);
  // GetFontName runs first and the comma then yields the pointer it filled in.
  EXPECT_STREQ((manager->GetFontName(found, &name), name), "Liberation Sans");
  EXPECT_EQ(manager->FindFont("No Such Face", &found), S_FALSE);
  EXPECT_EQ(manager->AddDriver(CLSID_TTFontDriver), S_FALSE) << "the engine added the driver";
  EXPECT_EQ(manager->Reserved(), E_NOTIMPL);
  manager->Release();
}

TEST_F(FontManager, DriversAreNumberedInSlotOrderAndRenumberedOnChange) {
  // A manager built directly starts without drivers, so the counts in this test are those of the
  // fakes alone.
  IOrvFontManager* manager = static_cast<IOrvFontManager*>(KvdConstructFontManager(0));
  manager->AddRef();
  ASSERT_EQ(manager->AddDriver(kFakeA), S_OK);
  // Taken now, because adding kFakeB makes g_last_fake point to the second driver.
  FakeDriver* a = g_last_fake;
  ASSERT_EQ(manager->AddDriver(kFakeB), S_OK);
  EXPECT_EQ(manager->AddDriver(kFakeA), S_FALSE);
  EXPECT_EQ(manager->GetFontCount(), 8);
  // A refused index reads as "-", so a failed lookup shows up as a plain mismatch of names.
  const auto name_of = [&](int n) {
    const char* name = nullptr;
    return SUCCEEDED(manager->GetFontName(n, &name)) ? std::string(name) : std::string("-");
  };
  // Numbers run on from driver to driver: the first holds 0 to 2 and the second 3 to 7. So 3 is
  // the second driver's font 0, and its font 4 is found at 3 + 4 = 7.
  EXPECT_EQ(name_of(2), "f3_2");
  EXPECT_EQ(name_of(3), "f5_0");
  int n = -1;
  EXPECT_EQ(manager->FindFont("f5_4", &n), S_OK);
  EXPECT_EQ(n, 7);

  CountingSink sink;
  int cookie = -1;
  ASSERT_EQ(manager->Advise(&sink, &cookie), S_OK);
  EXPECT_EQ(cookie, 0);
  // The first driver now has five fonts, numbers 0 to 4, and the second moves up from 3 to 5
  // without having changed itself.
  a->Grow(2);
  EXPECT_EQ(sink.calls, 1) << "every sink once per change";
  EXPECT_EQ(manager->GetFontCount(), 10);
  EXPECT_EQ(name_of(4), "more1");
  EXPECT_EQ(name_of(5), "f5_0");

  // Removal renumbers too, so the second driver's fonts now start at 0. The sink hears of the
  // first call only, as the repeat finds nothing to remove. The pointer a is not to be used from
  // here on, as the manager has let the driver go.
  EXPECT_EQ(manager->RemoveDriver(kFakeA), S_OK);
  EXPECT_EQ(manager->RemoveDriver(kFakeA), S_FALSE);
  EXPECT_EQ(sink.calls, 2);
  EXPECT_EQ(name_of(0), "f5_0");
  EXPECT_EQ(manager->GetFontCount(), 5);
  EXPECT_EQ(manager->Unadvise(cookie), S_OK);
  EXPECT_EQ(sink.References(), 0u) << "the manager let its reference go";
  manager->Release();
}

TEST_F(FontManager, TablesAreBounded) {
  IOrvFontManager* manager = static_cast<IOrvFontManager*>(KvdConstructFontManager(0));
  manager->AddRef();
  // Four drivers fill the table, with 3 + 5 + 2 + 1 = 11 fonts, so the next one is turned away.
  for (const CLSID* clsid : {&kFakeA, &kFakeB, &kFakeC, &kFakeD}) ASSERT_EQ(manager->AddDriver(*clsid), S_OK);
  EXPECT_EQ(manager->AddDriver(CLSID_TTFontDriver), KVD_E_NO_MORE_SLOTS);
  EXPECT_EQ(manager->GetFontCount(), 11);
  // Makes room first; otherwise the refusing driver would meet a full table and its own error
  // would not come through.
  EXPECT_EQ(manager->RemoveDriver(kFakeD), S_OK);
  EXPECT_EQ(manager->AddDriver(kRefusing), E_ACCESSDENIED) << "a driver that refuses the manager";
  EXPECT_EQ(manager->AddDriver(kFakeD), S_OK) << "the refused driver left its slot free";

  // Sized once and never grown, because the manager keeps the addresses of the elements.
  std::vector<CountingSink> sinks(65);
  for (int i = 0; i < 64; ++i) {
    int cookie = -1;
    ASSERT_EQ(manager->Advise(&sinks[i], &cookie), S_OK);
    EXPECT_EQ(cookie, i);
  }
  // Starts at a value no failing call should leave, so the -1 below shows that Advise wrote it.
  int cookie = 5;
  EXPECT_EQ(manager->Advise(&sinks[64], &cookie), KVD_E_NO_MORE_SLOTS);
  EXPECT_EQ(cookie, -1);
  EXPECT_EQ(sinks[64].References(), 0u) << "the refused sink is not kept";
  EXPECT_EQ(manager->Advise(nullptr, &cookie), E_INVALIDARG);
  // Cookies are slot numbers from 0 to 63, so 64 is just out of range. Cookie 3, tried after the
  // loop, is in range but no longer in use.
  EXPECT_EQ(manager->Unadvise(64), E_INVALIDARG);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(manager->Unadvise(i), S_OK);
  EXPECT_EQ(manager->Unadvise(3), E_INVALIDARG) << "an empty slot";
  manager->Release();
}

TEST_F(FontManager, TheDriversStylesAreTheFamilysStyles) {
  auto* manager = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
  ASSERT_NE(manager, nullptr);
  int n = -1;
  ASSERT_EQ(manager->FindFont("Liberation Serif", &n), S_OK);
  const auto run = kelvo::test::RunProgram("/usr/bin/fc-list", {"Liberation Serif:scalable=true", "style"});
  std::set<std::string> expected;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // The lines look like ":style=Bold Italic", and what follows the '=' is the style. Without
    // one, npos + 1 wraps to 0 and the whole line is kept.
    if (!line.empty()) expected.insert(line.substr(line.find('=') + 1));
  }
  const int count = manager->GetStyleCount(n);
  ASSERT_EQ(count, static_cast<int>(expected.size()));
  std::set<std::string> styles;
  for (int s = 0; s < count; ++s) {
    // GetStyleInfo is told no length, so the buffer has to hold the longest style name by itself.
    char name[32] = {};
    DWORD flags = 0xFF;
    ASSERT_EQ(manager->GetStyleInfo(n, s, name, &flags), S_OK);
    styles.insert(name);
    const std::string style(name);
    // The flags have to agree with the name both ways: "Bold Italic" sets both, "Regular" neither.
    EXPECT_EQ((flags & KVD_FONT_BOLD) != 0, style.find("Bold") != std::string::npos) << style;
    EXPECT_EQ((flags & KVD_FONT_ITALIC) != 0, style.find("Italic") != std::string::npos) << style;
  }
  EXPECT_EQ(styles, expected);
  DWORD flags = 0;
  EXPECT_EQ(manager->GetStyleInfo(n, count, nullptr, &flags), E_INVALIDARG);
  // The index is good here, so it is the missing outputs that are refused.
  EXPECT_EQ(manager->GetStyleInfo(n, 0, nullptr, nullptr), E_INVALIDARG);

  LOGFONTA font{};
  // The size 12.75 comes out as height 12: the fraction is cut off, not rounded to 13. The parent
  // -1 means none, which is why a null style manager will do here, while parent 4 below needs one.
  ASSERT_EQ(manager->GetLogFont(n, nullptr, KVD_FONT_BOLD | KVD_FONT_ITALIC, 12.75f, EASTEUROPE_CHARSET, -1, &font),
            S_OK);
  EXPECT_STREQ(font.lfFaceName, "Liberation Serif");
  EXPECT_EQ(font.lfHeight, 12);
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfCharSet, EASTEUROPE_CHARSET);
  EXPECT_EQ(manager->GetLogFont(n, nullptr, 0, 12, ANSI_CHARSET, 4, &font), E_INVALIDARG)
      << "a parent without a style manager";
  manager->Release();
}

TEST_F(FontManager, AFontChangeAnnouncedToTheDriverReachesTheSinks) {
  auto* manager = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
  ASSERT_NE(manager, nullptr);
  // The stock manager already holds the TrueType driver, so the three fakes are numbered after its
  // fonts and f3_2 comes last.
  ASSERT_EQ(manager->AddDriver(kFakeA), S_OK);
  const int before = manager->GetFontCount();
  CountingSink sink;
  int cookie = -1;
  ASSERT_EQ(manager->Advise(&sink, &cookie), S_OK);
  // The window is looked up by its class name alone; the null title matches any.
  const HWND driver = FindWindowW(L"{9972E7F8-5B2F-4916-A4A4-561989206693}", nullptr);
  ASSERT_NE(driver, nullptr);
  // SendMessageW returns only after the window has handled the message, so the sink can be checked
  // without running a message loop.
  EXPECT_EQ(SendMessageW(driver, WM_FONTCHANGE, 0, 0), 0);
  EXPECT_EQ(sink.calls, 1);
  EXPECT_EQ(manager->GetFontCount(), before);
  const char* name = nullptr;
  ASSERT_EQ(manager->GetFontName(before - 1, &name), S_OK);
  EXPECT_STREQ(name, "f3_2") << "the fake driver's fonts still follow the TrueType driver's";
  EXPECT_EQ(manager->Unadvise(cookie), S_OK);
  // The manager belongs to the engine, so the test takes out the driver it put in.
  EXPECT_EQ(manager->RemoveDriver(kFakeA), S_OK);
  manager->Release();
}

// A face copied into the user's font folder under a family name of its own, the folder's time
// moved ahead so that the change shows however soon it follows the configuration's load.
constexpr const char* kInstallFace = R"(
import sys, os, time
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for record in f['name'].names:
    if record.nameID in (1, 4, 16): record.string = 'Kelvo Watch Sans'
    if record.nameID == 6: record.string = 'KelvoWatchSans'
f.save(os.path.join(sys.argv[2], 'kelvo-watch.ttf'))
ahead = time.time() + 5
os.utime(sys.argv[2], (ahead, ahead))
)";

class FontWatch : public FontManager {
 protected:
  void SetUp() override {
    // XDG_DATA_HOME has to be set in the environment of the test. Its fonts folder is one that
    // Fontconfig's usual configuration reads.
    folder_ = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "fonts";
    std::filesystem::create_directories(folder_);
    // Comes after the folder is made, so that the folder is there when the engine starts.
    FontManager::SetUp();
  }
  std::filesystem::path folder_;
};

TEST_F(FontWatch, AFontInstalledForTheUserIsAnnouncedAndListed) {
  auto* manager = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
  ASSERT_NE(manager, nullptr);
  int n = -1;
  // The family must be unknown at the start, or finding it later would prove nothing; the folder
  // may not hold a copy from an earlier run.
  ASSERT_EQ(manager->FindFont("Kelvo Watch Sans", &n), S_FALSE);
  CountingSink sink;
  int cookie = -1;
  ASSERT_EQ(manager->Advise(&sink, &cookie), S_OK);
  // The format prints the bare path with no line end, so it can be passed on as an argument
  // unchanged.
  const std::string source =
      kelvo::test::RunProgram("/usr/bin/fc-match", {"--format", "%{file}", "DejaVu Sans"}).out;
  // With -c the script's own arguments start at sys.argv[1]: the source file, then the folder to
  // save into.
  const auto python = kelvo::test::RunProgram("/usr/bin/python3", {"-c", kInstallFace, source, folder_.string()});
  ASSERT_EQ(python.exit_code, 0) << python.err;
  // The watch looks every two seconds; the announcement comes through the message queue.
  const DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
  // 32 ms. The limit leaves time for about ten looks and ends the loop if no announcement comes.
  while (sink.calls == 0 && GetTickCount() - start < 20000) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(20);
  }
  // At least one, not exactly one, since the inner loop empties the queue and may deliver several
  // announcements before sink.calls is looked at again.
  EXPECT_GE(sink.calls, 1);
  EXPECT_EQ(manager->FindFont("Kelvo Watch Sans", &n), S_OK);
  EXPECT_EQ(manager->Unadvise(cookie), S_OK);
  manager->Release();
}

}  // namespace
