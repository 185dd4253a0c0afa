// rowtext: the algebraic text of a model instance's rows, for tests of the expression
// pipeline on whole instances.
//
//   rowtext <control file> [--style N]
//
// Loads the instance as baronlink does, then writes on standard output the written-model
// header with prefix "//  " and, for every row with instruction code, the statement
// "e<row>: " <text> ";" (tree, all five rewrites, folding, style N, default 2) through the
// line writer at width 79, indent 3. Style N is one of the algebraic text's syntaxes 0 to
// 14: 2 BARON's input file, 0 the dump file, the others further output syntaxes
// (docs/reference.md, "Tools").
// Tree messages go to standard output. Exit code 0; 1 for a bad command line (a style that
// is not a number 0 to 14 is named) or a control file or model that cannot be loaded.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "baron/gcutil.h"
#include "baron/liutil.h"
#include "frame/q5rt.h"
#include "frame/q5text.h"
#include "frame/strutilx_numbers.h"
#include "instance/gcdata.h"
#include "tools/toolmain.h"

namespace {

constexpr std::string_view usage = "usage: rowtext <control file> [--style N]";
constexpr std::int32_t maxstyle = 14;

using toolmain::writeline;

// One row's statement; a refused tree leaves the row out (its message is written).
void writerow(std::int32_t r, std::int32_t style) {
  const gcdata::tmodel& m = gcdata::mymodel;
  const std::size_t i = static_cast<std::size_t>(r) - 1;
  gcutil::node* root = gcutil::buildtree(m.rowfirstinstr[i], m.rowlastinstr[i], m.instr, m.pool);
  if (root != nullptr) {
    gcutil::transformtree(m.nodefirst, true, true, true, true, true);
    gcutil::cleantree(m.nodefirst);
    const q5rt::sstr head = q5rt::concat("e", strutilx::inttostrw(r, 0), ": ");
    liutil::lifirst(head, static_cast<std::int32_t>(head.size()));
    gcutil::donlcode(root, style, "", 0);
    liutil::lilast(";");
  }
  gcdata::frenlrec();
}

// The style of a --style argument: decimal digits only, 0 to maxstyle; -1 otherwise.
std::int32_t styleof(std::string_view text) {
  std::int32_t style = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), style);
  if (ec != std::errc{} || end != text.data() + text.size() || text.front() == '-') return -1;
  return style <= maxstyle ? style : -1;
}

int run(int argc, char** argv) {
  std::int32_t style = 2;
  if (argc == 4 && std::string_view(argv[2]) == "--style") {
    style = styleof(argv[3]);
    if (style < 0) {
      writeline(q5rt::concat("*** rowtext: --style takes a number 0 to ",
                             strutilx::inttostrw(maxstyle, 0), ", not \"", argv[3], "\""));
      writeline(usage);
      return 1;
    }
  } else if (argc != 2) {
    writeline(usage);
    return 1;
  }
  if (!toolmain::loadmodel(argv[1])) return 1;
  q5rt::textfile& out = q5rt::output();
  gcutil::gcheader(out, "//  ");
  liutil::liset(out, 79, 3);
  const gcdata::tmodel& m = gcdata::mymodel;
  for (std::int32_t r = 1; r <= m.rows && static_cast<std::size_t>(r) <= m.rowfirstinstr.size();
       ++r) {
    if (gcdata::element(m.rowfirstinstr, r) > 0) writerow(r, style);
  }
  liutil::liend();
  out.flush();
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return toolmain::run("rowtext", argc, argv, run); }
