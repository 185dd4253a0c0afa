// rowtext on model instances: a hand-written fixture against its expected text, and
// generated models whose written text must have the value of their instruction code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "funclib/evalnew.h"
#include "support/exprtest.h"
#include "support/golden.h"
#include "support/testutil.h"

namespace {

namespace fs = std::filesystem;
using ctvnl::opcode;
using exprtest::code;
using exprtest::ins;

std::string fixture(const std::string& name) {
  return testutil::source_dir() + "/tests/e2e/fixtures/" + name;
}

// Runs the rowtext binary with `dir` as its working folder, so relative names in `args` such as
// "model.ctl" resolve inside the copied case.
testutil::run_result rowtext(const std::string& dir, const std::vector<std::string>& args) {
  return testutil::run_program(ROWTEXT_PATH, args, dir);
}

TEST(Rowtext, FixtureHeaderAndStatements) {
  testutil::tempdir dir;
  // Copying the fixture folder into a temporary folder keeps anything the run writes out of the
  // source tree.
  fs::copy(fixture("rowtext"), dir.path(), fs::copy_options::recursive);
  const testutil::run_result r = rowtext(dir.path().string(), {"model.ctl"});
  EXPECT_EQ(r.exit_code, 0);
  const std::string golden = fixture("rowtext/expected.txt");
  // With golden updating on, the expected file is first rewritten from this run, so the comparison
  // below holds by construction and the change shows up as a diff of the fixture.
  if (testutil::updategolden()) testutil::write_file(golden, r.out);
  EXPECT_EQ(r.out, testutil::read_file(golden));
  // Only one statement of the style-0 output is pinned, as a substring; the rest of that output
  // may change freely.
  const testutil::run_result style0 = rowtext(dir.path().string(), {"model.ctl", "--style", "0"});
  EXPECT_NE(style0.out.find("e1: x1*log(x2) - 0.333333333333333*x1**0.5 + POWER(x2,-2);\n"),
            std::string::npos)
      << style0.out;
}

TEST(Rowtext, ControlFileThatCannotBeLoaded) {
  testutil::tempdir dir;
  const testutil::run_result r = rowtext(dir.path().string(), {"missing.ctl"});
  EXPECT_EQ(r.exit_code, 1);
  // rfind at position 0 is a prefix test: the output must start with this text, while the message
  // after "Msg=" is not pinned.
  EXPECT_EQ(r.out.rfind("*** Could not load control file \"missing.ctl\"\n*** Msg=", 0), 0u)
      << r.out;
}

// --style takes the syntaxes 0 to 14; anything else is named and refused before the control
// file is read, never cut to a number or passed on.
TEST(Rowtext, StyleArgument) {
  testutil::tempdir dir;
  fs::copy(fixture("rowtext"), dir.path(), fs::copy_options::recursive);
  struct row {
    const char* style;
    bool accepted;
    const char* why;
  };
  const row rows[] = {
      {"0", true, "the lowest style"},
      {"14", true, "the highest style"},
      {"9", true, "a style of its own syntax"},
      {"15", false, "one beyond the last"},
      {"-1", false, "negative"},
      {"abc", false, "not a number"},
      {"2x", false, "a number with a tail"},
      {"", false, "empty"},
      {"99999999999", false, "beyond int"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const testutil::run_result res =
        rowtext(dir.path().string(), {"model.ctl", "--style", r.style});
    EXPECT_EQ(res.exit_code, r.accepted ? 0 : 1) << res.out;
    const std::string refusal = std::string("*** rowtext: --style takes a number 0 to 14, not \"") +
                                r.style + "\"\nusage: rowtext <control file> [--style N]\n";
    if (r.accepted) {
      EXPECT_NE(res.out.find("e1: "), std::string::npos) << res.out;
    } else {
      // The refusal must be the whole output, so nothing from the control file may have been read
      // or printed before it.
      EXPECT_EQ(res.out, refusal);
    }
  }
}

// Random row code over two columns and a pool of short constants.
class generator {
 public:
  explicit generator(unsigned seed) : rng_(seed) {}

  // The row's code is postfix: a header, the instructions that leave the expression's value on the
  // stack, then a store into row r.
  code row(std::int32_t r) {
    code c{ins(opcode::header)};
    expr(c, 0);
    c.push_back(ins(opcode::store, r));
    return c;
  }

  // Function-local static, so `codefile` writes the same constants that `funeval` later reads;
  // instructions refer to them by 1-based index.
  static const std::vector<double>& pool() {
    static const std::vector<double> p = {3, -2, 0.5, 2.5, -0.25, 1, 0, 4, -1};
    return p;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  // `pick` yields 0 to 8 for the nine constants, so operands run from 1 to 9.
  std::int32_t constant() { return 1 + pick(static_cast<int>(pool().size())); }
  // Columns 1 and 2 match the two entries of `x` in the value test.
  std::int32_t column() { return 1 + pick(2); }

  void expr(code& c, int depth) {
    // From depth 4 only choices 0 to 2 remain, all leaves, so no expression nests deeper than four
    // operators; otherwise the twenty choices weight the cases, with `default` taking 18 and 19.
    const int choice = depth >= 4 ? pick(3) : pick(20);
    switch (choice) {
      case 0:
      case 1:
        c.push_back(ins(opcode::pushv, column()));
        return;
      case 2:
        c.push_back(ins(opcode::pushi, constant()));
        return;
      case 3:
      case 4:
      case 5:
      case 6: {
        static constexpr opcode ops[] = {opcode::add, opcode::sub, opcode::mul, opcode::div};
        // Both operands are pushed before the operator, left first, as postfix requires.
        expr(c, depth + 1);
        expr(c, depth + 1);
        c.push_back(ins(ops[pick(4)]));
        return;
      }
      case 7:
      case 8: {
        static constexpr opcode ops[] = {opcode::addv, opcode::subv, opcode::mulv, opcode::divv};
        expr(c, depth + 1);
        // The operand of these opcodes is a column number, combined with the single value the
        // subexpression left on the stack.
        c.push_back(ins(ops[pick(4)], column()));
        return;
      }
      case 9: {
        static constexpr opcode ops[] = {opcode::addi, opcode::subi, opcode::muli, opcode::divi};
        expr(c, depth + 1);
        c.push_back(ins(ops[pick(4)], constant()));
        return;
      }
      case 10:
        expr(c, depth + 1);
        c.push_back(ins(opcode::umin));
        return;
      case 11:
        c.push_back(ins(opcode::uminv, column()));
        return;
      case 12:
      case 13: {
        static constexpr std::int32_t fns[] = {9,  10, 11,
                                               12, 13, 14};  // sqr exp log log10 sqrt abs
        expr(c, depth + 1);
        c.push_back(ins(opcode::callarg1, fns[pick(6)]));
        return;
      }
      case 14:
      case 15: {
        expr(c, depth + 1);
        // The exponent is always a pool constant, pushed after the base, so it is the call's
        // second argument.
        c.push_back(ins(opcode::pushi, constant()));
        c.push_back(ins(opcode::callarg2, 21));  // power
        return;
      }
      case 16:
      case 17: {
        static constexpr std::int32_t fns[] = {64, 74, 75};  // rPower cvPower vcPower
        expr(c, depth + 1);
        expr(c, depth + 1);
        c.push_back(ins(opcode::callarg2, fns[pick(3)]));
        return;
      }
      default:
        expr(c, depth + 1);
        expr(c, depth + 1);
        c.push_back(ins(opcode::muliadd, constant()));
        return;
    }
  }

  std::mt19937 rng_;
};

// Each instruction becomes one line with its numeric opcode and operand, followed by an empty
// relocation table and the pool. `std::to_string` prints six decimals, which every pool value (for
// example -0.25 as -0.250000) holds exactly.
std::string codefile(const code& all) {
  std::string s = "$NL CODE\n";
  for (const ctvnl::tnlcode& i : all) {
    s += std::to_string(ctvnl::code(i.opcode)) + " " + std::to_string(i.operand) + "\n";
  }
  s += "$VARIABLE RELOCATION TABLE\n0\n$CONSTANT POOL\n" +
       std::to_string(generator::pool().size()) + "\n";
  for (const double v : generator::pool()) s += std::to_string(v) + "\n";
  return s;
}

// The statements of rowtext's output, continuation lines joined, by row.
std::vector<std::string> statements(const std::string& out) {
  // Three slots so rows 1 and 2 index directly; slot 0 stays unused, and a row with no statement
  // stays empty.
  std::vector<std::string> rows(3);
  std::size_t at = 0;
  // A statement starts a line with "e". For "\ne12: x1;\n" the number starts at at+2 and spans
  // colon-at-2 = 2 characters, giving 12.
  while ((at = out.find("\ne", at)) != std::string::npos) {
    const std::size_t colon = out.find(": ", at);
    const std::size_t end = out.find(";\n", colon);
    const int r = std::stoi(out.substr(at + 2, colon - at - 2));
    std::string text = out.substr(colon + 2, end - colon - 2);
    // Each newline is erased together with the indentation after it, so "a +\n    b" joins to "a
    // +b".
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n')) {
      text.erase(nl, text.find_first_not_of(' ', nl + 1) - nl);
    }
    if (r >= 1 && r <= 2) rows[static_cast<std::size_t>(r)] = text;
    // The next search starts at this statement's ";", so it finds the following line.
    at = end;
  }
  return rows;
}

TEST(Rowtext, GeneratedModelsKeepTheirValue) {
  const fs::path base = fixture("rowtext");
  // Both columns are positive, so log, sqrt and fractional powers of a bare column are defined.
  const std::vector<double> x = {1.3, 0.7};
  ctvnew::tmathnewrec rec;
  ctvnew::mathnewrecinit(rec);
  int compared = 0;
  // Fixed seeds make every generated model the same on each run, so a failure can be reproduced
  // from the traced seed.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    generator gen(seed);
    const code row1 = gen.row(1);
    const code row2 = gen.row(2);
    code all = row1;
    all.insert(all.end(), row2.begin(), row2.end());
    testutil::tempdir dir;
    fs::copy(base / "model.mat", dir.path() / "model.mat");
    std::string ctl = testutil::read_file((base / "model.ctl").string());
    // The control file's count line "24 3 10" (9 characters with both newlines) is replaced by the
    // generated instruction count and the pool size, keeping the final 10.
    ctl.replace(ctl.find("\n24 3 10\n"), 9,
                "\n" + std::to_string(all.size()) + " " + std::to_string(generator::pool().size()) +
                    " 10\n");
    testutil::write_file(dir.file("model.ctl"), ctl);
    testutil::write_file(dir.file("model.cod"), codefile(all));
    const testutil::run_result r = rowtext(dir.path().string(), {"model.ctl"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::vector<std::string> texts = statements(r.out);
    // `first` and `last` are 1-based positions in `all`. If row1 has 5 instructions it spans 1 to
    // 5, and row2 starts at 6.
    std::int32_t first = 1;
    for (const code* c : {&row1, &row2}) {
      const std::int32_t last = first + static_cast<std::int32_t>(c->size()) - 1;
      const std::size_t rownr = c == &row1 ? 1 : 2;
      double want = 0;
      std::int32_t errors = 0;
      q5rt::sstr msg;
      const int rc =
          evalnew::funeval(rec, first, last, all, generator::pool(), x, want, errors, msg);
      first = last + 1;
      // Rows outside their functions' domains, and rows the folding halts on, say nothing.
      if (rc != 0 || errors != 0 || !std::isfinite(want) || std::fabs(want) > 1e100) continue;
      // A division-by-zero message anywhere in the output skips both rows of the model, not only
      // the one it came from.
      if (r.out.find("Division by zero") != std::string::npos) continue;
      const std::string& text = texts[rownr];
      ASSERT_FALSE(text.empty()) << r.out;
      double got = 0;
      ASSERT_NO_THROW(got = exprtest::evaluator(text, x).value()) << text;
      // The tolerance is relative above magnitude 1 and absolute below it: for want 2500 it is
      // 2.5e-6, for want 0.3 it is 1e-9.
      EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))) << text;
      ++compared;
    }
  }
  // More than 30 of the 80 rows must actually be compared, so the skips above cannot leave the
  // test checking almost nothing.
  EXPECT_GT(compared, 30);
}

}  // namespace
