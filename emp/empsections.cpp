// The EMP annotation sections: dual pairs, VI and QVI functions, adjusted objective terms,
// the model type, the disjunction defaults and parallel step 1. Each section starts at its
// keyword and leaves the first item that does not belong to it current.
#include "emp/empload.h"
#include "emp/zlmheapnew.h"
#include "frame/statlib.h"
#include "frame/strutilx.h"
#include "frame/zlmobj.h"
#include "instance/ctvproc.h"
#include "instance/gcdata_element.h"
#include "instance/zlmspecs.h"

namespace empdata::detail {

namespace {

constexpr std::string_view ambiguousflip = "Constraint has ambiguous flip instructions";
constexpr std::string_view flipneedsconstraint =
    "Flip instruction \"-\" can only be followed by a constraint name";

}  // namespace

// ---- dual pairs ----

void loader::dualvar(std::int32_t agent) {
  next();
  // A notinrim item is skipped together with the item it pairs with, so nothing is marked for it.
  while (isvar() || is(key_notinrim)) {
    if (is(key_notinrim)) {
      skippair();
      continue;
    }
    const item v = cur;
    next();
    bool flipped = false;
    (void)dashedequ(flipped, flipneedsconstraint);
    if (is(key_notinrim)) {
      next();
      continue;
    }
    if (!isequ()) {
      syntax(q5rt::concat("DualVar EQU expected ", cur.msg));
      keyexpected();
      return;
    }
    const item e = cur;
    // n is the number of element pairs to walk. Element k of the variable pairs with element k of
    // the equation, by position within each item.
    const std::int32_t n = pairsize(v, e, e.index, v.index, "dualVar pair of different size");
    for (std::int32_t k = 0; k < n; ++k) {
      const std::int32_t c = v.index + k, r = e.index + k;
      // Domains are compared only when the equation item's value is positive.
      if (e.value > 0 && checkindices(r, c) != 0)
        jacerr(r, c, "dualVAR pair has different domains");
      markcol(myemp.dualrowofcol[c], r, c, "dualVAR var already marked");
      markrow(myemp.dualcolofrow[r], c, r, "dualVAR equ already marked");
      ++myemp.numdualvar;
      setflip(r, flipped, ambiguousflip);
      // agentofcol uses -1 for a column with no owner yet. A row without an agent (0) hands its
      // own agent to an unowned column. A row with an agent passes that agent to the column, and
      // an existing different owner, 0 included, is reported.
      if (agent > 0) {
        // The column goes with the agent of its row.
        std::int32_t& owner = myemp.agentofcol[c];
        const std::int32_t rowowner = myemp.agentofrow[r];
        if (rowowner == 0) {
          if (owner == -1) owner = agent;
        } else if (owner == -1) {
          owner = rowowner;
        } else if (owner != rowowner) {
          jacerr(r, c, "dualVAR pair previously assigned to different agents");
        }
      }
    }
    next();
  }
}

void loader::dualequ() {
  next();
  // Unlike DualVar, a pair here starts with the equation, so a leading dash is also accepted.
  while (isequ() || is(key_dash) || is(key_notinrim)) {
    if (is(key_notinrim)) {
      skippair();
      continue;
    }
    bool flipped = false;
    // When dashedequ fails, the loop tests the current item again.
    if (!dashedequ(flipped, flipneedsconstraint)) continue;
    const item e = cur;
    next();
    if (is(key_notinrim)) {
      next();
      continue;
    }
    if (!isvar()) {
      syntax(q5rt::concat("DualEqu VAR expected ", cur.msg));
      keyexpected();
      return;
    }
    const item v = cur;
    const std::int32_t n = pairsize(e, v, e.index, v.index, "dualVar pair of different size");
    for (std::int32_t k = 0; k < n; ++k) {
      const std::int32_t r = e.index + k, c = v.index + k;
      if (v.value > 0 && checkindices(r, c) != 0)
        jacerr(r, c, "dualEQU pair has different domains");
      // The indices are stored negated, while DualVar stores positive ones, so the two maps also
      // record which section declared the pair.
      markrow(myemp.dualcolofrow[r], -c, r, "dualEQU equ already marked");
      markcol(myemp.dualrowofcol[c], -r, c, "dualEQU var already marked");
      ++myemp.numdualequ;
      setflip(r, flipped, ambiguousflip);
    }
    next();
  }
}

// ---- variational inequalities ----

// The variables of the current var item with zero function (or without function).
void loader::vivars(std::int32_t agent, std::string_view prefix) {
  // Only checks and agent ownership are applied here. virowofcol is left as it is, and the caller
  // advances past the item.
  for (std::int32_t k = 0; k < sizeof_item(cur); ++k) {
    const std::int32_t c = cur.index + k;
    if (myemp.virowofcol[c] != 0) varerr(c, q5rt::concat(prefix, "VIfunc var already marked"));
    if (agent > 0) {
      std::int32_t& owner = myemp.agentofcol[c];
      // A column with no owner (-1) or owner 0 goes to this agent. Any other owner is a conflict.
      if (owner == -1 || owner == 0) {
        owner = agent;
      } else if (owner != agent) {
        varerr(c, q5rt::concat(prefix, "follower variable already assigned"));
      }
    }
  }
}

// A number then a variable: the number must be 0.
void loader::zerofunction(std::int32_t agent, std::string_view prefix) {
  // A nonzero number is reported, but parsing goes on as if it were zero.
  if (cur.value != 0) syntax("Except for zero, numbers are not allowed");
  next();
  if (!isvar()) {
    syntax("Zero should be followed by a variable name");
    return;
  }
  vivars(agent, prefix);
  next();
}

void loader::vi(std::int32_t agent) {
  // The agent prefix is put in front of every message of an agent's section, so errors name the
  // follower.
  const std::string_view prefix = agent > 0 ? myemp.agentprefix.view() : std::string_view{};
  // For the top-level problem (agent 0), a second VI keyword is an error. Agents can have several
  // VI sections.
  if (agent == 0) {
    if (myemp.viseen != 0)
      syntax("Multiple VI keywords are only accepted for bilevel/equilibrium problems.");
    myemp.viseen = 1;
  }
  myemp.viunmatched = 0;
  next();
  // Variables without function (or with zero function).
  while (isvar() || is(key_number) || (agent > 0 && is(key_star))) {
    if (is(key_star)) {
      myemp.agentstar[agent] = 1;
      next();
    } else if (is(key_number)) {
      zerofunction(agent, prefix);
    } else {
      vivars(agent, prefix);
      next();
    }
  }
  constexpr std::string_view unmatchedlast =
      "Unmatched equations for defining the VI constraint set must all appear at the end of the VI "
      "definition";
  // Second phase: equation-variable pairs, zero functions, and unmatched equations. Once an
  // unmatched equation has been seen, a later pair or zero function sets stop and ends the
  // section.
  while (isequ() || is(key_dash) || is(key_number)) {
    if (is(key_number)) {
      if (myemp.viunmatched != 0) {
        syntax(unmatchedlast);
        stop = true;
        return;
      }
      zerofunction(agent, prefix);
      continue;
    }
    bool flipped = false;
    if (!dashedequ(flipped, flipneedsconstraint)) continue;
    const item e = cur;
    next();
    if (isvar()) {
      if (myemp.viunmatched != 0) {
        syntax(unmatchedlast);
        stop = true;
        return;
      }
      const item v = cur;
      const std::int32_t n = pairsize(e, v, e.index, v.index, "VIfunc pair of different size");
      for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t r = e.index + k, c = v.index + k;
        if (v.value > 0 && checkindices(r, c) != 0)
          jacerr(r, c, "VIfunc pair has different domains");
        bool setcol = true;
        if (agent > 0) {
          markrow(myemp.agentofrow[r], agent, r, q5rt::concat(prefix, "follower already assigned"));
          std::int32_t& owner = myemp.agentofcol[c];
          // The column is taken only when it has no owner, has owner 0, or already belongs to this
          // agent. Otherwise the row still gets its function, but the column's virowofcol is left
          // unmarked.
          if (owner == -1 || owner == 0 || owner == agent) {
            owner = agent;
          } else {
            setcol = false;  // another agent's column: only the row's function is set
          }
        }
        markrow(myemp.vivarofrow[r], c, r, q5rt::concat(prefix, "VIfunc equ already marked"));
        if (setcol)
          markcol(myemp.virowofcol[c], r, c, q5rt::concat(prefix, "VIfunc var already marked"));
        ++myemp.numvifunc;
        setflip(r, flipped, ambiguousflip);
      }
      next();
    } else {
      // Unmatched equations of the constraint set.
      myemp.viunmatched = 1;
      for (std::int32_t k = 0; k < sizeof_item(e); ++k) {
        const std::int32_t r = e.index + k;
        if (myemp.vivarofrow[r] != 0) equerr(r, q5rt::concat(prefix, "VIfunc equ already marked"));
        if (agent > 0) {
          markrow(myemp.agentofrow[r], agent, r, q5rt::concat(prefix, "follower already assigned"));
        }
        setflip(r, flipped, ambiguousflip);
      }
    }
  }
}

// The parameter columns that follow an original column in a QVI section.
void loader::qviparams(const item& orig) {
  // cur is the parameter item. It is consumed before the bound check, so an early return still
  // leaves the next item current.
  const item par = cur;
  next();
  if (a.collower == nullptr || a.colupper == nullptr) {
    constexpr std::string_view text = "variable bound info not available but required for QVI";
    statlib::gcstatc(q5rt::concat(" EMP setup error: ", text));
    statlib::gclog(q5rt::concat("*** EMP setup error: ", text));
    return;
  }
  std::int32_t n = sizeof_item(par);
  // On a size mismatch the error is reported and only the common leading elements are paired. For
  // example, sizes 3 and 5 give 3 pairs.
  if (sizeof_item(orig) != n) {
    varerr(par.index, "(orig,param) pair of different size");
    n = std::min(n, sizeof_item(orig));
  }
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t o = orig.index + k, p = par.index + k;
    markcol(myemp.qviparofcol[o], p, o, "QVIvar already marked");
    markcol(myemp.qviorigofpar[p], o, p, "QVIivar already marked");
    // The parameter column is cleared from the -1 sentinel set by qvi, so qvicheck does not report
    // it as missing.
    myemp.virowofcol[p] = 0;
    ++myemp.numqvipar;
    const auto differ = [&](const double* bound, std::string_view text) {
      // An original column and its parameter must have the same lower bound and the same upper
      // bound. A mismatch is reported on both columns.
      if (gcdata::element(bound, o) == gcdata::element(bound, p)) return;
      statlib::gcstataddv(o, text);
      varerr(p, text);
    };
    differ(a.collower, "(orig,param) pair from QVI differ in lower bounds");
    differ(a.colupper, "(orig,param) pair from QVI differ in upper bounds");
  }
}

void loader::qvi() {
  // This is reported, but parsing continues.
  if (myemp.viseen != 0) syntax("Multiple (Q)VI keywords are not allowed.");
  myemp.viunmatched = 0;
  next();
  if (!isequ() && !is(key_dash) && !is(key_number)) {
    syntax(q5rt::concat("QVI error: ", cur.msg, " must start with equ, dash, or 0"));
    keyexpected();
    return;
  }
  myemp.viseen = 1;
  myemp.qviseen = 1;
  // Every row and column starts at -1, meaning not yet seen. qvicheck later reports any that are
  // still -1. For this reason the checks below test "> 0", so that the sentinel counts as
  // unmarked.
  for (std::int32_t r = 1; r <= myemp.numrows; ++r) myemp.vivarofrow[r] = -1;
  for (std::int32_t c = 1; c <= myemp.numcols; ++c) myemp.virowofcol[c] = -1;
  constexpr std::string_view ambiguous = "QVI function has ambiguous flip instructions";
  constexpr std::string_view unmatchedlast =
      "Unmatched equations for defining the QVI constraint set must all appear at the end of the "
      "QVI definition";
  // qvilastvar is set only right after a variable has been read, so a variable item is taken as a
  // parameter of last only in that position.
  item last;  // the variable just read: a variable after it is its parameter
  myemp.qvilastvar = 0;
  while (isequ() || is(key_dash) || is(key_number) || (isvar() && myemp.qvilastvar != 0)) {
    if (isvar()) {
      myemp.qvilastvar = 0;
      qviparams(last);
      continue;
    }
    myemp.qvilastvar = 0;
    if (is(key_number)) {
      if (myemp.viunmatched != 0) {
        syntax(unmatchedlast);
        stop = true;
        return;
      }
      if (cur.value != 0) syntax("Except for zero, numbers are not allowed");
      next();
      if (!isvar()) {
        syntax("Zero should be followed by a variable name");
        // qvilastvar is already 0, so a variable cannot attach to this zero.
        continue;
      }
      for (std::int32_t k = 0; k < sizeof_item(cur); ++k) {
        const std::int32_t c = cur.index + k;
        if (myemp.virowofcol[c] > 0) {
          varerr(c, "QVIfunc var already marked");
        } else {
          myemp.virowofcol[c] = 0;
        }
      }
      last = cur;
      myemp.qvilastvar = 1;
      next();
      continue;
    }
    bool flipped = false;
    if (!dashedequ(flipped, "Flip instruction \"-\" can only be followed by an equation name"))
      continue;
    const item e = cur;
    next();
    if (isvar()) {
      if (myemp.viunmatched != 0) {
        syntax(unmatchedlast);
        stop = true;
        return;
      }
      const item v = cur;
      const std::int32_t n = pairsize(e, v, e.index, v.index, "QVIfunc pair of different size");
      for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t r = e.index + k, c = v.index + k;
        if (v.value > 0 && checkindices(r, c) != 0)
          jacerr(r, c, "QVIfunc pair has different domains");
        if (myemp.vivarofrow[r] > 0) {
          equerr(r, "QVIfunc equ already marked");
        } else {
          myemp.vivarofrow[r] = c;
        }
        if (myemp.virowofcol[c] > 0) {
          varerr(c, "QVIfunc var already marked");
        } else {
          myemp.virowofcol[c] = r;
        }
        ++myemp.numvifunc;
        setflip(r, flipped, ambiguous);
      }
      last = v;
      myemp.qvilastvar = 1;
      next();
    } else {
      myemp.viunmatched = 1;
      for (std::int32_t k = 0; k < sizeof_item(e); ++k) {
        const std::int32_t r = e.index + k;
        if (myemp.vivarofrow[r] > 0) {
          equerr(r, "QVIfunc equ already marked");
        } else {
          myemp.vivarofrow[r] = 0;
        }
        setflip(r, flipped, ambiguous);
      }
    }
  }
}

// To be called after the QVI section and its parameter lists have been read. Any row or column
// still -1 was named neither in a pair, a zero function, an unmatched equation nor a parameter
// list.
void loader::qvicheck() {
  for (std::int32_t r = 1; r <= myemp.numrows; ++r)
    if (myemp.vivarofrow[r] < 0) equerr(r, "not found in the EMPINFO file");
  for (std::int32_t c = 1; c <= myemp.numcols; ++c)
    if (myemp.virowofcol[c] < 0) varerr(c, "not found in the EMPINFO file");
}

// ---- adjusted objective terms ----

void loader::adjustequ() {
  next();
  // One or more nyslp keywords before the first equation only set nyslpforall. The flag is applied
  // later by nyslpforall().
  while (is(key_nyslp)) {
    myemp.nyslpforall = 1;
    next();
  }
  while (isequ()) {
    const item e = cur;
    nextident();
    if (!is(key_ident)) {
      equerr(e.index, q5rt::concat("Theta function expected ", cur.msg));
      keyexpected();
      return;
    }
    std::int32_t theta = 0;
    // The names thetafuncname[1..7] are searched from 7 downward, and the first match stops the
    // search. A name that matches none of them gives 0.
    for (std::int32_t t = 7; t >= 1 && theta == 0; --t)
      if (strutilx::struequal(thetafuncname[t], cur.name)) theta = t;
    if (theta == 0) {
      equerr(e.index, q5rt::concat("empequ key ", cur.name, " is unknown ", cur.msg));
      keyexpected();
      return;
    }
    // Only the first row of the item is checked for an earlier assignment. All rows are
    // overwritten anyway.
    if (myemp.thetafunc[e.index] != 0)
      equerr(e.index, q5rt::concat("empequ has been assigned already ", cur.msg));
    const std::int32_t rows = sizeof_item(e);
    for (std::int32_t k = 0; k < rows; ++k) {
      myemp.thetafunc[e.index + k] = theta;
      ++thetacount[theta];
      ++myemp.numadjusted;
    }
    next();
    // Numbers after the name are positional. The first one is the weight, and each later one goes
    // into the 1-based parpool. Example: parpoolused is 4, and the numbers are 2, 0.5, 3. The
    // weight is 2. Then 0.5 goes to slot 5 (thetastart 4, npar 1) and 3 goes to slot 6 (npar 2).
    // So the parameters are slots thetastart+1 to thetastart+npar, and every row of the item
    // shares them.
    for (std::int32_t n = 1; is(key_number); ++n, next()) {
      if (n == 1) {
        for (std::int32_t k = 0; k < rows; ++k) {
          myemp.thetaweight[e.index + k] = cur.value;
          myemp.thetanpar[e.index + k] = 0;
        }
        continue;
      }
      const std::int32_t p = ++parpoolused;
      // The pool grows by parpoolstep slots. The byte sizes count cap+1 doubles because slot 0 is
      // unused.
      if (p > myemp.parpoolcap) {
        const std::int32_t cap = myemp.parpoolcap + myemp.parpoolstep;
        void* pool = myemp.parpool;
        myemp.heap->xreallocmem64(pool, (std::int64_t{myemp.parpoolcap} + 1) * sizeof(double),
                                  (std::int64_t{cap} + 1) * sizeof(double));
        myemp.parpool = static_cast<double*>(pool);
        myemp.parpoolcap = cap;
      }
      myemp.parpool[p] = cur.value;
      for (std::int32_t k = 0; k < rows; ++k) {
        if (n == 2) myemp.thetastart[e.index + k] = p - 1;
        myemp.thetanpar[e.index + k] = n - 1;
      }
    }
  }
}

void loader::nyslpforall() {
  // This has no effect unless a nyslp keyword was seen and the per-row instrfirst data is
  // available.
  if (myemp.nyslpforall != 1 || a.instrfirst == nullptr) return;
  for (std::int32_t r = 1; r <= myemp.numrows; ++r) {
    // Only rows with a nonzero instrfirst entry get theta function 7. A row that already has one
    // is reported and keeps its earlier function.
    if (gcdata::element(a.instrfirst, r) == 0) continue;
    if (myemp.thetafunc[r] != 0) {
      equerr(r, "empequ has been assigned already");
      continue;
    }
    myemp.thetafunc[r] = 7;
    ++myemp.numadjusted;
    ++thetacount[7];
  }
}

// ---- model type, defaults, parallel step 1 ----

void loader::modeltype() {
  nextident();
  if (!is(key_ident)) {
    syntax(q5rt::concat("ModelType item expected ", cur.msg));
    stop = true;
    return;
  }
  std::int32_t found = -1;
  // The ModelType is stored as the index of its name in procnames, narrowed to one byte.
  for (std::size_t t = 0; t < ctvproc::procnames.size() && found < 0; ++t)
    if (strutilx::struequal(ctvproc::procnames[t], cur.name)) found = static_cast<std::int32_t>(t);
  if (found < 0) {
    syntax(q5rt::concat("unknown ModelType item ", cur.msg));
    stop = true;
    return;
  }
  // The EMP type itself is rejected, but parsing still moves past the item.
  if (found == ctvproc::proc_emp) {
    syntax("EMP must not generate emp model");
  } else {
    myemp.modeltype = static_cast<std::uint8_t>(found);
  }
  next();
}

void loader::defaults() {
  next();
  tempdata& ep = *myemp_ep;
  // Keywords may follow one another. Each one overwrites deftype, and the loop returns at the
  // first item that is not chull, bigm or indic, leaving that item current.
  for (;;) {
    std::int32_t numbers = 0;
    if (is(key_chull)) {
      ep.deftype = 1;
      numbers = 2;
    } else if (is(key_bigm)) {
      ep.deftype = 2;
      numbers = 3;
    } else if (is(key_indic)) {
      ep.deftype = 3;
    } else {
      return;
    }
    next();
    // Up to numbers trailing values are read by position: the 1st goes to defbigm, the 2nd to
    // defeps, the 3rd is truncated into defint. A value of zero or less is consumed but ignored,
    // and its position still counts.
    for (std::int32_t k = 1; k <= numbers && is(key_number); ++k, next()) {
      if (cur.value <= 0) continue;
      if (k == 1) {
        ep.defbigm = cur.value;
        defbigmstated = true;
      } else if (k == 2) {
        ep.defeps = cur.value;
        defepsstated = true;
      } else {
        ep.defint = zlmspecs::truncint(cur.value);
      }
    }
  }
}

void loader::parallelstep1() {
  next();
  while (isequ() || is(key_star)) {
    if (is(key_star)) {
      myemp.parstepstar = 1;
    } else {
      // The mark array is allocated on first use with numrows+1 bytes, because rows are 1-based.
      if (myemp.parstepmark == nullptr)
        myemp.parstepmark = static_cast<std::uint8_t*>(myemp.heap->xallocmem64(myemp.numrows + 1));
      for (std::int32_t k = 0; k < sizeof_item(cur); ++k) {
        std::uint8_t& mark = gcdata::element(myemp.parstepmark, cur.index + k);
        // A row named more than once is counted only the first time it is marked.
        if (mark == 0) ++myemp.numparstep;
        mark = 1;
      }
    }
    next();
  }
}

}  // namespace empdata::detail
