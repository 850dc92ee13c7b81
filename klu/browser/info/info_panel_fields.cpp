// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/info/info_panel_fields.h"

#include <iterator>

namespace {

// Builds the information panel's field table at compile time and hands it out as one shared,
// writable array. Group, Token, Item and Caption are thin fronts for Row, each fixing the kind and
// what the id and name mean for it. Callers walk the table either by InfoPanelFieldCount or up to
// the end row, and the display-mode code changes the rows in place.
constexpr InfoPanelField Row(BYTE kind, int32_t id, const wchar_t* name, uint16_t maxLength, BYTE defaultMode,
                             BYTE editable, BYTE lines) {
  // defaultMode goes in twice, so a row starts out in the mode that a reset returns it to.
  InfoPanelField field{kind, id, {}, maxLength, defaultMode, editable, lines, defaultMode, 0, 0};
  // Copies at most 31 characters and drops the rest; the empty braces above have already zeroed
  // the array, so a shorter name ends in a null.
  for (int i = 0; i < 31 && name[i]; ++i) field.name[i] = name[i];
  return field;
}
// Group headers are always shown and carry no value.
constexpr InfoPanelField Group(int32_t textId, const wchar_t* key) {
  // The mode 1 set here stays as it is, because loading, saving and resetting the display modes
  // all pass over group rows.
  return Row(kInfoFieldGroup, textId, key, 0, 1, 0, 0);
}
// The id is 0 because a token row is known by its name, which is also the registry value name of
// its mode: the DPI row is stored as "DPI". Renaming a token therefore loses the mode saved for
// it, and two token rows must not share a name.
constexpr InfoPanelField Token(const wchar_t* token, uint16_t maxLength, BYTE mode, BYTE editable, BYTE lines) {
  return Row(kInfoFieldToken, 0, token, maxLength, mode, editable, lines);
}
// The id names the registry value here, so id 16 is stored as "ID16", while the token serves to
// format the row's caption. The token can change without losing a saved mode, the id cannot.
constexpr InfoPanelField Item(int32_t itemId, const wchar_t* token, uint16_t maxLength, BYTE mode, BYTE editable,
                              BYTE lines) {
  return Row(kInfoFieldItem, itemId, token, maxLength, mode, editable, lines);
}
// The name holds a whole pattern of several tokens rather than one, so no caption is formatted
// from it. Its mode is saved under "ID" and the text id, as "ID30188"; that id must differ from
// all item ids, which share the same form of value name.
constexpr InfoPanelField Caption(int32_t textId, const wchar_t* pattern, uint16_t maxLength, BYTE mode, BYTE editable,
                                 BYTE lines) {
  return Row(kInfoFieldCaption, textId, pattern, maxLength, mode, editable, lines);
}

// Not const, because each row's current display mode lives here beside its fixed data. The end row
// must stay last, since the display-mode loop stops only there. Rows can be moved without harm to
// saved modes, which go by name or id, but FormatInfoPanelCaptions returns its captions in this
// order.
InfoPanelField g_fields[] = {
    Group(31086, L"General"),
    Token(L"NAMEEXT", 260, 2, 0, 1),
    Token(L"PATH", 260, 0, 0, 1),
    Token(L"FT", 256, 0, 0, 1),
    Token(L"FS", 64, 2, 0, 1),
    Item(174, L"TC#F:S", 64, 2, 0, 1),
    Item(175, L"TM#F:S", 64, 2, 0, 1),
    Token(L"OA_MEDIUMNAME", 256, 2, 0, 1),
    Token(L"OA_MEDIUMSERIALNUMBER", 64, 2, 0, 1),
    Group(31085, L"Details"),
    Caption(30188, L"{W#S:\"x\"}{H#S:\"x\"}{BPP}", 128, 2, 0, 1),
    Token(L"DPI", 64, 2, 0, 1),
    Token(L"IS", 64, 2, 0, 1),
    Token(L"C", 256, 2, 0, 1),
    Token(L"CM", 256, 2, 0, 1),
    Token(L"IMG_COLORSPACE", 256, 2, 0, 1),
    Token(L"IMG_QUALITY", 256, 2, 0, 1),
    Token(L"CAM_PHOTOENHANCEMENT", 256, 2, 0, 1),
    Token(L"CAM_COLORPROFILE", 256, 2, 0, 1),
    Token(L"AUD", 64, 2, 0, 1),
    Group(31081, L"BasicExif"),
    Item(16, L"ET", 64, 2, 1, 1),
    Item(17, L"F", 64, 2, 1, 1),
    Item(21, L"ISO", 64, 2, 1, 1),
    Item(19, L"FL", 64, 2, 1, 1),
    Item(20, L"CAM_FOCALLENGTH35MM", 64, 2, 1, 1),
    Token(L"CAM_EXPOSITIONADJUSTMENT", 64, 2, 0, 1),
    Token(L"FLASH", 128, 2, 0, 1),
    Group(31084, L"DetailedExif"),
    Token(L"CAM_MODEPSMA", 256, 2, 0, 1),
    Token(L"CAM_FOCUSMODE", 256, 2, 0, 1),
    Token(L"CAM_EXPOSUREMODE", 256, 2, 0, 1),
    Token(L"CAM_EXPOSUREMETERINGMODE", 256, 2, 0, 1),
    Token(L"CAM_WHITEBALANCE", 256, 2, 0, 1),
    Token(L"CAM_FLASHDETAILED", 256, 2, 0, 1),
    Token(L"CAM_MAXAPERTURE", 64, 2, 0, 1),
    Token(L"CAM_LENSNAME", 128, 2, 0, 1),
    Token(L"CAM_FLASHENERGY", 128, 2, 0, 1),
    Token(L"CAM_FLASHBIAS", 128, 2, 0, 1),
    Token(L"CAM_SCENETYPE", 256, 2, 0, 1),
    Token(L"CAM_SUBJECTDISTANCE", 128, 2, 0, 1),
    Token(L"CAM_SUBJECTDISTANCERANGE", 128, 2, 0, 1),
    Token(L"CAM_DIGITALZOOM", 128, 2, 0, 1),
    Token(L"CAM_ORIENTATION", 128, 2, 0, 1),
    Token(L"CAM_SHARPNESS", 128, 2, 0, 1),
    Token(L"CAM_CONTRAST", 128, 2, 0, 1),
    Token(L"CAM_SATURATION", 128, 2, 0, 1),
    Token(L"CAM_GAINCONTROL", 128, 2, 0, 1),
    Token(L"CAM_SCENECAPTURETYPE", 256, 2, 0, 1),
    Token(L"CAM_LIGHTSOURCE", 256, 2, 0, 1),
    Item(35, L"CAM_CAMHWMAKER", 256, 2, 0, 1),
    Item(36, L"CAM_CAMHWMODEL", 256, 2, 0, 1),
    Token(L"CAM_CAMERASW", 256, 2, 0, 1),
    Token(L"CAM_FIRMWARE", 128, 2, 0, 1),
    Token(L"CAM_CAMERASERIALNUMBER", 128, 2, 0, 1),
    Item(78, L"CAM_CAMERAOWNER", 256, 2, 1, 1),
    Group(31087, L"GPS"),
    Token(L"CAM_LATITUDE", 128, 2, 0, 1),
    Token(L"CAM_LONGITUDE", 128, 2, 0, 1),
    Token(L"CAM_ALTITUDE", 128, 2, 0, 1),
    Group(31096, L"TextInfo"),
    Item(4, L"T", 255, 1, 0, 1),
    Item(5, L"A", 255, 2, 0, 1),
    Item(8, L"IMG_COPYRIGHTPHOTOGRAPH", 255, 2, 0, 1),
    Item(6, L"D", 1024, 1, 0, 4),
    Token(L"K", 1024, 2, 0, 2),
    Item(41, L"IMG_CAPTIONWRITER", 256, 2, 1, 1),
    Item(91, L"IMG_PICTURERATING", 64, 1, 0, 1),
    Item(107, L"IMG_LABEL", 64, 1, 0, 1),
    Item(38, L"IMG_CATEGORY", 256, 2, 1, 1),
    Token(L"IMG_SUPCAT", 256, 2, 0, 1),
    Item(87, L"IMG_AUTHORPOSITION", 256, 2, 1, 1),
    Item(105, L"IMG_LOCATION", 256, 2, 1, 1),
    Item(42, L"IMG_CITY", 256, 2, 1, 1),
    Item(43, L"IMG_STATE", 256, 2, 1, 1),
    Item(44, L"IMG_COUNTRY", 256, 2, 1, 1),
    Item(45, L"IMG_COUNTRYCODE", 64, 2, 1, 1),
    Item(46, L"IMG_CREDIT", 256, 2, 1, 1),
    Item(47, L"IMG_PHOTOSOURCE", 256, 2, 1, 1),
    Item(48, L"IMG_HEADLINE", 256, 2, 1, 1),
    Item(49, L"IMG_SPECIALINSTRUCTIONS", 256, 2, 1, 1),
    Item(50, L"IMG_TRANSREF", 256, 2, 1, 1),
    Item(51, L"IMG_URGENCY", 256, 2, 0, 1),
    Token(L"IMG_ISSIGNED", 64, 2, 0, 1),
    Row(kInfoFieldEnd, 0, L"", 0, 0, 0, 0),
};

}  // namespace

// Gives the live table, not a copy: a mode written through this pointer is seen by everyone who
// reads the rows afterwards.
InfoPanelField* InfoPanelFields() { return g_fields; }

// Leaves out the end row, so an index below the count is a real row.
int InfoPanelFieldCount() { return static_cast<int>(std::size(g_fields)) - 1; }
