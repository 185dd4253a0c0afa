// The fixed-column MPS number field, and the note on names the name field cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "baron/gcutil.h"
#include "frame/strutilx_numbers.h"
#include "instance/gcdata.h"
#include "support/baronmodel.h"
#include "support/testutil.h"

namespace {

TEST(GcutilMps, FloatToMpsField) {
  const struct {
    double value;
    const char* text;
    const char* why;
  } rows[] = {
      {1.5, "         1.5", "short text, right-aligned"},
      {-1.5, "        -1.5", "the sign before the text"},
      {0.0, "           0", "zero"},
      {1.0 / 3, "0.3333333333", "rounded to the twelve characters"},
      {-1.0 / 3, "-0.333333333", "a negative value has eleven"},
      {2.0 / 3, "0.6666666667", "rounded half up"},
      {99999.99999999, "      100000", "the rounding carries into a shorter text"},
      {1.0 / 300000, "3.3333333E-6", "exponent form shortened"},
      {1.23456789012345e-7, "1.2345679E-7", "small magnitude, eight digits fit"},
      {123456789012.0, "123456789012", "twelve digits fit as they are"},
      {-12345678901.0, "-12345678901", "eleven digits fit beside the sign"},
      {123456789012.5, "123456789010", "a fraction past the field is rounded away"},
      {1234567890123.0, "1.2345679E12", "from 1e12 the integer part cannot fit: exponent form"},
      {-123456789012.0, "-1.234568E11", "negative from 1e11: exponent form"},
      {999999999999.5, "        1E12", "rounding up to 1e12"},
      {999999999999999.0, "        1E15", "the last plain-decimal magnitude"},
      {1e15, "        1E15", "exponent text from dbltostr already"},
      {-9.87654321e20, "-9.876543E20", "long exponent form, negative"},
      {9.999999999999999e-5, "        1E-4", "below 1e-4 the text keeps the exponent form"},
      {0.000123456789012345, "0.0001234568", "from 1e-4 plain decimal, rounded"},
      {0.1 + 0.2, "         0.3", "seventeen shortest digits rounded to fifteen"},
      {999999999999999.9, "        1E15", "the fifteen-digit rounding carries"},
      {1234567890123.125, "1.2345679E12", "sixteen digits ending on the rounding boundary"},
      {5e-324, "4.94066E-324", "subnormal"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    const q5rt::sstr got = gcutil::floattomps(r.value);
    EXPECT_EQ(std::string_view(got), std::string_view(r.text));
    EXPECT_EQ(got.size(), 12u);
  }
}

std::uint64_t xorshift(std::uint64_t& state) {
  state ^= state << 13, state ^= state >> 7, state ^= state << 17;
  return state;
}

// Positive values for the digit and field tests: random bit patterns over the whole
// range, exact ties at the fifteenth digit, decimal texts of 1 to 17 digits rich in 9s,
// 0s and 5s (carries and half-way roundings at every length) around the field's limits,
// the powers of ten with their neighbours, and the ends of the range.
std::vector<double> testvalues() {
  std::vector<double> values = {std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                std::numeric_limits<double>::max(),
                                999999999999999.5,
                                9.999999999999995e-5,
                                0.1 + 0.2,
                                1.0};
  for (int k = -323; k <= 308; ++k) {
    const double p = std::pow(10.0, k);
    values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 1e308),
                                 9.99999999999999e0 * p, 9.999999999999995 * p});
  }
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  for (int i = 0; i < 300000; ++i) {
    const double x = std::bit_cast<double>(xorshift(state) >> 1);  // sign bit clear
    values.push_back(x);
  }
  for (int i = 0; i < 20000; ++i) {  // sixteen digits ending in 5, exactly
    const auto n = static_cast<double>(1'000'000'000'000 + xorshift(state) % 8'000'000'000'000);
    values.push_back(n + 0.125 * static_cast<double>(1 + 2 * (xorshift(state) % 4)));
    values.push_back(n * 1000 + 5);
  }
  for (int i = 0; i < 200000; ++i) {
    std::string text = "0.";
    const std::uint64_t length = 1 + xorshift(state) % 17;
    for (std::uint64_t k = 0; k < length; ++k) text += "9999055512345678"[xorshift(state) % 16];
    text += "e" + std::to_string(static_cast<int>(xorshift(state) % 26) - 8);
    values.push_back(std::strtod(text.c_str(), nullptr));
  }
  // Around the plain-decimal magnitudes of the field: runs of 9s then one digit (the
  // carries of the rounding at every length) and texts of 10 to 14 digits ending in 5 (half
  // way at the field's last digits).
  const auto decimal = [](const std::string& digits, int power) {
    return std::strtod(("0." + digits + "e" + std::to_string(power)).c_str(), nullptr);
  };
  for (int power = -6; power <= 14; ++power) {
    for (std::size_t nines = 1; nines <= 16; ++nines) {
      for (const char last : std::string_view("0123456789"))
        values.push_back(decimal(std::string(nines, '9') + last, power));
    }
  }
  for (int i = 0; i < 40000; ++i) {
    std::string digits;
    const std::uint64_t length = 9 + xorshift(state) % 5;
    for (std::uint64_t k = 0; k < length; ++k) digits += "0123456789"[xorshift(state) % 10];
    values.push_back(decimal(digits + "5", static_cast<int>(xorshift(state) % 21) - 6));
  }
  std::erase_if(values, [](double a) { return !std::isfinite(a) || a <= 0; });
  return values;
}

// The value of a unit in the last place a number text writes: the last decimal of its
// fraction, else the last digit before its trailing zeros; times the power of its exponent.
double lastunit(const std::string& text) {
  const std::size_t e = text.find('E');
  const std::string mantissa = text.substr(0, e);
  const int power = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
  const std::size_t point = mantissa.find('.');
  const int place = point != std::string::npos
                        ? -static_cast<int>(mantissa.size() - point - 1)
                        : static_cast<int>(mantissa.size() - 1 - mantissa.find_last_not_of('0'));
  return std::pow(10.0, place + power);
}

// The field's rules over many values of either sign: 12 characters, the text right-aligned
// after blanks; the number text itself where it fits (11 characters beside a sign), else a
// number text that reads back within half a unit of its last digit (and of the fifteenth
// digit, from which it was rounded) and keeps five significant digits at least (the fewest
// any value keeps: a negative one with a three-digit exponent).
TEST(GcutilMps, FieldFollowsItsRules) {
  std::vector<double> values = testvalues();
  values.insert(values.end(), {0.0, HUGE_VAL, std::nan("")});
  for (const double a : values) {
    for (const double x : {a, -a}) {
      const std::string field(std::string_view(gcutil::floattomps(x)));
      ASSERT_EQ(field.size(), 12u) << x;
      const std::size_t start = field.find_first_not_of(' ');
      ASSERT_NE(start, std::string::npos) << x;
      ASSERT_EQ(field.find(' ', start), std::string::npos) << x;
      const std::string shown = field.substr(start);
      const std::string sign = x < 0 ? "-" : "";
      const std::string text(std::string_view(strutilx::dbltostr(std::fabs(x))));
      if (sign.size() + text.size() <= 12) {
        ASSERT_EQ(shown, sign + text) << x;
        continue;
      }
      char* end = nullptr;
      const double back = std::strtod(shown.c_str(), &end);
      ASSERT_EQ(*end, '\0') << x << ": " << shown;
      const double error = std::fabs(back - x);
      const double unit = lastunit(shown.substr(sign.size()));
      const double slack = 1e-14 * std::fabs(x) + std::numeric_limits<double>::denorm_min();
      ASSERT_LE(error, 0.5 * unit + slack) << x << ": " << shown;
      ASSERT_LE(error, 5e-5 * std::fabs(x) + slack) << x << ": " << shown;
    }
  }
}

}  // namespace

namespace {

using GcutilMpsNames = testutil::baronmodel;

// A model of n continuous columns without rows, the last one an SOS1 column.
void columnsonly(std::int32_t n) {
  gcdata::tmodel& m = gcdata::mymodel;
  m.modeltype = 1;
  m.valpin = 3e300;
  m.valmin = 4e300;
  m.cols = n;
  const auto size = static_cast<std::size_t>(n);
  m.coltype.assign(size, 0);
  m.coltype.back() = 3;
  m.colsosset.assign(size, 0);
  m.colsosset.back() = 1;
  m.collower.assign(size, 0.0);
  m.colupper.assign(size, 1.0);
  m.colfirst.assign(size, nullptr);
  m.colcount = {n - 1, 0, 0, 1, 0, 0, 0};
}

TEST_F(GcutilMpsNames, CutNamesAreNoted) {
  const struct {
    std::int32_t cols;
    const char* description;
    bool noted;
    const char* why;
  } rows[] = {
      {100000, "MPS", true, "s1s100000 has nine characters"},
      {99999, "MPS", false, "s1s99999 fits the field"},
      {100000, "CplexMPS", false, "the free dialect cuts nothing"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    testutil::freshmodel();
    columnsonly(r.cols);
    testutil::tempdir dir;
    std::int32_t rc = -1;
    const std::string said =
        testutil::stdoutof([&] { rc = gcutil::gcwritemps(r.description, dir.file("m.mps")); });
    ASSERT_EQ(rc, 0);
    const std::string mps = testutil::read_file(dir.file("m.mps"));
    const std::string note =
        "\n*  Names longer than 8 characters were cut: distinct names may coincide.\n";
    EXPECT_EQ(mps.find(note) != std::string::npos, r.noted);
    if (r.noted) {
      EXPECT_NE(mps.find("\n UP bnd       s1s10000             1\n"), std::string::npos)
          << "the name field cuts";
    }
  }
}

}  // namespace

namespace {

using GcutilMpsColumns = testutil::baronmodel;

// A linear model of n continuous columns in [0, 5], rows of the types given holding the
// columns listed (every element 1), and the objective variable (0: none).
struct rowspec {
  std::int32_t type;
  std::vector<std::int32_t> cols;
};

void buildmodel(std::int32_t n, const std::vector<rowspec>& rows, std::int32_t objvar) {
  gcdata::tmodel& m = gcdata::mymodel;
  m.modeltype = 1;
  m.valpin = 3e300;
  m.valmin = 4e300;
  m.cols = n;
  m.rows = static_cast<std::int32_t>(rows.size());
  m.objvar = objvar;
  const auto size = static_cast<std::size_t>(n);
  m.coltype.assign(size, 0);
  m.colsosset.assign(size, 0);
  m.collower.assign(size, 0.0);
  m.colupper.assign(size, 5.0);
  m.colfirst.assign(size, nullptr);
  m.colcount = {n, 0, 0, 0, 0, 0, 0};
  std::vector<zlmspecs::tjacrec*> collast(size, nullptr);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    m.rowtype.push_back(rows[i].type);
    m.rowrhs.push_back(0);
    m.rowfirstinstr.push_back(0);
    m.rowfirst.push_back(nullptr);
    ++m.equcount[static_cast<std::size_t>(rows[i].type)];
    zlmspecs::tjacrec* rowlast = nullptr;
    for (const std::int32_t c : rows[i].cols) {
      zlmspecs::tjacrec& e = m.jacelements.emplace_back();
      e = {1.0, nullptr, nullptr, nullptr, static_cast<std::int32_t>(i) + 1, c, false};
      (rowlast != nullptr ? rowlast->rownext : m.rowfirst[i]) = &e;
      rowlast = &e;
      zlmspecs::tjacrec*& last = collast[static_cast<std::size_t>(c) - 1];
      (last != nullptr ? last->colnext : m.colfirst[static_cast<std::size_t>(c) - 1]) = &e;
      last = &e;
    }
  }
}

std::vector<std::string> wordsof(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

// What an MPS reader checks of the names: the columns that COLUMNS declares, and the names
// that a line uses without their declaration ("row r" or "column c"), in file order; the
// objective that OBJNAME names comes last.
struct mpsnames {
  std::set<std::string> columns;
  std::vector<std::string> undeclared;
};

mpsnames namesof(const std::string& mps) {
  mpsnames out;
  std::set<std::string> rows;
  std::vector<std::string> objnames;
  std::istringstream in(mps);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '*') continue;
    const std::vector<std::string> w = wordsof(line);
    if (line[0] != ' ') {
      section = w[0];
    } else if (section == "OBJNAME") {
      objnames.push_back(w[0]);
    } else if (section == "ROWS") {
      rows.insert(w[1]);
    } else if (section == "COLUMNS" && w[1] != "'MARKER'") {
      out.columns.insert(w[0]);
      if (rows.count(w[1]) == 0) out.undeclared.push_back("row " + w[1]);
    } else if (section == "BOUNDS" && out.columns.count(w[2]) == 0) {
      out.undeclared.push_back("column " + w[2]);
    }
  }
  for (const std::string& name : objnames) {
    if (rows.count(name) == 0) out.undeclared.push_back("row " + name);
  }
  return out;
}

// Every column is declared under COLUMNS, in both dialects: one that no row of a type the
// format declares holds (no row at all, or only an =X= row) gets a zero entry in the first
// row of ROWS; a file without such a row declares the objective row for it. The free
// dialect's OBJNAME names the objective row, which it declares also without an objective
// variable (an empty objective: a reader must not take a model row in its place).
TEST_F(GcutilMpsColumns, EveryNameIsDeclared) {
  const struct {
    std::int32_t cols;
    std::vector<rowspec> rows;
    std::int32_t objvar;
    const char* zeroentry;  // the free dialect's line of column 3
    const char* why;
  } cases[] = {
      {3, {{2, {1}}, {4, {2}}}, 1, " x3 obj 0", "x2 only in an =X= row, x3 in none"},
      {3, {{4, {1}}}, 0, " x3 obj 0", "no objective variable and no row to declare"},
      {3,
       {{4, {1, 3}}, {1, {2}}},
       0,
       " x3 obj 0",
       "no objective variable: the first row (fixed), the declared objective (free)"},
      {3, {{3, {1}}, {0, {2}}}, 0, " x3 obj 0", "an =N= row first, no objective variable"},
  };
  for (const auto& c : cases) {
    for (const char* dialect : {"MPS", "CplexMPS"}) {
      SCOPED_TRACE(std::string(c.why) + ", " + dialect);
      testutil::freshmodel();
      buildmodel(c.cols, c.rows, c.objvar);
      testutil::tempdir dir;
      std::int32_t rc = -1;
      (void)testutil::stdoutof([&] { rc = gcutil::gcwritemps(dialect, dir.file("m.mps")); });
      ASSERT_EQ(rc, 0);
      const std::string mps = testutil::read_file(dir.file("m.mps"));
      const mpsnames names = namesof(mps);
      EXPECT_EQ(names.undeclared, std::vector<std::string>{}) << mps;
      EXPECT_EQ(names.columns, (std::set<std::string>{"x1", "x2", "x3"})) << mps;
      if (std::string_view(dialect) == "CplexMPS") {
        EXPECT_NE(mps.find(std::string("\n") + c.zeroentry + "\n"), std::string::npos) << mps;
      }
    }
  }
}

}  // namespace
