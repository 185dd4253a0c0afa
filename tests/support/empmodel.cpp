/*
 * Loads a model into gcdata::mymodel through gcload, builds the EMP loader's arguments from it,
 * and turns the EMP record (myemp and the record myemp_ep points to) and the item reader's results
 * into line-oriented text for comparison. Every dump line is a head followed by " name=value"
 * pairs assembled by fields, and lists are rendered by ints and lists. loadargs reads mymodel, so
 * it belongs after a successful loadmodel. dumprecord reads the global record in whatever state
 * the last load left it.
 */
#include "support/empmodel.h"

#include <initializer_list>
#include <utility>

#include "emp/empreader.h"
#include "frame/strutilx_numbers.h"
#include "frame/zlmobj.h"
#include "instance/gcdata.h"
#include "instance/gcload.h"
#include "support/emploadargs.h"

namespace empmodel {

namespace {

using empdata::myemp;

// Doubles go through strutilx::dbltostr and 32-bit integers through std::to_string.
std::string num(double x) { return strutilx::dbltostr(x).str(); }
std::string num(std::int32_t n) { return std::to_string(n); }

// The integers of a list of numbers: "(1,2,3)"; "()" for none.
std::string ints(const zlmobj::txlist* l) {
  // A null list yields "()"; each entry is turned into an integer by copyptr2int, so entries 1, 2,
  // 3 give "(1,2,3)".
  std::string s = "(";
  for (std::int32_t k = 0; l != nullptr && k < l->count(); ++k)
    s += (k ? "," : "") + num(zlmobj::copyptr2int(l->get(k)));
  return s + ")";
}

// A list of lists of numbers: "(1,2|3)".
std::string lists(const zlmobj::txlist* l) {
  std::string s = "(";
  for (std::int32_t k = 0; l != nullptr && k < l->count(); ++k) {
    // Each inner list is rendered by ints and its outer parentheses are cut off by substr(1,
    // size-2), so an empty or null inner list leaves an empty slot: lists {1,2}, {}, {3} give
    // "(1,2||3)".
    const std::string inner = ints(static_cast<const zlmobj::txlist*>(l->get(k)));
    s += (k ? "|" : "") + inner.substr(1, inner.size() - 2);
  }
  return s + ")";
}

// For example, fields(out, "row 1", {{"flip", "0"}, {"agent", "2"}}) appends "row 1 flip=0
// agent=2\n".
void fields(std::string& out, std::string_view head,
            std::initializer_list<std::pair<const char*, std::string>> f) {
  out += head;
  for (const auto& [name, value] : f) out += std::string(" ") + name + "=" + value;
  out += "\n";
}

}  // namespace

// A control-file failure keeps the message loadcontrol set; a data failure replaces msg with the
// load result's text.
bool loadmodel(std::string_view controlfile, q5rt::sstr& msg) {
  if (!gcload::loadcontrol(controlfile, msg)) return false;
  const std::int32_t rc = gcload::loaddata();
  if (rc != gcload::loadok) {
    msg = q5rt::concat("model not loaded: ", gcload::loadresulttext(rc));
    return false;
  }
  return true;
}

empdata::emploadargs loadargs(std::string_view empfile, bool bounds) {
  return modelargs(gcdata::mymodel, empfile, bounds);
}

// Four summary lines come first (record, counts, agents, flags), then thetacount and disjbytype,
// then, only for an allocated record, the per-entry lines.
std::string dumprecord() {
  std::string out;
  const empdata::temprec& e = myemp;
  fields(out, "record",
         {{"allocated", num(e.allocated)},
          {"rows", num(e.numrows)},
          {"cols", num(e.numcols)},
          {"solver", e.solvername.str()}});
  fields(out, "counts",
         {{"items", num(e.numitems)},
          {"adjusted", num(e.numadjusted)},
          {"flipped", num(e.numflipped)},
          {"dualvar", num(e.numdualvar)},
          {"dualequ", num(e.numdualequ)},
          {"dualmaps", num(e.numdualmaps)},
          {"implvar", num(e.numimplvar)},
          {"vifunc", num(e.numvifunc)},
          {"qvipar", num(e.numqvipar)},
          {"parstep", num(e.numparstep)},
          {"logic", num(e.numlogic)}});
  fields(out, "agents",
         {{"agents", num(e.numagents)},
          {"equil", num(e.numequilagents)},
          {"followers", num(e.numfollowers)},
          {"dual", num(e.numdualagents)},
          {"impl", num(e.numimplagents)},
          {"sol", num(e.numsolagents)},
          {"star", num(e.numstaragents)},
          {"implagent", num(e.implagent)},
          {"visolagent", num(e.visolagent)},
          {"sharedagent", num(e.sharedagent)},
          {"prefix", "\"" + e.agentprefix.str() + "\""}});
  fields(out, "flags",
         {{"nyslpforall", num(e.nyslpforall)},
          {"viseen", num(e.viseen)},
          {"viunmatched", num(e.viunmatched)},
          {"qviseen", num(e.qviseen)},
          {"bilevel", num(e.isbilevel)},
          {"equilibrium", num(e.isequilibrium)},
          {"nonlogicnl", num(e.hasnonlogicnl)},
          {"parstepstar", num(e.parstepstar)},
          {"modeltype", num(e.modeltype)},
          {"implvarseen", num(e.implvarseen)},
          {"agentkeyseen", num(e.agentkeyseen)},
          {"visolclosed", num(e.visolclosed)}});
  // thetacount is a namespace-level array rather than a record field; each entry is written with a
  // leading blank.
  std::string theta;
  for (std::int32_t t : empdata::thetacount) theta += " " + num(t);
  out += "thetacount" + theta + "\n";
  out += "disjbytype " + num(e.disjbytype[0]) + " " + num(e.disjbytype[1]) + " " +
         num(e.disjbytype[2]) + " " + num(e.disjbytype[3]) + "\n";
  // With allocated zero only the summary lines are written; none of the per-row, per-column or
  // per-agent arrays, the implicit groups, the defaults or the disjunctions are read.
  if (e.allocated == 0) return out;
  // Rows run from 1 to numrows, and row r's parameters are fetched through empparval(r, k) for k
  // from 1 to thetanpar[r]; a row with no parameters prints "params=()".
  for (std::int32_t r = 1; r <= e.numrows; ++r) {
    std::string params = "(";
    for (std::int32_t k = 1; k <= e.thetanpar[r]; ++k)
      params += (k > 1 ? "," : "") + num(empdata::empparval(r, k));
    // parstepmark is indexed from zero (r - 1), unlike the other row arrays; parstepmark and
    // logiccount may be null, and a null array prints "-".
    fields(out, "row " + num(r),
           {{"flip", num(e.flip[r])},
            {"dualcol", num(e.dualcolofrow[r])},
            {"vivar", num(e.vivarofrow[r])},
            {"implgroup", num(e.implgrouprow[r])},
            {"agent", num(e.agentofrow[r])},
            {"theta", num(e.thetafunc[r])},
            {"weight", num(e.thetaweight[r])},
            {"params", params + ")"},
            {"parstep", e.parstepmark != nullptr ? num(e.parstepmark[r - 1]) : "-"},
            {"logic", e.logiccount != nullptr ? num(e.logiccount[r]) : "-"},
            {"sharers", ints(e.rowagents[r])},
            {"flips", ints(e.rowagentflips[r])}});
  }
  // Columns run from 1 to numcols; a null disjofcol prints "-" for every column.
  for (std::int32_t c = 1; c <= e.numcols; ++c) {
    fields(out, "col " + num(c),
           {{"dualrow", num(e.dualrowofcol[c])},
            {"virow", num(e.virowofcol[c])},
            {"qvipar", num(e.qviparofcol[c])},
            {"qviorig", num(e.qviorigofpar[c])},
            {"implgroup", num(e.implgroupcol[c])},
            {"implcoef", num(e.implcoef[c])},
            {"agent", num(e.agentofcol[c])},
            {"disj", e.disjofcol != nullptr ? num(e.disjofcol[c]) : "-"}});
  }
  for (std::int32_t a = 1; a <= e.numagents; ++a) {
    fields(out, "agent " + num(a),
           {{"type", num(e.agenttype[a])},
            {"follower", num(e.agentfollower[a])},
            {"star", num(e.agentstar[a])},
            {"objvar", num(e.agentobjvar[a])},
            {"objrow", num(e.agentobjrow[a])},
            {"objcoef", num(e.agentobjcoef[a])},
            {"implobj", ints(e.agentimplobj[a])},
            {"rows", ints(e.agentrows[a])}});
  }
  // The implicit groups are a zero-based list but are printed numbered from 1; a null list prints
  // no group.
  for (std::int32_t g = 0; e.impllist != nullptr && g < e.impllist->count(); ++g) {
    const auto* rec = static_cast<const empdata::timplvarrec*>(e.impllist->get(g));
    fields(out, "implgroup " + num(g + 1),
           {{"kind", num(rec->kind)},
            {"vars", ints(rec->vars)},
            {"rows", ints(rec->rows)},
            {"agents", ints(rec->agents)},
            {"varagents", lists(rec->varagents)},
            {"others", ints(rec->othercols)},
            {"rowvars", lists(rec->rowvars)},
            {"rowvarsnl", lists(rec->rowvarsnl)},
            {"rowothers", lists(rec->rowothers)}});
  }
  // The defaults and the disjunctions come from the separate record myemp_ep points to, not from
  // myemp.
  empdata::tempdata& ep = *empdata::myemp_ep;
  fields(out, "defaults",
         {{"type", num(ep.deftype)},
          {"int", num(ep.defint)},
          {"bigm", num(ep.defbigm)},
          {"eps", num(ep.defeps)},
          {"ndefbigm", num(ep.ndefbigm)},
          {"ndefbigmeps", num(ep.ndefbigmeps)},
          {"ndefchullbig", num(ep.ndefchullbig)},
          {"ndefchulleps", num(ep.ndefchulleps)}});
  // Disjunctions and their terms are both numbered from 1, and each term is fetched through
  // ep.term(d, t).
  for (std::int32_t d = 1; d <= ep.getnumdisj(); ++d) {
    const empdata::tdisjrec* rec = ep.disj(d);
    fields(out, "disj " + num(d),
           {{"type", num(rec->type)},
            {"int", num(rec->intset)},
            {"bigm", num(rec->bigm)},
            {"eps", num(rec->eps)},
            {"indicator", num(rec->indicator)}});
    for (std::int32_t t = 1; t <= rec->terms->count(); ++t) {
      const empdata::ttermrec* term = ep.term(d, t);
      std::string equs = "(";
      for (std::int32_t k = 0; k < term->equs->count(); ++k) {
        const auto* q = static_cast<const empdata::tequrec*>(term->equs->get(k));
        // Each equation prints as row@dotl, so two equations give, for example, "(3@1,4@0)".
        equs += (k ? "," : "") + num(q->row) + "@" + num(q->dotl);
      }
      fields(out, "  term " + num(t), {{"var", num(term->var)}, {"equs", equs + ")"}});
    }
  }
  return out;
}

// The result and message line is written even when readfile fails, followed by whatever items were
// read.
std::string dumpitems(std::string_view empfile) {
  empreader::templist items;
  q5rt::sstr msg;
  const bool ok = items.readfile(empfile, msg);
  std::string out =
      std::string("result ") + (ok ? "true" : "false") + "\nmessage " + msg.str() + "\n";
  for (std::int32_t n = 1; n <= items.count(); ++n) {
    q5rt::sstr name;
    std::int32_t dim = 0, line = 0;
    double value = 0;
    // Each item is fetched twice, by getitemx into raw and by getitem into stripped; the return
    // values are ignored, and name, dim, line and value end up as the second call set them.
    q5rt::sstr raw[empreader::maxindices], stripped[empreader::maxindices];
    (void)items.getitemx(n, name, dim, line, raw, value);
    (void)items.getitem(n, name, dim, line, stripped, value);
    std::string asread, plain;
    // Clamping dim to maxindices keeps the loop inside the two fixed-size arrays when an item
    // reports more indices.
    for (std::int32_t k = 0; k < std::min(dim, empreader::maxindices); ++k) {
      asread += (k ? "," : "") + raw[k].str();
      plain += (k ? "," : "") + stripped[k].str();
    }
    out += "item " + num(n) + ": name=" + name.str() + " indices=(" + asread + ") stripped=(" +
           plain + ") dim=" + num(dim) + " line=" + num(line) + " value=" + num(value) + "\n";
  }
  return out;
}

}  // namespace empmodel
