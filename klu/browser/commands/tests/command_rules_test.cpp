// SPDX-License-Identifier: GPL-3.0-or-later
// The enabling rules as a table over selections (none, one photo, many, a sub-folder, an item gone
// from its source, an archive item without a file) and the browser's states (sort mode, view
// mode, history, options), and the update request they set.
#include "klu/browser/commands/command_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ui/host_null.h"

namespace {

// The caps of kinds of items, as the selection engine gives them.
constexpr uint32_t kJpegPhoto = item_caps::kFilePath | item_caps::kAnswersFlags | item_caps::kImageType1 | item_caps::kMetadataReadable | item_caps::kMetadataWritableName |
                                item_caps::kJpegName | item_caps::kFile | item_caps::kSignable | item_caps::kMetadataReadableName;
// Against kJpegPhoto this adds kRawName and lacks kMetadataReadable, kMetadataWritableName,
// kJpegName and kSignable. Command 10021 tells the two kinds apart unless jpgInRawConverter is
// set.
constexpr uint32_t kRawPhoto = item_caps::kFilePath | item_caps::kAnswersFlags | item_caps::kImageType1 | item_caps::kFile | item_caps::kMetadataReadableName | item_caps::kRawName;
// Neither kFile nor kImageType1 is set, so a selected sub-folder fails 10060 and 1930, yet it
// passes 10390, which a photo with a path fails.
constexpr uint32_t kSubFolder = item_caps::kFilePath | item_caps::kAnswersFlags;
constexpr uint32_t kGonePhoto = item_caps::kFilePath | item_caps::kImageType1 | item_caps::kZombie;  // gone from its source
constexpr uint32_t kArchivePhoto = item_caps::kImageType1 | item_caps::kMetadataReadable;  // an archive item: no file path

// Answers in place of the browser's operations and its folder. The defaults are opposite: with
// both sets empty it refuses every command put to TestCommand and accepts every sort mode, so a
// test lists only its exceptions.
class Probe : public IBrowserCommandProbe {
 public:
  bool TestCommand(UINT command) override { return allowed.count(command) != 0; }
  bool AcceptsSortMode(int mode) override { return refusedModes.count(mode) == 0; }
  std::set<UINT> allowed;
  std::set<int> refusedModes;
};

// A browser with an open folder of photos and the selection described.
struct Browser {
  SelectionCaps caps;
  BrowserCommandState state;
  Browser(uint32_t all, uint32_t selected, int selectedCount) {
    // The selection is part of the folder, so its caps are merged into those of all items.
    // AFolder() thus has JPEG and sub-folder bits in capsAll but only the sub-folder bits in
    // capsSelected.
    caps.capsAll = all | selected;
    caps.capsSelected = selected;
    state.caps = &caps;
    state.folderOpen = true;
    // The count, not the caps, decides these two flags. OnePhoto() and TwoPhotos() carry equal
    // caps and differ just in singleSelection, the one input that can flip 10096 and 10108 between
    // them.
    state.hasSelection = selectedCount > 0;
    state.singleSelection = selectedCount == 1;
    // The starting point is sorted by name, ascending, in the thumbnail view, as the radio cases
    // for 10663 and 10499 show. Cases that change neither value rely on it.
    state.sortMode = 2;
    state.viewMode = 4;
  }
};

struct Case {
  const char* what;
  Browser browser;
  UINT command;
  bool enabled;
  // Where a test compares marks, a row that leaves this out still makes a claim: the rule must
  // return kNoMark.
  CommandUpdate::Mark mark = CommandUpdate::kNoMark;
};

// No selection, but JPEG caps for all items. This separates rules that fall back on all items
// (10060 is enabled) from rules that insist on a selection (10037 is not).
Browser Nothing() { return {kJpegPhoto, 0, 0}; }
Browser OnePhoto() { return {kJpegPhoto, kJpegPhoto, 1}; }
Browser TwoPhotos() { return {kJpegPhoto, kJpegPhoto, 2}; }
Browser AFolder() { return {kJpegPhoto, kSubFolder, 1}; }
Browser Gone() { return {kJpegPhoto, kGonePhoto, 1}; }
// Two state flags are set besides caps without kFilePath, so a refusal here does not tell which of
// them caused it.
Browser Archive() {
  Browser browser{kArchivePhoto, kArchivePhoto, 1};
  browser.state.folderItemWithoutFile = true;
  browser.state.markedItemWithoutFile = true;
  return browser;
}
// Just the kJpegName bit is cleared and the metadata bits stay, so a different answer from
// OnePhoto() for 10113 comes from that bit alone.
Browser Tiff() { return {kJpegPhoto & ~item_caps::kJpegName, kJpegPhoto & ~item_caps::kJpegName, 1}; }
Browser Raw() { return {kRawPhoto, kRawPhoto, 1}; }
// The constructor sets folderOpen, so the flag has to be cleared afterwards. Caps and count are
// zero as well, since without a folder there are no items to describe.
Browser NoFolder() {
  Browser browser{0, 0, 0};
  browser.state.folderOpen = false;
  return browser;
}
template <typename Change>
Browser With(Browser browser, Change change) {
  change(browser.state);
  return browser;
}

// Rules answered from caps and state. Many rows form pairs that differ in one input and must flip
// the result, so when a rule changes, both halves of its pair need a look.
TEST(CommandRules, CapabilityRulesOverSelections) {
  const Case cases[] = {
      {"photos, nothing selected: all items count", Nothing(), 10060, true},
      {"only a sub-folder selected lacks a raster image", AFolder(), 10060, false},
      {"a writable JPEG needs selecting first", Nothing(), 10037, false},
      {"one writable JPEG", OnePhoto(), 10037, true},
      {"metadata of an archive item has no file", Archive(), 10037, false},
      {"the single-photo command with two photos", TwoPhotos(), 10096, false},
      {"the single-photo command with one photo", OnePhoto(), 10096, true},
      {"the many-photos command with one photo", OnePhoto(), 10108, false},
      {"the many-photos command with two photos", TwoPhotos(), 10108, true},
      {"deselect needs a selection", Nothing(), 10088, false},
      {"deselect with one", OnePhoto(), 10088, true},
      {"a file with a path cannot take this one", OnePhoto(), 10390, false},
      {"a selected sub-folder is no file", AFolder(), 10390, true},
      {"nor an archive item without a file", Archive(), 10390, false},
      {"a RAW command on JPEGs without the option", OnePhoto(), 10021, false},
      {"a RAW command on RAW files", Raw(), 10021, true},
      {"a RAW command on JPEGs with the option", With(OnePhoto(), [](auto& s) { s.jpgInRawConverter = true; }),
       10021, true},
      {"open in the viewer needs a path and an image", OnePhoto(), 10114, true},
      {"open in the viewer: an archive item has no path", Archive(), 10114, false},
      {"colour labels over writable photos", Nothing(), 1930, true},
      {"colour labels: a sub-folder", AFolder(), 1930, false},
      {"colour management off", OnePhoto(), 10372, false},
      {"colour management on", With(OnePhoto(), [](auto& s) { s.colourManagement = true; }), 10372, true},
      {"the JPEG rule for a JPEG", OnePhoto(), 10113, true},
      {"the JPEG rule for a writable TIFF", Tiff(), 10113, false},
      {"the JPEG rule for a TIFF with XMP", With(Tiff(), [](auto& s) { s.adobeXmp = true; }), 10113, true},
      {"without a folder nothing is selected", NoFolder(), 10037, false},
      {"the path rule needs a folder", NoFolder(), 10059, false},
      {"adding a favourite without a folder", NoFolder(), 10355, false},
      {"adding a favourite of the open folder", OnePhoto(), 10355, true},
      {"an always-enabled command", NoFolder(), 10012, true},
      {"an application of the open-with list", NoFolder(), 1830, true},
  };
  // The empty probe refuses every TestCommand, so an enabled result in this table cannot come from
  // an operation's agreement.
  Probe probe;
  for (const Case& c : cases) {
    const CommandUpdate update = EvaluateBrowserCommand(c.command, c.browser.state, probe);
    // handled is expected for disabled rows too. A rule that refuses must still claim the command,
    // or it could not be told from a command without a rule.
    EXPECT_TRUE(update.handled) << c.what;
    EXPECT_EQ(update.enabled, c.enabled) << c.what;
    EXPECT_EQ(update.mark, c.mark) << c.what;
  }
}

TEST(CommandRules, OperationsInTestModeAndWhatItemsWithoutFilesRefuse) {
  Probe probe;
  // Copy, paste and edit agree; cut, rename and the rest are refused by their absence. Since 10386
  // and 10420 are allowed here, their disabled rows for Gone() and Archive() prove that the state
  // overrules the operation's answer.
  probe.allowed = {10386, 10420, 10029};
  // The rows on focusedImageType enable the wallpaper commands for 1 and 3 and refuse 2. Scanning
  // (10011) needs no folder, but a running bridge disables it even with a photo selected.
  const Case cases[] = {
      {"copy: its operation agrees", OnePhoto(), 10386, true},
      {"copy of an item gone from its source", Gone(), 10386, false},
      {"copy inside an archive folder", Archive(), 10386, false},
      {"cut: its operation refuses", OnePhoto(), 10391, false},
      {"paste: its operation agrees", Nothing(), 10420, true},
      {"paste into an archive folder", Archive(), 10420, false},
      {"edit photo asks its operation", OnePhoto(), 10029, true},
      {"rename asks its operation", OnePhoto(), 10434, false},
      {"properties need a selection", Nothing(), 10424, false},
      {"the system's properties of a photo have no counterpart", OnePhoto(), 10424, false},
      {"nor has the desktop's context menu", OnePhoto(), 10438, false},
      {"properties of an item gone from its source", Gone(), 10424, false},
      {"the thumbnail cache off", OnePhoto(), 10371, false},
      {"the thumbnail cache on", With(OnePhoto(), [](auto& s) { s.thumbnailCache = true; }), 10371, true},
      {"the cache and an archive item", With(Archive(), [](auto& s) { s.thumbnailCache = true; }), 10371, false},
      {"no stored workspace to delete", Nothing(), 10543, false},
      {"a stored workspace", With(Nothing(), [](auto& s) { s.workspaceCount = 2; }), 10543, true},
      {"a picture as the wallpaper", With(OnePhoto(), [](auto& s) { s.focusedImageType = 1; }), 10118, true},
      {"an animation as the wallpaper", With(OnePhoto(), [](auto& s) { s.focusedImageType = 3; }), 10120, true},
      {"a video is no wallpaper", With(OnePhoto(), [](auto& s) { s.focusedImageType = 2; }), 10116, false},
      {"no focused image, no wallpaper", Nothing(), 10121, false},
      {"no wallpaper to remove", OnePhoto(), 10117, false},
      {"a wallpaper to remove", With(Nothing(), [](auto& s) { s.wallpaperSet = true; }), 10117, true},
      {"a picture on the clipboard, even without a folder", With(NoFolder(), [](auto& s) { s.clipboardPicture = true; }),
       10007, true},
      {"no picture on the clipboard", OnePhoto(), 10007, false},
      {"scanning while no scanner bridge runs", NoFolder(), 10011, true},
      {"no second scan while the bridge runs", With(OnePhoto(), [](auto& s) { s.scanBridgeRunning = true; }), 10011,
       false},
  };
  for (const Case& c : cases) {
    // These rows compare handled and enabled but not the mark, so the mark member keeps its
    // default without claiming anything.
    const CommandUpdate update = EvaluateBrowserCommand(c.command, c.browser.state, probe);
    EXPECT_TRUE(update.handled) << c.what;
    EXPECT_EQ(update.enabled, c.enabled) << c.what;
  }
}

// Marks and the enabled state are separate answers. In view mode 5 without extraLargeIcons, 10495
// is disabled and still carries kRadioOn, because it names the current mode.
TEST(CommandRules, MarksFollowTheSortViewHistoryAndPanels) {
  using M = CommandUpdate;
  // A sort mode holds its key in the absolute value and its direction in the sign. From -3 the
  // size key (10660) and descending (10658) are both on while ascending (10656) is off; 7 and -7,
  // the user order, disable both directions.
  auto sorted = [](int mode) { return With(Nothing(), [mode](auto& s) { s.sortMode = mode; }); };
  auto view = [](int mode) { return With(Nothing(), [mode](auto& s) { s.viewMode = mode; }); };
  // Panels are bits of panelTypesShown: with only bit 3 set, 10537 is checked and 10529 is not.
  // Back and forward have counts of their own, so backCount 3 enables 10364 but leaves 10366
  // disabled.
  const Case cases[] = {
      {"by name, ascending", sorted(2), 10663, true, M::kRadioOn},
      {"by size is not the current key", sorted(2), 10660, true, M::kRadioOff},
      {"descending by size marks the key", sorted(-3), 10660, true, M::kRadioOn},
      {"ascending", sorted(-3), 10656, true, M::kRadioOff},
      {"descending", sorted(-3), 10658, true, M::kRadioOn},
      {"the user order has no direction", sorted(7), 10656, false},
      {"the user order has no direction", sorted(-7), 10658, false},
      {"forgetting the user order needs one", sorted(2), 10664, false},
      {"forgetting the user order", sorted(-7), 10664, true},
      {"a sort row of the current mode", sorted(-1090), 2230, true, M::kRadioOn},
      {"a sort row the folder refuses", sorted(2), 2226, false},
      {"a refused key", sorted(2), 10657, false},
      {"a row without a mode, refused by the folder", sorted(2), 2300, false},
      {"thumbnails", view(4), 10499, true, M::kRadioOn},
      {"tiles", view(4), 10500, true, M::kRadioOff},
      {"tiles shown", view(7), 10500, true, M::kRadioOn},
      {"extra large icons without the image list", view(5), 10495, false, M::kRadioOn},
      {"extra large icons", With(view(5), [](auto& s) { s.extraLargeIcons = true; }), 10495, true, M::kRadioOn},
      {"the column header in details", view(3), 10665, false, M::kUnchecked},
      {"the column header shown", With(view(4), [](auto& s) { s.columnHeader = true; }), 10665, true, M::kChecked},
      {"back with an empty list", Nothing(), 10364, false},
      {"back", With(Nothing(), [](auto& s) { s.backCount = 3; }), 10364, true},
      {"forward with an empty list", With(Nothing(), [](auto& s) { s.backCount = 3; }), 10366, false},
      {"the keyword panel", With(Nothing(), [](auto& s) { s.keywordPanel = true; }), 10055, true, M::kChecked},
      {"keyword import without the panel", Nothing(), 10081, false},
      {"keyword import", With(Nothing(), [](auto& s) { s.keywordPanel = true; }), 10081, true},
      {"keyword import into a read-only panel", With(Nothing(), [](auto& s) {
         s.keywordPanel = true;
         // The panel stays shown, so the read-only flag is the one difference from the enabled
         // import row above.
         s.keywordPanelReadOnly = true;
       }), 10081, false},
      {"side by side", With(Nothing(), [](auto& s) { s.splitMode = 1; }), 10505, true, M::kRadioOn},
      {"the preview panel", With(Nothing(), [](auto& s) { s.panelTypesShown = 1u << 3; }), 10537, true, M::kChecked},
      {"the navigator panel hidden", With(Nothing(), [](auto& s) { s.panelTypesShown = 1u << 3; }), 10529, true,
       M::kUnchecked},
  };
  Probe probe;
  // Each refused mode serves one row: 1003 is the mode of sort row 2226, 12 is the key of 10657,
  // and 0 is what a command without a sort mode, such as 2300, yields.
  probe.refusedModes = {1003, 12, 0};
  for (const Case& c : cases) {
    const CommandUpdate update = EvaluateBrowserCommand(c.command, c.browser.state, probe);
    EXPECT_TRUE(update.handled) << c.what;
    EXPECT_EQ(update.enabled, c.enabled) << c.what;
    // Refused sort commands must come back without a mark: 2226 expects kNoMark, not kRadioOff.
    EXPECT_EQ(update.mark, c.mark) << c.what;
  }
}

// The command is 3324 plus the plugin item's number. hasSelection chooses which set is consulted:
// setAll without a selection, setSelected with one.
TEST(CommandRules, PluginItemsFollowTheSetOfTheSelectionOrOfAllItems) {
  Browser browser = Nothing();
  browser.caps.setAll.Set(40);  // applies to an item that is not selected
  browser.caps.setAll.Set(3);
  // Item 3 is in both sets and item 40 only in setAll, so the two can tell which set a rule has
  // read.
  browser.caps.setSelected.Set(3);
  Probe probe;
  EXPECT_TRUE(EvaluateBrowserCommand(3324 + 40, browser.state, probe).enabled);
  EXPECT_FALSE(EvaluateBrowserCommand(3324 + 41, browser.state, probe).enabled);
  // Only the flag changes, not the sets: command 3364 (item 40) was enabled a moment ago and must
  // now be disabled, while 3327 (item 3) is enabled from setSelected.
  browser.state.hasSelection = true;
  EXPECT_FALSE(EvaluateBrowserCommand(3324 + 40, browser.state, probe).enabled);
  EXPECT_TRUE(EvaluateBrowserCommand(3324 + 3, browser.state, probe).enabled);
  // Item 40 is bit 1 of word 8.
  EXPECT_EQ(browser.caps.setAll.words[8], 2u);
}

TEST(CommandRules, CommandsWithoutARuleAreLeftToTheirHandlers) {
  const Browser browser = OnePhoto();
  Probe probe;
  // 10087 and 10089 lie on either side of deselect (10088), and 10538 follows the preview panel
  // (10537). Rules written as ranges must not swallow such neighbours.
  for (const UINT command : {10087u, 10089u, 10538u, 1u}) {
    EXPECT_FALSE(EvaluateBrowserCommand(command, browser.state, probe).handled) << command;
  }
}

// A command whose rule stands but which nothing answers yet is shown disabled whatever its rule
// says; commands that have their operation keep their rule.
TEST(CommandRules, CommandsNothingAnswersYetAreShownDisabled) {
  Probe probe;
  // The rule for rename asks its operation, so without this entry its row would expect an enabled
  // rule and get a disabled one.
  probe.allowed = {10434};
  struct Shown {
    const char* what;
    Browser browser;
    UINT command;
    // ruleEnables is the answer of EvaluateBrowserCommand alone; shownEnabled is what
    // UpdateOfBrowserCommand makes of it once commands that nothing answers are held back.
    bool ruleEnables;
    bool shownEnabled;
  };
  const Shown cases[] = {
      {"a postcard of a selected photo, answered by its wizard", OnePhoto(), 10072, true, true},
      {"the archive submission of a selected photo, answered by its dialog", OnePhoto(), 10738, true, true},
      {"a template layout of a selected photo, answered by the publisher", OnePhoto(), 10074, true, true},
      {"EXIF removal from a selected JPEG, answered now", OnePhoto(), 10037, true, true},
      {"the web download, always enabled and answered by its dialog", NoFolder(), 10012, true, true},
      {"a filter preset", Nothing(), 3230, true, true},
      {"the multi-filter of the navigation bar", Nothing(), 10413, true, true},
      {"a filter's batch command", OnePhoto(), 10414, true, true},
      {"the photos on a map, answered by its dialog", OnePhoto(), 10439, true, true},
      {"a GPS list exported to a temporary file", OnePhoto(), 10440, true, true},
      {"GPS positions set from a track", OnePhoto(), 10436, true, true},
      {"the turn by the picture's proportions", OnePhoto(), 10112, true, true},
      {"a rating", OnePhoto(), 10428, true, true},
      {"a colour label", Nothing(), 1930, true, true},
      {"rename, answered in its test mode", OnePhoto(), 10434, true, true},
      {"the image properties of a photo", OnePhoto(), 10024, true, true},
      {"the camera data page of a photo", OnePhoto(), 10041, true, true},
      {"the voice note page of one photo", OnePhoto(), 10096, true, true},
      {"the text assignment of a selected photo", OnePhoto(), 10013, true, true},
      {"find and replace in the photos' texts", OnePhoto(), 10047, true, true},
      {"the statistics of the photos", OnePhoto(), 10106, true, true},
      {"the signature check of a photo", OnePhoto(), 10098, true, true},
      {"the archive submission of a selected photo", OnePhoto(), 10738, true, true},
      {"the multipage TIFF file of two photos", TwoPhotos(), 10108, true, true},
      {"the alignment of two photos", TwoPhotos(), 10060, true, true},
      {"the noise reduction of two photos", TwoPhotos(), 10061, true, true},
  };
  for (const Shown& c : cases) {
    EXPECT_EQ(EvaluateBrowserCommand(c.command, c.browser.state, probe).enabled, c.ruleEnables) << c.what;
    // This equation works only for rows whose rule enables the command. A row disabled by its rule
    // would have shownEnabled false and so demand that the command also counts as not built.
    EXPECT_EQ(IsBrowserCommandNotBuiltYet(c.command), !c.shownEnabled) << c.what;
    const CommandUpdate shown = UpdateOfBrowserCommand(c.command, c.browser.state, probe);
    EXPECT_TRUE(shown.handled) << c.what;
    EXPECT_EQ(shown.enabled, c.shownEnabled) << c.what;
  }
  // Kept out of the table for that reason: 10106 is built, and here it is its rule that disables
  // it.
  EXPECT_FALSE(EvaluateBrowserCommand(10106, NoFolder().state, probe).enabled) << "the statistics need a folder";
}

// An update request that records what the rules set.
class Request : public CCmdUI {
 public:
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
  void SetRadio(BOOL on) override { radio = on; }
  // -1 means the setter was never called, which differs from FALSE or 0. The test below uses it to
  // prove that a request was left alone.
  int enabled = -1, checked = -1, radio = -1;
};

TEST(CommandRules, TheUpdateRequestGetsTheStateAndTheMark) {
  kp::ui::null_host::Scope host;
  Browser browser = With(Nothing(), [](auto& s) { s.sortMode = -3; });
  Probe probe;
  Request radio;
  // The command is taken from the request's m_nID, not passed separately. Mode -3 is descending,
  // so 10658 must arrive as a radio mark through SetRadio, with SetCheck untouched.
  radio.m_nID = 10658;
  EXPECT_TRUE(ApplyBrowserCommandUpdate(&radio, browser.state, probe));
  EXPECT_EQ(radio.enabled, TRUE);
  EXPECT_EQ(radio.radio, TRUE);
  EXPECT_EQ(radio.checked, -1);
  Request check;
  // The counterpart to the radio request: the unchecked mark of 10409 has to reach SetCheck as 0,
  // not be skipped and leave -1.
  check.m_nID = 10409;
  EXPECT_TRUE(ApplyBrowserCommandUpdate(&check, browser.state, probe));
  EXPECT_EQ(check.checked, 0);
  Request waiting;
  waiting.m_nID = 10074;
  EXPECT_TRUE(ApplyBrowserCommandUpdate(&waiting, browser.state, probe));
  EXPECT_EQ(waiting.enabled, TRUE) << "answered by the page publisher";
  Request none;
  // Without a rule the function returns false and must not call Enable, so the request stays as it
  // was for whoever handles the command.
  none.m_nID = 10087;
  EXPECT_FALSE(ApplyBrowserCommandUpdate(&none, browser.state, probe));
  EXPECT_EQ(none.enabled, -1);
}

}  // namespace
