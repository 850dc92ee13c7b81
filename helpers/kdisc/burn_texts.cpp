// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/burn_texts.h"

// Maps a text number to its fixed English text. Several texts are printf formats that callers hand
// straight to CKRE::Log, where the compiler cannot match them with their arguments, so a
// placeholder may change only together with the calls that use it. The strings are literals and
// stay valid for the whole run.
const char* BurnText(int id) {
  switch (id) {
    // The ampersand marks the shortcut letter of a Windows-style button caption.
    case kTextBurnButton: return "&Burn";
    case kTextSaveImageButton: return "&Save image...";
    case kTextCancelButton: return "Cancel";
    case kTextCloseButton: return "Close";
    case kTextDiscBurn: return "Burning the disc";
    // LogMedium joins this text with the writable and erasable ones, separated by commas, into one
    // format, so each must keep exactly one string placeholder.
    case kTextBlank: return "Blank: %s";
    case kTextErasable: return "erasable: %s";
    case kTextNo: return "no";
    case kTextSpeeds: return "Write speeds: %s";
    case kTextUsable: return "Usable for this project: %s";
    case kTextMedium: return "Medium: %s";
    case kTextNoMedium: return "No medium";
    case kTextUnknownMedium: return "Unknown medium";
    case kTextWritable: return "writable: %s";
    case kTextYes: return "yes";
    case kTextMediumChanged: return "The medium changed";
    case kTextNoFormats: return "none";
    case kTextReadFormats: return "Reads: %s";
    case kTextWriteFormats: return "Writes: %s";
    case kTextEjecting: return "Ejecting the disc";
    case kTextSearchingDrives: return "Searching for drives...";
    case kTextErasing: return "Erasing the medium";
    case kTextEngineStarts: return "Starting the burner";
    case kTextMediumInfo: return "Medium: %s";
    case kTextDataDisc: return "The files of the project will be burnt onto a disc.";
    case kTextVideoDisc: return "The DVD-Video of the project will be burnt onto a disc.";
    case kTextDataImage: return "The files of the project will be saved as a disc image.";
    case kTextVideoImage: return "The DVD-Video of the project will be saved as a disc image.";
    case kTextNoDrive: return "No drive that can write discs was found.";
    case kTextDriveNotOpened: return "The drive could not be opened.";
    case kTextDrive: return "Drive: %s";
    case kTextWriteSpeed: return "Write speed: %s";
    case kTextOpenFailed: return "The drive could not be opened.";
    case kTextNoSptd: return "No pass-through driver layer: drives are reached through the system alone.";
    case kTextLayerVersion: return "Disc-writing library version %u";
    case kTextStopBurn: return "A disc is being burnt. Stop the burn?";
    case kTextStopErase: return "The medium is being erased. Stop erasing?";
    // Put as a yes-or-no question in which yes must mean erasing: any other answer ends the burn.
    case kTextEraseFirst: return "The disc in the drive is not blank. Erase it and burn the project?";
    case kTextStillClosing: return "The burner is closing; please wait a moment.";
    // Pairs of a description and a pattern, separated by bars, with two bars at the end.
    case kTextImageFilter: return "Disc images (*.iso)|*.iso|All files (*.*)|*.*||";
    case kTextNameChanged: return "%s name \"%s\" was changed to \"%s\"";
    // Heads the indented lines that SKREError::Report writes below it, hence the colon.
    case kTextOperationFailed: return "The operation failed:";
    case kTextBurnFailed: return "The burn failed.";
    case kTextImageFile: return "Image file: %s";
    case kTextMakingVolume: return "Making the volume";
    case kTextImageBurn: return "Writing the image file";
    case kTextBurnDone: return "The burn is complete.";
    case kTextWriting: return "Writing";
    // Empty rather than null, so callers can build a string from the answer without a check.
    default: return "";
  }
}
