// SPDX-License-Identifier: GPL-3.0-or-later
// The tools menu and command providers built from the description fixture in tools_menu/, the
// command strings run on recording providers, and the engine provider's procedure call into a
// real library beside the test programs, with every call it must refuse.
#include "kba/vector/styles/tools_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/tools_menu.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/styles/command_provider.h"
#include "platform/com/com.h"
#include "platform/com/object.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// {5E1C7A10-0000-4000-8000-0000000370xx}: the fixture's providers.
constexpr CLSID TestProvider(uint8_t last) { return {0x5E1C7A10, 0, 0x4000, {0x80, 0, 0, 0, 0, 0x03, 0x70, last}}; }
constexpr CLSID kShape = TestProvider(0x01);
constexpr CLSID kShapeExtra = TestProvider(0x02);
// Registered with PlainObject, so the class can be created but has no provider interface. That is
// how "Plain::Draw" comes to answer E_FAIL.
constexpr CLSID kPlain = TestProvider(0x03);

// One Execute call. The strings are copies, so an entry stays valid after the caller's argument
// array is gone.
struct Heard {
  std::string provider;
  std::string name;
  std::vector<std::string> arguments;
};
// Global because the providers are created through the component engine by class id, which leaves
// no place to hand them a list of their own.
std::vector<Heard> g_heard;

// Notes each command; "Fail" answers E_ABORT and "Seven" answers 7.
template <const char* kName>
class RecordingProvider final : public kp::ComObject<IKvdCommandProvider, IID_IKvdCommandProvider> {
 public:
  // The call is noted before the result is chosen, so a failing command shows up in the list too.
  // 7 is a success code other than S_OK, which lets a test see whose result a command string
  // returns.
  HRESULT Execute(const char* name, const char* const* arguments, uint32_t count, void*, void*) override {
    g_heard.push_back({kName, name, std::vector<std::string>(arguments, arguments + count)});
    if (std::string(name) == "Fail") return E_ABORT;
    return std::string(name) == "Seven" ? 7 : S_OK;
  }
};
// The names are arrays at namespace scope because a string literal can't be a template argument.
constexpr char kShapeName[] = "Shape";
constexpr char kShapeExtraName[] = "ShapeExtra";

// Creation function for KgiRegisterClass. It takes a reference before returning, since the
// receiver of a COM object owns one and will release it.
template <typename Object>
IUnknown* Make() {
  auto* object = new Object;
  object->AddRef();
  return object;
}

// An object without the provider interface.
struct PlainObject final : kp::ComObject<IUnknown, IID_IUnknown> {};

// Has the callback shape KvdLoadToolDescriptions takes, and binds the folder, the language and the
// owner. It answers S_OK whatever the scan found, so a missing fixture shows up as wrong counts,
// not as a failed load.
HRESULT ScanFixture(CParserHandler* handler, int filtering) {
  ScanDescriptionFolder((kelvo::test::SourceDir() / "kba/vector/tests/tools_menu/").string(), handler, filtering != 0,
                        ".en", {getuid()});
  return S_OK;
}

class ToolsMenu : public ::testing::Test {
 protected:
  // The engine is not started in this fixture, so its own provider class is registered by hand
  // here; KvdInit does that in the start test at the end.
  void SetUp() override {
    KgiRegisterClass(kShape, &Make<RecordingProvider<kShapeName>>);
    KgiRegisterClass(kShapeExtra, &Make<RecordingProvider<kShapeExtraName>>);
    KgiRegisterClass(kPlain, &Make<PlainObject>);
    KvdRegisterCommandProviderClass(true);
    g_heard.clear();
  }
  void TearDown() override {
    // The tables go first, while the classes behind their entries are still registered.
    KvdFreeToolTables();
    // Registrations outlive a single test. The start test expects creating this class to fail
    // before KvdInit, so one left behind would break it.
    KvdRegisterCommandProviderClass(false);
    for (const CLSID& clsid : {kShape, kShapeExtra, kPlain}) KgiRegisterClass(clsid, nullptr);
  }
};

// "(none)" means the index was refused, "(null)" that the entry exists without a name. Keeping
// them apart also avoids building a string from a null pointer.
std::string Name(int32_t entry, int32_t sub_entry) {
  const char* name = nullptr;
  if (FAILED(KvdPIGetToolsMenuInfo(entry, sub_entry, &name, nullptr, nullptr))) return "(none)";
  return name ? name : "(null)";
}

TEST_F(ToolsMenu, NoTableAnswersNothing) {
  // An entry of -1 asks for the number of top-level entries; elsewhere a sub-entry of -1 means the
  // top-level entry itself.
  EXPECT_EQ(KvdPIGetToolsMenuCount(-1), 0);
  EXPECT_EQ(KvdCAPGetToolsMenuCount(), 0u);
  EXPECT_EQ(KvdPIGetToolsMenuInfo(0, -1, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(KvdPIGetToolsMenuState(0, -1, nullptr), E_INVALIDARG);
  EXPECT_EQ(KvdPIStartToolsMenu(0, -1), E_INVALIDARG);
  // The two families differ without a table: KvdPIGetToolsMenuInfo refuses the index, while
  // KvdCAPGetToolsMenuInfo answers S_OK and writes nothing. The preset text makes that visible.
  const char* name = "untouched";
  EXPECT_EQ(KvdCAPGetToolsMenuInfo(0, &name, nullptr), S_OK);
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(KvdRunCommandString("Shape::Draw;", nullptr, nullptr), S_FALSE);
}

TEST_F(ToolsMenu, EntriesAreSortedSubmenusFirst) {
  ASSERT_EQ(KvdLoadToolDescriptions(&ScanFixture), S_OK);
  ASSERT_EQ(KvdPIGetToolsMenuCount(-1), 5);
  EXPECT_EQ(KvdCAPGetToolsMenuCount(), 5u);
  std::vector<std::string> top;
  // "Arrange" and "Bend" are submenus and so stand before "Apple", although plain alphabetical
  // order would put "Apple" first.
  for (int32_t entry = 0; entry < 5; ++entry) top.push_back(Name(entry, -1));
  EXPECT_EQ(top, (std::vector<std::string>{"Arrange", "Bend", "Apple", "Apple", "Zebra"}));
  EXPECT_EQ(KvdPIGetToolsMenuCount(0), 2);
  EXPECT_EQ(Name(0, 0), "Align");
  EXPECT_EQ(Name(0, 1), "Stack");
  EXPECT_EQ(KvdPIGetToolsMenuCount(5), 0);  // an index equal to the count
  EXPECT_EQ(KvdPIGetToolsMenuInfo(0, 2, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(KvdPIGetToolsMenuInfo(5, -1, nullptr, nullptr, nullptr), E_INVALIDARG);

  // Both outputs start out non-null, so the nulls found afterwards must have been written by the
  // call.
  const char* hint = "x";
  HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
  ASSERT_EQ(KvdPIGetToolsMenuInfo(2, -1, nullptr, &hint, &bitmap), S_OK);
  EXPECT_EQ(hint, nullptr);  // equal names keep their file order: the first apple has no hint
  EXPECT_EQ(bitmap, nullptr);
  ASSERT_EQ(KvdPIGetToolsMenuInfo(3, -1, nullptr, &hint, nullptr), S_OK);
  EXPECT_STREQ(hint, "The second apple");
  int32_t state = 0;
  EXPECT_EQ(KvdPIGetToolsMenuState(0, 1, &state), S_OK);
  EXPECT_EQ(state, 1);
  const char* name = nullptr;
  state = 0;
  // The KvdCAP calls take one index, counted over the top-level entries, so 4 is "Zebra", the last
  // of the five.
  EXPECT_EQ(KvdCAPGetToolsMenuInfo(4, &name, &state), S_OK);
  EXPECT_STREQ(name, "Zebra");
  EXPECT_EQ(state, 1);
}

TEST_F(ToolsMenu, StartingAnEntryRunsItsCommand) {
  ASSERT_EQ(KvdLoadToolDescriptions(&ScanFixture), S_OK);
  EXPECT_EQ(KvdPIStartToolsMenu(0, 1), S_OK);  // ShapeEx selects ShapeExtra
  EXPECT_EQ(KvdCAPStartToolsMenu(4), S_OK);
  EXPECT_EQ(KvdPIStartToolsMenu(2, -1), E_ABORT);  // the failure ends the string
  EXPECT_EQ(KvdPIStartToolsMenu(3, -1), E_FAIL);   // no command
  EXPECT_EQ(KvdCAPStartToolsMenu(5), E_INVALIDARG);
  // Five starts leave three commands: "Stack", "Draw" and "Fail". Entry 3 has no command and 5 is
  // past the end, so neither reaches a provider.
  ASSERT_EQ(g_heard.size(), 3u);
  EXPECT_EQ(g_heard[0].provider + "::" + g_heard[0].name, "ShapeExtra::Stack");
  EXPECT_EQ(g_heard[1].provider + "::" + g_heard[1].name, "Shape::Draw");
  EXPECT_EQ(g_heard[1].arguments, std::vector<std::string>{"zebra"});
  EXPECT_EQ(g_heard[2].name, "Fail");
  KvdFreeToolTables();
  EXPECT_EQ(KvdPIGetToolsMenuCount(-1), 0);
}

struct StringCase {
  const char* text;
  HRESULT result;
  std::vector<std::string> heard;  // provider::name(arguments joined by '|')
};

// Puts a call on one line so that lists compare and print easily. An empty argument between others
// stays visible: a, nothing, c becomes "a||c".
std::string Described(const Heard& heard) {
  std::string text = heard.provider + "::" + heard.name + "(";
  for (size_t i = 0; i < heard.arguments.size(); ++i) text += (i ? "|" : "") + heard.arguments[i];
  return text + ")";
}

TEST_F(ToolsMenu, CommandStrings) {
  ASSERT_EQ(KvdLoadToolDescriptions(&ScanFixture), S_OK);
  // A command runs only once its semicolon is reached: "Shape::Draw(a, b)" does nothing, and of
  // "Shape::Draw; Shape::Draw" only the first runs. The provider may be shortened, "Sha" finding
  // Shape. An unknown provider is skipped without touching the result, so "Nobody::Draw;
  // Shape::Seven; Nobody::Draw;" answers 7. A failure ends the string, as after "Fail" and
  // "Plain". S_FALSE means no command ran.
  const StringCase cases[] = {
      {"", S_FALSE, {}},
      {" \t\r\n", S_FALSE, {}},
      {"Shape::Draw(a, b)", S_FALSE, {}},
      {"Shape::Draw( a ,\tb ); ", S_OK, {"Shape::Draw(a|b)"}},
      {"\r\n Shape :: Draw ;\n", S_FALSE, {}},  // the provider text keeps its blank: no provider
      {"Shape::Draw;ShapeEx::Stack;", S_OK, {"Shape::Draw()", "ShapeExtra::Stack()"}},
      {"Sha::Draw();", S_OK, {"Shape::Draw()"}},
      {"Shape::Cut(a,,c);", S_OK, {"Shape::Cut(a||c)"}},
      {"Shape::Cut(  );", S_OK, {"Shape::Cut()"}},
      {"Shape::Cut(a", S_FALSE, {}},
      {"Shape::Cut(a;", S_OK, {"Shape::Cut(a)"}},
      {"Nobody::Draw; Shape::Seven; Nobody::Draw;", 7, {"Shape::Seven()"}},
      {"Shape:: ; Shape::Seven;", 7, {"Shape::Seven()"}},
      {"Shape::Fail; Shape::Draw;", E_ABORT, {"Shape::Fail()"}},
      {"Plain::Draw; Shape::Draw;", E_FAIL, {}},
      {"Shape::Draw; Shape::Draw", S_OK, {"Shape::Draw()"}},
  };
  for (const StringCase& c : cases) {
    g_heard.clear();
    EXPECT_EQ(KvdRunCommandString(c.text, nullptr, nullptr), c.result) << c.text;
    std::vector<std::string> heard;
    for (const Heard& h : g_heard) heard.push_back(Described(h));
    EXPECT_EQ(heard, c.heard) << c.text;
  }
  // Unlike "Nobody", which is skipped, "Missing" makes the string fail. Any failure code will do
  // here.
  EXPECT_TRUE(FAILED(KvdRunCommandString("Missing::Draw;", nullptr, nullptr)));
  EXPECT_EQ(KvdRunCommandString(nullptr, nullptr, nullptr), E_INVALIDARG);
}

// ---- the procedure call ----

std::string Resolved(const fs::path& folder) {
  char resolved[PATH_MAX];
  // realpath needs an existing folder, and the result is empty without one. The closing slash lets
  // callers append a file name directly.
  if (!realpath(folder.c_str(), resolved)) return {};
  return std::string(resolved) + "/";
}

constexpr char kProbe[] = "libkvdcallprobe.so";

// The last text of each entry gives the argument kinds, one letter per argument: "di" admits a
// pattern such as "%d%i4". CallProbeAbsent is listed so that its refusal comes from the library
// lacking it, not from the list.
KvdCallProcPolicy ProbePolicy(const std::string& folder) {
  return {folder,
          {{kProbe, "CallProbeSum", "di"},
           {kProbe, "CallProbeLength", "s"},
           {kProbe, "CallProbeDigits", "iiiii"},
           {kProbe, "CallProbeAbsent", ""}}};
}

// Runs one command on a new provider. texts points into the strings of arguments, which therefore
// have to live until Execute returns. The pointers 100 and 200 are plain numbers that the probe
// can add up, so a result shows which of them was passed.
HRESULT CallProc(const KvdCallProcPolicy& policy, const std::vector<std::string>& arguments, const char* name = "CallProc") {
  auto* provider = new CKvdCommandProvider(policy);
  provider->AddRef();
  std::vector<const char*> texts;
  for (const std::string& argument : arguments) texts.push_back(argument.c_str());
  const HRESULT result = provider->Execute(name, texts.data(), static_cast<uint32_t>(texts.size()),
                                           reinterpret_cast<void*>(100), reinterpret_cast<void*>(200));
  provider->Release();
  return result;
}

struct CallCase {
  std::vector<std::string> arguments;
  HRESULT result;
};

TEST(CallProc, CallsListedFunctionsWithTheirKinds) {
  const std::string folder = Resolved(KELVO_TEST_DIR);
  const std::string absolute = folder + kProbe;
  const KvdCallProcPolicy policy = ProbePolicy(folder);
  // The number in a pattern is an index into the whole argument list. In the first case 0 is the
  // library, 1 the convention, 2 the function, 3 the pattern and 4 is "23"; %d passes the first
  // pointer, so the sum is 100 + 23 = 123. A malformed call answers E_INVALIDARG: index 5 with
  // five arguments, or six placeholders where five still work. A well-formed call that is refused
  // answers E_FAIL, as with "%i4%i4", whose kinds "ii" differ from the listed "di".
  const CallCase cases[] = {
      {{kProbe, "WINAPI", "CallProbeSum", "%d%i4", "23"}, 123},
      {{absolute, "kvdapi", "CallProbeSum", "%D, %I4", "-3"}, 97},
      {{kProbe, "WINAPI", "CallProbeLength", "%s4", "hello"}, 5},
      {{kProbe, "WINAPI", "CallProbeDigits", "%i4%i5%i6%i7%i8", "1", "2", "3", "4", "5"}, 12345},
      // the pattern's own errors
      {{kProbe, "WINAPI"}, E_INVALIDARG},
      {{kProbe, "WINAPI", ""}, E_INVALIDARG},
      {{kProbe, "CDECL", "CallProbeSum", "%d%i4", "1"}, E_INVALIDARG},
      {{kProbe, "WINAPI", "CallProbeSum", "d%i4", "1"}, E_INVALIDARG},
      {{kProbe, "WINAPI", "CallProbeSum", "%d%i5", "1"}, E_INVALIDARG},
      {{kProbe, "WINAPI", "CallProbeSum", "%d%ix", "1"}, E_INVALIDARG},
      {{kProbe, "WINAPI", "CallProbeSum", "%d%", "1"}, E_INVALIDARG},
      {{kProbe, "WINAPI", "CallProbeDigits", "%i4%i4%i4%i4%i4%i4", "1"}, E_INVALIDARG},
      // refusals: not listed, other kinds, outside the folder, missing
      {{kProbe, "WINAPI", "CallProbeUnlisted"}, E_FAIL},
      {{kProbe, "WINAPI", "CallProbeSum", "%i4%i4", "1"}, E_FAIL},
      {{kProbe, "WINAPI", "CallProbeSum", "%d%s4", "1"}, E_FAIL},
      {{kProbe, "WINAPI", "CallProbeAbsent"}, E_FAIL},
      {{"libnothere.so", "WINAPI", "CallProbeUnlisted"}, E_FAIL},
      {{"/usr/lib/x86_64-linux-gnu/libm.so.6", "WINAPI", "cos"}, E_FAIL},
  };
  for (const CallCase& c : cases) {
    std::string joined;
    for (const std::string& argument : c.arguments) joined += argument + ",";
    EXPECT_EQ(CallProc(policy, c.arguments), c.result) << joined;
  }
  // Had the call been made, the result would be 100 + 1 = 101; S_OK shows that the command name is
  // matched with its case and that an unknown one is passed over.
  EXPECT_EQ(CallProc(policy, {kProbe, "WINAPI", "CallProbeSum", "%d%i4", "1"}, "callproc"), S_OK);  // not a command
}

TEST(CallProc, RefusesLibrariesOutsideTheFolder) {
  const fs::path elsewhere = kelvo::test::MakeTempDir("callproc");
  const std::string trusted = Resolved(KELVO_TEST_DIR);
  // The copy has the same contents as the original, so the different answers below can only come
  // from where the file lies.
  fs::copy_file(trusted + kProbe, elsewhere / kProbe);
  const std::vector<std::string> call{kProbe, "WINAPI", "CallProbeLength", "%s4", "abc"};
  const std::vector<std::string> copied{(elsewhere / kProbe).string(), "WINAPI", "CallProbeLength", "%s4", "abc"};
  // 3 is the length of "abc", so the function was really called once the policy named the copy's
  // folder.
  EXPECT_EQ(CallProc(ProbePolicy(Resolved(elsewhere)), call), 3);
  EXPECT_EQ(CallProc(ProbePolicy(trusted), copied), E_FAIL);  // an absolute path elsewhere

  // A link in the trusted folder that leads out of it is refused.
  const fs::path linked = kelvo::test::MakeTempDir("callproc-link");
  // The link has the listed name and sits in the policy's folder; only its target lies outside.
  // The refusal shows that the location is judged after links are followed.
  fs::create_symlink(trusted + kProbe, linked / kProbe);
  EXPECT_EQ(CallProc(ProbePolicy(Resolved(linked)), call), E_FAIL);
  // So is a relative name that climbs out of it.
  const std::string climbing = "../" + elsewhere.filename().string() + "/" + kProbe;
  // Makes sure the climbing path reaches a real file, which needs both temporary folders to share
  // a parent. Otherwise E_FAIL could simply mean that the library was not found.
  ASSERT_TRUE(fs::exists(linked / climbing));
  EXPECT_EQ(CallProc(ProbePolicy(Resolved(linked)), {climbing, "WINAPI", "CallProbeLength", "%s4", "abc"}), E_FAIL);
  fs::remove_all(elsewhere);
  // remove_all deletes the link itself and does not follow it, so the library in the test folder
  // stays.
  fs::remove_all(linked);
}

TEST_F(ToolsMenu, TheEngineProviderListsNoFunction) {
  const KvdCallProcPolicy suite = KvdSuiteCallProcPolicy();
  EXPECT_EQ(suite.folder, Resolved(KELVO_TEST_DIR));  // the folder of the module holding the engine
  EXPECT_TRUE(suite.functions.empty());
  ASSERT_EQ(KvdLoadToolDescriptions(&ScanFixture), S_OK);
  // With an empty function list there is nothing a description file could call, even in a library
  // that lies in the right folder.
  EXPECT_EQ(KvdRunCommandString("Engine::CallProc(libkvdcallprobe.so, WINAPI, CallProbeUnlisted);", nullptr, nullptr),
            E_FAIL);
  // An unknown command of the engine provider counts as done, unlike an unknown provider, which
  // leaves S_FALSE.
  EXPECT_EQ(KvdRunCommandString("Engine::Other(1);", nullptr, nullptr), S_OK);
}

// The engine's start registers its own provider and its stop withdraws it.
TEST(ToolDescriptionsAtStart, TheEngineProviderComesWithTheStart) {
  KbaInit();
  void* made = nullptr;
  // Before KvdInit the class must be unknown, which fixes the moment of registration to the start
  // itself.
  EXPECT_TRUE(FAILED(KgiCreateInstance(CLSID_KvdCommandProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &made)));
  ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), S_OK);
  ASSERT_EQ(KgiCreateInstance(CLSID_KvdCommandProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IKvdCommandProvider, &made),
            S_OK);
  auto* provider = static_cast<IKvdCommandProvider*>(made);
  // Three arguments without a pattern make a complete call, so the E_FAIL below is a refusal and
  // not the E_INVALIDARG of a malformed one.
  const char* const call[] = {"libkvdcallprobe.so", "WINAPI", "CallProbeUnlisted"};
  EXPECT_EQ(provider->Execute("CallProc", call, 3, nullptr, nullptr), E_FAIL);
  // The provider is given back before KvdDone, so no reference to it is held across the stop.
  provider->Release();
  EXPECT_EQ(KvdDone(0), S_OK);
  EXPECT_TRUE(FAILED(KgiCreateInstance(CLSID_KvdCommandProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &made)));
  KbaDone();
}

}  // namespace
