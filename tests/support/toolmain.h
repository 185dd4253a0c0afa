// The main frame of the test programs (rowtext, writemodel, scratchcopy): the units'
// start-ups, the program's own run, its exit code. An exception ends the program with exit
// code 1 and "*** <program>: <what>" on standard output. Beside it, what the programs
// share: a line on standard output, and loading the control file with its failure lines.
//
// Usage:
//   int main(int argc, char** argv) { return toolmain::run("rowtext", argc, argv, run); }
#pragma once

#include <cstdio>
#include <exception>
#include <string_view>

#include "frame/q5rt.h"
#include "frame/q5text.h"
#include "instance/gcload.h"

namespace toolmain {

// One line on standard output, at once.
inline void writeline(std::string_view text) {
  q5rt::textfile& out = q5rt::output();
  out.writeln(text);
  out.flush();
}

// The control file into the model record; false after the two lines that say why.
[[nodiscard]] inline bool loadcontrol(const char* name) {
  q5rt::sstr msg;
  if (gcload::loadcontrol(name, msg)) return true;
  writeline(q5rt::concat("*** Could not load control file \"", name, "\""));
  writeline(q5rt::concat("*** Msg=", msg));
  return false;
}

inline int run(const char* program, int argc, char** argv, int (*body)(int, char**)) {
  try {
    q5rt::run_startups();
    q5rt::exitcode = body(argc, argv);
    return q5rt::exitcode;
  } catch (const std::exception& e) {
    std::fprintf(stdout, "*** %s: %s\n", program, e.what());
    return 1;
  }
}

}  // namespace toolmain
