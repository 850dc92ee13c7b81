// SPDX-License-Identifier: GPL-3.0-or-later
// Crop factors of camera models, for 35 mm equivalent focal lengths. The last camera found
// is kept in a one-row cache, because a folder of one camera's images asks for the same
// model again and again.
#include "kba/kim/crop_factors.h"

#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "platform/win/text.h"

namespace {

struct CropFactorRow {
  std::wstring_view maker;
  std::wstring_view model;
  float factor;
};

constexpr std::wstring_view kCanon = L"Canon";
constexpr std::wstring_view kNikon = L"Nikon";
constexpr std::wstring_view kPentax = L"Pentax";
constexpr std::wstring_view kKonicaMinolta = L"Konica Minolta";
constexpr std::wstring_view kMinolta = L"Minolta";
constexpr std::wstring_view kFujiFilm = L"FujiFilm";
constexpr std::wstring_view kOlympus = L"Olympus";
constexpr std::wstring_view kSony = L"Sony";
constexpr std::wstring_view kEastmanKodak = L"EASTMAN KODAK COMPANY";
constexpr std::wstring_view kKodak = L"kodak";
constexpr std::wstring_view kCasio = L"Casio";
constexpr std::wstring_view kKyocera = L"Kyocera";

// Rows are searched in this order; where models share a beginning the longer one comes
// first in the tables matched by beginning ("E-10" before "E-1").
constexpr CropFactorRow kCanonRows[] = {
    {kCanon, L"Canon EOS 1000D", 1.6f},
    {kCanon, L"Canon EOS 550D", 1.6f},
    {kCanon, L"Canon EOS 500D", 1.6f},
    {kCanon, L"Canon EOS 450D", 1.6f},
    {kCanon, L"Canon EOS 400D DIGITAL", 1.6f},
    {kCanon, L"Canon EOS 300D DIGITAL", 1.6f},
    {kCanon, L"Canon EOS 60D", 1.6f},
    {kCanon, L"Canon EOS 50D", 1.6f},
    {kCanon, L"Canon EOS 40D", 1.6f},
    {kCanon, L"Canon EOS 30D", 1.6f},
    {kCanon, L"Canon EOS 20D", 1.6f},
    {kCanon, L"Canon EOS 20Da", 1.6f},
    {kCanon, L"Canon EOS 350D DIGITAL", 1.6f},
    {kCanon, L"Canon EOS DIGITAL REBEL XSI", 1.6f},
    {kCanon, L"Canon EOS DIGITAL REBEL XTI", 1.6f},
    {kCanon, L"Canon EOS DIGITAL REBEL XT", 1.6f},
    {kCanon, L"Canon EOS DIGITAL REBEL", 1.6f},
    {kCanon, L"Canon EOS Kiss Digital X", 1.6f},
    {kCanon, L"Canon EOS 7D", 1.6f},
    {kCanon, L"Canon EOS D60", 1.6f},
    {kCanon, L"Canon EOS D30", 1.6f},
    {kCanon, L"Canon EOS-1Ds Mark III", 1.0f},
    {kCanon, L"Canon EOS-1Ds Mark II", 1.0f},
    {kCanon, L"Canon EOS-1Ds", 1.0f},
    {kCanon, L"Canon EOS 5D Mark II", 1.0f},
    {kCanon, L"Canon EOS 5D", 1.0f},
    {kCanon, L"Canon EOS-1D Mark IV", 1.3f},
    {kCanon, L"Canon EOS-1D Mark III", 1.3f},
    {kCanon, L"Canon EOS-1D Mark II N", 1.3f},
    {kCanon, L"Canon EOS-1D Mark II", 1.3f},
    {kCanon, L"Canon EOS-1D", 1.3f},
    {kCanon, L"Canon PowerShot E1", 5.625f},
    {kCanon, L"Canon PowerShot A2000 IS", 5.625f},
    {kCanon, L"Canon PowerShot A1000 IS", 5.625f},
    {kCanon, L"Canon PowerShot SX110 IS", 5.625f},
    {kCanon, L"Canon PowerShot SX20 IS", 5.625f},
    {kCanon, L"Canon PowerShot SD890 IS", 5.625f},
    {kCanon, L"Canon PowerShot SD790 IS", 5.625f},
    {kCanon, L"Canon PowerShot SD770 IS", 5.625f},
    {kCanon, L"Canon DIGITAL IXUS 970 IS", 5.625f},
    {kCanon, L"Canon DIGITAL IXUS 90 IS", 5.625f},
    {kCanon, L"Canon DIGITAL IXUS 85 IS", 5.625f},
    {kCanon, L"Canon PowerShot G12", 4.54f},
    {kCanon, L"Canon PowerShot G11", 4.54f},
    {kCanon, L"Canon PowerShot G10", 4.54f},
    {kCanon, L"Canon PowerShot G9", 4.54f},
    {kCanon, L"Canon PowerShot S90", 4.54f},
    {kCanon, L"Canon PowerShot A650 IS", 4.54f},
    {kCanon, L"Canon PowerShot SD950 IS", 4.54f},
    {kCanon, L"Canon DIGITAL IXUS 960 IS", 4.54f},
    {kCanon, L"Canon PowerShot G7", 4.84f},
    {kCanon, L"Canon PowerShot G6", 4.84f},
    {kCanon, L"Canon PowerShot G5", 4.84f},
    {kCanon, L"Canon PowerShot S80", 4.84f},
    {kCanon, L"Canon PowerShot S70", 4.84f},
    {kCanon, L"Canon PowerShot S60", 4.84f},
    {kCanon, L"Canon PowerShot S50", 4.84f},
    {kCanon, L"Canon PowerShot S45", 4.84f},
    {kCanon, L"Canon PowerShot S40", 4.84f},
    {kCanon, L"Canon PowerShot S30", 4.84f},
    {kCanon, L"Canon PowerShot S20", 4.84f},
    {kCanon, L"Canon PowerShot G3", 4.84f},
    {kCanon, L"Canon PowerShot G2", 4.84f},
    {kCanon, L"Canon PowerShot G1", 4.84f},
    {kCanon, L"Canon PowerShot A640", 4.84f},
    {kCanon, L"Canon PowerShot A630", 4.84f},
    {kCanon, L"Canon PowerShot A620", 4.84f},
    {kCanon, L"Canon PowerShot A610", 4.84f},
    {kCanon, L"Canon PowerShot A95", 4.84f},
    {kCanon, L"Canon PowerShot A80", 4.84f},
    {kCanon, L"Canon PowerShot SD900", 4.84f},
    {kCanon, L"Canon PowerShot SD550", 4.84f},
    {kCanon, L"Canon PowerShot SD500", 4.84f},
    {kCanon, L"Canon DIGITAL IXUS 900 Ti", 4.84f},
    {kCanon, L"Canon DIGITAL IXUS 750", 4.84f},
    {kCanon, L"Canon DIGITAL IXUS 700", 4.84f},
    {kCanon, L"Canon PowerShot Pro1", 3.93f},
    {kCanon, L"Canon PowerShot S5 IS", 6.03f},
    {kCanon, L"Canon PowerShot S3 IS", 6.03f},
    {kCanon, L"Canon PowerShot S2 IS", 6.03f},
    {kCanon, L"Canon PowerShot A720 IS", 6.03f},
    {kCanon, L"Canon PowerShot A710 IS", 6.03f},
    {kCanon, L"Canon PowerShot A700", 6.03f},
    {kCanon, L"Canon PowerShot A590 IS", 6.03f},
    {kCanon, L"Canon PowerShot A580", 6.03f},
    {kCanon, L"Canon PowerShot A570 IS", 6.03f},
    {kCanon, L"Canon PowerShot A560", 6.03f},
    {kCanon, L"Canon PowerShot A550", 6.03f},
    {kCanon, L"Canon PowerShot A540", 6.03f},
    {kCanon, L"Canon PowerShot A530", 6.03f},
    {kCanon, L"Canon PowerShot A520", 6.03f},
    {kCanon, L"Canon PowerShot A510", 6.03f},
    {kCanon, L"Canon PowerShot A470", 6.03f},
    {kCanon, L"Canon PowerShot SX100 IS", 6.03f},
    {kCanon, L"Canon PowerShot SD1100 IS", 6.03f},
    {kCanon, L"Canon PowerShot SD1000", 6.03f},
    {kCanon, L"Canon PowerShot SD870 IS", 6.03f},
    {kCanon, L"Canon PowerShot SD850 IS", 6.03f},
    {kCanon, L"Canon PowerShot SD800 IS", 6.03f},
    {kCanon, L"Canon PowerShot SD750", 6.03f},
    {kCanon, L"Canon PowerShot SD700 IS", 6.03f},
    {kCanon, L"Canon PowerShot SD630", 6.03f},
    {kCanon, L"Canon PowerShot SD600", 6.03f},
    {kCanon, L"Canon PowerShot SD450", 6.03f},
    {kCanon, L"Canon PowerShot SD400", 6.03f},
    {kCanon, L"Canon PowerShot SD300", 6.03f},
    {kCanon, L"Canon PowerShot SD200", 6.03f},
    {kCanon, L"Canon PowerShot SD30", 6.03f},
    {kCanon, L"Canon PowerShot SD20", 6.03f},
    {kCanon, L"Canon DIGITAL IXUS 950 IS", 6.03f},
    {kCanon, L"Canon DIGITAL IXUS 860 IS", 6.03f},
    {kCanon, L"Canon DIGITAL IXUS 850 IS", 6.03f},
    {kCanon, L"Canon DIGITAL IXUS 800 IS", 6.03f},
    {kCanon, L"Canon DIGITAL IXUS 80", 6.03f},
    {kCanon, L"Canon DIGITAL IXUS 75", 6.03f},
    {kCanon, L"Canon DIGITAL IXUS 70", 6.03f},
    {kCanon, L"Canon DIGITAL IXUS 65", 6.03f},
    {kCanon, L"Canon DIGITAL IXUS 60", 6.03f},
    {kCanon, L"Canon PowerShot S1 IS", 6.56f},
    {kCanon, L"Canon PowerShot A310", 6.56f},
    {kCanon, L"Canon PowerShot A300", 6.56f},
    {kCanon, L"Canon PowerShot A85", 6.56f},
    {kCanon, L"Canon PowerShot A75", 6.56f},
    {kCanon, L"Canon PowerShot A70", 6.56f},
    {kCanon, L"Canon PowerShot A60", 6.56f},
    {kCanon, L"Canon PowerShot A40", 6.56f},
    {kCanon, L"Canon PowerShot A30", 6.56f},
    {kCanon, L"Canon PowerShot A20", 6.56f},
    {kCanon, L"Canon PowerShot A10", 6.56f},
    {kCanon, L"Canon PowerShot SD110", 6.56f},
    {kCanon, L"Canon PowerShot A460", 7.21f},
    {kCanon, L"Canon PowerShot A450", 7.21f},
    {kCanon, L"Canon PowerShot A430", 7.21f},
    {kCanon, L"Canon PowerShot A420", 7.21f},
    {kCanon, L"Canon PowerShot A410", 7.62f},
    {kCanon, L"Canon PowerShot A400", 7.62f},
    {kCanon, L"Canon PowerShot A200", 7.62f},
    {kCanon, L"Canon PowerShot A100", 7.62f},
    {kCanon, L"Canon PowerShot A50", 7.2f},
};

constexpr CropFactorRow kNikonRows[] = {
    {kNikon, L"Nikon D90", 1.5f},
    {kNikon, L"Nikon D80", 1.5f},
    {kNikon, L"Nikon D70s", 1.5f},
    {kNikon, L"Nikon D70", 1.5f},
    {kNikon, L"Nikon D50", 1.5f},
    {kNikon, L"Nikon D100", 1.5f},
    {kNikon, L"Nikon D1X", 1.5f},
    {kNikon, L"Nikon D1H", 1.5f},
    {kNikon, L"Nikon D2Hs", 1.5f},
    {kNikon, L"Nikon D2H", 1.5f},
    {kNikon, L"Nikon D2X", 1.5f},
    {kNikon, L"Nikon D3S", 1.0f},
    {kNikon, L"COOLPIX S10", 6.03f},
    {kNikon, L"COOLPIX S9", 6.03f},
    {kNikon, L"COOLPIX S7c", 6.03f},
    {kNikon, L"COOLPIX L6", 6.03f},
    {kNikon, L"COOLPIX L5", 6.03f},
    {kNikon, L"E5600", 6.03f},
    {kNikon, L"E4800", 6.03f},
    {kNikon, L"E4600", 6.03f},
    {kNikon, L"E4100", 6.03f},
    {kNikon, L"S2", 6.03f},
    {kNikon, L"S1", 6.03f},
    {kNikon, L"E8800", 3.93f},
    {kNikon, L"E8700", 3.93f},
    {kNikon, L"E8400", 3.93f},
    {kNikon, L"E5700", 3.93f},
    {kNikon, L"E5000", 3.93f},
    {kNikon, L"E7900", 4.84f},
    {kNikon, L"E7600", 4.84f},
    {kNikon, L"E5900", 4.84f},
    {kNikon, L"E5400", 4.84f},
    {kNikon, L"E5200", 4.84f},
    {kNikon, L"E4500", 4.84f},
    {kNikon, L"E4300", 4.84f},
    {kNikon, L"E4200", 4.84f},
    {kNikon, L"E995", 4.84f},
    {kNikon, L"E3700", 6.56f},
    {kNikon, L"E3200", 6.56f},
    {kNikon, L"E3100", 6.56f},
    {kNikon, L"E2500", 6.56f},
    {kNikon, L"SQ", 6.56f},
    {kNikon, L"E2200", 7.62f},
    {kNikon, L"E2100", 7.62f},
    {kNikon, L"E950", 5.41f},
};

constexpr CropFactorRow kPentaxRows[] = {
    {kPentax, L"Pentax *ist DS", 1.5f},
    {kPentax, L"Pentax *ist DL", 1.5f},
    {kPentax, L"Pentax *ist D", 1.5f},
    {kPentax, L"Pentax Optio 750Z", 4.84f},
    {kPentax, L"Pentax Optio 550", 4.84f},
    {kPentax, L"Pentax Optio S5i", 6.03f},
    {kPentax, L"Pentax Optio S", 6.03f},
};

constexpr CropFactorRow kMinoltaRows[] = {
    {kKonicaMinolta, L"Dynax 7D", 1.5f},
    {kKonicaMinolta, L"Dynax 5D", 1.5f},
    {kKonicaMinolta, L"DiMAGE X60", 6.03f},
    {kKonicaMinolta, L"DiMAGE X50", 6.03f},
    {kKonicaMinolta, L"DiMAGE G400", 6.03f},
    {kKonicaMinolta, L"DiMAGE Z10", 6.03f},
    {kKonicaMinolta, L"DiMAGE Z20", 6.03f},
    {kKonicaMinolta, L"DiMAGE Z3", 6.03f},
    {kMinolta, L"DiMAGE Z2", 6.03f},
    {kKonicaMinolta, L"DiMAGE Z5", 6.03f},
    {kKonicaMinolta, L"DiMAGE X31", 7.62f},
    {kMinolta, L"DiMAGE X20", 7.62f},
    {kKonicaMinolta, L"DiMAGE G600", 4.84f},
    {kMinolta, L"DiMAGE G500", 4.84f},
    {kMinolta, L"DiMAGE F300", 4.84f},
    {kMinolta, L"DiMAGE F200", 4.84f},
    {kMinolta, L"DiMAGE F100", 4.84f},
    {kMinolta, L"DiMAGE S414", 4.84f},
    {kMinolta, L"DiMAGE S404", 4.84f},
    {kMinolta, L"DiMAGE S304", 4.84f},
    {kMinolta, L"DiMAGE X1", 4.84f},
    {kMinolta, L"DiMAGE 5", 4.84f},
    {kKonicaMinolta, L"DiMAGE E323", 6.56f},
    {kMinolta, L"DiMAGE E223", 6.56f},
    {kMinolta, L"DiMAGE Xg", 6.56f},
    {kMinolta, L"DiMAGE Xt", 6.56f},
    {kMinolta, L"DiMAGE Xi", 6.56f},
    {kMinolta, L"DiMAGE X", 6.56f},
    {kMinolta, L"DiMAGE Z1", 6.56f},
    {kMinolta, L"DiMAGE 7Hi", 3.93f},
    {kMinolta, L"DiMAGE 7i", 3.93f},
    {kMinolta, L"DiMAGE 7", 3.93f},
    {kKonicaMinolta, L"DiMAGE A200", 3.93f},
    {kMinolta, L"DiMAGE A1", 3.93f},
    {kKonicaMinolta, L"DiMAGE A2", 3.93f},
};

constexpr CropFactorRow kFujiFilmRows[] = {
    {kFujiFilm, L"FinePix S9600", 4.44f},
    {kFujiFilm, L"FinePix S9500", 4.44f},
    {kFujiFilm, L"FinePix S9000", 4.44f},
    {kFujiFilm, L"FinePix E900", 4.44f},
    {kFujiFilm, L"FinePix S7000", 4.54f},
    {kFujiFilm, L"FinePix S6500", 4.54f},
    {kFujiFilm, L"FinePix S20Pro", 4.54f},
    {kFujiFilm, L"FinePix S602Z", 4.54f},
    {kFujiFilm, L"FinePix S601Z", 4.54f},
    {kFujiFilm, L"FinePix6900ZOOM", 4.54f},
    {kFujiFilm, L"FinePix6800 ZOOM", 4.54f},
    {kFujiFilm, L"FinePix F810", 4.54f},
    {kFujiFilm, L"FinePix F710", 4.54f},
    {kFujiFilm, L"FinePix F700", 4.54f},
    {kFujiFilm, L"FinePix E550", 4.54f},
    {kFujiFilm, L"FinePix A600", 4.54f},
    {kFujiFilm, L"FinePix F31", 4.54f},
    {kFujiFilm, L"FinePix F30", 4.54f},
    {kFujiFilm, L"FinePix F20", 4.54f},
    {kFujiFilm, L"FinePix F10", 4.54f},
    {kFujiFilm, L"FinePix50i", 4.54f},
    {kFujiFilm, L"FinePix40i", 4.54f},
    {kFujiFilm, L"FinePix S5500", 6.56f},
    {kFujiFilm, L"FinePix S5100", 6.56f},
    {kFujiFilm, L"FinePix S5000", 6.56f},
    {kFujiFilm, L"FinePix S3000", 6.56f},
    {kFujiFilm, L"FinePix2800ZOOM", 6.56f},
    {kFujiFilm, L"FinePix30i", 6.56f},
    {kFujiFilm, L"FinePix S5200", 6.03f},
    {kFujiFilm, L"FinePix F650", 6.03f},
    {kFujiFilm, L"FinePix F470", 6.03f},
    {kFujiFilm, L"FinePix A500", 6.03f},
    {kFujiFilm, L"FinePix A400", 6.03f},
    {kFujiFilm, L"FinePix V10", 6.03f},
    {kFujiFilm, L"FinePix Z3", 6.03f},
    {kFujiFilm, L"FinePix S2Pro", 1.5f},
    {kFujiFilm, L"FinePixS2Pro", 1.5f},
    {kFujiFilm, L"FinePix S3Pro", 1.5f},
    {kFujiFilm, L"FinePix S5Pro", 1.5f},
    {kFujiFilm, L"MX-1700ZOOM", 5.41f},
};

constexpr CropFactorRow kOlympusRows[] = {
    {kOlympus, L"FE190", 6.03f},
    {kOlympus, L"FE-140", 6.03f},
    {kOlympus, L"FE-130", 6.03f},
    {kOlympus, L"SP550UZ", 6.03f},
    {kOlympus, L"SP510UZ", 6.03f},
    {kOlympus, L"SP500UZ", 6.03f},
    {kOlympus, L"C770UZ", 6.03f},
    {kOlympus, L"C765UZ", 6.03f},
    {kOlympus, L"C740UZ", 6.03f},
    {kOlympus, L"u40D", 6.03f},
    {kOlympus, L"u30D", 6.03f},
    {kOlympus, L"u20D", 6.03f},
    {kOlympus, L"u10D", 6.03f},
    {kOlympus, L"u-miniD", 6.03f},
    {kOlympus, L"X200,D560Z,C350Z", 6.03f},
    {kOlympus, L"D595Z,C500Z", 6.03f},
    {kOlympus, L"SX777", 6.03f},
    {kOlympus, L"SP800UZ", 5.625f},
    {kOlympus, L"SP560UZ", 5.625f},
    {kOlympus, L"u750,s750", 5.625f},
    {kOlympus, L"u720SW,S720SW", 5.625f},
    {kOlympus, L"SP600UZ", 5.64979f},
    {kOlympus, L"SP590UZ", 5.64979f},
    {kOlympus, L"SP570UZ", 5.64979f},
    {kOlympus, L"SP565UZ", 5.64979f},
    {kOlympus, L"SP350", 4.84f},
    {kOlympus, L"C-5000Z", 4.84f},
    {kOlympus, L"C7070WZ", 4.84f},
    {kOlympus, L"C7000Z", 4.84f},
    {kOlympus, L"C5060WZ", 4.84f},
    {kOlympus, L"C5050Z", 4.84f},
    {kOlympus, L"C4040Z", 4.84f},
    {kOlympus, L"C4100Z", 4.84f},
    {kOlympus, L"C4000Z", 4.84f},
    {kOlympus, L"C3040Z", 4.84f},
    {kOlympus, L"C3020Z", 4.84f},
    {kOlympus, L"C3000Z", 4.84f},
    {kOlympus, L"C70Z", 4.84f},
    {kOlympus, L"C60Z", 4.84f},
    {kOlympus, L"C55Z", 4.84f},
    {kOlympus, L"C50Z", 4.84f},
    {kOlympus, L"C40Z", 4.84f},
    {kOlympus, L"D40Z", 4.84f},
    {kOlympus, L"X500,D590Z,C470Z", 4.84f},
    {kOlympus, L"uD800,S800", 4.84f},
    {kOlympus, L"X-3", 4.84f},
    {kOlympus, L"X-2", 4.84f},
    {kOlympus, L"C2500L", 3.93f},
    {kOlympus, L"C8080WZ", 3.93f},
    {kOlympus, L"E-20", 3.93f},
    {kOlympus, L"E-10", 3.93f},
    {kOlympus, L"C700UZ", 6.56f},
    {kOlympus, L"C750UZ", 6.56f},
    {kOlympus, L"C730UZ", 6.56f},
    {kOlympus, L"C720UZ", 6.56f},
    {kOlympus, L"X400,D580Z,C460Z", 6.56f},
    {kOlympus, L"X100,D540Z,C310Z", 6.56f},
    {kOlympus, L"C2100UZ", 5.41f},
    {kOlympus, L"C2040Z", 5.41f},
    {kOlympus, L"SX151", 5.41f},
    {kOlympus, L"C300Z", 5.83f},
    {kOlympus, L"E-620", 2.0f},
    {kOlympus, L"E-600", 2.0f},
    {kOlympus, L"E-520", 2.0f},
    {kOlympus, L"E-510", 2.0f},
    {kOlympus, L"E-500", 2.0f},
    {kOlympus, L"E-450", 2.0f},
    {kOlympus, L"E-420", 2.0f},
    {kOlympus, L"E-410", 2.0f},
    {kOlympus, L"E-400", 2.0f},
    {kOlympus, L"E-330", 2.0f},
    {kOlympus, L"E-300", 2.0f},
    {kOlympus, L"E-30", 2.0f},
    {kOlympus, L"E-1", 2.0f},
    {kOlympus, L"E-3", 2.0f},
    {kOlympus, L"E-P2", 2.0f},
    {kOlympus, L"E-PL1", 2.0f},
    {kOlympus, L"E-P1", 2.0f},
    {kOlympus, L"C2Z,D520Z,C220Z", 7.62f},
    {kOlympus, L"C150,D390", 7.62f},
};

constexpr CropFactorRow kSonyRows[] = {
    {kSony, L"DSC-F828", 3.93f},
    {kSony, L"DSC-V3", 4.84f},
    {kSony, L"DSC-P200", 4.84f},
    {kSony, L"DSC-P150", 4.84f},
    {kSony, L"DSC-P100", 4.84f},
    {kSony, L"DSC-P93", 4.84f},
    {kSony, L"DSC-W100", 4.84f},
    {kSony, L"DSC-W7", 4.84f},
    {kSony, L"DSC-W5", 4.84f},
    {kSony, L"DSC-W1", 4.84f},
    {kSony, L"DSC-N1", 4.84f},
    {kSony, L"DSC-V1", 4.84f},
    {kSony, L"DSC-P73", 6.56f},
    {kSony, L"DSC-P41", 6.56f},
    {kSony, L"DSC-L1", 6.56f},
    {kSony, L"DSC-S90", 6.56f},
    {kSony, L"DSC-S60", 6.56f},
    {kSony, L"DSC-S40", 6.56f},
    {kSony, L"DSC-S600", 6.03f},
    {kSony, L"DSC-W70", 6.03f},
    {kSony, L"DSC-W50", 6.03f},
    {kSony, L"DSC-W30", 6.03f},
    {kSony, L"DSC-T50", 6.03f},
    {kSony, L"DSC-T30", 6.03f},
    {kSony, L"DSC-T10", 6.03f},
    {kSony, L"DSC-M2", 6.03f},
    {kSony, L"DSC-H2", 6.03f},
    {kSony, L"DSC-H5", 6.03f},
    {kSony, L"DSC-F88", 6.0f},
    {kSony, L"DSC-T33", 6.0f},
    {kSony, L"DSC-T11", 6.0f},
    {kSony, L"DSC-T9", 6.0f},
    {kSony, L"DSC-T7", 6.0f},
    {kSony, L"DSC-T3", 6.0f},
    {kSony, L"DSC-T1", 6.0f},
    {kSony, L"DSC-H1", 6.0f},
    {kSony, L"DSC-M1", 6.0f},
    {kSony, L"DSC-R1", 1.7f},
};

constexpr CropFactorRow kKodakRows[] = {
    {kEastmanKodak, L"KODAK Z740 ZOOM DIGITAL CAMERA", 6.03f},
    {kEastmanKodak, L"KODAK DX7590 ZOOM DIGITAL CAMERA", 6.03f},
    {kKodak, L"DCS Pro SLR/c", 1.0f},
    {kKodak, L"DCS Pro SLR/n", 1.0f},
    {kKodak, L"DCS Pro 14nx", 1.0f},
    {kKodak, L"DCS Pro 14n", 1.0f},
};

constexpr CropFactorRow kCasioRows[] = {
    {kCasio, L"EX-Z750", 4.84f},
    {kCasio, L"EX-P700", 4.84f},
    {kCasio, L"EX-P600", 4.84f},
    {kCasio, L"EX-S3", 4.84f},
    {kCasio, L"QV-5700", 4.84f},
    {kCasio, L"QV-4000", 4.84f},
    {kCasio, L"QV-3500EX", 4.84f},
    {kCasio, L"QV-R62", 4.84f},
    {kCasio, L"QV-R61", 4.84f},
    {kCasio, L"QV-R51", 4.84f},
    {kCasio, L"QV-R41", 4.84f},
    {kCasio, L"QV-R40", 4.84f},
    {kCasio, L"QV-R4", 4.84f},
    {kCasio, L"QV-R3", 4.84f},
    {kCasio, L"EX-P505", 6.03f},
    {kCasio, L"EX-Z57", 6.03f},
    {kCasio, L"EX-Z55", 6.03f},
    {kCasio, L"EX-Z50", 6.03f},
    {kCasio, L"EX-Z40", 6.03f},
    {kCasio, L"EX-Z30", 6.03f},
    {kCasio, L"EX-Z4", 6.03f},
    {kCasio, L"EX-Z3", 6.03f},
    {kCasio, L"EX-S500", 6.03f},
    {kCasio, L"EX-S100", 7.62f},
    {kCasio, L"GV-20", 7.62f},
    {kCasio, L"GV-10", 7.62f},
    {kCasio, L"EX-S20", 6.56f},
};

constexpr CropFactorRow kKyoceraRows[] = {
    {kKyocera, L"finecam sl300r", 6.56f},
};
// How a table's model texts are matched against the caller's.
enum class ModelMatch { kWhole, kBeginning };

struct MakerTable {
  std::wstring_view maker_prefix;
  std::span<const CropFactorRow> rows;
  ModelMatch match;
};

constexpr MakerTable kMakerTables[] = {
    {L"canon", kCanonRows, ModelMatch::kWhole},          {L"nikon", kNikonRows, ModelMatch::kWhole},
    {L"pentax", kPentaxRows, ModelMatch::kWhole},        {L"konica", kMinoltaRows, ModelMatch::kWhole},
    {L"minolta", kMinoltaRows, ModelMatch::kWhole},      {L"olympus", kOlympusRows, ModelMatch::kBeginning},
    {L"fujifilm", kFujiFilmRows, ModelMatch::kBeginning}, {L"sony", kSonyRows, ModelMatch::kWhole},
    {L"kodak", kKodakRows, ModelMatch::kWhole},          {L"eastman", kKodakRows, ModelMatch::kWhole},
    {L"casio", kCasioRows, ModelMatch::kBeginning},      {L"kyocera", kKyoceraRows, ModelMatch::kBeginning},
};

// The last row found; a factor of 0 means empty. Read and replaced under the lock so that
// no lookup sees half a row.
std::mutex g_cache_lock;
CropFactorRow g_cache = {};

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && kp::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool ModelMatches(const MakerTable& table, std::wstring_view model, std::wstring_view row_model) {
  return table.match == ModelMatch::kBeginning ? StartsWithNoCase(model, row_model)
                                               : kp::EqualsNoCase(model, row_model);
}

const MakerTable* FindMakerTable(std::wstring_view maker) {
  for (const MakerTable& table : kMakerTables) {
    if (StartsWithNoCase(maker, table.maker_prefix)) return &table;
  }
  return nullptr;
}

const CropFactorRow* FindRow(std::wstring_view maker, std::wstring_view model) {
  const MakerTable* table = FindMakerTable(maker);
  if (!table) return nullptr;
  for (const CropFactorRow& row : table->rows) {
    if (ModelMatches(*table, model, row.model)) return &row;
  }
  return nullptr;
}

std::optional<float> CachedFactor(std::wstring_view maker, std::wstring_view model) {
  std::lock_guard<std::mutex> lock(g_cache_lock);
  if (g_cache.factor == 0.0f || !kp::EqualsNoCase(maker, g_cache.maker) || !kp::EqualsNoCase(model, g_cache.model))
    return std::nullopt;
  return g_cache.factor;
}

void CacheRow(const CropFactorRow& row) {
  std::lock_guard<std::mutex> lock(g_cache_lock);
  g_cache = row;
}

}  // namespace

float KimGetCropFactor(const wchar_t* maker, const wchar_t* model) {
  if (!model || !maker) return 0.0f;
  if (std::optional<float> cached = CachedFactor(maker, model)) return *cached;
  const CropFactorRow* row = FindRow(maker, model);
  if (!row) return 0.0f;
  CacheRow(*row);
  return row->factor;
}
