// BARON's and the conversion option set: the definition files, the typed accessors by
// index, the control values copied, the user's option file, dot records and messages, and
// the halt when no option object can be created.
#include "baron/optbaron.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "baron/optconvert.h"
#include "support/baronfixture.h"

namespace {

using barontest::logcapture;

class OptbaronTest : public ::testing::Test {
 protected:
  void SetUp() override { barontest::loadoptionlibrary(); }
  // Both sets are freed after every test, so optconvert::co is null again when the conversion test
  // begins.
  void TearDown() override {
    optbaron::bofini();
    optconvert::cofini();
  }
  // BARON's set with optbaron.def read.
  optbaron::toptconvert& defined() {
    // optdefine returns 0 when the definition file is read without problems and 1 when it cannot
    // be opened. EXPECT rather than ASSERT lets the calling test go on either way.
    optbaron::toptconvert& bo = optbaron::boinit();
    EXPECT_EQ(bo.optdefine(), 0);
    return bo;
  }
  barontest::freshmodel model;
};

// Whatever changes the option object (a value, a defined state, the definitions, the
// user's file, the messages) needs a set that may be changed: through a const set the
// options can only be read.
// clang-format off
template <typename Set>
concept setsoptions = requires(Set& s) { s.setnumber(0, 0.0); } ||
                      requires(Set& s) { s.setnumber2(0, 0.0); } ||
                      requires(Set& s) { s.setnumbernr(1, 0.0); } ||
                      requires(Set& s) { s.setactual(0, ""); } ||
                      requires(Set& s) { s.setdefined(0, true); } ||
                      requires(Set& s) { s.optdefine(); } ||
                      requires(Set& s) { s.optreadoptions(); } ||
                      requires(Set& s) { s.optreporterrors(); } ||
                      requires(Set& s) { s.optgetzolm(); };
// clang-format on
static_assert(setsoptions<optbaron::toptconvert>);
// Through a const reference none of the changing calls compiles, while the non-const set above
// meets the concept.
static_assert(!setsoptions<const optbaron::toptconvert>);
// The conversion set follows the same rule.
static_assert(!setsoptions<const optconvert::toptconvert>);

TEST_F(OptbaronTest, DefinitionFileGivesNamesTypesAndGroupsByIndex) {
  logcapture log;
  // Bound as const: every accessor used below reads only.
  const optbaron::toptconvert& bo = defined();
  struct row {
    std::uint8_t index;
    const char* name;
    char typeid_;
    std::int32_t type;
    std::int32_t group;
    const char* why;
  };
  constexpr row rows[] = {
      {0, "DeltaTerm", 'I', 0, 1, "first option, integer"},
      {27, "EpsA", 'D', 0, 1, "absolute gap, double"},
      {31, "SolPrefix", 'S', 1, 9, "text option of the link's own group"},
      {104, "lo", 'X', 2, 9, "a dot option is no value option"},
      {121, "secret", 'X', 2, 9, "the pass-through list"},
      {122, "ClockType", 'S', 1, 8, "last option"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(bo.getoptname(r.index), r.name);
    EXPECT_EQ(bo.opttypeid(r.index), r.typeid_);
    EXPECT_EQ(bo.gettype(r.index), r.type);
    EXPECT_EQ(bo.getgroup(r.index), r.group);
    // Reading the definitions leaves every option undefined; only a set or the user's file defines
    // one.
    EXPECT_FALSE(bo.getdefined(r.index));
  }
  EXPECT_EQ(bo.getopttext(27), "Absolute optimality gap");
  EXPECT_EQ(bo.getnumber(27), 1e-6);
  EXPECT_EQ(bo.getactual(122), "wall");
  // A definition file read cleanly writes nothing to the log.
  EXPECT_EQ(log.text(), "");
}

TEST_F(OptbaronTest, NumbersAreRoundedHalfAwayFromZeroAndClampedTo32Bits) {
  optbaron::toptconvert& bo = defined();
  struct row {
    double set;
    double got;
    const char* why;
  };
  constexpr row rows[] = {
      {2.5, 3, "half rounds up"},
      {-2.5, -3, "and away from zero below"},
      {2.4999, 2, "below the half"},
      {1e12, 2147483647, "too large: the largest 32-bit integer, not a wrapped value"},
      {-1e12, -2147483648.0, "too small: the smallest"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    bo.setnumber(38, r.set);  // NumLoc: an integer option without bounds
    EXPECT_EQ(bo.getnumber(38), r.got);
    // Every setnumber marks the option defined, whether or not it rounded or clamped the value.
    EXPECT_TRUE(bo.getdefined(38));
  }
  bo.setnumber(27, 2.5);  // a double keeps its value
  EXPECT_EQ(bo.getnumber(27), 2.5);
}

TEST_F(OptbaronTest, WrongDataTypesReadAsNothingAndIgnoreSets) {
  optbaron::toptconvert& bo = defined();
  // A set of the wrong data type changes neither the value nor the defined flag. A read of the
  // wrong type gives 0 or the empty text.
  bo.setnumber(116, 3);  // text option
  EXPECT_EQ(bo.getnumber(116), 0);
  EXPECT_FALSE(bo.getdefined(116));
  bo.setactual(27, "x");  // number option
  EXPECT_EQ(bo.getactual(27), "");
  EXPECT_FALSE(bo.getdefined(27));
  // The second value has a defined flag of its own, so setting it leaves the first flag off.
  bo.setnumber2(27, 5);
  EXPECT_EQ(bo.getnumber2(27), 5);
  EXPECT_TRUE(bo.getdefined2(27));
  EXPECT_FALSE(bo.getdefined(27));
}

TEST_F(OptbaronTest, SetDefinedKeepsTheValueAndResetRestoresTheDefault) {
  optbaron::toptconvert& bo = defined();
  // The 1e-6 default comes from the definition file.
  bo.setdefined(27, true);  // undefined: the default becomes defined
  EXPECT_TRUE(bo.getdefined(27));
  EXPECT_EQ(bo.getnumber(27), 1e-6);
  bo.setnumber(27, 0.5);
  bo.setdefined(27, true);  // defined: untouched
  EXPECT_EQ(bo.getnumber(27), 0.5);
  // Undefining puts the definition file's default back in place of the set value.
  bo.setdefined(27, false);
  EXPECT_FALSE(bo.getdefined(27));
  EXPECT_EQ(bo.getnumber(27), 1e-6);
  bo.setdefined(122, true);  // a text option
  EXPECT_TRUE(bo.getdefined(122));
  EXPECT_EQ(bo.getactual(122), "wall");
}

TEST_F(OptbaronTest, ControlValuesAreCopiedIntoTheirOptions) {
  gcdata::tmodel& m = gcdata::mymodel;
  // The control values must be in the model before optgetzolm runs, because that call copies them
  // into the options.
  m.ctlreal1 = 0.25;   // key 5: EpsA
  m.ctlreal0 = 0.125;  // key 6: EpsR
  m.ctlint77 = 7;      // key 4: MaxIter
  m.ctlint26 = 2;      // key 8: ObjReform
  m.ctlint100[0] = 3;  // key 10: NumLoc
  logcapture log;
  optbaron::toptconvert& bo = defined();
  EXPECT_EQ(bo.optgetzolm(), 0);
  EXPECT_EQ(bo.getnumber(27), 0.25);
  EXPECT_EQ(bo.getnumber(28), 0.125);
  EXPECT_EQ(bo.getnumber(50), 7);
  EXPECT_EQ(bo.getnumber(95), 2);
  EXPECT_EQ(bo.getnumber(38), 3);
  // Option 21 has a control value too, but its flag is off, so it is left undefined.
  EXPECT_FALSE(bo.getdefined(21));  // key 2 not defined (its flag is off)
  EXPECT_EQ(log.text(), "");
}

TEST_F(OptbaronTest, DefinitionFileProblemsAreLoggedAndCounted) {
  // The definition file is looked up in sysdir, so a missing folder makes optdefine fail.
  gcdata::mymodel.sysdir = q5rt::sstr::cut("/nonexistent/");
  logcapture log;
  optbaron::toptconvert& bo = optbaron::boinit();
  EXPECT_EQ(bo.optdefine(), 1);
  // rfind at position 0 checks only that the log starts with the message.
  EXPECT_EQ(log.text().rfind("*** Cannot open definition file \"/nonexistent/optbaron.def\"", 0),
            0u)
      << log.text();
  // The problems were already logged, so reporting them again counts none.
  EXPECT_EQ(bo.optreporterrors(), 0);  // cleared
}

TEST_F(OptbaronTest, OptionFileIsEchoedAndGivesDotRecords) {
  logcapture log;
  const std::string optfile = log.dir.file("baron.opt");
  testutil::write_file(optfile,
                       "EpsA 0.5\n"
                       "x.lo('i 1', *) 3\n"
                       "nosuch 1\n");
  gcdata::mymodel.optfile = q5rt::sstr::cut(optfile);
  optbaron::toptconvert& bo = defined();
  // Naming the file in optfile is not enough; optreadoptions reads it only once useoptfile is set.
  EXPECT_EQ(bo.optreadoptions(), 0) << "no option file asked for";
  gcdata::mymodel.useoptfile = 1;
  EXPECT_EQ(bo.optreadoptions(), 4);
  // Every line is echoed as read, and the unknown option is reported with the file's path and its
  // line number.
  EXPECT_EQ(log.text(),
            "--- Using Option File\n"
            "EpsA 0.5\n"
            "x.lo('i 1', *) 3\n"
            "nosuch 1\n"
            "*** " +
                optfile + " line 3: unknown option \"nosuch\"\n");
  EXPECT_EQ(bo.getnumber(27), 0.5);
  // The dot line gives one record, fetched by the 1-based index below: the quotes around a label
  // are stripped and "*" stays a label of its own.
  ASSERT_EQ(bo.optdotcount(), 1);
  optbaron::dotrecord rec;
  bo.optdotrecord(1, rec);
  EXPECT_EQ(rec.symbol, "x");
  EXPECT_EQ(rec.kind, optbaron::dotlo);
  EXPECT_EQ(rec.dimension, 2);
  EXPECT_EQ(rec.labels[0], "i 1");
  EXPECT_EQ(rec.labels[1], "*");
  EXPECT_EQ(rec.value, 3);
}

TEST_F(OptbaronTest, ConversionSetSharesTheImplementationWithItsOwnFile) {
  // Before coinit there is no conversion object, and cofini on none is harmless.
  EXPECT_EQ(optconvert::co, nullptr);
  optconvert::cofini();  // nothing to free
  optconvert::toptconvert& co = optconvert::coinit();
  // Before optdefine the text option is empty; after it, it holds the file's default "None".
  EXPECT_EQ(co.getactual(optconvert::ixheadertimestamp), "") << "nothing defined yet";
  logcapture log;
  EXPECT_EQ(co.optdefine(), 0);
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(co.getoptname(optconvert::ixheadertimestamp), "HeaderTimeStamp");
  EXPECT_EQ(co.getactual(optconvert::ixheadertimestamp), "None");
  EXPECT_EQ(co.opttypeid(44), 'D');
  EXPECT_EQ(co.opttypeid(68), 'X');
  EXPECT_EQ(co.optgetzolm(), 0);
  optconvert::cofini();
  // cofini clears both pointers, co and convertoptions.
  EXPECT_EQ(optconvert::co, nullptr);
  EXPECT_EQ(optconvert::convertoptions, nullptr);
}

TEST_F(OptbaronTest, NoOptionObjectHaltsWithFiveLines) {
  // Both units halt the same way; each one's halt must name that unit.
  for (const char* unit : {"optbaron", "optconvert"}) {
    SCOPED_TRACE(unit);
    // The regex is anchored at both ends, so it demands exactly five lines: a bare "***", the
    // reason, the halt, the unit and a closing "***".
    const std::string expect = std::string(
                                   "^\\*\\*\\*\n\\*\\*\\* Could not create option object: .+\n"
                                   "\\*\\*\\* We have to halt this program\n"
                                   "\\*\\*\\* Message originated in ") +
                               unit + "\n\\*\\*\\*\n$";
    // In the death-test child the environment variable makes creation fail, and dup2 sends
    // standard output to standard error, which is what EXPECT_EXIT matches, so the halt must exit
    // with code 1.
    EXPECT_EXIT(
        {
          ::setenv("ZLMOPT_FAIL_CREATE", "1", 1);
          ::dup2(2, 1);  // the lines go to standard output
          if (std::string(unit) == "optbaron")
            (void)optbaron::boinit();
          else
            (void)optconvert::coinit();
        },
        ::testing::ExitedWithCode(1), expect);
  }
}

}  // namespace
