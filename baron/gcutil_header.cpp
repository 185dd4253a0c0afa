// The comment header of written models and the opening of their files.
#include <array>
#include <cerrno>

#include "baron/gcutil.h"
#include "baron/liutil.h"
#include "frame/q5utils.h"
#include "frame/statlib.h"
#include "frame/strutilx.h"
#include "frame/strutilx_numbers.h"
#include "instance/ctvproc.h"
#include "instance/gcdata.h"
#include "instance/zlmspecs.h"

namespace gcutil {

namespace {

// Written after the model type's name on the title line.
constexpr std::string_view writtenby = " written by Zolm Convert";

// Writes the total and then the seven counts, each 9 wide, under the headings that come before it.
void counts(q5rt::textfile& f, std::string_view prefix, std::int32_t total,
            const std::array<std::int32_t, 7>& bytype) {
  f.write(prefix);
  f.write_integer(total, 9);
  for (const std::int32_t n : bytype) f.write_integer(n, 9);
  f.writeln();
}

void line(q5rt::textfile& f, std::string_view prefix, std::string_view text = {}) {
  f.write(prefix);
  f.writeln(text);
}

// The first line with the time stamp that the option's text asks for.
void titleline(q5rt::textfile& f, std::string_view prefix, std::string_view stampoption) {
  // A model type outside procnames leaves the name empty, and the title starts at writtenby.
  const gcdata::tmodel& m = gcdata::mymodel;
  const std::size_t type = static_cast<std::size_t>(m.modeltype);
  f.write(prefix);
  f.write(type < ctvproc::procnames.size() ? ctvproc::procnames[type] : std::string_view{});
  f.write(writtenby);
  // "default" adds the model's two stamps; empty or "none" adds nothing; "svnId" adds a "$Id$"
  // line; any other text adds a "$LastChangedDate$" line.
  if (strutilx::struequal(stampoption, "default")) {
    f.writeln(q5rt::concat(" at ", m.stamp1, " ", m.stamp2));
  } else if (stampoption.empty() || strutilx::struequal(stampoption, "none")) {
    f.writeln();
  } else if (strutilx::struequal(stampoption, "svnId")) {
    f.writeln();
    line(f, prefix, "$Id$");
  } else {
    f.writeln();
    line(f, prefix, "$LastChangedDate$");
  }
}

}  // namespace

void gcheader(q5rt::textfile& f, std::string_view prefix) {
  // With no stampsource the option is empty, and the title line gets no stamp.
  const q5rt::sstr stamp = stampsource != nullptr ? stampsource() : q5rt::sstr{};
  gcheader(f, prefix, stamp);
}

void gcheader(q5rt::textfile& f, std::string_view prefix, std::string_view stampoption) {
  const gcdata::tmodel& m = gcdata::mymodel;
  titleline(f, prefix, stampoption);
  line(f, prefix);
  line(f, prefix, "Equation counts");
  line(f, prefix, "    Total        E        G        L        N        X        C        B");
  // The seven equcount entries fill the E, G, L, N, X, C, B columns in that order.
  counts(f, prefix, m.rows, m.equcount);
  line(f, prefix);
  line(f, prefix, "Variable counts");
  f.write(prefix);
  f.write("         ");
  for (const std::string_view p : zlmspecs::varstyp) f.write(liutil::padleft(p, 9));
  f.writeln();
  line(f, prefix, "    Total     cont   binary  integer     sos1     sos2    scont     sint");
  counts(f, prefix, m.cols, m.colcount);
  f.write(prefix);
  f.write("FX");
  f.write_integer(m.fixedcols, 7);
  // Per-type counts of fixed columns, written under the variable type columns above.
  for (const std::int32_t n : m.fixcount) f.write_integer(n, 9);
  f.writeln();
  line(f, prefix);
  line(f, prefix, "Nonzero counts");
  line(f, prefix, "    Total    const       NL      DLL");
  f.write(prefix);
  f.write_integer(m.nonzeros, 9);
  // Constant nonzeros are what is left after NL and DLL, computed in 64 bits: 100 total, 30 NL and
  // 5 DLL give 65.
  f.write_integer(static_cast<std::int64_t>(m.nonzeros) - m.nlnonzeros - m.extnonzeros, 9);
  f.write_integer(m.nlnonzeros, 9);
  f.write_integer(m.extnonzeros, 9);
  f.writeln();
  // The DLL name is written only when the model has =X= rows.
  if (m.equcount[zlmspecs::rowx] > 0) {
    line(f, prefix);
    line(f, prefix, q5rt::concat("=X= DLL name: ", m.extlibname));
  }
  if (m.scaleopt != 0) {
    line(f, prefix);
    line(f, prefix, "Warning: This is a scaled version of the original model");
    line(f, prefix, "=======================================================");
  }
}

void couldnotwrite(std::string_view name, std::string_view description, int rc) {
  gcdata::gclogstat(q5rt::concat("*** Could not write ", description, " \"", name, "\""));
  gcdata::gclogstat(
      q5rt::concat("*** RC=", strutilx::inttostrw(rc, 0), " ", q5rt::syserrortext(rc)));
}

namespace {

int openfor(q5rt::textfile& f, std::string_view name, std::string_view description,
            void (q5rt::textfile::*open)()) {
  int rc = ENOENT;  // an empty name is no file (a text file would take standard output)
  if (!name.empty()) {
    f.assign(name);
    (f.*open)();
    rc = f.ioresult();
  }
  if (rc != 0) {
    couldnotwrite(name, description, rc);
    return rc;
  }
  // An empty description (open4create) opens the file without writing the log, the file list or
  // the memo.
  if (description.empty()) return 0;
  const q5rt::sstr text = q5rt::concat(liutil::padright(description, 10), ": ", name);
  statlib::gclog(q5rt::concat("--- Writing ", text, addanchor(name)));
  gcdata::addfname(name);
  gcdata::gcmemo(text);
  return 0;
}

}  // namespace

int open4write(q5rt::textfile& f, std::string_view name, std::string_view description) {
  return openfor(f, name, description, &q5rt::textfile::rewrite);
}

int open4create(q5rt::textfile& f, std::string_view name) {
  return openfor(f, name, "", &q5rt::textfile::create);
}

void cannotuse(std::string_view what, std::string_view why, std::string_view name) {
  // The reason first: the log cuts long lines.
  std::string text = "*** Cannot use the ";
  text.append(what).append(", ").append(why).append(": \"").append(name).append("\"");
  gcdata::gclogstat(text);
}

bool freescratch(std::string_view what, std::string_view name) {
  q5utils::namekind standing = q5utils::namekind::none;
  // 0 means the name is free; EEXIST means something else holds the name, and standing says what
  // kind of thing it is.
  const int rc = q5utils::q5freename(name, standing);
  if (rc == 0) return true;
  if (rc != EEXIST) {
    couldnotremove(what, name, rc);
  } else {
    cannotstand(what, standing, name);
  }
  return false;
}

void couldnotremove(std::string_view what, std::string_view name, int rc) {
  gcdata::gclogstat(
      q5rt::concat("*** Could not remove old ", what, " \"", name, "\": ", q5rt::syserrortext(rc)));
}

void cannotstand(std::string_view what, q5utils::namekind standing, std::string_view name) {
  // A pipe gets the pipewait reason; any other kind is reported as that kind standing in the
  // file's place.
  if (standing == q5utils::namekind::pipe) {
    cannotuse(what, pipewait, name);
  } else {
    cannotuse(what, q5rt::concat(q5utils::kindwords(standing), " in its place"), name);
  }
}

}  // namespace gcutil
