// writemodel: runs one of the conversion writers on a model instance, for the tests and
// for looking at the files they write.
//
//   writemodel <control file> <writer> <out file>
//
// writer: mps (fixed columns), freemps, lp, dump, tester, dag, defvars (the defined-variable
// lists on standard output; the out file is not used), convert (the conversion program's
// run). The instance is loaded as baronlink loads it, with the log and the status file
// that the control file names; its lines there follow an audit line of its own. Exit code 0
// when the writer succeeded; 1 with a message for a bad command line, a control file or
// model that cannot be loaded or a writer that failed; a writer name it does not know is
// refused before the log and the status file are opened.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "baron/gcutil.h"
#include "frame/q5rt.h"
#include "frame/q5text.h"
#include "frame/statlib.h"
#include "frame/strutilx_numbers.h"
#include "instance/gcdata.h"
#include "tools/toolmain.h"

namespace {

using toolmain::writeline;

void list(std::string_view title, const std::vector<std::int32_t>& v) {
  std::string text(title);
  for (const std::int32_t k : v) text += " " + std::to_string(k);
  writeline(text);
}

int defvars(std::string_view /*out*/) {
  gcutil::extractdefinedvariables();
  const gcdata::tmodel& m = gcdata::mymodel;
  writeline(q5rt::concat("defcount ", strutilx::inttostrw(m.defcount, 0), " defnrows ",
                         strutilx::inttostrw(m.defnrows, 0), " deffixcols ",
                         strutilx::inttostrw(m.deffixcols, 0)));
  list("rows", m.defrowlist);
  list("cols", m.defcollist);
  return 0;
}

int tester(std::string_view out) {
  const std::int32_t n = gcutil::gctester(out);
  writeline(q5rt::concat("Jacobian differences: ", strutilx::inttostrw(n, 0)));
  return 0;
}

// A writer by its name on the command line; its result 0 is success.
struct writer {
  std::string_view name;
  int (*write)(std::string_view out);
};

constexpr writer writers[] = {
    {"mps", [](std::string_view out) { return gcutil::gcwritemps("MPS", out); }},
    {"freemps", [](std::string_view out) { return gcutil::gcwritemps("CplexMPS", out); }},
    {"lp", [](std::string_view out) { return gcutil::gcwritelp("LP", out); }},
    {"dump", [](std::string_view out) { return gcutil::gcdump(out, 0); }},
    {"tester", tester},
    {"dag", [](std::string_view out) { return gcutil::gcvienna("DAG", out); }},
    {"defvars", defvars},
    {"convert", [](std::string_view out) { return gcutil::convosil("Converted", out); }},
};

const writer* findwriter(std::string_view name) {
  for (const writer& w : writers) {
    if (w.name == name) return &w;
  }
  return nullptr;
}

std::string usage() {
  std::string names;
  for (const writer& w : writers) names.append(names.empty() ? "" : "|").append(w.name);
  return "usage: writemodel <control file> <" + names + "> <out file>";
}

int run(int argc, char** argv) {
  if (argc != 4) {
    writeline(usage());
    return 1;
  }
  // A writer it does not know is refused before the run's files are touched.
  const writer* w = findwriter(argv[2]);
  if (w == nullptr) {
    writeline(q5rt::concat("*** writemodel: unknown writer \"", argv[2], "\""));
    writeline(usage());
    return 1;
  }
  if (!toolmain::loadcontrol(argv[1])) return 1;
  gcdata::gcopenlog();
  gcdata::gcopenstat();
  // Its own audit line: what it appends to a run's status file is not taken for the run's.
  statlib::gcstataudit(q5rt::concat("writemodel ", w->name));
  const bool loaded = toolmain::loaddata(argv[1]);
  const int rc = loaded ? w->write(argv[3]) : 0;
  if (rc != 0)
    writeline(
        q5rt::concat("*** writemodel: ", w->name, " failed, rc=", strutilx::inttostrw(rc, 0)));
  gcdata::gcclosestat();
  gcdata::gccloselog();
  return loaded && rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return toolmain::run("writemodel", argc, argv, run); }
