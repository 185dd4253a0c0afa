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

#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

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
};
const option options[] = {
    {"BarName", "BARON input file", true, false, false},
    {"TimName", "result file", true, false, false},
    {"ResName", "result file", true, false, false},
    {"SumName", "result file", true, true, false},
    {"OptName", "option scratch file", false, true, false},
    {"HessInstName", "hessian file", true, false, false},
    {"HessCtrlName", "hessian control file", false, false, false},
    {"SolPrefix", "per-solution files' prefix", false, false, true},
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

// What the run must make of it: empty when BARON runs, else the line's reason.
std::string refusal(const option& o, stands s) {
  switch (s) {
    case stands::nothing:
    case stands::file:
    case stands::linktofile:
    case stands::linktonothing:
      return {};
    case stands::missingfolder:
      return "its folder does not exist";
    case stands::folder:
      return o.prefix ? "" : "a folder in its place";
    case stands::linktofolder:
      return o.prefix || o.goesfirst ? "" : "a folder in its place";  // the link goes
    case stands::pipe:
    case stands::linktopipe:
      return "a named pipe on which the run would wait for ever";
    case stands::socket:
    case stands::linktosocket:
      return "a socket in its place";
    case stands::chardevice:
    case stands::linktochardevice:
      return o.devicetaken ? "" : "a device in its place";
    case stands::blockdevice:
    case stands::linktoblockdevice:
      return "a device in its place";
    case stands::processfile:
      return "an open file of a process in its place";
  }
  return {};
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

// The run's answer, or that it was refused before BARON with the line.
void expectoutcome(const std::string& folder, const std::string& line) {
  const std::string log = testutil::read_file(folder + "/model.log");
  const std::string sol = testutil::read_file(folder + "/model.sol");
  const std::string status = sol.substr(0, sol.find("\n3 "));
  if (line.empty()) {
    EXPECT_TRUE(has(log, "BARON stand-in: barstatus")) << log;
    EXPECT_EQ(status, "1 2\n2 7") << "BARON's answer read back\n" << log;
    return;
  }
  EXPECT_TRUE(has(log, line + "\n")) << log;
  EXPECT_FALSE(has(log, "BARON stand-in")) << "BARON not run";
  EXPECT_EQ(status, "1 13\n2 13");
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
  const auto result =
      testutil::run_program_within(60, "/bin/sh",
                                   {"-c", "exec 7>>\"$1\" && exec \"$0\" model.ctl",
                                    testutil::baronlink_path(), outside.file("user.txt")},
                                   folder, testutil::standinenv());
  ASSERT_EQ(result.exit_code, 0) << "no wait on a pipe";
  const std::string why = refusal(o, s);
  expectoutcome(folder, why.empty() ? ""
                                    : "*** Cannot use the " + std::string(o.noun) + ", " + why +
                                          ": \"" + name + "\"");
  if (!why.empty()) {
    EXPECT_EQ(withoutrunoutput(folder), before) << "a refused run changes no file";
    EXPECT_EQ(testutil::snapshot(outside.path().string()), beside)
        << "nothing made beside the name";
  }
  EXPECT_EQ(testutil::read_file(outside.file("user.txt")),
            "the user's own, open on descriptor 7\n");
  if (o.prefix && why.empty()) {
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

// Setups beyond one thing under one name: a uid without rights where a name points, a second
// path of the run's folder through a bind mount, a folder whose resolved path is past the
// system's path limit, a loop of links. Each runs as a user would run it: BARON's answer read,
// or refused before BARON with its line and every file as it was.
struct setup {
  const char* name;
  std::string options;  // "@" the run's folder, "%" the folder beside it
  std::string line;     // the refusal ("@" and "%" as above); empty: BARON runs
  enum { plain, asnobody, bound, deep } how = plain;
  bool quadratic = false;  // the quadratic check runs, on files of its own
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
    {"ALinkRoundALoop", "HessCtrlName loop\n",
     "*** Cannot use the hessian control file, its name cannot be resolved (Too many levels of "
     "symbolic links): \"loop\""},
    {"AResultOnALinkRoundALoop", "TimName loop\n", ""},  // the link goes, as any link there
    {"TheQuadraticCheckComesAfterTheProof", "TimName %/missing/t.txt\n",
     "*** Cannot use the result file, its folder does not exist: \"%/missing/t.txt\"", setup::plain,
     true},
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
      return {};
    }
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
      fs::create_directory_symlink("loop", run + "/loop");
      return {};
  }
  return {};
}

testutil::run_result runas(const setup& u, const std::string& run, const std::string& aside) {
  const std::string link = testutil::baronlink_path();
  switch (u.how) {
    case setup::asnobody:
      return runasnobody(run);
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
  if (u.quadratic) d.modeltype = ctvproc::proc_qcp;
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
  const snapshot before = withoutrunoutput(folder), asidebefore = asidenow();
  const auto result = runas(u, folder, beside);
  EXPECT_EQ(result.exit_code, 0);
  expectoutcome(folder, filled(u.line, folder, beside));
  if (!u.line.empty()) {
    EXPECT_EQ(withoutrunoutput(folder), before) << "a refused run changes no file";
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
