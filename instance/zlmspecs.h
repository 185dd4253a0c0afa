// Unit zlmspecs, the modelling system's shared vocabulary: special values, status texts
// and flags, variable and equation type tables, and the Jacobian element.
//
// Usage:
//   if (zlmspecs::mapval(x) != 0) ...            // x is a special value
//   if (!zlmspecs::isnumber(x)) ...              // special, an IEEE infinity or NaN
//   std::int32_t n = zlmspecs::truncint(x);        // a count handed in as a double
//   zlmspecs::modelstatustxt[st]                   // "1 Optimal" ... (index = status)
//   if (zlmspecs::modelsolution[st]) ...           // rows and columns are reported
// Everything here is constant data or a pure function.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string_view>

namespace zlmspecs {

// A set of small codes 0..31 (model types, opcodes, type kinds).
struct codeset {
  std::uint32_t bits = 0;

  constexpr codeset() = default;
  constexpr codeset(std::initializer_list<int> members) {
    for (const int m : members) bits |= std::uint32_t{1} << m;
  }
  [[nodiscard]] constexpr bool contains(int code) const {
    return code >= 0 && code < 32 && ((bits >> code) & 1U) != 0;
  }
};

// ---- special values: every double at or above valund is special ----
inline constexpr double valund = 1e300;  // undefined
inline constexpr double valna = 2e300;   // not available
inline constexpr double valpin = 3e300;  // plus infinity
inline constexpr double valmin = 4e300;  // minus infinity
inline constexpr double valeps = 5e300;  // epsilon
inline constexpr double valacr = 1e301;  // acronym k is k * valacr
inline constexpr double valiup = 3e300;  // same as plus infinity
inline constexpr double valbig = 1e299;
inline constexpr double valsmall = -1e299;
inline constexpr double valtiny = 1e-250;
inline constexpr std::int32_t valnaint = 2100000000;
inline constexpr double defiterlim = 2e9;

// The older encoding with multiples of 1e30.
inline constexpr double old_valund = 1e30;
inline constexpr double old_valna = 2e30;
inline constexpr double old_valpin = 3e30;
inline constexpr double old_valmin = 4e30;
inline constexpr double old_valeps = 5e30;
inline constexpr double old_valacr = 1e31;

// True for a special value (mapval's classes 1 to 6): at or above valund, or NaN.
[[nodiscard]] constexpr bool isspecial(double x) { return !(x < valund); }

// True for a number: neither a special value, nor an IEEE infinity, nor NaN. The one test
// of whether a double handed in for an integer holds one at all.
[[nodiscard]] constexpr bool isnumber(double x) {
  return !isspecial(x) && x != -std::numeric_limits<double>::infinity();
}

// x truncated toward zero to a signed 32-bit integer, for a count or figure handed in as a
// double: what is no number (isnumber) counts nothing (0); any other value beyond the range
// gives the nearest end of it.
[[nodiscard]] constexpr std::int32_t truncint(double x) {
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  if (!isnumber(x)) return 0;
  if (x <= lowest) return std::numeric_limits<std::int32_t>::min();
  if (x >= highest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(x);
}

// Class 0 ordinary, 1 undefined (also NaN and unrecognised specials), 2 not available,
// 3 plus infinity, 4 minus infinity, 5 epsilon, 6 acronym.
[[nodiscard]] int mapval(double x);
// Class 0 negative, 1 zero, 2 positive, then the special classes of mapval plus two.
[[nodiscard]] int xmapval(double x);
// A value of the older encoding in the current one.
[[nodiscard]] double old_new_val(double x);

// ---- status numbers, texts and flags ----
// One row per status: its name, number, text and flags, the one source of the enums, the
// text tables (index = status number; reserved numbers are empty) and the flag tables
// below. Flags: solution, the rows and columns are reported (model status); trigger, a
// failure status (model and solver status); none. The rows' flags must agree with the
// statuses listed for each flag further down.
// clang-format off
#define ZLMSPECS_SOLVESTATUSES(X)                                                           \
  X(normalcompletion,       1,  "1 Normal Completion",          none)                      \
  X(iterationinterrupt,     2,  "2 Iteration Interrupt",        none)                      \
  X(resourceinterrupt,      3,  "3 Resource Interrupt",         none)                      \
  X(terminatedbysolver,     4,  "4 Terminated By Solver",       none)                      \
  X(evaluationinterrupt,    5,  "5 Evaluation Interrupt",       none)                      \
  X(capabilityproblems,     6,  "6 Capability Problems",        none)                      \
  X(userinterrupt,          8,  "8 User Interrupt",             none)                      \
  X(setupfailure,           9,  "9 Setup Failure",              none)                      \
  X(solverfailure,          10, "10 Solver Failure",            trigger)                   \
  X(internalsolverfailure,  11, "11 Internal Solver Failure",   trigger)                   \
  X(solveprocessingskipped, 12, "12 Solve Processing Skipped",  none)                      \
  X(systemfailure,          13, "13 System Failure",            trigger)
#define ZLMSPECS_MODELSTATUSES(X)                                                           \
  X(optimal,                1,  "1 Optimal",                    solution)                  \
  X(locallyoptimal,         2,  "2 Locally Optimal",            solution)                  \
  X(unbounded,              3,  "3 Unbounded",                  solution)                  \
  X(infeasible,             4,  "4 Infeasible",                 solution)                  \
  X(locallyinfeasible,      5,  "5 Locally Infeasible",         solution)                  \
  X(intermediateinfeasible, 6,  "6 Intermediate Infeasible",    solution)                  \
  X(feasiblesolution,       7,  "7 Feasible Solution",          solution)                  \
  X(integersolution,        8,  "8 Integer Solution",           solution)                  \
  X(intermediatenoninteger, 9,  "9 Intermediate Non-Integer",   solution)                  \
  X(integerinfeasible,      10, "10 Integer Infeasible",        none)                      \
  X(errorunknown,           12, "12 Error Unknown",             trigger)                   \
  X(errornosolution,        13, "13 Error No Solution",         trigger)                   \
  X(nosolutionreturned,     14, "14 No Solution Returned",      none)                      \
  X(solvedunique,           15, "15 Solved Unique",             solution)                  \
  X(solved,                 16, "16 Solved",                    solution)                  \
  X(solvedsingular,         17, "17 Solved Singular",           solution)                  \
  X(unboundednosolution,    18, "18 Unbounded - No Solution",   none)                      \
  X(infeasiblenosolution,   19, "19 Infeasible - No Solution",  none)
// clang-format on
#define ZLMSPECS_ENUMERATOR(name, number, text, flags) name = number,
enum class solvestatus : std::int32_t { ZLMSPECS_SOLVESTATUSES(ZLMSPECS_ENUMERATOR) };
enum class modelstatus : std::int32_t { ZLMSPECS_MODELSTATUSES(ZLMSPECS_ENUMERATOR) };
#undef ZLMSPECS_ENUMERATOR

namespace detail {

// The flags of a status row.
inline constexpr std::uint32_t none = 0;
inline constexpr std::uint32_t solution = 1;
inline constexpr std::uint32_t trigger = 2;

struct statusrow {
  std::int32_t number;
  std::string_view name;
  std::string_view text;
  std::uint32_t flags;
};
#define ZLMSPECS_STATUSROW(name, number, text, flags) statusrow{number, #name, text, flags},
inline constexpr statusrow solvestatusrows[] = {ZLMSPECS_SOLVESTATUSES(ZLMSPECS_STATUSROW)};
inline constexpr statusrow modelstatusrows[] = {ZLMSPECS_MODELSTATUSES(ZLMSPECS_STATUSROW)};
#undef ZLMSPECS_STATUSROW

// A table's size: one slot past the highest number.
template <std::size_t M>
constexpr std::size_t slots(const statusrow (&rows)[M]) {
  std::int32_t last = 0;
  for (const statusrow& r : rows) last = r.number > last ? r.number : last;
  return static_cast<std::size_t>(last) + 1;
}

template <std::size_t N, std::size_t M>
constexpr std::array<std::string_view, N> texts(const statusrow (&rows)[M]) {
  std::array<std::string_view, N> table;  // empty views (GCC 12 refuses "{}" here)
  for (const statusrow& r : rows) table[static_cast<std::size_t>(r.number)] = r.text;
  return table;
}

// 1 where the row carries the flag, else 0.
template <std::size_t N>
constexpr std::array<std::int32_t, N> flagged(std::span<const statusrow> rows, std::uint32_t flag) {
  std::array<std::int32_t, N> table{};
  for (const statusrow& r : rows)
    table[static_cast<std::size_t>(r.number)] = (r.flags & flag) != 0 ? 1 : 0;
  return table;
}

inline constexpr std::size_t solveslots = slots(solvestatusrows);
inline constexpr std::size_t modelslots = slots(modelstatusrows);

}  // namespace detail

inline constexpr std::array<std::string_view, detail::solveslots> solvestatustxt =
    detail::texts<detail::solveslots>(detail::solvestatusrows);
inline constexpr std::array<std::string_view, detail::modelslots> modelstatustxt =
    detail::texts<detail::modelslots>(detail::modelstatusrows);

[[nodiscard]] constexpr std::string_view text(solvestatus s) {
  return solvestatustxt[static_cast<std::size_t>(s)];
}
[[nodiscard]] constexpr std::string_view text(modelstatus s) {
  return modelstatustxt[static_cast<std::size_t>(s)];
}

// Flag tables (index = status number, slot 0 unused), from the rows' flags.
// A model status for which rows and columns are reported.
inline constexpr std::array<std::int32_t, detail::modelslots> modelsolution =
    detail::flagged<detail::modelslots>(detail::modelstatusrows, detail::solution);
inline constexpr std::array<std::int32_t, detail::modelslots> modeltrigger =
    detail::flagged<detail::modelslots>(detail::modelstatusrows, detail::trigger);
inline constexpr std::array<std::int32_t, detail::solveslots> solvetrigger =
    detail::flagged<detail::solveslots>(detail::solvestatusrows, detail::trigger);
static_assert(solvestatustxt.size() == 14 && modelstatustxt.size() == 20);

// ---- type tables ----
// Row types of the model record: =E= equality, =G= greater or equal, =L= less or equal,
// =N= free (no relation), =X= external, =C= cone, =B= Boolean (logic).
enum rowtype : std::int32_t { rowe, rowg, rowl, rown, rowx, rowc, rowb };
inline constexpr int rowtype_count = rowb + 1;
// Column types of the model record.
enum coltype : std::int32_t { colcont, colbin, colint, colsos1, colsos2, colsemicont, colsemiint };
inline constexpr int coltype_count = colsemiint + 1;

// Column types as written in models (index = column type).
inline constexpr std::array<std::string_view, coltype_count> varstyp = {"x",   "b",  "i", "s1s",
                                                                        "s2s", "sc", "si"};
// A column type's prefix; "x" for a type outside the table (or while a writer leaves the
// column out).
constexpr std::string_view varprefix(std::int32_t type) {
  return type >= 0 && type < coltype_count ? varstyp[static_cast<std::size_t>(type)] : varstyp[0];
}
// Row types as one letter each (index = row type).
inline constexpr std::string_view equctyp = "EGLNXCB";
static_assert(equctyp.size() == rowtype_count);
inline constexpr std::array<std::string_view, rowtype_count> equstyp = {
    " =E= ", " =G= ", " =L= ", " =N= ", " =X= ", " =C= ", " =B= "};
inline constexpr std::array<std::string_view, 10> varstyptxt = {
    "unknown ", "binary  ", "integer ", "positive", "negative",
    "free    ", "sos1    ", "sos2    ", "semicont", "semiint "};
inline constexpr codeset varstypi{1, 2, 6, 7, 8, 9};  // discrete kinds
inline constexpr codeset varstypx{3, 4, 5};           // continuous kinds by bound
inline constexpr std::array<std::string_view, 5> sufftxt = {"L", "M", "LO", "UP", "SCALE"};

inline constexpr std::array<std::string_view, 3> solveopttxt = {"0 Replace", "1 Merge", "2 Clear"};
inline constexpr std::array<std::string_view, 8> solvelinktxt = {
    "0 Chain Script",   "1 Call Script",  "2 Call Module",   "3 Async Grid",
    "4 Async Simulate", "5 Load Library", "6 ASync Threads", "7 Threads Simulate"};
inline constexpr std::array<std::string_view, 6> solprinttxt = {
    "0 Summary", "1 Report", "2 Quiet", "0 Off", "1 On", "2 Silent"};
inline constexpr std::array<std::string_view, 5> platformcodetxt = {"0 Unknown", "1 DEX", "2 LEX",
                                                                    "3 WEX", "4 DAX"};
inline constexpr std::array<std::string_view, 4> handlestattxt = {"0 Unknown", "1 Running",
                                                                  "2 Ready", "3 Failure"};

// ---- the numbered texts checked: each entry is empty or starts with its own number
// (the index, or the index within its series) and a blank; each status name spells its
// text's words (lower-cased, letters only), and every text has its name ----
namespace detail {

// The number a text starts with before its blank; -1 when it has none.
constexpr std::int64_t leadingnumber(std::string_view text) {
  std::int64_t n = 0;
  std::size_t k = 0;
  for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) n = n * 10 + (text[k] - '0');
  return k > 0 && k < text.size() && text[k] == ' ' ? n : -1;
}

template <std::size_t N>
constexpr bool numbered(const std::array<std::string_view, N>& texts, std::size_t series = N) {
  for (std::size_t k = 0; k < N; ++k) {
    if (!texts[k].empty() && leadingnumber(texts[k]) != static_cast<std::int64_t>(k % series))
      return false;
  }
  return true;
}

// The text's words after its number, lower-cased and with letters only, are the name.
constexpr bool spells(std::string_view text, std::string_view name) {
  std::size_t at = 0;
  for (std::size_t k = text.find(' ') + 1; k < text.size(); ++k) {
    char c = text[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') continue;
    if (at >= name.size() || name[at++] != c) return false;
  }
  return at == name.size();
}

template <std::size_t N, std::size_t M>
constexpr bool named(const std::array<std::string_view, N>& texts, const statusrow (&names)[M]) {
  std::size_t texted = 0;
  for (const std::string_view t : texts) texted += t.empty() ? 0 : 1;
  for (const statusrow& s : names) {
    if (s.number < 1 || static_cast<std::size_t>(s.number) >= N) return false;
    const std::string_view t = texts[static_cast<std::size_t>(s.number)];
    if (t.empty() || !spells(t, s.name)) return false;
  }
  return texted == M && numbered(texts);
}

// The statuses that carry each flag, as the modelling system defines them: records of rows
// and columns follow in the solution file for model statuses 1 to 9 and 15 to 17 only.
inline constexpr codeset solutionmodels{1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17};
inline constexpr codeset triggermodels{12, 13};
inline constexpr codeset triggersolves{10, 11, 13};

// A flag table holds 1 for exactly the statuses listed.
template <std::size_t N>
constexpr bool listedonly(const std::array<std::int32_t, N>& table, codeset listed) {
  for (int k = 0; k < 32; ++k) {
    const bool on = static_cast<std::size_t>(k) < N && table[static_cast<std::size_t>(k)] != 0;
    if (on != listed.contains(k)) return false;
  }
  return true;
}

// The one check of the status rows' flags: each flag on exactly the statuses listed for it;
// no solver status reports rows and columns. Tables of 32 slots, a codeset's reach.
constexpr bool flagsfit(std::span<const statusrow> models, std::span<const statusrow> solves) {
  return listedonly(flagged<32>(models, solution), solutionmodels) &&
         listedonly(flagged<32>(models, trigger), triggermodels) &&
         listedonly(flagged<32>(solves, trigger), triggersolves) &&
         listedonly(flagged<32>(solves, solution), {});
}
// The compiler asks it of status rows here and nowhere else: of the rows above, and of the
// copies with planted faults that the tests compile.
template <const auto& models, const auto& solves>
consteval bool checkedflags() {
  static_assert(flagsfit(models, solves), "the status flags break their rules");
  return true;
}
inline constexpr bool statusflagsfit = checkedflags<modelstatusrows, solvestatusrows>();

}  // namespace detail

static_assert(detail::named(solvestatustxt, detail::solvestatusrows));
static_assert(detail::named(modelstatustxt, detail::modelstatusrows));
static_assert(detail::numbered(solveopttxt) && detail::numbered(solvelinktxt) &&
              detail::numbered(solprinttxt, 3) && detail::numbered(platformcodetxt) &&
              detail::numbered(handlestattxt));

// One nonzero of the Jacobian, linked into its row's list, its row's nonlinear list and
// its column's list at once. Rows and columns count from 1.
struct tjacrec {
  double jacval = 0.0;
  tjacrec* rownext = nullptr;
  tjacrec* rownlnext = nullptr;
  tjacrec* colnext = nullptr;
  std::int32_t row = 0;
  std::int32_t col = 0;
  bool nonlin = false;
};

}  // namespace zlmspecs
