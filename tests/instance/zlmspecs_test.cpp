/*
 * Checks the zlmspecs tables and conversions against fixed expected values. It covers how a double
 * is classed as an ordinary value or as one of the special values near multiples of 1e300, and how
 * truncint turns such doubles into 32-bit counts. It also covers how old_new_val moves the older
 * 1e30 encoding up to 1e300, and what the status, type and text tables hold word for word. Every
 * test is a table of rows, and each row's why text goes into SCOPED_TRACE so that a failing
 * expectation names its case. The helpers joined and members flatten a table into one string, so a
 * missing, extra or reordered entry shows as a single mismatch.
 */
#include "instance/zlmspecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace {

// IEEE NaN and infinities lie outside the scheme of 1e300 multiples, so the rows below pin down
// where each one lands.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The rows spell out the classes. Anything below 1e300, however negative, is ordinary with mapval
// 0. A value at or near k times 1e300 for k from 1 to 5 maps to k, so 2e300 times (1 + 1e-7) still
// gives 2. A value between those multiples, such as 1.5e300, counts as undefined (1). 6e300,
// 1e301, 3e301 and plus infinity give 6. xmapval splits ordinary values into negative 0, zero 1
// and positive 2, and shifts the specials up by 2, so 3e300 gives 5.
TEST(ZlmspecsMapval, ClassifiesSpecialValues) {
  struct row {
    double x;
    int mapval;
    int xmapval;
    // Expected isnumber: false for every special value and also for minus infinity, although
    // mapval treats it as ordinary.
    bool number;
    const char* why;
  };
  const row rows[] = {
      {-1.0, 0, 0, true, "negative ordinary"},
      {0.0, 0, 1, true, "zero"},
      {1e-300, 0, 2, true, "tiny positive"},
      {9.999e299, 0, 2, true, "just below undefined"},
      {-4e300, 0, 0, true, "a huge negative value is ordinary"},
      {1e300, 1, 3, false, "undefined"},
      {2e300, 2, 4, false, "not available"},
      {3e300, 3, 5, false, "plus infinity"},
      {4e300, 4, 6, false, "minus infinity"},
      {5e300, 5, 7, false, "epsilon"},
      {1.5e300, 1, 3, false, "not near a multiple counts as undefined"},
      {6e300, 6, 8, false, "other multiple is an acronym"},
      {1e301, 6, 8, false, "acronym base"},
      {3e301, 6, 8, false, "acronym 3"},
      {2e300 * (1 + 1e-7), 2, 4, false, "within 1e-5 of a multiple"},
      {nan_value, 1, 3, false, "NaN is undefined, as the binary reader maps it"},
      {inf, 6, 8, false, "plus IEEE infinity lies beyond every acronym"},
      {-inf, 0, 0, false, "minus IEEE infinity is an ordinary negative, but no number"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(zlmspecs::mapval(r.x), r.mapval);
    EXPECT_EQ(zlmspecs::xmapval(r.x), r.xmapval);
    // isspecial has no column of its own, so it must agree with a nonzero mapval on every row.
    EXPECT_EQ(zlmspecs::isspecial(r.x), r.mapval != 0);
    EXPECT_EQ(zlmspecs::isnumber(r.x), r.number);
  }
}

// truncint truncates toward zero and clamps finite values outside the int32 range to its ends. It
// gives 0 for every special value, both infinities and NaN. For example, 3e9 becomes 2147483647,
// while -4e300 becomes the lowest int32 because a huge negative value is ordinary, not special.
TEST(ZlmspecsTruncint, CountsHandedInAsDoubles) {
  struct row {
    double x;
    std::int32_t expected;
    const char* why;
  };
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
  const row rows[] = {
      {7.9, 7, "truncated"},
      {-7.9, -7, "truncated toward zero"},
      {2147483647.9, highest, "the upper end, truncated"},
      {-2147483648.9, lowest, "the lower end, truncated"},
      {2147483648.0, highest, "just above the range"},
      {-2147483649.0, lowest, "just below the range"},
      {3e9, highest, "beyond the range"},
      {-3e9, lowest, "below the range"},
      {-4e300, lowest, "a huge negative value is no special value"},
      {9.999e299, highest, "just below undefined"},
      {1e300, 0, "undefined"},
      {2e300, 0, "not available"},
      {3e300, 0, "plus infinity"},
      {4e300, 0, "minus infinity"},
      {5e300, 0, "epsilon"},
      {2e301, 0, "an acronym"},
      {inf, 0, "IEEE plus infinity"},
      {-inf, 0, "IEEE minus infinity"},
      {nan_value, 0, "NaN"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(zlmspecs::truncint(r.x), r.expected);
  }
}

// The older encoding placed the special values at multiples of 1e30. k times 1e30 for k from 1 to
// 5 becomes k times 1e300. 7e30 and 2.5e30, which are off those five multiples, both become 1e300.
// 3e31 keeps its acronym number and becomes 3e301. Values below 1e30, such as 9e29, pass
// unchanged.
TEST(ZlmspecsOldNewVal, ConvertsOlderEncoding) {
  struct row {
    double x;
    double expected;
    const char* why;
  };
  constexpr row rows[] = {
      {12.5, 12.5, "ordinary unchanged"},
      {9e29, 9e29, "below the old undefined"},
      {1e30, 1e300, "undefined"},
      {2e30, 2e300, "not available"},
      {3e30, 3e300, "plus infinity"},
      {4e30, 4e300, "minus infinity"},
      {5e30, 5e300, "epsilon"},
      {7e30, 1e300, "other multiple is undefined"},
      {2.5e30, 1e300, "off a multiple is undefined"},
      {3e31, 3e301, "acronym number kept"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    // EXPECT_DOUBLE_EQ compares within four ULPs rather than bit for bit.
    EXPECT_DOUBLE_EQ(zlmspecs::old_new_val(r.x), r.expected);
  }
}

// Each status name stands for the text of its number: the name is the text's words.
TEST(ZlmspecsTables, StatusNamesAndTheirTexts) {
  using s = zlmspecs::solvestatus;
  using m = zlmspecs::modelstatus;
  // Each status's text must be its numeric value, a space and its words, so a renumbered
  // enumerator or a shifted text fails here.
  const std::pair<s, const char*> solves[] = {
      {s::normalcompletion, "Normal Completion"},
      {s::iterationinterrupt, "Iteration Interrupt"},
      {s::resourceinterrupt, "Resource Interrupt"},
      {s::terminatedbysolver, "Terminated By Solver"},
      {s::evaluationinterrupt, "Evaluation Interrupt"},
      {s::capabilityproblems, "Capability Problems"},
      {s::userinterrupt, "User Interrupt"},
      {s::setupfailure, "Setup Failure"},
      {s::solverfailure, "Solver Failure"},
      {s::internalsolverfailure, "Internal Solver Failure"},
      {s::solveprocessingskipped, "Solve Processing Skipped"},
      {s::systemfailure, "System Failure"},
  };
  for (const auto& [status, words] : solves)
    EXPECT_EQ(zlmspecs::text(status), std::to_string(static_cast<int>(status)) + " " + words);
  const std::pair<m, const char*> models[] = {
      {m::optimal, "Optimal"},
      {m::locallyoptimal, "Locally Optimal"},
      {m::unbounded, "Unbounded"},
      {m::infeasible, "Infeasible"},
      {m::locallyinfeasible, "Locally Infeasible"},
      {m::intermediateinfeasible, "Intermediate Infeasible"},
      {m::feasiblesolution, "Feasible Solution"},
      {m::integersolution, "Integer Solution"},
      {m::intermediatenoninteger, "Intermediate Non-Integer"},
      {m::integerinfeasible, "Integer Infeasible"},
      {m::errorunknown, "Error Unknown"},
      {m::errornosolution, "Error No Solution"},
      {m::nosolutionreturned, "No Solution Returned"},
      {m::solvedunique, "Solved Unique"},
      {m::solved, "Solved"},
      {m::solvedsingular, "Solved Singular"},
      {m::unboundednosolution, "Unbounded - No Solution"},
      {m::infeasiblenosolution, "Infeasible - No Solution"},
  };
  for (const auto& [status, words] : models)
    EXPECT_EQ(zlmspecs::text(status), std::to_string(static_cast<int>(status)) + " " + words);
}

// equctyp and equstyp are indexed by row type, and varstyp by column type. varprefix(t) must equal
// varstyp[t] inside [0, coltype_count). For any type on either side of that range, such as -2 or
// coltype_count itself, it falls back to "x".
TEST(ZlmspecsTables, TypeTables) {
  EXPECT_EQ(zlmspecs::equctyp[2], 'L');
  EXPECT_EQ(zlmspecs::equstyp[1], " =G= ");
  EXPECT_EQ(zlmspecs::varstyp[3], "s1s");
  for (std::int32_t t = 0; t < zlmspecs::coltype_count; ++t)
    EXPECT_EQ(zlmspecs::varprefix(t), zlmspecs::varstyp[static_cast<std::size_t>(t)]);
  EXPECT_EQ(zlmspecs::varprefix(-2), "x") << "a column a writer leaves out for a while";
  EXPECT_EQ(zlmspecs::varprefix(zlmspecs::coltype_count), "x") << "a type beyond the table";
  // Each kind name is padded with spaces to exactly eight characters, as "free    " shows.
  for (const auto t : zlmspecs::varstyptxt) EXPECT_EQ(t.size(), 8u) << t;
  // Membership answers for any int: codes outside the table, such as -1 and 40, are simply not
  // members.
  EXPECT_TRUE(zlmspecs::varstypi.contains(9));
  EXPECT_FALSE(zlmspecs::varstypi.contains(3));
  EXPECT_TRUE(zlmspecs::varstypx.contains(5));
  EXPECT_FALSE(zlmspecs::varstypx.contains(-1));
  EXPECT_FALSE(zlmspecs::varstypx.contains(40));
}

// Every text table word for word: the modelling system matches these texts.
std::string joined(const auto& table) {
  std::string out;
  for (const auto& t : table) out.append(t).append("|");
  return out;
}

// Gives one '0' or '1' per code from 0 to last inclusive, so "0110001111" means codes 1, 2 and 6
// to 9 are members.
std::string members(const zlmspecs::codeset& set, int last) {
  std::string out;
  for (int i = 0; i <= last; ++i) out += set.contains(i) ? '1' : '0';
  return out;
}

// Each row compares a whole table. The status tables keep empty entries at index 0 and at the
// reserved codes 7 and 11, and the solution print table holds two runs of codes 0 to 2.
TEST(ZlmspecsTables, EveryTextWordForWord) {
  struct row {
    std::string got;
    const char* expected;
    const char* why;
  };
  const row rows[] = {
      {joined(zlmspecs::solvestatustxt),
       "|1 Normal Completion|2 Iteration Interrupt|3 Resource Interrupt|4 Terminated By Solver|"
       "5 Evaluation Interrupt|6 Capability Problems||8 User Interrupt|9 Setup Failure|"
       "10 Solver Failure|11 Internal Solver Failure|12 Solve Processing Skipped|13 System "
       "Failure|",
       "solver status, 7 reserved"},
      {joined(zlmspecs::modelstatustxt),
       "|1 Optimal|2 Locally Optimal|3 Unbounded|4 Infeasible|5 Locally Infeasible|"
       "6 Intermediate Infeasible|7 Feasible Solution|8 Integer Solution|"
       "9 Intermediate Non-Integer|10 Integer Infeasible||12 Error Unknown|13 Error No Solution|"
       "14 No Solution Returned|15 Solved Unique|16 Solved|17 Solved Singular|"
       "18 Unbounded - No Solution|19 Infeasible - No Solution|",
       "model status, 11 reserved"},
      {joined(zlmspecs::varstyp), "x|b|i|s1s|s2s|sc|si|", "column types in written models"},
      {std::string(zlmspecs::equctyp), "EGLNXCB", "row type letters"},
      {joined(zlmspecs::equstyp), " =E= | =G= | =L= | =N= | =X= | =C= | =B= |", "relations"},
      {joined(zlmspecs::varstyptxt),
       "unknown |binary  |integer |positive|negative|free    |sos1    |sos2    |semicont|semiint |",
       "variable kinds, eight characters each"},
      {members(zlmspecs::varstypi, 9), "0110001111", "discrete kinds"},
      {members(zlmspecs::varstypx, 9), "0001110000", "continuous kinds by bound"},
      {joined(zlmspecs::sufftxt), "L|M|LO|UP|SCALE|", "attribute suffixes"},
      {joined(zlmspecs::solveopttxt), "0 Replace|1 Merge|2 Clear|", "solve options"},
      {joined(zlmspecs::solvelinktxt),
       "0 Chain Script|1 Call Script|2 Call Module|3 Async Grid|4 Async Simulate|5 Load Library|"
       "6 ASync Threads|7 Threads Simulate|",
       "solve links"},
      {joined(zlmspecs::solprinttxt), "0 Summary|1 Report|2 Quiet|0 Off|1 On|2 Silent|",
       "solution print"},
      {joined(zlmspecs::platformcodetxt), "0 Unknown|1 DEX|2 LEX|3 WEX|4 DAX|", "platform codes"},
      {joined(zlmspecs::handlestattxt), "0 Unknown|1 Running|2 Ready|3 Failure|", "handle states"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(r.got, r.expected);
  }
}

}  // namespace
