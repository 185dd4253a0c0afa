// The main frame of the tools that load a model instance (rowtext, writemodel, scratchcopy;
// the test drivers empcheck and genmodel too): the units' start-ups, the program's own run,
// its exit code. An exception ends the program with exit code 1 and "*** <program>: <what>"
// on standard output. Beside it, what the programs share: a line on standard output, and
// loading the control file and the model with their failure lines.
//
// Usage:
//   int main(int argc, char** argv) { return toolmain::run("rowtext", argc, argv, run); }
#pragma once

#include <cstdio>
#include <exception>
#include <string>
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

// The model of the loaded control file into the model record; false after a line that says
// why in the load's own words (its lines go to the log and the status file where they are
// open). A model that did not load holds rows and columns that were never read: nothing
// may use it.
[[nodiscard]] inline bool loaddata(const char* control) {
  const std::int32_t rc = gcload::loaddata();
  if (rc == gcload::loadok) return true;
  const std::string_view cause = gcload::loadcause();
  std::string line = "*** Could not load the model of control file \"";
  line.append(control).append("\": ").append(cause.empty() ? gcload::loadresulttext(rc) : cause);
  writeline(line);
  return false;
}

// Both, for a tool that opens no log and no status file.
[[nodiscard]] inline bool loadmodel(const char* control) {
  return loadcontrol(control) && loaddata(control);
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
