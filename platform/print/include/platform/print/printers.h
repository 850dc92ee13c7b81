// SPDX-License-Identifier: GPL-3.0-or-later
// Printers: the CUPS destinations of the print server (CUPS_SERVER, else the system's), or a
// list a test gives (UseFakeDestinations). Each printer offers the papers of its media
// database with their unprintable margins, one resolution (its default, 300 dpi when it names
// none) and colour when it prints in colour. A printer's settings travel as DEVMODEW, our own
// record with the Windows fields and values; its name arrays are wchar_t, so its size is ours.
#pragma once

#include <string>
#include <vector>

#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

struct DEVMODEW {
  WCHAR dmDeviceName[CCHDEVICENAME];  // the printer's name, cut to 31 characters
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;          // sizeof(DEVMODEW)
  WORD dmDriverExtra;   // always 0: nothing follows the record
  DWORD dmFields;       // DM_* bits of the fields that hold a value
  SHORT dmOrientation;  // DMORIENT_*
  SHORT dmPaperSize;    // DMPAPER_* of a standard paper, else DMPAPER_USER + its place in the printer's list
  SHORT dmPaperLength;  // tenths of a millimetre, portrait
  SHORT dmPaperWidth;   // tenths of a millimetre, portrait
  SHORT dmScale;
  SHORT dmCopies;
  SHORT dmDefaultSource;
  SHORT dmPrintQuality;  // horizontal dots per inch
  SHORT dmColor;         // DMCOLOR_*
  SHORT dmDuplex;
  SHORT dmYResolution;  // vertical dots per inch
  SHORT dmTTOption;
  SHORT dmCollate;                // DMCOLLATE_*
  WCHAR dmFormName[CCHFORMNAME];  // the paper's media name (PWG self-describing name)
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmNup;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
using LPDEVMODEW = DEVMODEW*;

constexpr WORD DM_SPECVERSION = 0x0401;

// dmFields bits.
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_SCALE = 0x00000010;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_DUPLEX = 0x00001000;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr DWORD DM_COLLATE = 0x00008000;
constexpr DWORD DM_FORMNAME = 0x00010000;

constexpr SHORT DMORIENT_PORTRAIT = 1;
constexpr SHORT DMORIENT_LANDSCAPE = 2;
constexpr SHORT DMCOLOR_MONOCHROME = 1;
constexpr SHORT DMCOLOR_COLOR = 2;
constexpr SHORT DMCOLLATE_FALSE = 0;
constexpr SHORT DMCOLLATE_TRUE = 1;
constexpr SHORT DMDUP_SIMPLEX = 1;

// Standard papers; a paper the table does not know is DMPAPER_USER + its index.
constexpr SHORT DMPAPER_LETTER = 1;
constexpr SHORT DMPAPER_LEGAL = 5;
constexpr SHORT DMPAPER_A3 = 8;
constexpr SHORT DMPAPER_A4 = 9;
constexpr SHORT DMPAPER_A5 = 11;
constexpr SHORT DMPAPER_B5 = 13;
constexpr SHORT DMPAPER_USER = 256;

// DocumentPropertiesW modes.
constexpr DWORD DM_UPDATE = 1;
constexpr DWORD DM_COPY = 2;
constexpr DWORD DM_PROMPT = 4;
constexpr DWORD DM_MODIFY = 8;
constexpr DWORD DM_OUT_BUFFER = DM_COPY;
constexpr DWORD DM_IN_PROMPT = DM_PROMPT;
constexpr DWORD DM_IN_BUFFER = DM_MODIFY;

// EnumPrintersW flags; every printer is local to the print server, so LOCAL and CONNECTIONS
// list the same printers once.
constexpr DWORD PRINTER_ENUM_DEFAULT = 0x00000001;
constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;
constexpr DWORD PRINTER_ENUM_NAME = 0x00000008;

constexpr DWORD PRINTER_ENUM_ICON8 = 0x00800000;  // PRINTER_INFO_1W Flags of a printer
constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;

struct PRINTER_INFO_1W {
  DWORD Flags;
  LPWSTR pDescription;  // "name,make and model,location"
  LPWSTR pName;
  LPWSTR pComment;  // the printer's description (printer-info)
};

struct PRINTER_INFO_2W {
  LPWSTR pServerName;  // null: the print server
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;    // the device URI when the server tells it
  LPWSTR pDriverName;  // make and model
  LPWSTR pComment;
  LPWSTR pLocation;
  DEVMODEW* pDevMode;  // the printer's defaults
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  void* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};

struct PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
};

struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  DEVMODEW* pDevMode;
  DWORD DesiredAccess;
};

// Levels 1, 2 and 4 into the caller's buffer: the records first, their strings and device
// modes after them. A buffer too small fails with ERROR_INSUFFICIENT_BUFFER and the size needed
// in *pcbNeeded; no printer answers TRUE with none returned. Another level is
// ERROR_INVALID_LEVEL; a print server that cannot be reached counts as one without printers.
extern "C" KPLATFORM_API BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, BYTE* pPrinterEnum, DWORD cbBuf,
                                            DWORD* pcbNeeded, DWORD* pcReturned);
// The default printer's name and its length with the terminator in *pcchBuffer; a small
// buffer is ERROR_INSUFFICIENT_BUFFER with the length needed, no default ERROR_FILE_NOT_FOUND.
extern "C" KPLATFORM_API BOOL GetDefaultPrinterW(LPWSTR pszBuffer, DWORD* pcchBuffer);
// A handle of the named printer (its media database read once), or FALSE with
// ERROR_INVALID_PRINTER_NAME.
extern "C" KPLATFORM_API BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault);
extern "C" KPLATFORM_API BOOL ClosePrinter(HANDLE hPrinter);
// With fMode 0: the size of the printer's DEVMODEW. With DM_OUT_BUFFER: the printer's defaults,
// merged with the fields pDevModeInput sets under DM_IN_BUFFER (a paper the printer lacks is
// refused), written to pDevModeOutput; DM_IN_PROMPT shows the printer's properties dialog first
// and answers IDCANCEL when the user cancels it. IDOK on success, a negative value on failure.
extern "C" KPLATFORM_API LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                  DEVMODEW* pDevModeOutput, DEVMODEW* pDevModeInput, DWORD fMode);

constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
constexpr DWORD ERROR_INVALID_LEVEL = 124;
constexpr DWORD ERROR_PRINT_CANCELLED = 63;

namespace kp::print {

// A paper of a printer, in hundredths of a millimetre as CUPS gives it: its size (portrait)
// and the unprintable margin on each side.
struct Media {
  std::string name;  // PWG self-describing name, "iso_a4_210x297mm"
  int width = 0;
  int length = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  int top = 0;
};

// A printer as the suite sees it.
struct Destination {
  std::string name;
  bool is_default = false;
  std::string info;  // description
  std::string location;
  std::string make_and_model;
  std::string device_uri;
  std::vector<Media> media;   // in the printer's order
  std::string default_media;  // a name in `media`; the first one when empty or unknown
  int x_dpi = 300;
  int y_dpi = 300;
  bool color = true;
  // Fake printers only: the file each job's PDF is written to (none: jobs are refused).
  std::string output_path;
};

// A job that a fake printer took, with the attributes it would have sent to CUPS.
struct FakeJob {
  std::string printer;
  std::string title;
  int copies = 1;
  bool collate = false;
  std::string orientation;  // "portrait" or "landscape"
  std::string media;
  std::string output_path;
};

// From now on the printers are this list (the first marked default is the default) and the
// jobs go to each printer's output_path; until UseCupsDestinations.
KPLATFORM_API void UseFakeDestinations(std::vector<Destination> destinations);
KPLATFORM_API void UseCupsDestinations();
// The jobs fake printers took since the last call, oldest first.
KPLATFORM_API std::vector<FakeJob> TakeFakeJobs();

// The printers now (fake or from CUPS), the default's name ("" when none), and one printer.
KPLATFORM_API std::vector<Destination> ListDestinations();
KPLATFORM_API bool FindDestination(const std::string& name, Destination* out);

}  // namespace kp::print
