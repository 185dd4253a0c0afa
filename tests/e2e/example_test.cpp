// The bundled example (examples/model) run as scripts/run-example.sh runs it: the control
// file written from its template for a fresh folder, the stand-ins. A normal run logs no
// "***" line, BARON gets a time limit above 0 whatever the option file holds, and the
// stand-in's answer is the one the example's README states, near the optimum 0.5. The
// installed link (cmake --install) runs it through its start script as Zolm would, also
// through the bridge, whose local point BARON takes only where it keeps the rows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/testutil.h"

namespace {

namespace fs = std::filesystem;

// The template with this clone's paths, the run folder, the option file of the run and the
// system folder.
std::string controlfile(const testutil::tempdir& dir, const std::string& sysdir) {
  const std::string source = testutil::source_dir();
  std::string text = testutil::read_file(source + "/examples/model/baron.ctl.in");
  const std::vector<std::pair<std::string, std::string>> paths = {
      {"@MODEL@/baron.opt", dir.file("baron.opt")},
      {"@MODEL@", source + "/examples/model"},
      {"@SYSDIR@", sysdir},
      {"@RUN@", dir.path().string()},
  };
  for (const auto& [from, to] : paths) {
    for (std::size_t at; (at = text.find(from)) != std::string::npos;)
      text.replace(at, from.size(), to);
  }
  return text;
}

// The lines of a text that start with the prefix.
std::vector<std::string> lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(prefix)) found.push_back(line);
  }
  return found;
}

TEST(Example, TimeLimitAndAQuietRun) {
  struct row {
    std::string options;
    std::string maxtime;
    bool quiet;
    const char* why;
  };
  const std::string bundled =
      testutil::read_file(testutil::source_dir() + "/examples/model/baron.opt");
  const std::vector<row> rows = {
      {bundled, "MaxTime: 60;", true, "the bundled option file"},
      {"EpsR 1e-6\n", "MaxTime: 1000;", true, "an option file without MaxTime"},
      {"MaxTme 60\n", "MaxTime: 1000;", false, "a misspelt MaxTime"},
      {"MaxTime: 60;\n", "MaxTime: 1000;", false, "a line copied from BARON's input file"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    testutil::tempdir dir;
    testutil::write_file(dir.file("baron.ctl"),
                         controlfile(dir, testutil::source_dir() + "/examples/sysdir"));
    testutil::write_file(dir.file("baron.opt"), r.options);
    const testutil::run_result run =
        testutil::run_program(testutil::baronlink_path(), {dir.file("baron.ctl")},
                              dir.path().string(), testutil::standinenv());
    EXPECT_EQ(run.exit_code, 0) << run.out;
    const std::string log = testutil::read_file(dir.file("baron.log"));
    EXPECT_EQ(lines(testutil::read_file(dir.file("mybaron.scr")), "MaxTime:"),
              std::vector<std::string>{r.maxtime});
    const std::vector<std::string> faults = lines(log, "***");
    if (r.quiet) {
      EXPECT_TRUE(faults.empty()) << log;
    } else {
      EXPECT_EQ(faults.size(), 1u) << log;  // the option file's complaint alone
    }
    // Head items 1, 2 and 5: the stand-in's sampled point, 0.0201 above the optimum 0.5.
    const std::string sol = testutil::read_file(dir.file("baron.sol"));
    EXPECT_EQ(sol.rfind("1 2\n2 7\n", 0), 0u) << sol;
    const std::vector<std::string> objective = lines(sol, "5 ");
    ASSERT_FALSE(objective.empty()) << sol;
    EXPECT_NEAR(std::stod(objective.front().substr(2)), 0.5201, 1e-4) << sol;
  }
}

// The README's licence line through the pass-through list: the link adds the ";", so a line
// that brings BARON's own ";" writes ";;", which BARON refuses as a syntax error.
TEST(Example, TheLicenceLineWithoutItsOwnSemicolon) {
  struct row {
    std::string secret;
    std::string written;  // into BARON's OPTIONS section
    std::string head;     // solver and model status
    std::string logged;   // empty: no "***" line
    const char* why;
  };
  const std::vector<row> rows = {
      {"secret LicName: '/opt/baron/baronlice.txt'", "LicName: \"/opt/baron/baronlice.txt\";",
       "1 2\n2 7\n", "", "as the README writes it"},
      {"secret LicName: \"/opt/baron/baronlice.txt\";", "LicName: \"/opt/baron/baronlice.txt\";;",
       "1 10\n2 12\n", "*** BARON syntax errors barstatus=10", "with BARON's own ;"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    testutil::tempdir dir;
    testutil::write_file(dir.file("baron.ctl"),
                         controlfile(dir, testutil::source_dir() + "/examples/sysdir"));
    testutil::write_file(dir.file("baron.opt"), r.secret + "\n");
    const testutil::run_result run =
        testutil::run_program(testutil::baronlink_path(), {dir.file("baron.ctl")},
                              dir.path().string(), testutil::standinenv());
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(lines(testutil::read_file(dir.file("mybaron.scr")), "LicName:"),
              std::vector<std::string>{r.written});
    EXPECT_EQ(testutil::read_file(dir.file("baron.sol")).rfind(r.head, 0), 0u);
    const std::vector<std::string> faults =
        lines(testutil::read_file(dir.file("baron.log")), "***");
    EXPECT_EQ(faults.empty() ? "" : faults.front(), r.logged);
  }
}

// The link, its start script and the bridge of this build, installed stripped into the prefix.
testutil::run_result install(const testutil::tempdir& prefix) {
  return testutil::run_program(
      CMAKE_PATH,
      {"--install", testutil::binary_dir(), "--prefix", prefix.path().string(), "--strip"}, "", {});
}

// cmake --install --strip puts the link, its start script and the bridge into the prefix,
// nothing else; the start script, also through a link from another folder, runs the
// installed link with the control file's system folder on the loader's path, ahead of what
// the caller set. A library of Zolm's name planted in the folder the link runs in is never
// loaded, and a system folder that the loader's path cannot hold or reads as its own names
// ($ORIGIN, $LIB ...) is refused before the link.
TEST(Example, TheInstalledLinkRunsThroughItsStartScript) {
  testutil::tempdir prefix;
  const testutil::run_result installrun = install(prefix);
  ASSERT_EQ(installrun.exit_code, 0) << installrun.out;
  std::set<std::string> installed;
  for (const auto& e : fs::recursive_directory_iterator(prefix.path())) {
    if (!e.is_directory()) installed.insert(fs::relative(e.path(), prefix.path()).string());
  }
  EXPECT_EQ(installed, (std::set<std::string>{"bin/baronlink", "bin/startbaronlink",
                                              "lib/libkorvasteps64.so"}));
  EXPECT_LT(fs::file_size(prefix.file("bin/baronlink")), fs::file_size(testutil::baronlink_path()));
  // The reference shows the script's code, the lines after its comment.
  std::istringstream script(testutil::read_file(prefix.file("bin/startbaronlink")));
  std::string code;
  for (std::string line; std::getline(script, line);) {
    if (!line.starts_with("#")) code += line + "\n";
  }
  EXPECT_EQ(code, testutil::docblock("docs/reference.md", "start script"));

  // A system folder that holds the stand-in libraries, as a Zolm system folder holds Zolm's,
  // and the script as an administrator links it into a folder of programs.
  testutil::tempdir withlibs;
  fs::copy_file(testutil::source_dir() + "/examples/sysdir/optbaron.def",
                withlibs.file("optbaron.def"));
  for (const char* lib : {"libzlmopt64.so", "libzlmdct64.so", "libzlmvrk64.so"})
    fs::copy_file(testutil::standinlib() + "/" + lib, withlibs.file(lib));
  testutil::tempdir programs;
  const std::string linked = programs.file("zolmbaron");
  fs::create_symlink(prefix.file("bin/startbaronlink"), linked);
  const std::string sysdir = testutil::source_dir() + "/examples/sysdir";
  const std::string examplefolder = sysdir + "/";
  const std::string libfolder = withlibs.path().string() + "/";
  const std::string standinlib = testutil::standinlib();
  enum class outcome { solved, nolibrary, refused };
  using enum outcome;
  struct row {
    std::string program;
    std::string line29;
    std::string librarypath;  // the caller's LD_LIBRARY_PATH
    outcome expect;
    const char* why;
    std::string control = "baron.ctl";
    bool crlf = false;
  };
  const std::vector<row> rows = {
      {prefix.file("bin/startbaronlink"), examplefolder, standinlib, solved,
       "the README's start: the stand-ins on PATH and LD_LIBRARY_PATH"},
      {linked, libfolder, "", solved,
       "through a link, the libraries in the system folder, no LD_LIBRARY_PATH"},
      {prefix.file("bin/baronlink"), libfolder, "", nolibrary,
       "the link started alone finds no library in the system folder"},
      {linked, libfolder, "", solved, "a control file with CR LF line ends", "baron.ctl", true},
      {linked, libfolder, "", solved, "a control file named like an option", "-Ebaron.ctl"},
      {linked, examplefolder, ":" + standinlib + "::", solved, "the caller's empty elements"},
      {linked, examplefolder, ";" + standinlib + ";", solved, "the caller's empty elements at ;"},
      {linked, examplefolder + ":", standinlib, refused, "a trailing :"},
      {linked, ":" + examplefolder, standinlib, refused, "a leading :"},
      {linked, R"(C:\zolm\new\)", standinlib, refused,
       "a : inside, backslashes named as they stand"},
      {linked, examplefolder + ";./", standinlib, refused, "a ;"},
      {linked, "$ORIGIN/", standinlib, refused, "$ORIGIN: the installed link's folder"},
      {linked, "${ORIGIN}", standinlib, refused, "${ORIGIN}, the same in braces"},
      {linked, "$LIB", standinlib, refused, "$LIB"},
      {linked, examplefolder + "price$/", standinlib, refused, "a lone $ in a folder's name"},
  };
  // A library of Zolm's name beside the installed link, where $ORIGIN leads.
  fs::copy_file(PLANTEDLIB_PATH, prefix.file("bin/libzlmopt64.so"));
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    testutil::tempdir dir;
    std::string text = controlfile(dir, sysdir);
    testutil::set_line(text, 29, r.line29);
    if (r.crlf) {
      for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
        text.insert(at, "\r");
    }
    testutil::write_file(dir.file(r.control), text);
    fs::copy_file(testutil::source_dir() + "/examples/model/baron.opt", dir.file("baron.opt"));
    fs::copy_file(PLANTEDLIB_PATH, dir.file("libzlmopt64.so"));
    // Standard error joins the output: the script's refusal stands there.
    const testutil::run_result run = testutil::run_program(
        "/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", r.program, r.control}, dir.path().string(),
        {testutil::standinenv().front(), "LD_LIBRARY_PATH=" + r.librarypath});
    EXPECT_FALSE(fs::exists(dir.file("plantedlib-loaded")));
    switch (r.expect) {
      case solved:
        EXPECT_EQ(run.exit_code, 0) << run.out;
        EXPECT_EQ(testutil::read_file(dir.file("baron.sol")).rfind("1 2\n2 7\n", 0), 0u);
        break;
      case nolibrary:
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.out.find("*** Could not create option object: libzlmopt64.so"),
                  std::string::npos)
            << run.out;
        break;
      case refused:
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, "startbaronlink: the system folder \"" + r.line29 + "\" holds " +
                               (r.line29.find('$') == std::string::npos
                                    ? "\":\" or \";\", which the loader's path cannot hold"
                                    : "\"$\", which the loader's path reads as the start of a "
                                      "name of its own") +
                               ": baronlink not started\n");
        EXPECT_FALSE(fs::exists(dir.file("baron.sta")));
        break;
    }
  }
}

// The README's run as Zolm starts it, through the bridge: the installed bridge in a system
// folder of stand-ins, "NLPSol 16" in the option file, no LD_LIBRARY_PATH. The local
// solver's point x1 = 1, x2 = 2 breaks con (x1 + x2 <= 2, e2 in BARON's input file): BARON
// does not take it and answers with its own sample, as in the run without the bridge.
TEST(Example, ALocalPointThatBreaksConIsNotTheAnswer) {
  testutil::tempdir prefix;
  const testutil::run_result installrun = install(prefix);
  ASSERT_EQ(installrun.exit_code, 0) << installrun.out;
  testutil::tempdir sysdir;
  fs::copy_file(testutil::source_dir() + "/examples/sysdir/optbaron.def",
                sysdir.file("optbaron.def"));
  for (const char* lib : {"libzlmopt64.so", "libzlmdct64.so", "libzlmvrk64.so", "libbrin64.so"})
    fs::copy_file(testutil::standinlib() + "/" + lib, sysdir.file(lib));
  fs::copy_file(prefix.file("lib/libkorvasteps64.so"), sysdir.file("libkorvasteps64.so"));

  testutil::tempdir dir;
  testutil::write_file(dir.file("baron.ctl"), controlfile(dir, sysdir.path().string()));
  testutil::write_file(
      dir.file("baron.opt"),
      testutil::read_file(testutil::source_dir() + "/examples/model/baron.opt") + "NLPSol 16\n");
  const testutil::run_result run =
      testutil::run_program(prefix.file("bin/startbaronlink"), {"baron.ctl"}, dir.path().string(),
                            {testutil::standinenv().front(), "LD_LIBRARY_PATH="});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  const std::string log = testutil::read_file(dir.file("baron.log"));
  EXPECT_NE(log.find("BARON stand-in: local solver 100: model status 2, solve status 1\n"
                     "BARON stand-in: local solver 100: its point breaks equation e2, not taken\n"),
            std::string::npos)
      << log;
  const std::string sol = testutil::read_file(dir.file("baron.sol"));
  EXPECT_EQ(sol.rfind("1 2\n2 7\n", 0), 0u) << sol;
  const std::vector<std::string> objective = lines(sol, "5 ");
  ASSERT_FALSE(objective.empty()) << sol;
  EXPECT_NEAR(std::stod(objective.front().substr(2)), 0.5201, 1e-4) << sol;
}

}  // namespace
