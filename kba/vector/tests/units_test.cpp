// SPDX-License-Identifier: GPL-3.0-or-later
// Units: every conversion of every unit against Python's fractions (25400 document units per
// inch; from a unit toward zero, after the typed decimal's binary form is taken for the decimal),
// typed expressions with units and named values against Python's evaluation over fractions,
// ruler and edit steps as tables, origins, and the unit manager's units.
#include "kba/vector/model/units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "kba/runtime.h"
#include "kba/vector/engine/engine.h"
#include "platform/com/hresult.h"
#include "kba/vector/tests/python_oracle.h"

namespace {

// Checks unit conversions by writing each engine result as one text line and letting this script
// recompute it exactly. A "from" line must match to the unit, while "to" and "expr" lines may
// differ by a few binary digits. In expressions each quantity with a unit is first cut to whole
// document units and then divided by the target's size, so 1in in millimetres is 25400 / 1000 =
// 25.4. The fixture starts the engine and hands out units by type number; the remaining tests use
// fixed values for edge cases, steps and records.
constexpr char kFractions[] = R"(
import sys, re
from fractions import Fraction as F
per_inch = {1: F(5, 127), 2: F(50, 127), 3: F(1), 4: F(1, 72), 5: F(1, 6), 6: F(1, 96)}
abbreviation = {'mm': 1, 'cm': 2, 'in': 3, 'pt': 4, 'pc': 5, 'px': 6}
def per_unit(t): return 25400 * per_inch[t]
def trunc(x): return int(x)  # toward zero
def conv(value, unit, target):
    return F(trunc(F(value) * per_unit(abbreviation[unit]))) / per_unit(target)
bad = []
for line in open(sys.argv[1]):
    kind, *v = line.rstrip('\n').split('|')
    if kind == 'from':
        t, value, got = int(v[0]), v[1], int(v[2])
        ok = got == trunc(F(value) * per_unit(t))
    elif kind == 'to':
        t, doc, got = int(v[0]), int(v[1]), float(v[2])
        ok = abs(F(got) - F(doc) / per_unit(t)) <= abs(F(doc) / per_unit(t)) * F(1, 2**51)
    else:
        target, text, got, names = int(v[0]), v[1], float(v[2]), dict(x.split('=') for x in v[3].split(',') if x)
        e = text.replace(',', '.')
        for name, value in names.items(): e = e.replace(name, 'F("%s")' % value)
        while True:
            new = re.sub(r'(\([^()]*\)|\d+(?:\.\d+)?)(mm|cm|in|pt|pc|px)', lambda m: 'conv(%s, "%s", %d)' % (
                m.group(1) if m.group(1).startswith('(') else '"%s"' % m.group(1), m.group(2), target), e)
            if new == e: break
            e = new
        e = re.sub(r'(?<![\w"])(\d+(?:\.\d+)?)(?![\w"])', r'F("\1")', e)
        want = eval(e)
        ok = abs(F(got) - want) <= abs(want) * F(1, 2**50) + F(1, 10**12)
    if not ok: bad.append(line.strip() + (' want %s' % (float(want)) if kind == 'expr' else ''))
print('\n'.join(bad[:10]) + ('\n' if bad else '') + 'bad %d' % len(bad))
)";

// Each test gets a started engine and a unit manager of its own, both taken down again afterwards.
class Units : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(KvdInit(0, nullptr, nullptr), 0);
    IUnknown* made = KvdConstructUnitManager(0);
    ASSERT_EQ(made->QueryInterface(IID_IOrvUnitManager, reinterpret_cast<void**>(&manager_)), S_OK);
    // The units are walked by Unit() after this call, so a failure here stops the test before it
    // would use them.
    ASSERT_EQ(manager_->Init(), S_OK);
  }
  // Undoes SetUp backwards: the manager goes while the engine is still up, and the engine before
  // the runtime beneath it.
  void TearDown() override {
    manager_->Release();
    KvdDone(0);
    KbaDone();
  }
  // Types count from 1 and follow the manager's order, so Unit(3) takes the first unit and steps
  // twice. A type of 0 must not be passed, because the unsigned countdown would wrap round.
  // Callers here do not release the result.
  IOrvUnit* Unit(unsigned type) {
    UNITPOSITION position = nullptr;
    IOrvUnit* unit = nullptr;
    manager_->GetFirst(&position, nullptr, &unit);
    while (--type > 0) manager_->GetNext(&position, nullptr, &unit);
    return unit;
  }
  IOrvUnitManager* manager_ = nullptr;
};

TEST_F(Units, ConversionsAndExpressionsAgreeWithFractions) {
  // A fixed seed makes the same cases on each run, so a reported line can be reproduced.
  std::mt19937 random(144);
  std::ostringstream cases;
  // Seventeen significant digits carry a double through text unchanged; with fewer, Python would
  // judge a rounded value.
  cases.precision(17);
  for (unsigned type = 1; type <= 6; ++type) {
    IOrvUnit* unit = Unit(type);
    for (int i = 0; i < 300; ++i) {
      // A typed decimal of up to three places, and a document coordinate.
      const int thousandths = static_cast<int>(random() % 400001) - 200000;
      char text[32];
      // The sign is written separately because -500 / 1000 is 0 in integers and would lose it;
      // this way -500 becomes "-0.500".
      std::snprintf(text, sizeof text, "%s%d.%03d", thousandths < 0 ? "-" : "", std::abs(thousandths) / 1000,
                    std::abs(thousandths) % 1000);
      const double value = std::strtod(text, nullptr);
      int document = 0;
      ASSERT_EQ(unit->FromUnits(&value, &document, 1, nullptr, 0), S_OK);
      // The decimal text goes out instead of the double, so Python starts from the exact fraction
      // that was typed.
      cases << "from|" << type << '|' << text << '|' << document << '\n';
      const int coordinate = static_cast<int>(random() % 2000001) - 1000000;
      double back = 0;
      ASSERT_EQ(unit->ToUnits(&coordinate, &back, 1, nullptr, 0), S_OK);
      cases << "to|" << type << '|' << coordinate << '|' << back << '\n';
    }
  }
  // The name is "Gap" here and "gap" in the expression, so the lookup has to ignore case. Python
  // replaces text literally and is given the lower-case form.
  const char* const names[] = {"width", "Gap"};
  const double values[] = {1.5, 0.25};
  // The list covers a decimal comma, a unit after a bracket, a negative factor and plain numbers,
  // which count in the target unit. For 1in-72pt both sides are 25400 and the result is 0, where
  // the script's small absolute tolerance matters.
  for (const char* text : {"10mm+1in", "2*(3+4)pt", "1in-72pt", "0,057cm", "3pc+width*2", "(1+2)*3mm",
                           "gap+10px", "-2.5mm*-2", "1in/3", "(1in+1cm)*2"}) {
    for (unsigned target = 1; target <= 6; ++target) {
      double result = 0;
      ASSERT_EQ(manager_->Evaluate(text, Unit(target), &result, names, values, 2), S_OK) << text;
      cases << "expr|" << target << '|' << text << '|' << result << "|width=1.5,gap=0.25\n";
    }
  }
  // The script prints up to ten failing lines before its count, so a mismatch shows the cases
  // themselves.
  EXPECT_EQ(PythonVerdict(kFractions, cases.str()), "bad 0\n");
}

TEST_F(Units, EdgeCasesOfTheConversions) {
  int document = 0;
  const double one = 1.0, half_thousandth = 0.0005;
  Unit(1)->FromUnits(&one, &document, 1, nullptr, 0);
  EXPECT_EQ(document, 1000);
  Unit(3)->FromUnits(&half_thousandth, &document, 1, nullptr, 0);
  EXPECT_EQ(document, 12) << "12.7 toward zero";
  const double typed = 0.57;  // 0.57 * 100 is 56.99999999999999 in binary
  Unit(2)->FromUnits(&typed, &document, 1, nullptr, 0);
  EXPECT_EQ(document, 5700);
  const int inch = 25400;
  double back = 0;
  Unit(3)->ToUnits(&inch, &back, 1, nullptr, 0);
  EXPECT_EQ(back, 1.0);
  const int values[3] = {1100, 1200, 2100};
  const POINT origin{100, 200};
  double out[3];
  // Alternating takes x and y origins in turn: (1100 - 100), (1200 - 200) and (2100 - 100), each
  // over 1000 units to the millimetre.
  Unit(1)->ToUnits(values, out, 3, &origin, kUnitsAlternate);
  EXPECT_DOUBLE_EQ(out[0], 1.0);
  EXPECT_DOUBLE_EQ(out[1], 1.0);
  EXPECT_DOUBLE_EQ(out[2], 2.0);
  // Without alternation each value takes the same axis, here y: 1100 - 200 = 900 units, or 0.9.
  Unit(1)->ToUnits(values, out, 3, &origin, kUnitsFirstIsY);
  EXPECT_DOUBLE_EQ(out[0], 0.9);
  EXPECT_DOUBLE_EQ(out[1], 1.0);
  EXPECT_DOUBLE_EQ(out[2], 1.9);
  int again[3];
  // Reads the array the call above filled, and adds the origin back: 0.9 * 1000 + 200 = 1100.
  Unit(1)->FromUnits(out, again, 3, &origin, kUnitsFirstIsY);
  EXPECT_EQ(again[0], 1100);
  EXPECT_EQ(Unit(1)->ToUnits(nullptr, out, 1, nullptr, 0), E_INVALIDARG);
}

TEST_F(Units, RulerAndEditStepsAsTables) {
  const struct {
    unsigned type;
    // In each row the step is larger than the size asked for, as when 37 mm gives 50 and 20 points
    // give 36, half an inch.
    double size, step;
    int first, second, third;
  } rulers[] = {
      {1, 0.3, 0.5, 0, 5, 2},  {1, 37, 50, 0, 5, 2},   {1, 7, 10, 2, 0, 5},    {2, 1.5, 2, 2, 0, 5},
      {6, 120, 200, 2, 0, 5},  {4, 20, 36, 0, 3, 2},   {4, 300, 576, 0, 2, 2}, {4, 2, 3, 0, 2, 3},
      {4, 0.3, 0.5, 0, 2, 2},  {4, 50, 72, 0, 2, 3},   {3, 3, 4, 2, 2, 2},     {3, 0.3, 0.5, 2, 2, 2},
      {5, 0.3, 0.5, 3, 2, 2},  {5, 12, 16, 2, 2, 3},
  };
  for (const auto& r : rulers) {
    double step = -1;
    // 0 is an expected answer in several rows, so -1 marks a value that was not written.
    int first = -1, second = -1, third = -1;
    ASSERT_EQ(Unit(r.type)->GetRulerSteps(r.size, &step, &first, &second, &third), S_OK);
    EXPECT_DOUBLE_EQ(step, r.step) << r.type << ' ' << r.size;
    EXPECT_EQ(first, r.first) << r.type << ' ' << r.size;
    EXPECT_EQ(second, r.second) << r.type << ' ' << r.size;
    EXPECT_EQ(third, r.third) << r.type << ' ' << r.size;
  }
  const struct {
    unsigned type;
    int kind;
    // Held as float so that the exact comparison below works; 0.1 as a double differs from 0.1f.
    float step;
    int decimals;
  } edits[] = {{1, 1, 0.1f, 2}, {1, 0, 1.0f, 2}, {2, 1, 0.01f, 3}, {3, 2, 0.25f, 3}, {4, 0, 1.0f, 1}, {6, 0, 5.0f, 0}};
  for (const auto& e : edits) {
    float step = 0;
    int decimals = -1;
    Unit(e.type)->GetEditStep(e.kind, &step, &decimals);
    EXPECT_EQ(step, e.step) << e.type;
    EXPECT_EQ(decimals, e.decimals) << e.type;
  }
  int imperial = -1;
  Unit(4)->IsImperial(&imperial);
  EXPECT_EQ(imperial, 1);
  Unit(6)->IsImperial(&imperial);
  EXPECT_EQ(imperial, 0);
}

TEST_F(Units, TheManagerAndTheUnitRecords) {
  double result = 7;
  EXPECT_EQ(manager_->Evaluate("2*", Unit(1), &result, nullptr, nullptr, 0), E_FAIL);
  // The 7 set beforehand shows that a failed evaluation overwrites the result.
  EXPECT_EQ(result, 0) << "a bad expression is no value";
  EXPECT_EQ(manager_->Evaluate("10mm", nullptr, &result, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(result, 10) << "no target: no conversion";
  EXPECT_EQ(manager_->Evaluate(nullptr, nullptr, &result, nullptr, nullptr, 0), E_INVALIDARG);
  GUID id{};
  Unit(4)->GetId(&id);
  IOrvUnit* found = nullptr;
  ASSERT_EQ(manager_->FindUnit(&id, &found), S_OK);
  // The search returns the very object the walk hands out, with a reference added for the caller
  // to release.
  EXPECT_EQ(found, Unit(4));
  found->Release();
  const GUID none{};
  EXPECT_EQ(manager_->FindUnit(&none, &found), E_FAIL);
  UNITPOSITION position = nullptr;
  int walked = 0;
  // The walk accepts null for both the id and the unit, and ends at the first code other than
  // S_OK.
  for (HRESULT at = manager_->GetFirst(&position, nullptr, nullptr); at == S_OK;
       at = manager_->GetNext(&position, nullptr, nullptr)) {
    ++walked;
  }
  EXPECT_EQ(walked, 6);
  IUnknown* odd = KvdConstructUnit(9);
  // A freshly made unit has no reference yet, so it needs this one before the Release below.
  odd->AddRef();
  GUID odd_id{};
  // Going through void* adjusts no address, so this relies on the returned pointer being that of
  // the unit's IOrvUnit part.
  static_cast<IOrvUnit*>(static_cast<void*>(odd))->GetId(&odd_id);
  Unit(1)->GetId(&id);
  EXPECT_TRUE(IsEqualGUID(odd_id, id)) << "a unit of an unknown type is a millimetre";
  odd->Release();
  const char* abbreviation = nullptr;
  Unit(3)->GetAbbreviation(&abbreviation);
  EXPECT_STREQ(abbreviation, "in");

  CUserUnit* unit = CreateUserUnit(3);
  EXPECT_STREQ(unit->abbreviation, "in");
  EXPECT_EQ(unit->class_code, 2u);
  // Changes the record in place: the pointer stays the same while name and ratio become those of
  // type 6.
  ModifyUserUnit(unit, 6);
  EXPECT_STREQ(unit->name, "Pixel");
  EXPECT_EQ(unit->denominator, 96u);
  CUserUnit* copy = DupUserUnit(unit);
  // The copy has name text of its own, so the two records can be destroyed independently.
  EXPECT_NE(copy->name, unit->name);
  EXPECT_STREQ(copy->name, "Pixel");
  DestroyUserUnit(copy);
  DestroyUserUnit(unit);
  EXPECT_EQ(DupUserUnit(nullptr), nullptr);
  EXPECT_EQ(DupSheetUnit(nullptr), nullptr);
}

}  // namespace
