/*
 * Tests the q5utils layer over the operating system: file-extension helpers, environment variables
 * and search-path prefixes, numbered file handles with their read, write, size and pointer calls,
 * counted memory, exact rounding, and host and memory queries. Most tests concern how a name is
 * viewed and freed: the PlantedNames fixture plants regular files, links, hard links, pipes,
 * folders, sockets and device nodes in one temporary folder, while a target file holding "keep me"
 * sits in a second folder, and the tests show that removal, freeing, creation and the same-file
 * test never write through to that target. envguard puts back any environment variable a test
 * changes.
 */
#include "frame/q5utils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frame/q5text.h"
#include "support/testpipe.h"
#include "support/testutil.h"

namespace {

// Restores an environment variable when the test ends.
class envguard {
 public:
  // An empty old_ records that the variable was unset, which is kept apart from a variable set to
  // the empty string.
  explicit envguard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  // Runs even when an ASSERT leaves the test body early, so the test's changes never reach later
  // tests.
  ~envguard() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  // Copying is removed so that no two guards restore the same variable.
  envguard(const envguard&) = delete;
  envguard& operator=(const envguard&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// "<unset>" lets comparisons tell an unset variable from an empty one.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "<unset>";
}

TEST(Q5Utils, FileExtensions) {
  struct row {
    const char* name;
    const char* replaced;
    const char* completed;
    const char* why;
  };
  // Only a dot after the last path delimiter starts an extension, so the dot in "/a.b" is part of
  // a folder name.
  constexpr row rows[] = {
      {"model.gms", "model.lst", "model.gms", "extension replaced, complete keeps it"},
      {"model", "model.lst", "model.lst", "no extension: appended"},
      {"/a.b/model", "/a.b/model.lst", "/a.b/model.lst", "a dot before the last delimiter"},
      {"x.y.z", "x.y.lst", "x.y.z", "only the last extension"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(q5utils::replacefileext(r.name, ".lst"), r.replaced);
    EXPECT_EQ(q5utils::completefileext(r.name, ".lst"), r.completed);
  }
}

TEST(Q5Utils, EnvironmentVariables) {
  constexpr const char* var = "BL_Q5UTILS_TEST";
  envguard guard(var);
  // An empty name is refused, whereas an empty value is accepted and leaves the variable set.
  EXPECT_FALSE(q5utils::q5setenv("", "x"));
  EXPECT_TRUE(q5utils::q5setenv(var, ""));
  EXPECT_TRUE(q5utils::q5issetenv(var));  // set, though empty
  EXPECT_TRUE(q5utils::q5setenv(var, "abc"));
  EXPECT_EQ(env(var), "abc");

  char buf[8];
  std::memset(buf, '#', sizeof buf);
  // A buffer of 3 cannot hold "abc" and its terminating zero; the call returns the 4 bytes needed
  // and leaves the buffer untouched.
  EXPECT_EQ(q5utils::q5getenvpc(var, buf, 3), 4u);  // one byte short: size needed
  EXPECT_EQ(buf[0], '#');
  // With exactly length plus one the value is copied with its terminator and the length, 3, is
  // returned.
  EXPECT_EQ(q5utils::q5getenvpc(var, buf, 4), 3u);  // exactly length + 1
  EXPECT_STREQ(buf, "abc");

  // A null value unsets the variable, which then reads back as 0 bytes.
  EXPECT_TRUE(q5utils::q5setenvpc(var, nullptr));
  EXPECT_FALSE(q5utils::q5issetenv(var));
  EXPECT_EQ(q5utils::q5getenvpc(var, buf, sizeof buf), 0u);
  EXPECT_FALSE(q5utils::q5setenvpc("", "x"));
  EXPECT_TRUE(q5utils::q5setenvpc(var, "pc"));
  EXPECT_EQ(env(var), "pc");
  // An empty name is passed to the unset call without a return value to check; the real variable
  // is unset afterwards.
  q5utils::q5unsetenv("");
  q5utils::q5unsetenv(var);
  EXPECT_EQ(env(var), "<unset>");
}

TEST(Q5Utils, PrefixPath) {
  envguard guard("PATH");
  const std::string old = env("PATH");
  // An empty directory is accepted and leaves PATH as it was.
  EXPECT_TRUE(q5utils::prefixpath(""));
  EXPECT_EQ(env("PATH"), old);
  ::unsetenv("PATH");
  // When PATH is unset, the result is the directory alone, with no separator.
  EXPECT_TRUE(q5utils::prefixpath("/opt/x"));
  EXPECT_EQ(env("PATH"), "/opt/x");
  EXPECT_TRUE(q5utils::prefixpath("/opt/x"));  // no duplicate check
  EXPECT_EQ(env("PATH"), "/opt/x:/opt/x");
}

TEST(Q5Utils, PrefixEnv) {
  constexpr const char* var = "BL_Q5UTILS_PATHS";
  envguard guard(var);
  struct row {
    const char* before;  // nullptr: unset
    const char* dir;
    const char* after;
    const char* why;
  };
  // Only the first entry is compared, and whole: "/ab" is not "/a", and an "/a" further on still
  // gets a new "/a" in front.
  constexpr row rows[] = {
      {"/ab:/c", "/a", "/a:/ab:/c", "a longer entry's beginning is not the entry"},
      {"/a:/c", "/a", "/a:/c", "already the first entry"},
      {"/a", "/a", "/a", "the only entry"},
      {"/c:/a", "/a", "/a:/c:/a", "a later entry does not count"},
      {nullptr, "/a", "/a", "unset"},
      {"", "/a", "/a", "empty"},
      {"/c", " \t/a \n", "/a:/c", "the directory is trimmed"},
      {"/c", "  ", "/c", "an empty directory changes nothing"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    if (r.before)
      ::setenv(var, r.before, 1);
    else
      ::unsetenv(var);
    EXPECT_TRUE(q5utils::prefixenv(r.dir, var));
    EXPECT_EQ(env(var), r.after);
  }
  // A variable with an empty name is refused.
  EXPECT_FALSE(q5utils::prefixenv("/a", ""));
}

TEST(Q5Utils, PrefixLoadPath) {
  // The rest of the test assumes the loader path variable of Linux.
  ASSERT_EQ(q5utils::loadpathvarname(), "LD_LIBRARY_PATH");
  envguard guard("LD_LIBRARY_PATH");
  ::setenv("LD_LIBRARY_PATH", "/lib/x", 1);
  EXPECT_TRUE(q5utils::prefixloadpath("/opt/y"));
  EXPECT_EQ(env("LD_LIBRARY_PATH"), "/opt/y:/lib/x");
  ::unsetenv("LD_LIBRARY_PATH");
  // An empty argument prefixes the directory of the running program; the checks ask for an
  // absolute path without a trailing slash that holds this test binary, whose name glibc gives in
  // program_invocation_short_name.
  EXPECT_TRUE(q5utils::prefixloadpath(""));        // the executable's directory
  const std::string own = env("LD_LIBRARY_PATH");  // the folder holding this test program
  EXPECT_EQ(own.front(), '/');
  EXPECT_NE(own.back(), '/');
  EXPECT_TRUE(std::filesystem::is_regular_file(own + "/" + program_invocation_short_name)) << own;
}

TEST(Q5Utils, FileOpenModes) {
  testutil::tempdir dir;
  const auto existing = dir.file("existing.txt");
  testutil::write_file(existing, "keep me");
  struct row {
    std::string path;
    std::uint8_t mode;
    int rc;
    q5utils::filehandle handle;  // -2: some new descriptor above 2
    const char* why;
  };
  // The empty path stands for standard input with mode 0 and standard output with mode 1, and for
  // nothing with any other mode; -2 is a marker for any new descriptor above 2.
  const row rows[] = {
      {"", 0, 0, 0, "empty path reads standard input"},
      {"", 1, 0, 1, "empty path writes standard output"},
      {"", 2, -1, q5utils::nilhandle, "empty path with another mode"},
      {existing, 3, EINVAL, q5utils::nilhandle, "mode 3 is refused before the system truncates"},
      {existing, 0, 0, -2, "read an existing file"},
      {dir.path().string(), 0, EISDIR, q5utils::nilhandle, "a folder is refused for reading"},
      {dir.file("missing"), 0, ENOENT, q5utils::nilhandle, "missing file"},
      {dir.file("created"), 2, 0, -2, "mode 2 creates a missing file"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    // h starts at a value no row expects, so each row proves the call writes the handle, nilhandle
    // included on failure.
    q5utils::filehandle h = 12345;
    EXPECT_EQ(q5utils::q5fileopen(r.path, r.mode, h), r.rc);
    if (r.handle == -2)
      EXPECT_GT(h, 2);
    else
      EXPECT_EQ(h, r.handle);
    // Only descriptors above 2 are closed, so the standard streams stay open; closing resets the
    // handle to nilhandle.
    if (h > 2) {
      EXPECT_EQ(q5utils::q5fileclose(h), 0);
      EXPECT_EQ(h, q5utils::nilhandle);
    }
  }
  // The existing file keeps its content, so neither the read open nor the refused mode 3 truncated
  // it.
  EXPECT_EQ(testutil::read_file(existing), "keep me");
  EXPECT_EQ(testutil::read_file(dir.file("created")), "");

  // The permissions are masked with all to drop any non-permission bits; a missing file gives -1,
  // not an errno.
  EXPECT_EQ(q5utils::q5chmod(existing, 0600), 0);
  EXPECT_EQ(std::filesystem::status(existing).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(q5utils::q5chmod(dir.file("missing"), 0600), -1);
}

// A folder in which a test plants names, and a file of the user's outside it.
class PlantedNames : public ::testing::Test {
 protected:
  // The target is written before each test; several tests end by checking it still reads "keep
  // me".
  PlantedNames() { testutil::write_file(target, "keep me"); }
  // A named pipe outside the folder, made on first use.
  std::string outsidepipe() {
    // Made only on first use and kept for the rest of the test, since more than one row may ask
    // for it.
    const std::string pipe = outside.file("pipe");
    if (!std::filesystem::exists(pipe)) {
      EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    }
    return pipe;
  }
  // outside must be declared before target, because target is initialised from outside.file; dir
  // is a separate folder so no planted name lies beside the target.
  testutil::tempdir outside;
  const std::string target = outside.file("target");
  testutil::tempdir dir;
};

TEST_F(PlantedNames, RemovePlainFileLeavesEverythingElseAlone) {
  namespace fs = std::filesystem;
  struct row {
    const char* name;
    std::function<void(const std::string&)> make;
    bool gone;
    const char* why;
  };
  // The plain-file removal takes regular files and links, never a link's target, leaves pipes,
  // links to pipes and folders, and returns 0 when nothing is there.
  const row rows[] = {
      {"regular", [](const std::string& p) { testutil::write_file(p, "old"); }, true,
       "a regular file goes"},
      {"link", [&](const std::string& p) { fs::create_symlink(target, p); }, true,
       "the link goes, its target stays"},
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false,
       "a pipe stays"},
      {"pipelink", [&](const std::string& p) { fs::create_symlink(outsidepipe(), p); }, false,
       "a link to a pipe stays, as /dev/stdout on a pipe"},
      {"empty", [](const std::string& p) { fs::create_directory(p); }, false,
       "an empty directory stays"},
      {"missing", [](const std::string&) {}, true, "nothing there is no failure"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const std::string path = dir.file(r.name);
    r.make(path);
    EXPECT_EQ(q5utils::q5removeplainfile(path), 0);
    // symlink_status sees a remaining link itself, so a link that stays counts as present even if
    // its target does not.
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), !r.gone);
  }
  EXPECT_EQ(testutil::read_file(target), "keep me");

  // A link to itself cannot be resolved, so examining loop/x fails with ELOOP and the removal
  // returns that code.
  fs::create_symlink("loop", dir.file("loop"));  // the name cannot even be examined
  EXPECT_EQ(q5utils::q5removeplainfile(dir.file("loop/x")), ELOOP);
}

// One view of a name for every rule: what it resolves to through every link (a linked folder,
// a link, a chain of links, a hard link), and for a name of nothing the file that writing
// under it creates, found through its existing folder (a link to nothing: its target). Never
// the spelling: a path through a linked folder and ".." leads where the link leads, and one
// through a missing folder leads nowhere.
TEST_F(PlantedNames, OneViewOfANameThroughEveryLink) {
  namespace fs = std::filesystem;
  testutil::write_file(dir.file("f"), "f");
  testutil::write_file(dir.file("g"), "g");
  fs::create_hard_link(dir.file("f"), dir.file("hard"));
  // here leads back to dir, so here/f is dir/f by another spelling; away leads to the folder sub
  // outside.
  fs::create_directory_symlink(dir.path(), dir.file("here"));
  fs::create_directory(outside.file("sub"));
  fs::create_directory_symlink(outside.file("sub"), dir.file("away"));
  fs::create_symlink(target, dir.file("tofile"));
  // dangling leads to the missing dir/y, and chain leads to it through the relative name
  // "dangling".
  fs::create_symlink(dir.file("y"), dir.file("dangling"));
  fs::create_symlink("dangling", dir.file("chain"));
  struct row {
    std::string a, b;
    bool same;
    const char* why;
  };
  // Trace of "away/../new": away resolves to outside/sub, ".." from there is outside, so the name
  // means outside/new, not dir/new.
  const row rows[] = {
      {dir.file("f"), dir.file("here/f"), true, "a file through a linked folder"},
      {dir.file("f"), dir.file("hard"), true, "a hard link"},
      {dir.file("tofile"), target, true, "a link and its target"},
      {dir.file("new"), dir.file("here/new"), true, "a name of nothing through a linked folder"},
      {dir.file("dangling"), dir.file("y"), true, "a link to nothing and its target's name"},
      {dir.file("chain"), dir.file("here/y"), true, "a chain of links to nothing"},
      {dir.file("away/../new"), outside.file("new"), true, "\"..\" after a linked folder"},
      {dir.file("away/../new"), dir.file("new"), false, "...never where the spelling points"},
      {dir.file("gone/../new"), dir.file("new"), false,
       "through a missing folder: no file can be made there, one with no other"},
      {dir.file("f"), dir.file("g"), false, "two files"},
      {dir.file("f"), dir.file("here/g"), false, "two files, one through a linked folder"},
      {dir.file("f"), dir.file("f2"), false, "a file and a name of nothing"},
      {dir.file("new"), dir.file("new2"), false, "two names of nothing"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    q5utils::nameview a, b;
    ASSERT_EQ(q5utils::q5viewname(r.a, a), 0);
    ASSERT_EQ(q5utils::q5viewname(r.b, b), 0);
    // Both argument orders are checked, so samefile must be symmetric for every pair.
    EXPECT_EQ(q5utils::samefile(a, b), r.same);
    EXPECT_EQ(q5utils::samefile(b, a), r.same);
  }
  q5utils::nameview view;
  ASSERT_EQ(q5utils::q5viewname(dir.file("tofile"), view), 0);
  // A link's view records that it is a link and takes the kind of what it leads to, here a file.
  EXPECT_TRUE(view.link);
  EXPECT_EQ(view.kind, q5utils::namekind::file);
  ASSERT_EQ(q5utils::q5viewname(dir.file("chain"), view), 0);
  // A chain ending at nothing is a link of kind none, placed because the final folder exists, with
  // last giving the final target's name.
  EXPECT_TRUE(view.link);
  EXPECT_EQ(view.kind, q5utils::namekind::none);
  EXPECT_TRUE(view.placed) << "its folder exists";
  EXPECT_EQ(view.last, "y");
  fs::create_symlink("loop", dir.file("loop"));
  EXPECT_EQ(q5utils::q5viewname(dir.file("loop/x"), view), ELOOP) << "cannot be examined";
  EXPECT_EQ(testutil::read_file(target), "keep me");
}

// A name through links is what the system resolves it to: after 40 links (the system's bound)
// the last target still counts, one link more is a name the system refuses, as is a link round
// a loop (though a link would go under the removal rule, nothing is placed behind it).
TEST_F(PlantedNames, ChainsOfLinksAsTheSystemFollowsThem) {
  namespace fs = std::filesystem;
  // Builds stem0 pointing to stem1 and so on, the last link pointing to end, with relative
  // targets, and returns the first name; chain("a", 40, "y") makes a0 to a39, the last leading to
  // y.
  const auto chain = [&](const std::string& stem, int links, const std::string& end) {
    for (int k = 0; k < links; ++k) {
      const std::string next = k + 1 < links ? stem + std::to_string(k + 1) : end;
      fs::create_symlink(next, dir.file(stem + std::to_string(k)));
    }
    return dir.file(stem + "0");
  };
  q5utils::nameview view, end;
  // Forty links still resolve: the view lands on the missing y and equals the view of dir/y.
  ASSERT_EQ(q5utils::q5viewname(chain("a", 40, "y"), view), 0);
  ASSERT_EQ(q5utils::q5viewname(dir.file("y"), end), 0);
  EXPECT_TRUE(view.placed) << "40 links to nothing: placed where the last one leads";
  EXPECT_TRUE(q5utils::samefile(view, end));
  testutil::write_file(dir.file("z"), "z");
  ASSERT_EQ(q5utils::q5viewname(chain("b", 40, "z"), view), 0);
  EXPECT_EQ(view.kind, q5utils::namekind::file);
  // A forty-first link is refused with ELOOP whether the end exists or not.
  EXPECT_EQ(q5utils::q5viewname(chain("c", 41, "y"), view), ELOOP);
  EXPECT_EQ(q5utils::q5viewname(chain("d", 41, "z"), view), ELOOP);
  fs::create_symlink("round", dir.file("round"));
  EXPECT_EQ(q5utils::q5viewname(dir.file("round"), view), ELOOP);
  // The write check meets the same limit on the 41-link chain.
  EXPECT_EQ(q5utils::q5maywrite(dir.file("c0")), ELOOP);
}

// A file made anew for a writer that opens it by name: a link goes (its target stays), and a
// pipe or a folder is named, never opened.
TEST_F(PlantedNames, APlainFileIsMadeWhereNothingElseStands) {
  namespace fs = std::filesystem;
  fs::create_symlink(target, dir.file("link"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  fs::create_directory(dir.file("folder"));
  q5utils::namekind what{};
  q5utils::nameview made, there;
  // The link is replaced by a new empty regular file, and the returned view equals a fresh view of
  // that name.
  EXPECT_EQ(q5utils::q5makeplainfile(dir.file("link"), what, made), 0);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file("link"))));
  EXPECT_EQ(testutil::read_file(dir.file("link")), "");
  ASSERT_EQ(q5utils::q5viewname(dir.file("link"), there), 0);
  EXPECT_TRUE(q5utils::samefile(made, there)) << "the view of the file made";
  EXPECT_EQ(q5utils::q5makeplainfile(dir.file("new"), what, made), 0);
  // A pipe or folder under the name is left alone, EEXIST is returned and what reports its kind.
  EXPECT_EQ(q5utils::q5makeplainfile(dir.file("fifo"), what, made), EEXIST);
  EXPECT_EQ(what, q5utils::namekind::pipe);
  EXPECT_EQ(q5utils::q5makeplainfile(dir.file("folder"), what, made), EEXIST);
  EXPECT_EQ(what, q5utils::namekind::folder);
  // A missing folder gives ENOENT.
  EXPECT_EQ(q5utils::q5makeplainfile(dir.file("missing/x"), what, made), ENOENT);
  EXPECT_EQ(testutil::read_file(target), "keep me");
}

// After a failed write only the file written goes, while the name still leads to it: never a
// file or link that has come under the name since, nor a pipe written.
TEST_F(PlantedNames, RemoveWrittenTakesOnlyTheFileWritten) {
  namespace fs = std::filesystem;
  struct row {
    const char* why;
    bool throughlink;  // the name is a link to the file written, which lies beside it
    // What happens under the name after the write.
    std::function<void(const std::string& name)> after;
    bool gone;  // the file written is removed
    bool kept;  // what stands under the name at the end stays as it was
  };
  // Renaming keeps the written file, with its "partial" text, under another name while something
  // else can be put under the original name.
  const auto swapped = [](const std::string& name) { fs::rename(name, name + ".aside"); };
  const row rows[] = {
      {"the name still leads to it", false, [](const std::string&) {}, true, false},
      {"a link to it: the link goes, never its target", true, [](const std::string&) {}, false,
       false},
      {"another file has come under the name", false,
       [&](const std::string& name) {
         swapped(name);
         testutil::write_file(name, "planted");
       },
       false, true},
      {"a link to a user's file has come under the name", false,
       [&](const std::string& name) {
         swapped(name);
         fs::create_symlink(target, name);
       },
       false, true},
      {"nothing stands under the name any more", false,
       [&](const std::string& name) { swapped(name); }, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const testutil::tempdir d;
    // With throughlink the file written is "real" and the name "sol" is a link beside it.
    const std::string name = d.file("sol"), file = r.throughlink ? d.file("real") : name;
    testutil::write_file(file, "partial");
    if (r.throughlink) fs::create_symlink(file, name);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The view comes from the open descriptor, so it names the file actually written whatever
    // later happens to the name; the descriptor is closed at once.
    const q5utils::nameview written = q5utils::q5viewopen(fd);
    ::close(fd);
    EXPECT_EQ(written.kind, q5utils::namekind::file);
    r.after(name);
    // The type under the name before the removal, compared afterwards in the rows where it must
    // stay.
    const auto before = fs::symlink_status(name).type();
    EXPECT_EQ(q5utils::q5removewritten(name, written), 0);
    if (r.gone) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
    } else if (r.throughlink) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << "the link goes";
      EXPECT_EQ(testutil::read_file(file), "partial") << "its target stays";
    } else if (r.kept) {
      EXPECT_EQ(fs::symlink_status(name).type(), before);
      EXPECT_TRUE(fs::exists(fs::symlink_status(name)));
    }
    // Whenever a file was put aside, it must still hold what was written.
    if (fs::exists(name + ".aside")) {
      EXPECT_EQ(testutil::read_file(name + ".aside"), "partial") << "the file written aside";
    }
  }
  EXPECT_EQ(testutil::read_file(target), "keep me");
  // A pipe written stays.
  const std::string pipe = outsidepipe();
  // Opening a named pipe for reading and writing returns on Linux without waiting for another
  // reader.
  const int fd = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const q5utils::nameview written = q5utils::q5viewopen(fd);
  ::close(fd);
  EXPECT_EQ(q5utils::q5removewritten(pipe, written), 0);
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// A device node (made in the test's own folder, never one of the machine's) stays under both
// rules, and so does every link that leads to it, directly or through another link: the
// removal leaves them, the freeing names the device. A row whose node cannot be made here is
// skipped alone.
TEST_F(PlantedNames, DevicesStayUnderRemovalAndFreeing) {
  namespace fs = std::filesystem;
  struct row {
    std::string (*make)(const std::string&);
    // Each added link points to the previous name, so name ends as the outermost link of the
    // chain.
    int links;  // links before the node: 0 names the node itself
    q5utils::namekind kind;
    const char* why;
  };
  const row rows[] = {
      {testutil::makenullnode, 0, q5utils::namekind::chardevice, "a character device"},
      {testutil::makeblocknode, 0, q5utils::namekind::blockdevice, "a block device"},
      {testutil::makenullnode, 1, q5utils::namekind::chardevice, "a link to a character device"},
      {testutil::makenullnode, 2, q5utils::namekind::chardevice, "a link to a link to one"},
      {testutil::makeblocknode, 1, q5utils::namekind::blockdevice, "a link to a block device"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const testutil::tempdir here;
    std::string name = here.file("node");
    // make returns an empty text on success, else the reason the node could not be made, and only
    // that row is skipped.
    if (const std::string why = r.make(name); !why.empty()) {
      testutil::skiprow(r.why, why);
      continue;
    }
    for (int k = 0; k < r.links; ++k) {
      const std::string link = here.file("link" + std::to_string(k));
      fs::create_symlink(name, link);
      name = link;
    }
    // A listing of the folder taken before, compared afterwards to show the node and every link
    // survive both calls.
    const auto before = testutil::snapshot(here.path().string());
    q5utils::nameview view;
    ASSERT_EQ(q5utils::q5viewname(name, view), 0);
    EXPECT_EQ(view.kind, r.kind);
    EXPECT_EQ(view.link, r.links > 0);
    // staying returns the kind that keeps the name from being removed, here the device's kind.
    EXPECT_EQ(q5utils::staying(view), r.kind);
    EXPECT_EQ(q5utils::q5removeplainfile(name), 0);
    q5utils::namekind what{};
    // Freeing refuses with EEXIST and its what is worded as a device.
    EXPECT_EQ(q5utils::q5freename(name, what), EEXIST);
    EXPECT_EQ(q5utils::kindwords(what), "a device");
    EXPECT_EQ(testutil::snapshot(here.path().string()), before) << "node and links stay";
  }
}

// The rule for a file the run creates for itself: the name is freed by the removal rule,
// anything else that stands there is named, and the new file is created without following
// what may have been put there since (a link or a file: EEXIST, its target untouched).
TEST_F(PlantedNames, FreedNamesGetANewFileAndNothingIsWrittenThrough) {
  namespace fs = std::filesystem;
  struct row {
    const char* name;
    std::function<void(const std::string&)> make;
    int rc;
    const char* what;
    const char* why;
  };
  // Names holding a regular file, a link, a dangling link, a hard link or nothing are freed with 0
  // and "nothing"; a pipe, a link to one, a folder or a socket give EEXIST and their kind.
  const row rows[] = {
      {"regular", [](const std::string& p) { testutil::write_file(p, "old"); }, 0, "nothing",
       "a regular file goes"},
      {"link", [&](const std::string& p) { fs::create_symlink(target, p); }, 0, "nothing",
       "a link goes, its target stays"},
      {"dangling", [&](const std::string& p) { fs::create_symlink(outside.file("none"), p); }, 0,
       "nothing", "a link to nothing goes, nothing is created behind it"},
      {"hard", [&](const std::string& p) { fs::create_hard_link(target, p); }, 0, "nothing",
       "a hard link goes, the file stays whole"},
      {"missing", [](const std::string&) {}, 0, "nothing", "nothing there"},
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, EEXIST,
       "a named pipe", "a pipe stays and is named"},
      {"pipelink", [&](const std::string& p) { fs::create_symlink(outsidepipe(), p); }, EEXIST,
       "a named pipe", "a link to a pipe stays and names the pipe"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, EEXIST, "a folder",
       "a folder stays and is named"},
      {"socket",
       [](const std::string& p) {
         // Binding the socket to the path leaves a socket file there, which stays after the
         // descriptor is closed.
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // sun_path must hold the name and its terminating zero, copied together below.
         ASSERT_LT(p.size(), sizeof address.sun_path);
         std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       },
       EEXIST, "a socket", "a socket stays and is named"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const std::string path = dir.file(r.name);
    r.make(path);
    // what starts as file so each row proves the freeing writes it.
    q5utils::namekind what = q5utils::namekind::file;
    EXPECT_EQ(q5utils::q5freename(path, what), r.rc);
    EXPECT_EQ(q5utils::kindwords(what), r.what);
    // Only a freed name gets a new file written.
    if (r.rc != 0) continue;
    q5rt::textfile f;
    f.assign(path);
    f.create();
    ASSERT_EQ(f.ioresult(), 0);
    f.writeln("new");
    f.close();
    EXPECT_EQ(f.ioresult(), 0);
    EXPECT_EQ(testutil::read_file(path), "new\n");
  }
  EXPECT_EQ(testutil::read_file(target), "keep me");
  // Freeing the dangling link created nothing where it pointed.
  EXPECT_FALSE(fs::exists(outside.file("none")));

  // Planted after the name was freed: the create fails and follows nothing.
  for (const auto& plant : {std::function<void(const std::string&)>(
                                [&](const std::string& p) { fs::create_symlink(target, p); }),
                            std::function<void(const std::string&)>([&](const std::string& p) {
                              fs::create_symlink(outside.file("none"), p);
                            })}) {
    const std::string path = dir.file("late");
    q5utils::namekind what{};
    ASSERT_EQ(q5utils::q5freename(path, what), 0);
    plant(path);
    q5rt::textfile f;
    f.assign(path);
    f.create();
    EXPECT_EQ(f.ioresult(), EEXIST);
    q5rt::untypedfile u;
    u.assign(path);
    u.create(8);
    EXPECT_EQ(u.ioresult(), EEXIST);
  }
  EXPECT_EQ(testutil::read_file(target), "keep me");
  EXPECT_FALSE(fs::exists(outside.file("none")));

  // An empty name is refused with ENOENT rather than used as a standard stream, which is how the
  // opens treat it.
  q5rt::textfile empty;  // a new file has a name: never standard output
  empty.assign("");
  empty.create();
  EXPECT_EQ(empty.ioresult(), ENOENT);
  EXPECT_FALSE(empty.is_open());
}

TEST(Q5Utils, FailedOpenNeverReadsStandardInput) {
  // h starts as standard input; the failed open must overwrite it, so the read below fails with
  // EBADF instead of reading standard input.
  q5utils::filehandle h = 0;
  ASSERT_NE(q5utils::q5fileopen("/no/such/file", 0, h), 0);
  char c;
  std::int64_t done = 7;
  EXPECT_EQ(q5utils::q5fileread(h, &c, 1, done), EBADF);
  // On failure the count of bytes done is set to 0.
  EXPECT_EQ(done, 0);
  EXPECT_EQ(q5utils::q5filewrite(h, &c, 1, done), EBADF);
  EXPECT_EQ(q5utils::q5fileclose(h), EBADF);
}

TEST(Q5Utils, StandardDescriptorsStayOpen) {
  q5utils::filehandle h;
  // Closing the handle of standard input or output resets it to nilhandle but leaves the
  // descriptor open, as F_GETFD shows.
  ASSERT_EQ(q5utils::q5fileopen("", 0, h), 0);
  EXPECT_EQ(q5utils::q5fileclose(h), 0);
  EXPECT_EQ(h, q5utils::nilhandle);
  EXPECT_NE(::fcntl(0, F_GETFD), -1);  // standard input is still open
  ASSERT_EQ(q5utils::q5fileopen("", 1, h), 0);
  EXPECT_EQ(q5utils::q5fileclose(h), 0);
  EXPECT_NE(::fcntl(1, F_GETFD), -1);

  // A file opened while descriptor 0 is closed does not become "standard input".
  testutil::tempdir dir;
  testutil::write_file(dir.file("any"), "");
  // With descriptor 0 closed the system would hand out 0 for the next open; the call must return a
  // descriptor above 2. Descriptor 0 is restored before any check can end the test.
  const int saved = ::dup(0);
  ::close(0);
  q5utils::filehandle f = q5utils::nilhandle;
  const int rc = q5utils::q5fileopen(dir.file("any"), 0, f);
  ::dup2(saved, 0);
  ::close(saved);
  EXPECT_EQ(rc, 0);
  EXPECT_GT(f, 2);
  EXPECT_EQ(q5utils::q5fileclose(f), 0);
}

TEST(Q5Utils, ReadAndWriteLoopOverPartialTransfers) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::int64_t n = 1 << 20;  // far more than a pipe holds at once
  std::vector<char> out(n), in(n);
  for (std::int64_t i = 0; i < n; ++i) out[i] = static_cast<char>(i * 7);
  std::int64_t written = 0;
  int wrc = -1;
  // A writer thread is needed because a write this large blocks until the reader drains the pipe;
  // closing the write end afterwards gives the reader its end of file.
  std::thread writer([&] {
    wrc = q5utils::q5filewrite(fds[1], out.data(), n, written);
    ::close(fds[1]);
  });
  std::int64_t got = 0;
  // A single read call must loop over partial reads until all n bytes arrive.
  const int rrc = q5utils::q5fileread(fds[0], in.data(), n, got);
  writer.join();
  EXPECT_EQ(wrc, 0);
  EXPECT_EQ(written, n);
  EXPECT_EQ(rrc, 0);
  EXPECT_EQ(got, n);
  EXPECT_EQ(in, out);
  char extra;
  // At end of file the read returns 0 with no bytes done, not an error.
  EXPECT_EQ(q5utils::q5fileread(fds[0], &extra, 1, got), 0);  // end of the file
  EXPECT_EQ(got, 0);
  ::close(fds[0]);

  // A pipe without a reader refuses every write.
  testutil::tempdir dir;
  testutil::testpipe pipe(dir.file("pipe"));
  q5utils::filehandle refusing;
  ASSERT_EQ(q5utils::q5fileopen(dir.file("pipe"), 1, refusing), 0);
  pipe.breakoff();
  // Once the pipe's reader is gone every write fails with EPIPE and nothing counts as written;
  // closing still returns 0.
  EXPECT_EQ(q5utils::q5filewrite(refusing, out.data(), 10, written), EPIPE);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(q5utils::q5fileclose(refusing), 0);
}

TEST(Q5Utils, SizeAndPosition) {
  testutil::tempdir dir;
  const auto path = dir.file("f.bin");
  testutil::write_file(path, "0123456789");
  q5utils::filehandle h;
  ASSERT_EQ(q5utils::q5fileopen(path, 2, h), 0);
  std::int64_t v = 0;
  EXPECT_EQ(q5utils::q5filegetsize(h, v), 0);
  EXPECT_EQ(v, 10);
  // Origin 2 counts from the end: 10 - 3 gives position 7, from which the next read takes "789".
  EXPECT_EQ(q5utils::q5filesetpointer(h, -3, v, 2), 0);
  EXPECT_EQ(v, 7);
  char c[3];
  std::int64_t got;
  EXPECT_EQ(q5utils::q5fileread(h, c, 3, got), 0);
  EXPECT_EQ(std::string(c, 3), "789");
  EXPECT_EQ(q5utils::q5filegetpointer(h, v), 0);
  EXPECT_EQ(v, 10);
  // Origin 3 is refused with EINVAL.
  EXPECT_EQ(q5utils::q5filesetpointer(h, 0, v, 3), EINVAL);
  EXPECT_EQ(q5utils::q5fileclose(h), 0);

  // Handle 0 is refused like nilhandle; the size call also sets its output to -1 on failure.
  for (q5utils::filehandle bad : {q5utils::filehandle{0}, q5utils::nilhandle}) {
    v = 5;
    EXPECT_EQ(q5utils::q5filegetsize(bad, v), EBADF);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(q5utils::q5filegetpointer(bad, v), EBADF);
    EXPECT_EQ(q5utils::q5filesetpointer(bad, 0, v, 0), EBADF);
  }
}

TEST(Q5Utils, CountedMemory) {
  // Other code may already hold counted memory, so only changes from this base are checked.
  const std::int64_t base = q5utils::q5allocmemsize64();
  // a starts non-null so the zero-byte request proves it writes nullptr.
  void* a = reinterpret_cast<void*>(1);
  q5utils::q5getmem64(a, 0);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(q5utils::q5allocmem64(-5), nullptr);

  q5utils::q5getmem64(a, 100);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(q5utils::q5allocmemsize64(), base + 100);
  // The allocation comes back zero-filled, and the count rises by its 64 bytes to base + 164.
  auto* z = static_cast<unsigned char*>(q5utils::q5allocmem64(64));
  for (int i = 0; i < 64; ++i) ASSERT_EQ(z[i], 0) << i;
  EXPECT_EQ(q5utils::q5allocmemsize64(), base + 164);

  q5utils::q5fillchar64(a, 100, 0xAB);
  q5utils::q5fillchar64(a, 0, 0x00);  // count below 1: nothing
  // Growing from 100 to 10000 bytes adds 9900 to the count, base + 10064, and keeps the first 100
  // bytes.
  q5utils::q5reallocmem64(a, 10000);
  EXPECT_EQ(q5utils::q5allocmemsize64(), base + 10064);
  const auto* bytes = static_cast<unsigned char*>(a);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], 0xAB) << i;

  char overlap[] = "abcdef";
  // Overlapping ranges are copied as memmove would: moving "abcd" two places right in "abcdef"
  // gives "ababcd".
  q5utils::q5move64(overlap, overlap + 2, 4);
  EXPECT_STREQ(overlap, "ababcd");

  // Reallocating to 0 frees the block, removes its 10000 bytes from the count and sets the pointer
  // to null.
  q5utils::q5reallocmem64(a, 0);
  EXPECT_EQ(a, nullptr);
  q5utils::q5reallocmem64(a, 0);  // none stays none
  EXPECT_EQ(a, nullptr);
  q5utils::q5freemem64(z, 64);
  // Freeing z with its size takes the count back to the base.
  EXPECT_EQ(q5utils::q5allocmemsize64(), base);
}

TEST(Q5Utils, RealRoundIsExact) {
  struct row {
    double x;
    double rounded;
    double truncated;
    const char* why;
  };
  // Adding 0.5 to the largest double below 0.5 rounds up to 1.0, and above 2^52 a sum with 0.5 is
  // not exact, so both rows catch a rounding that adds a half and truncates.
  constexpr row rows[] = {
      {2.5, 3, 2, "half away from zero"},
      {-2.5, -3, -2, "negative half away from zero"},
      {0.49999, 0, 0, "below a half"},
      {0.49999999999999994, 0, 0, "largest double below 0.5: adding 0.5 would round up"},
      {4503599627370497.0, 4503599627370497.0, 4503599627370497.0, "odd integer above 2^52"},
      {-0.5, -1, -0.0, "negative half"},
      {1e300, 1e300, 1e300, "huge"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(q5utils::realround(r.x), r.rounded);
    EXPECT_EQ(q5utils::realtrunc(r.x), r.truncated);
  }
}

TEST(Q5Utils, HostLocaleAndMemory) {
  EXPECT_FALSE(q5utils::q5getcomputername().empty());
  EXPECT_FALSE(q5utils::q5getusername().empty());  // a name or "unknown"

  // In this test process the push returns "C", and popping with it leaves the numeric locale at
  // "C".
  EXPECT_EQ(q5utils::q5pushdeflocale(), "C");
  q5utils::q5popdeflocale("C");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

  std::int64_t rss = 0, vsz = 0;
  ASSERT_TRUE(q5utils::q5getmemoryinfo(rss, vsz));
  EXPECT_GT(rss, 0);
  EXPECT_GE(vsz, rss);
  EXPECT_TRUE(q5utils::q5getmemoryinfoex(::getpid(), rss, vsz));
  // A process id of 0 fails and sets both outputs to 0.
  EXPECT_FALSE(q5utils::q5getmemoryinfoex(0, rss, vsz));
  EXPECT_EQ(rss, 0);
  EXPECT_EQ(vsz, 0);

  struct row {
    const char* text;
    bool ok;
    std::int64_t resident, virtualsize;
    const char* why;
  };
  // The first field of the statm text is the total size, the second the resident size, both in
  // pages times the page size: 100 × 4096 and 25 × 4096. Any failure sets both to 0.
  constexpr row rows[] = {
      {"100 25 3 1 0 50 0\n", true, 25 * 4096, 100 * 4096, "size, then resident"},
      {"", false, 0, 0, "empty answer"},
      {"100", false, 0, 0, "short answer"},
      {"x 1", false, 0, 0, "not a number"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(q5utils::detail::parsestatm(r.text, 4096, rss, vsz), r.ok);
    EXPECT_EQ(rss, r.resident);
    EXPECT_EQ(vsz, r.virtualsize);
  }
  EXPECT_EQ(q5utils::q5senddatamessage(1, "a", "b"), 0);
}

}  // namespace
