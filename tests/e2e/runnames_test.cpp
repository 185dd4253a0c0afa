// What may stand under each name that the run or BARON writes, proved before anything of the
// run changes: the real binary with the stand-ins on the example model, each file-name option
// on each kind of thing, made in a folder of the test's own (never the machine's /dev nodes).
// A refused run stops before BARON with its "***" line and leaves every file as it was; a run
// that goes on reads BARON's answer. A case that cannot be set up here is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "instance/gdutils_solution.h"
#include "support/modelfiles.h"
#include "support/testutil.h"

namespace {

namespace fs = std::filesystem;
using snapshot = std::map<std::string, std::string>;

// A file-name option and how the run uses its file.
struct option {
  const char* name;
  const char* noun;  // how the "***" line names the file
  bool goesfirst;    // the old file goes before the new one is made (else written through)
  bool devicetaken;  // a character device may stand there (BARON writes into it)
  bool prefix;       // it names files <name><k>.vrk
  // Where the file cannot be made (a missing folder; a folder too where ownfolder), the
  // option's own path and its line ("%" the name): BARON runs and its answer is kept, or with
  // ownstop the run stops before BARON with solver status 6 and model status 14. Empty: such a
  // name is refused before BARON.
  const char* ownline = "";
  bool ownfolder = false;
  bool ownstop = false;
};
const option options[] = {
    {"BarName", "BARON input file", true, false, false, "*** Could not write  \"%\"", true, true},
    {"TimName", "result file", true, false, false},
    {"ResName", "result file", true, false, false},
    {"SumName", "result file", true, true, false, "*** could not open file %", true},
    {"OptName", "option scratch file", false, true, false},
    {"HessInstName", "hessian file", true, false, false, "*** Cannot open hessian file \"%\"",
     true},
    {"HessCtrlName", "hessian control file", false, false, false,
     "*** Cannot open hessian control file \"%\"", true},
    {"SolPrefix", "per-solution files' prefix", false, false, true,
     "*** Cannot write to Baron Solution to %1.vrk"},
};

// How the test's name shows a row (never its bytes, which change from build to build).
void PrintTo(const option& o, std::ostream* out) { *out << o.name; }

// What stands under the name, in the folder "outside" beside the run's folder.
enum class stands {
  nothing,
  file,
  missingfolder,
  folder,
  pipe,
  socket,
  chardevice,
  blockdevice,
  linktofile,
  linktonothing,
  linktofolder,
  linktopipe,
  linktosocket,
  linktochardevice,
  linktoblockdevice,
  processfile,  // /dev/fd/7, open on a file of the user's
};
constexpr stands allstands[] = {stands::nothing,
                                stands::file,
                                stands::missingfolder,
                                stands::folder,
                                stands::pipe,
                                stands::socket,
                                stands::chardevice,
                                stands::blockdevice,
                                stands::linktofile,
                                stands::linktonothing,
                                stands::linktofolder,
                                stands::linktopipe,
                                stands::linktosocket,
                                stands::linktochardevice,
                                stands::linktoblockdevice,
                                stands::processfile};

const char* nameof(stands s) {
  constexpr const char* names[] = {
      "Nothing",      "File",       "MissingFolder", "Folder",           "Pipe",
      "Socket",       "CharDevice", "BlockDevice",   "LinkToFile",       "LinkToNothing",
      "LinkToFolder", "LinkToPipe", "LinkToSocket",  "LinkToCharDevice", "LinkToBlockDevice",
      "ProcessFile"};
  return names[static_cast<int>(s)];
}

void PrintTo(stands s, std::ostream* out) { *out << nameof(s); }

// A socket bound at path: empty, or why not.
std::string makesocket(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return "the socket's path is too long here";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return "no socket here";
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound ? "" : "cannot bind a socket here";
}

// The thing under "<outside>/thing" (a link's target beside it): empty, or why it cannot be
// made here.
std::string plant(stands s, const std::string& outside) {
  const std::string thing = outside + "/thing";
  const std::string target = outside + "/target";
  switch (s) {
    case stands::nothing:
    case stands::missingfolder:
    case stands::processfile:
      return {};
    case stands::file:
      testutil::write_file(thing, "the user's own\n");
      return {};
    case stands::folder:
      fs::create_directory(thing);
      return {};
    case stands::pipe:
      return ::mkfifo(thing.c_str(), 0600) == 0 ? "" : "no named pipe here";
    case stands::socket:
      return makesocket(thing);
    case stands::chardevice:
      return testutil::makenullnode(thing);
    case stands::blockdevice:
      return testutil::makeblocknode(thing);
    case stands::linktonothing:
      break;
    default: {
      const auto of =
          static_cast<stands>(static_cast<int>(s) - static_cast<int>(stands::linktofile) +
                              static_cast<int>(stands::file));
      if (std::string why = plant(of, outside); !why.empty()) return why;
      fs::rename(thing, target);
      break;
    }
  }
  fs::create_symlink(target, thing);
  return {};
}

// The name the option gets for what stands there.
std::string nameunder(stands s, const std::string& outside) {
  if (s == stands::missingfolder) return outside + "/missing/thing";
  if (s == stands::processfile) return "/dev/fd/7";
  return outside + "/thing";
}

// What the run must make of a name: refused before BARON with the line's reason, or BARON runs
// (the option's own line logged where its path meets what stands there).
struct outcome {
  std::string refusal;
  bool ownpath = false;  // the option's own line (and with ownstop its status pair)
};

outcome expected(const option& o, stands s) {
  const bool own = *o.ownline != '\0';
  switch (s) {
    case stands::nothing:
    case stands::file:
    case stands::linktofile:
    case stands::linktonothing:
      return {};
    case stands::missingfolder:
      if (own) return {"", true};
      return {"its folder does not exist"};
    case stands::folder:
      if (o.prefix) return {};
      if (o.ownfolder) return {"", true};
      return {"a folder in its place"};
    case stands::linktofolder:
      if (o.prefix || o.goesfirst) return {};  // the link goes
      if (o.ownfolder) return {"", true};
      return {"a folder in its place"};
    case stands::pipe:
    case stands::linktopipe:
      return {"a named pipe on which the run would wait for ever"};
    case stands::socket:
    case stands::linktosocket:
      return {"a socket in its place"};
    case stands::chardevice:
    case stands::linktochardevice:
      if (o.devicetaken) return {};
      return {"a device in its place"};
    case stands::blockdevice:
    case stands::linktoblockdevice:
      return {"a device in its place"};
    case stands::processfile:
      return {"an open file of a process in its place"};
  }
  return {};
}

std::string withname(std::string text, const std::string& name) {
  if (const std::size_t k = text.find('%'); k != std::string::npos) text.replace(k, 1, name);
  return text;
}

// The entries of a folder, the run's log, status and solution file left out.
snapshot withoutrunoutput(const std::string& folder) {
  snapshot all = testutil::snapshot(folder);
  for (const char* name : {"model.log", "model.sta", "model.sol"}) all.erase(folder + "/" + name);
  return all;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The example model with its dictionary and the hessian files asked for.
barontest::modeldesc model(const std::string& options) {
  barontest::modeldesc d = barontest::examplemodel();
  d.dictionary = barontest::exampledictionary;
  d.options = "Hessian 1\nHessCtrlName hess.ctl\ne.equclass 2\n" + options;
  return d;
}

// The earlier run's files in the run's folder, which a refused run must leave.
void earlierrun(const std::string& folder) {
  for (const char* name : {"mybaron.scr", "bavemap.scr", "tim.scr", "res.scr", "sum.scr",
                           "hessinst.scr", "hess.ctl", "zolmqzlm.scr", "zolmqvrk.scr"})
    testutil::write_file(folder + "/" + name, "the earlier run's\n");
}

// The solver and model status in the solution file.
std::string statuspair(const std::string& folder) {
  const std::string sol = testutil::read_file(folder + "/model.sol");
  return sol.substr(0, sol.find("\n3 "));
}

// The run's answer, or that it was refused before BARON with the line.
void expectoutcome(const std::string& folder, const std::string& line,
                   const std::string& answer = "1 2\n2 7") {
  const std::string log = testutil::read_file(folder + "/model.log");
  if (line.empty()) {
    EXPECT_TRUE(has(log, "BARON stand-in: ")) << log;
    EXPECT_EQ(statuspair(folder), answer) << "BARON's answer read back\n" << log;
    return;
  }
  EXPECT_TRUE(has(log, line + "\n")) << log;
  EXPECT_FALSE(has(log, "BARON stand-in")) << "BARON not run";
  EXPECT_EQ(statuspair(folder), "1 13\n2 13");
}

// The option's own path, with its line: BARON's answer kept, or stopped before BARON with
// solver status 6 and model status 14.
// rc: the start of the "*** RC=" line that follows the file's own line (empty: not looked at).
void expectownstep(const std::string& folder, const std::string& line, bool stops,
                   const std::string& rc) {
  const std::string log = testutil::read_file(folder + "/model.log");
  EXPECT_TRUE(has(log, line + "\n" + rc)) << log;
  EXPECT_FALSE(has(log, "*** Cannot use the ")) << "no refusal before BARON\n" << log;
  if (!stops) return expectoutcome(folder, "");
  EXPECT_FALSE(has(log, "BARON stand-in")) << "BARON not run";
  EXPECT_EQ(statuspair(folder), "1 6\n2 14");
}

void expectownpath(const std::string& folder, const option& o, stands s, const std::string& name) {
  std::string rc;  // the cause that stops the input file
  if (o.ownstop) rc = s == stands::folder ? "*** RC=21 Is a directory\n" : "*** RC=2 ";
  expectownstep(folder, withname(o.ownline, name), o.ownstop, rc);
}

// Runs the link in the folder with descriptor 7 open on the user's file, as a shell would.
testutil::run_result runwith7(const std::string& folder, const std::string& userfile,
                              std::vector<std::string> env = testutil::standinenv()) {
  return testutil::run_program_within(
      60, "/bin/sh",
      {"-c", "exec 7>>\"$1\" && exec \"$0\" model.ctl", testutil::baronlink_path(), userfile},
      folder, env);
}

class RunNames : public ::testing::TestWithParam<std::tuple<option, stands>> {};

TEST_P(RunNames, WhatMayStandUnderTheName) {
  const auto [o, s] = GetParam();
  const testutil::tempdir outside, run;
  if (const std::string why = plant(s, outside.path().string()); !why.empty()) GTEST_SKIP() << why;
  testutil::write_file(outside.file("user.txt"), "the user's own, open on descriptor 7\n");
  const std::string folder = run.path().string();
  const std::string name = nameunder(s, outside.path().string());
  barontest::writemodel(model(std::string(o.name) + " " + name + "\n"), folder);
  earlierrun(folder);
  const snapshot before = withoutrunoutput(folder),
                 beside = testutil::snapshot(outside.path().string());
  ASSERT_EQ(runwith7(folder, outside.file("user.txt")).exit_code, 0) << "no wait on a pipe";
  const auto [why, ownpath] = expected(o, s);
  if (ownpath) {
    expectownpath(folder, o, s, name);
  } else {
    expectoutcome(folder, why.empty() ? ""
                                      : "*** Cannot use the " + std::string(o.noun) + ", " + why +
                                            ": \"" + name + "\"");
  }
  if (!why.empty()) {
    EXPECT_EQ(withoutrunoutput(folder), before) << "a refused run changes no file";
    EXPECT_EQ(testutil::snapshot(outside.path().string()), beside)
        << "nothing made beside the name";
  }
  EXPECT_EQ(testutil::read_file(outside.file("user.txt")),
            "the user's own, open on descriptor 7\n");
  if (o.prefix && why.empty() && !ownpath) {
    const std::string log = testutil::read_file(run.file("model.log"));
    EXPECT_TRUE(has(log, "--- Writing solution to " + name + "1.vrk\n")) << log;
  }
  if (s == stands::linktofile && o.goesfirst) {
    EXPECT_EQ(testutil::read_file(outside.file("target")), "the user's own\n")
        << "never written through";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RunNames,
                         ::testing::Combine(::testing::ValuesIn(options),
                                            ::testing::ValuesIn(allstands)),
                         [](const ::testing::TestParamInfo<RunNames::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) + "On" +
                                  nameof(std::get<1>(info.param));
                         });

// The per-solution files <prefix><k>.vrk one by one: BARON gives two solutions (k of them when
// k is more), the prefix is "<outside>/p", and one file k has something under its name. A
// run's own file there is refused before BARON, as every clash of names; anything else the run
// meets when it makes file k, whichever k: it never waits, never writes through a link, and
// logs the line for that file while the other solutions are written. A prefix of a length
// given ("<outside>/pp...p") shows names the data-exchange library cannot take whole: each
// such file, the first one included, gets its line, BARON's answer kept; no name is ever cut.
// A library that fails once file k is made (librarysays) leaves no empty file behind.
struct solrow {
  const char* name;
  int k;
  enum {
    nothing,
    pipe,
    linktousers,
    processfile,
    folder,
    loop,         // a link to itself
    usersprefix,  // nothing under file k; the prefix is a file of the user's
    dictionary,
    optionfile,
    status,
    log
  } what;
  std::string line = {};  // the refusal before BARON ("%" the name of file k); empty: BARON runs
  std::size_t prefixlength = 0;  // 0: "<outside>/p"
  const char* librarysays = "";  // fault injection of the data-exchange library
};

void PrintTo(const solrow& r, std::ostream* out) { *out << r.name; }

const solrow solrows[] = {
    {"APipeUnderFile1", 1, solrow::pipe},
    {"APipeUnderFile2", 2, solrow::pipe},
    {"ALinkToAUsersFileUnderFile2", 2, solrow::linktousers},
    {"ALinkToAProcesssOpenFileUnderFile1", 1, solrow::processfile},
    {"AFolderUnderFile1", 1, solrow::folder},
    // One rule for file 1 and file k: a loop of links there is that file's line alone.
    {"ALoopUnderFile1", 1, solrow::loop},
    {"ALoopUnderFile2", 2, solrow::loop},
    {"TheDictionaryAsFile2", 2, solrow::dictionary,
     "*** Option SolPrefix names the dictionary, which the run reads: \"%\""},
    {"TheOptionFileAsFile12", 12, solrow::optionfile,
     "*** Option SolPrefix names the option file, which the run reads: \"%\""},
    {"TheStatusFileAsFile2", 2, solrow::status,
     "*** Option SolPrefix names the status file of the run: \"%\""},
    {"TheLogAsFile3", 3, solrow::log, "*** Option SolPrefix names the log file of the run: \"%\""},
    // Names of 256 characters and more: the library takes a short string.
    {"APrefixOf255NamingAUsersFile", 1, solrow::usersprefix, "", 255},
    {"APrefixOf251", 1, solrow::nothing, "", 251},
    {"APrefixOf259", 1, solrow::nothing, "", 259},  // more than the option holds
    {"APrefixOf250WithTenSolutions", 10, solrow::nothing, "", 250},
    // The library fails after the file was made: every file gets its line, none stays.
    {"TheLibraryCannotCreate", 1, solrow::nothing, "", 0, "ZLMVRK_FAIL_CREATE=1"},
};

class PerSolutionFiles : public ::testing::TestWithParam<solrow> {};

// What the log keeps of a line: its first 254 characters, the line's end making 255.
std::string logged(const std::string& line) { return line.substr(0, 254); }

TEST_P(PerSolutionFiles, NeverWaitNorWriteThrough) {
  const solrow& r = GetParam();
  const testutil::tempdir outside, run;
  const std::string folder = run.path().string(), beside = outside.path().string();
  // The prefix's last name, with room after it for a file's number within one name.
  const std::size_t own = r.prefixlength == 0 ? 1 : r.prefixlength - beside.size() - 1;
  if (r.prefixlength != 0 && (r.prefixlength <= beside.size() + 1 || own + 6 > 255))
    GTEST_SKIP() << "the folder beside leaves no room for a prefix of that length";
  const std::string prefix = beside + "/" + std::string(own, 'p');
  const auto numbered = [&](int j) { return prefix + std::to_string(j) + ".vrk"; };
  const std::string file = numbered(r.k);
  const int solutions = std::max(2, r.k);
  std::string scenario = "modelstatus 1\nnodeopt 1\n";
  for (int j = 1; j < solutions; ++j) scenario += "solution 0 1 2 1\n";
  scenario += "solution -1 1 1 -1\n";
  barontest::writemodel(
      model("SolPrefix " + prefix + "\nNumSol " + std::to_string(solutions) + "\n"), folder);
  testutil::write_file(folder + "/scenario.txt", scenario);
  const std::string user = outside.file("user.txt");
  testutil::write_file(user, "the user's own\n");
  switch (r.what) {
    case solrow::nothing:
      break;
    case solrow::pipe:
      if (::mkfifo(file.c_str(), 0600) != 0) GTEST_SKIP() << "no named pipe here";
      break;
    case solrow::linktousers:
      fs::create_symlink(user, file);
      break;
    case solrow::processfile:
      fs::create_symlink("/dev/fd/7", file);
      break;
    case solrow::folder:
      fs::create_directory(file);
      break;
    case solrow::loop:
      fs::create_symlink(file, file);
      break;
    case solrow::usersprefix:
      testutil::write_file(prefix, "the user's own\n");
      break;
    case solrow::dictionary:
      fs::create_symlink(folder + "/model.dct", file);
      break;
    case solrow::optionfile:
      fs::create_hard_link(folder + "/baron.opt", file);
      break;
    case solrow::status:
      fs::create_symlink(folder + "/model.sta", file);  // made when the run starts
      break;
    case solrow::log:
      fs::create_symlink(folder + "/model.log", file);
      break;
  }
  earlierrun(folder);
  const snapshot before = withoutrunoutput(folder), besidebefore = testutil::snapshot(beside);
  std::vector<std::string> env = testutil::standinenv();
  env.push_back("BARON_STANDIN_SCENARIO=" + folder + "/scenario.txt");
  if (*r.librarysays != '\0') env.emplace_back(r.librarysays);
  ASSERT_EQ(runwith7(folder, user, env).exit_code, 0) << "no wait on a pipe";
  const std::string log = testutil::read_file(folder + "/model.log");
  EXPECT_EQ(testutil::read_file(user), "the user's own\n") << "never written through";
  if (!r.line.empty()) {
    expectoutcome(folder, logged(withname(r.line, file)));
    EXPECT_EQ(withoutrunoutput(folder), before) << "a refused run changes no file";
    EXPECT_EQ(testutil::snapshot(beside), besidebefore) << "nothing made beside";
    return;
  }
  expectoutcome(folder, "", "1 1\n2 1");
  // File j gets its line where the library fails, where its name is longer than the library
  // takes, or where file k's name holds what the run does not write through (a link to a
  // file of the user's goes, and the file is the run's).
  const auto refused = [&](int j) {
    return *r.librarysays != '\0' || numbered(j).size() > 255 ||
           (j == r.k && r.what != solrow::nothing && r.what != solrow::linktousers);
  };
  // Beside, the files written and nothing else: no file under a name cut or spelled otherwise.
  std::set<std::string> made;
  for (const auto& [name, what] : besidebefore) made.insert(name);
  std::size_t refusals = 0;
  for (int j = 1; j <= solutions; ++j) {
    const std::string name = numbered(j);
    if (!refused(j)) {
      EXPECT_TRUE(has(log, logged("--- Writing solution to " + name) + "\n")) << log;
      made.insert(name);
      continue;
    }
    ++refusals;
    EXPECT_TRUE(has(log, logged("*** Cannot write to Baron Solution to " + name) + "\n")) << log;
    if (r.prefixlength == 0) {
      EXPECT_FALSE(has(log, "--- Writing solution to " + name + "\n")) << log;
    }
  }
  if (r.what == solrow::linktousers) {
    EXPECT_FALSE(fs::is_symlink(file)) << "the link went, the file is the run's";
  }
  std::size_t cannot = 0;
  for (std::size_t at = 0; (at = log.find("*** Cannot write to Baron Solution", at)) != log.npos;
       ++at)
    ++cannot;
  EXPECT_EQ(cannot, refusals) << log;
  std::set<std::string> after;
  for (const auto& [name, what] : testutil::snapshot(beside)) after.insert(name);
  EXPECT_EQ(after, made);
}

INSTANTIATE_TEST_SUITE_P(OneByOne, PerSolutionFiles, ::testing::ValuesIn(solrows),
                         [](const ::testing::TestParamInfo<solrow>& info) {
                           return std::string(info.param.name);
                         });

// The solution file, which the run writes at its end, proved before BARON like the other
// files the run writes: BARON runs only where the answer can be written. What the proof
// refuses there is never written at the run's end either: where an open would fail and write
// nothing (a folder, a socket) the end names that open's cause, where it would write where it
// must not the end opens nothing. A named pipe is left to the end, which writes it only
// through the open that found its reader waiting: a reader that leaves then fails the write
// (exit code 1); the end never waits. So in every layout, also the data-exchange layout,
// whose library opens the file by name. Whatever the end's look at the name found, its open
// never waits either, and after a failed write it removes only the file that it wrote.
struct solutionrow {
  const char* name;
  stands s;
  // readerwaits: a reader (the test) waits on the pipe, which is full whenever the end writes
  // (a write that would not wait fails); readerleaves: the end's first open finds a reader,
  // which leaves before that open returns; pipecomes: a pipe without a reader comes under the
  // name between the end's look and its open; leavesfile, leaveslink: as readerleaves, and then
  // the pipe is moved aside and a file of the user's, or a link to the user's file, comes under
  // the name (all by the preloaded writefault library); stdoutonusers: the name is
  // /dev/stdout, which is appended to the user's file; linkto7: the name is a link to /dev/fd/7.
  enum {
    plain,
    readerwaits,
    readerleaves,
    pipecomes,
    leavesfile,
    leaveslink,
    stdoutonusers,
    linkto7
  } how = plain;
  std::string why = {};  // the refusal before BARON; empty: BARON runs
  std::string end = {};  // the end's lines ("%" the name) where nothing is written; empty: written
  int exitcode = 0;
  int layout = 0;  // the scratch layout of the model and so of its solution file
};

void PrintTo(const solutionrow& r, std::ostream* out) { *out << r.name; }

const std::string rewrite = "*** failed rewrite on solution: %\n";
const std::string brokenpipe = "*** failed write on solution: %\n*** RC=32 Broken pipe";

const solutionrow solutionrows[] = {
    {"Nothing", stands::nothing},
    {"File", stands::file},
    {"LinkToFile", stands::linktofile},
    {"MissingFolder", stands::missingfolder, solutionrow::plain, "its folder does not exist",
     rewrite + "*** RC=2 No such file or directory"},
    // Where the open fails and writes nothing, that open says why.
    {"Folder", stands::folder, solutionrow::plain, "a folder in its place",
     rewrite + "*** RC=21 Is a directory"},
    {"LinkToFolder", stands::linktofolder, solutionrow::plain, "a folder in its place",
     rewrite + "*** RC=21 Is a directory"},
    {"Socket", stands::socket, solutionrow::plain, "a socket in its place",
     rewrite + "*** RC=6 No such device or address"},
    // Where it would write where it must not, nothing is opened.
    {"BlockDevice", stands::blockdevice, solutionrow::plain, "a device in its place",
     rewrite + "*** It is a device"},
    {"ProcessFile", stands::processfile, solutionrow::plain,
     "an open file of a process in its place", rewrite + "*** It is an open file of a process"},
    {"ALinkToProcessFile", stands::processfile, solutionrow::linkto7,
     "an open file of a process in its place", rewrite + "*** It is an open file of a process"},
    {"StandardOutputAppendedToAUsersFile", stands::processfile, solutionrow::stdoutonusers,
     "an open file of a process in its place", rewrite + "*** It is an open file of a process"},
    // A pipe is the end's to judge: without a reader it is not opened, with one it gets the
    // answer, and one that leaves is a failed write.
    {"PipeWithoutAReader", stands::pipe, solutionrow::plain, "",
     rewrite + "*** RC=6 No such device or address"},
    {"PipeWithAReaderWaiting", stands::pipe, solutionrow::readerwaits},
    {"PipeWhoseReaderLeaves", stands::pipe, solutionrow::readerleaves, "", brokenpipe, 1},
    {"BinaryPipeWithAReaderWaiting", stands::pipe, solutionrow::readerwaits, "", "", 0, 1},
    {"BinaryPipeWhoseReaderLeaves", stands::pipe, solutionrow::readerleaves, "", brokenpipe, 1, 1},
    {"DataExchangePipeWithAReaderWaiting", stands::pipe, solutionrow::readerwaits, "", "", 0, 5},
    {"DataExchangePipeWhoseReaderLeaves", stands::pipe, solutionrow::readerleaves, "",
     "*** failed write on solution: %\n*** RC=5 Input/output error", 1, 5},
    // What came under the name after the end's look is judged by the end's open, which never
    // waits: a pipe without a reader is not opened, in every layout.
    {"PipeComesWhereNothingWas", stands::nothing, solutionrow::pipecomes, "",
     rewrite + "*** RC=6 No such device or address"},
    {"PipeComesWhereAFileWas", stands::file, solutionrow::pipecomes, "",
     rewrite + "*** RC=6 No such device or address"},
    {"BinaryPipeComesWhereAFileWas", stands::file, solutionrow::pipecomes, "",
     rewrite + "*** RC=6 No such device or address", 0, 1},
    {"DataExchangePipeComesWhereNothingWas", stands::nothing, solutionrow::pipecomes, "",
     rewrite + "*** RC=6 No such device or address", 0, 5},
    // After a failed write only what was written goes: not what has come under the name since.
    {"AFileComesWhereThePipeWas", stands::pipe, solutionrow::leavesfile, "", brokenpipe, 1},
    {"ALinkComesWhereThePipeWas", stands::pipe, solutionrow::leaveslink, "", brokenpipe, 1},
    {"BinaryAFileComesWhereThePipeWas", stands::pipe, solutionrow::leavesfile, "", brokenpipe, 1,
     1},
};

// The solver and model status ("1 2\n2 7") that a solution file's bytes in the layout hold:
// the data-exchange stand-in's by its option records, the others read as the link reads them.
std::string pairof(const std::string& bytes, int layout) {
  std::string pair;
  if (layout == gdutils::vrklayout) {
    for (const std::string index : {"1", "2"}) {
      const std::string record = "\nrecord " + index + " : ";
      const std::size_t at = bytes.find(record);
      if (at == std::string::npos) return "(no item " + index + ")";
      const std::size_t value = at + record.size();
      pair += (index == "1" ? "" : "\n") + index + " " +
              bytes.substr(value, bytes.find('\n', value) - value);
    }
    return pair;
  }
  std::int32_t rc = 0;
  gdutils::modfileptr h = gdutils::parsesol(rc, layout, bytes, "read");
  for (int k = 0; k < 2; ++k) {
    std::int32_t index = 0;
    double value = 0;
    if (!h || !gdutils::rdsolheadtail(*h, index, value)) return "(unreadable)";
    pair += (k == 0 ? "" : "\n") + std::to_string(index) + " " +
            std::to_string(static_cast<int>(value));
  }
  return pair;
}

// The bytes in a pipe, read through a read end that does not wait: what a writer left there.
std::string drained(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

// The preloaded writefault library's mode for a row; empty: not preloaded.
std::string faultmode(decltype(solutionrow::how) how) {
  switch (how) {
    case solutionrow::readerwaits:
      return "full";
    case solutionrow::readerleaves:
    case solutionrow::leavesfile:
    case solutionrow::leaveslink:
      return "leave";
    case solutionrow::pipecomes:
      return "fifo";
    default:
      return {};
  }
}

class SolutionFile : public ::testing::TestWithParam<solutionrow> {};

TEST_P(SolutionFile, OneRuleBeforeBaronAndAtTheEnd) {
  const solutionrow& r = GetParam();
  const testutil::tempdir outside, run, source;
  const std::string beside = outside.path().string(), folder = run.path().string();
  // In another layout the model is copied into the run's folder, its solution file with it.
  const std::string under = r.layout == 0 ? beside : folder;
  if (const std::string why = plant(r.s, under); !why.empty()) GTEST_SKIP() << why;
  std::string name = r.how == solutionrow::stdoutonusers ? "/dev/stdout" : nameunder(r.s, under);
  if (r.how == solutionrow::linkto7) {
    name = beside + "/thing";
    fs::create_symlink("/dev/fd/7", name);
  }
  barontest::modeldesc d = model("");
  d.solfile = name;
  std::vector<std::string> env = testutil::standinenv();
  if (r.layout == 0) {
    barontest::writemodel(d, folder);
  } else {
    barontest::writemodel(d, source.path().string());
    const testutil::run_result copied =
        testutil::run_program(SCRATCHCOPY_PATH, {"model.ctl", std::to_string(r.layout), folder},
                              source.path().string(), env);
    ASSERT_EQ(copied.exit_code, 0) << copied.out;
  }
  const std::string user = outside.file("user.txt");
  testutil::write_file(user, "the user's own\n");
  // The reader that waits: the test's own read end, open before the run starts.
  const int reader = r.how == solutionrow::readerwaits
                         ? ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                         : -1;
  ASSERT_TRUE(reader >= 0 || r.how != solutionrow::readerwaits) << "the test's read end";
  if (const std::string mode = faultmode(r.how); !mode.empty()) {
    env.insert(env.end(),
               {testutil::asanoptionswith("verify_asan_link_order=0"),
                "LD_PRELOAD=" WRITEFAULT_PATH, "WRITEFAULT_NAME=thing", "WRITEFAULT_MODE=" + mode});
  }
  if (r.how == solutionrow::leavesfile) env.emplace_back("WRITEFAULT_PLANT=file");
  if (r.how == solutionrow::leaveslink) env.push_back("WRITEFAULT_PLANT=" + user);
  // Descriptor 7 and, for /dev/stdout, the standard output appended to the user's file.
  const std::string out = r.how == solutionrow::stdoutonusers ? " >>\"$1\"" : "";
  const testutil::run_result result = testutil::run_program_within(
      60, "/bin/sh",
      {"-c", "exec 7>>\"$1\"; exec \"$0\" model.ctl" + out, testutil::baronlink_path(), user},
      folder, env);
  const std::string written = reader >= 0 ? drained(reader) : "";
  if (reader >= 0) ::close(reader);
  ASSERT_EQ(result.exit_code, r.exitcode) << "no wait on a pipe\n" << result.out;
  const std::string log = testutil::read_file(folder + "/model.log");
  EXPECT_EQ(testutil::read_file(user), "the user's own\n") << "never written through";
  if (r.why.empty()) {
    EXPECT_TRUE(has(log, "BARON stand-in: ")) << log;
  } else {
    EXPECT_TRUE(has(log, "*** Cannot use the solution file, " + r.why + ": \"" + name + "\"\n"))
        << log;
    EXPECT_FALSE(has(log, "BARON stand-in")) << "BARON not run";
  }
  if (r.how == solutionrow::leavesfile) {
    EXPECT_EQ(testutil::read_file(name), "planted\n") << "the file that came stays";
  }
  if (r.how == solutionrow::leaveslink) {
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(name)) && fs::read_symlink(name) == user)
        << "the link that came stays";
  }
  if (!r.end.empty()) {
    EXPECT_TRUE(has(log, withname(r.end, name) + "\n")) << log;
    return;
  }
  EXPECT_FALSE(has(log, "*** failed")) << log;
  EXPECT_EQ(pairof(reader >= 0 ? written : testutil::read_file(name), r.layout), "1 2\n2 7") << log;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SolutionFile, ::testing::ValuesIn(solutionrows),
                         [](const ::testing::TestParamInfo<solutionrow>& info) {
                           return std::string(info.param.name);
                         });

// Setups beyond one thing under one name: a uid without rights where a name points, a second
// path of the run's folder through a bind mount, a folder whose resolved path is past the
// system's path limit, a loop of links. Each runs as a user would run it: BARON's answer read,
// or refused before BARON with its line and every file as it was.
struct setup {
  const char* name;
  std::string options;  // "@" the run's folder, "%" the folder beside it
  std::string line;     // the refusal ("@" and "%" as above); empty: BARON runs
  // readonly: "%/ro", holding an earlier run's file old.scr, is mounted read-only for the run.
  enum { plain, asnobody, bound, deep, readonly } how = plain;
  // The quadratic check runs first, on files of its own; on a model with a row that is not
  // quadratic it stops the run with its own lines, before any name is looked at.
  enum { none, quadratic, notquadratic } check = none;
  int links = 0;  // a chain of links c0 -> c1 -> ... -> the map file (which is not there yet)
  // With no refusal: the line of the file's own step where it cannot make its file ("@" and
  // "%" as above); BARON's answer kept, or with ownstop the run stopped with 6/14.
  std::string ownline = {};
  bool ownstop = false;
  std::string ownrc = {};  // the "*** RC=" line after it, as it starts (empty: not looked at)
};

void PrintTo(const setup& u, std::ostream* out) { *out << u.name; }

std::string filled(std::string text, const std::string& run, const std::string& aside) {
  for (std::size_t k; (k = text.find_first_of("@%")) != std::string::npos;)
    text.replace(k, 1, text[k] == '@' ? run : aside);
  return text;
}

const std::string sameresult = "*** Options TimName and ResName name the same file: \"";

const setup setups[] = {
    {"FolderTheRunMayNotWrite", "TimName %/locked/t.txt\n",
     "*** Cannot use the result file, the run may not write there (Permission denied): "
     "\"%/locked/t.txt\"",
     setup::asnobody},
    {"AnothersFileInAStickyFolder", "TimName %/sticky/tim.scr\n",
     "*** Cannot use the result file, the run may not write there (Operation not permitted): "
     "\"%/sticky/tim.scr\"",
     setup::asnobody},
    {"ANewFileInAStickyFolder", "TimName %/sticky/new.scr\n", "", setup::asnobody},
    // A file whose own step goes on in a folder the run may not write.
    {"ASummaryInAFolderTheRunMayNotWrite", "SumName %/locked/s.txt\n", "", setup::asnobody,
     setup::none, 0, "*** could not open file %/locked/s.txt", false,
     "*** RC=13 Permission denied\n"},
    {"AHessianCopyInAFolderTheRunMayNotWrite", "HessInstName %/locked/h.scr\n", "", setup::asnobody,
     setup::none, 0, "*** Cannot open hessian file \"%/locked/h.scr\""},
    {"AHessianControlFileInAFolderTheRunMayNotWrite", "HessCtrlName %/locked/h.ctl\n", "",
     setup::asnobody, setup::none, 0, "*** Cannot open hessian control file \"%/locked/h.ctl\""},
    {"AnInputFileInAFolderTheRunMayNotWrite", "BarName %/locked/b.scr\n", "", setup::asnobody,
     setup::none, 0, "*** Could not write  \"%/locked/b.scr\"", true, "*** RC=13 "},
    {"AnOldInputFileInAFolderTheRunMayNotWrite", "BarName %/locked/old.scr\n", "", setup::asnobody,
     setup::none, 0, "*** Could not write  \"%/locked/old.scr\"", true,
     "*** RC=13 Permission denied\n"},
    // A file where a folder should be: the file's own step, as for a missing folder.
    {"ASummaryBelowAFile", "SumName @/model.dct/s.txt\n", "", setup::plain, setup::none, 0,
     "*** could not open file @/model.dct/s.txt", false, "*** RC=20 Not a directory\n"},
    {"AnInputFileBelowAFile", "BarName @/model.dct/b.scr\n", "", setup::plain, setup::none, 0,
     "*** Could not write  \"@/model.dct/b.scr\"", true, "*** RC=20 Not a directory\n"},
    {"AHessianCopyBelowAFile", "HessInstName @/model.dct/h.scr\n", "", setup::plain, setup::none, 0,
     "*** Cannot open hessian file \"@/model.dct/h.scr\"", false, "*** RC=20 Not a directory\n"},
    {"AHessianControlFileBelowAFile", "HessCtrlName @/model.dct/h.ctl\n", "", setup::plain,
     setup::none, 0, "*** Cannot open hessian control file \"@/model.dct/h.ctl\"", false,
     "*** RC=20 Not a directory\n"},
    // A read-only file system: the file's own step names it, an old file there or none.
    {"AnOldInputFileOnAReadOnlyMount", "BarName %/ro/old.scr\n", "", setup::readonly, setup::none,
     0, "*** Could not write  \"%/ro/old.scr\"", true, "*** RC=30 Read-only file system\n"},
    {"AnInputFileOnAReadOnlyMount", "BarName %/ro/b.scr\n", "", setup::readonly, setup::none, 0,
     "*** Could not write  \"%/ro/b.scr\"", true, "*** RC=30 Read-only file system\n"},
    {"AnOldHessianCopyOnAReadOnlyMount", "HessInstName %/ro/old.scr\n", "", setup::readonly,
     setup::none, 0, "*** Cannot open hessian file \"%/ro/old.scr\"", false,
     "*** RC=30 Read-only file system\n"},
    {"AnOldHessianControlFileOnAReadOnlyMount", "HessCtrlName %/ro/old.scr\n", "", setup::readonly,
     setup::none, 0, "*** Cannot open hessian control file \"%/ro/old.scr\"", false,
     "*** RC=30 Read-only file system\n"},
    {"ASummaryOnAReadOnlyMount", "SumName %/ro/s.txt\n", "", setup::readonly, setup::none, 0,
     "*** could not open file %/ro/s.txt", false, "*** RC=30 Read-only file system\n"},
    // An old result that stays would be read as this run's.
    {"AnOldSummaryOnAReadOnlyMount", "SumName %/ro/old.scr\n",
     "*** Cannot use the result file, the run may not write there (Read-only file system): "
     "\"%/ro/old.scr\"",
     setup::readonly},
    {"TheMapThroughABindMount", "TimName %/alias/bavemap.scr\n",
     "*** Option TimName names the map file of the run: \"%/alias/bavemap.scr\"", setup::bound},
    {"TwoResultsThroughABindMount", "TimName @/t.txt\nResName %/alias/t.txt\n",
     sameresult + "%/alias/t.txt\"", setup::bound},
    {"TheInputFileThroughABindMount", "ResName %/alias/mybaron.scr\n",
     "*** Options BarName and ResName name the same file: \"%/alias/mybaron.scr\"", setup::bound},
    {"ResultsPastThePathLimit", "TimName far/in/t.txt\nResName far/in/r.txt\n", "", setup::deep},
    {"TwoResultsPastThePathLimit", "TimName far/in/t.txt\nResName other/in/t.txt\n",
     sameresult + "other/in/t.txt\"", setup::deep},
    {"ALoopOfLinks", "OptName loop/x\n",
     "*** Cannot use the option scratch file, its name cannot be resolved (Too many levels of "
     "symbolic links): \"loop/x\""},
    {"AResultThroughALoopOfLinks", "TimName loop/x\n",
     "*** Cannot use the result file, its name cannot be resolved (Too many levels of symbolic "
     "links): \"loop/x\""},
    {"ASummaryThroughALoopOfLinks", "SumName loop/x\n",
     "*** Cannot use the result file, its name cannot be resolved (Too many levels of symbolic "
     "links): \"loop/x\""},
    {"ALinkRoundALoop", "HessCtrlName loop\n",
     "*** Cannot use the hessian control file, its name cannot be resolved (Too many levels of "
     "symbolic links): \"loop\""},
    // The system refuses the name itself, though a link there would go.
    {"AResultOnALinkRoundALoop", "TimName loop\n",
     "*** Cannot use the result file, its name cannot be resolved (Too many levels of symbolic "
     "links): \"loop\""},
    {"AResultBelowAFile", "TimName model.dct/t.txt\n",
     "*** Cannot use the result file, a file stands where its folder should be: "
     "\"model.dct/t.txt\""},
    {"APrefixBelowAFile", "SolPrefix model.dct/\n", ""},  // the solution goes on without files
    {"TheQuadraticCheckComesFirst", "TimName %/missing/t.txt\n",
     "*** Cannot use the result file, its folder does not exist: \"%/missing/t.txt\"", setup::plain,
     setup::quadratic},
    {"ANonQuadraticModelStopsFirst", "TimName %/missing/t.txt\n",
     "*** 1 bad Q equations out of 1 NL equations processed.", setup::plain, setup::notquadratic},
    {"AChainOf40LinksToTheMap", "TimName c0\n",
     "*** Option TimName names the map file of the run: \"c0\"", setup::plain, setup::none, 40},
    {"AChainOf40LinksToTheMapAsOptName", "OptName c0\n",
     "*** Option OptName names the map file of the run: \"c0\"", setup::plain, setup::none, 40},
    {"AChainOf40LinksToTheMapAsHessCtrlName", "HessCtrlName c0\n",
     "*** Option HessCtrlName names the map file of the run: \"c0\"", setup::plain, setup::none,
     40},
    {"AChainOf41Links", "TimName c0\n",
     "*** Cannot use the result file, its name cannot be resolved (Too many levels of symbolic "
     "links): \"c0\"",
     setup::plain, setup::none, 41},
    {"AChainOf41LinksAsOptName", "OptName c0\n",
     "*** Cannot use the option scratch file, its name cannot be resolved (Too many levels of "
     "symbolic links): \"c0\"",
     setup::plain, setup::none, 41},
    // Harmless setups run as they did.
    {"TheNullDeviceForSummaryAndOptions", "SumName /dev/null\nOptName /dev/null\n", ""},
    {"RelativeNames", "TimName t.txt\nResName r.txt\nSumName s.txt\nSolPrefix p\n", ""},
    {"APrefixFolder", "SolPrefix sols/\n", ""},
    {"APrefixInAMissingFolder", "SolPrefix nodir/sol\nNumSol 2\n", ""},
    {"TheTimFileAsAPerSolutionFile", "TimName @/p7.vrk\nSolPrefix p\n",
     "*** Options TimName and SolPrefix name the same file: \"p7.vrk\""},
    {"NoPerSolutionName", "TimName @/p07.vrk\nResName p.vrk\nSumName p1vrk\nSolPrefix p\n", ""},
    {"AStickyFolderOfTheRunsOwn", "TimName sticky/t.txt\n", ""},
    {"ALinkIntoTheRunFolder", "TimName %/into/t.txt\nSolPrefix %/into/sols/s\n", ""},
    // The prefix is judged before BARON by what it resolves to, its files where each is made.
    {"APrefixOnALinkRoundALoop", "SolPrefix loop\n",
     "*** Cannot use the per-solution files' prefix, its name cannot be resolved (Too many "
     "levels of symbolic links): \"loop\""},
    {"APrefixThroughALoopOfLinks", "SolPrefix loop/p\n",
     "*** Cannot use the per-solution files' prefix, its name cannot be resolved (Too many "
     "levels of symbolic links): \"loop/p\""},
};

// A chain of folders below the open folder at, each name 200 characters, length characters
// in all: false when the system refuses one.
bool makechain(int at, std::size_t length) {
  const std::string part(200, 'd');
  int fd = ::dup(at);
  for (std::size_t made = 0; made < length && fd >= 0; made += part.size() + 1) {
    if (::mkdirat(fd, part.c_str(), 0755) != 0) break;
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  const bool whole = fd >= 0;
  if (fd >= 0) ::close(fd);
  return whole;
}

// Links "far" and "other" in the run's folder to a folder whose resolved path is about 2,000
// characters, in which "in" leads 2,200 characters further down: past the 4,096 of the path
// limit, while the system still follows every name through the links.
std::string makedeep(const std::string& run, const std::string& aside) {
  std::string first = aside;
  while (first.size() < 2000) first += "/" + std::string(200, 'f');
  fs::create_directories(first);
  const int at = ::open(first.c_str(), O_RDONLY | O_DIRECTORY);
  if (at < 0 || !makechain(at, 2200)) return "cannot make folders that deep here";
  ::close(at);
  std::string down;
  for (std::size_t k = 0; k < 2200; k += 201) down += std::string(200, 'd') + "/";
  fs::create_directory_symlink(down, first + "/in");
  fs::create_directory_symlink(first, run + "/far");
  fs::create_directory_symlink(first, run + "/other");
  return {};
}

// True when the program runs here and ends well (it may need rights the test lacks).
bool works(const std::string& program, const std::vector<std::string>& args) {
  return fs::exists(program) && testutil::run_program(program, args).exit_code == 0;
}

// The program and its arguments run as the uid 65534, without groups.
std::vector<std::string> asnobody(const std::vector<std::string>& command) {
  std::vector<std::string> args{"--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

// The link run on the folder's model.ctl as the uid 65534, with the stand-ins.
testutil::run_result runasnobody(const std::string& folder) {
  return testutil::run_program("/usr/bin/setpriv",
                               asnobody({testutil::baronlink_path(), "model.ctl"}), folder,
                               testutil::standinenv());
}

// The folder and its entries open to every uid.
void openforall(const std::string& folder) {
  fs::permissions(folder, fs::perms::all);
  for (const auto& e : fs::directory_iterator(folder)) fs::permissions(e.path(), fs::perms::all);
}

// Empty when the uid 65534 runs the link of this build on the example model and reads
// BARON's answer, as the setups run it (the link, the stand-in libraries and the stand-in
// BARON all from the build folder); else why not: a folder above the build that other users
// may not enter (a clone under a home folder of mode 700) keeps that uid from them.
std::string linkrunsasnobody() {
  if (::geteuid() != 0 || !works("/usr/bin/setpriv", asnobody({"/bin/true"})))
    return "no other uid to run under here";
  const testutil::tempdir probe;
  const std::string folder = probe.path().string();
  barontest::writemodel(model(""), folder);
  openforall(folder);
  const testutil::run_result run = runasnobody(folder);
  if (run.exit_code != 0 || !testutil::read_file(folder + "/model.sol").starts_with("1 2\n2 7\n"))
    return "the uid 65534 cannot run this build's link and stand-ins (a folder above " +
           testutil::binary_dir() + " keeps other users out)";
  return {};
}

// The plain setups' things: a link round a loop, a folder of the run's for files of a prefix,
// a sticky folder of the run's own with a file of its own, a link beside into the run's folder,
// and a chain of links to the map's name.
void makeplain(const setup& u, const std::string& run, const std::string& aside) {
  fs::create_directory_symlink("loop", run + "/loop");
  fs::create_directory(run + "/sols");
  fs::create_directory(run + "/sticky");
  fs::permissions(run + "/sticky", fs::perms::all | fs::perms::sticky_bit);
  testutil::write_file(run + "/sticky/t.txt", "the earlier run's\n");
  fs::create_directory_symlink(run, aside + "/into");
  if (u.links == 0) return;
  fs::remove(run + "/bavemap.scr");
  for (int k = 0; k < u.links; ++k) {
    const std::string next = k + 1 < u.links ? "c" + std::to_string(k + 1) : "bavemap.scr";
    fs::create_symlink(next, run + "/c" + std::to_string(k));
  }
}

// The folder "$0" mounted on itself read-only (in the shell's own mount namespace).
constexpr const char* readonlymount =
    "mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\"";

// What the setup needs made: empty, or why it cannot run here.
std::string prepare(const setup& u, const std::string& run, const std::string& aside) {
  switch (u.how) {
    case setup::asnobody: {
      if (std::string why = linkrunsasnobody(); !why.empty()) return why;
      openforall(run);
      fs::create_directory(aside + "/locked");  // the system's, 0755
      fs::create_directory(aside + "/sticky");
      fs::permissions(aside + "/sticky", fs::perms::all | fs::perms::sticky_bit);
      testutil::write_file(aside + "/sticky/tim.scr", "another run's\n");
      testutil::write_file(aside + "/locked/old.scr", "another run's\n");
      return {};
    }
    case setup::readonly:
      fs::create_directory(aside + "/ro");
      testutil::write_file(aside + "/ro/old.scr", "the earlier run's\n");
      return works("/usr/bin/unshare", {"-m", "/bin/sh", "-c", readonlymount, aside + "/ro"})
                 ? ""
                 : "no read-only bind mount here";
    case setup::bound:  // names of nothing yet: one by their folder, never by their spelling
      fs::remove(run + "/mybaron.scr");
      fs::remove(run + "/bavemap.scr");
      fs::create_directory(aside + "/alias");
      return works("/usr/bin/unshare",
                   {"-m", "/bin/sh", "-c", "mount --bind \"$0\" \"$1\"", run, aside + "/alias"})
                 ? ""
                 : "no bind mount here";
    case setup::deep:
      return makedeep(run, aside);
    case setup::plain:
      makeplain(u, run, aside);
      return {};
  }
  return {};
}

testutil::run_result runas(const setup& u, const std::string& run, const std::string& aside) {
  const std::string link = testutil::baronlink_path();
  switch (u.how) {
    case setup::asnobody:
      return runasnobody(run);
    case setup::readonly:
      return testutil::run_program(
          "/usr/bin/unshare",
          {"-m", "/bin/sh", "-c", std::string(readonlymount) + " && exec \"$1\" model.ctl",
           aside + "/ro", link},
          run, testutil::standinenv());
    case setup::bound:
      return testutil::run_program(
          "/usr/bin/unshare",
          {"-m", "/bin/sh", "-c", "mount --bind \"$1\" \"$2\" && exec \"$0\" model.ctl", link, run,
           aside + "/alias"},
          run, testutil::standinenv());
    default:
      return testutil::run_program(link, {"model.ctl"}, run, testutil::standinenv());
  }
}

class RunSetups : public ::testing::TestWithParam<setup> {};

TEST_P(RunSetups, NothingChangesAndNoAnswerIsLost) {
  const setup& u = GetParam();
  const testutil::tempdir run, aside;
  const std::string folder = run.path().string(), beside = aside.path().string();
  barontest::modeldesc d = model(filled(u.options, folder, beside));
  if (u.check != setup::none) d.modeltype = ctvproc::proc_qcp;
  if (u.check == setup::notquadratic)  // x1 * x2 * x2: cubic
    d.rows[0].code.push_back(barontest::ins(ctvnl::opcode::mulv, 2));
  barontest::writemodel(d, folder);
  earlierrun(folder);
  if (const std::string why = prepare(u, folder, beside); !why.empty()) {
    (void)testutil::run_program("/bin/rm", {"-rf", beside + "/f"});  // deeper than remove_all
    GTEST_SKIP() << why;
  }
  // The folder beside holds the deep chain, which no path reaches whole: only the run's folder
  // and the names through its links are looked at there.
  const auto asidenow = [&] {
    return u.how == setup::deep ? snapshot{} : testutil::snapshot(beside);
  };
  // The quadratic check writes its own files before anything can refuse the run.
  const auto runfolder = [&] {
    snapshot now = withoutrunoutput(folder);
    if (u.check != setup::none)
      for (const char* name : {"zolmqzlm.scr", "zolmqvrk.scr"}) now.erase(folder + "/" + name);
    return now;
  };
  const snapshot before = runfolder(), asidebefore = asidenow();
  const auto result = runas(u, folder, beside);
  EXPECT_EQ(result.exit_code, 0);
  if (u.ownline.empty()) {
    expectoutcome(folder, filled(u.line, folder, beside));
  } else {
    expectownstep(folder, filled(u.ownline, folder, beside), u.ownstop, u.ownrc);
  }
  if (u.check == setup::notquadratic) {
    const std::string log = testutil::read_file(folder + "/model.log");
    EXPECT_FALSE(has(log, "*** Cannot use the ")) << "no name looked at\n" << log;
    EXPECT_FALSE(has(log, "*** option initialization failed")) << log;
  }
  if (!u.line.empty()) {
    EXPECT_EQ(runfolder(), before) << "a refused run changes no file";
    EXPECT_EQ(asidenow(), asidebefore);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/far/in/t.txt")));
  }
  (void)testutil::run_program("/bin/rm", {"-rf", beside + "/" + std::string(200, 'f')});
}

INSTANTIATE_TEST_SUITE_P(Setups, RunSetups, ::testing::ValuesIn(setups),
                         [](const ::testing::TestParamInfo<setup>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
