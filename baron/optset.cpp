// The option-set implementation shared by BARON's and the conversion option set.
#include "baron/optset.h"

#include <cmath>
#include <limits>
#include <string>

#include "frame/q5text.h"
#include "instance/gcdata.h"

namespace optset {

// Rounds with std::round and clamps to the int32 range: 2.5 gives 3, -2.5 gives -3, 3e9 gives
// 2147483647.
std::int32_t roundint(double value) {
  const double r = std::round(value);  // half away from zero
  // The comparison is negated so that NaN, which compares false, also yields the minimum.
  if (!(r >= std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (r > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

std::int32_t toptset::number(std::uint8_t index) const {
  // An index past the set's table yields number 0, which is passed on unchanged to the library
  // calls.
  return index < desc_.namemap.size() ? desc_.namemap[index] : 0;
}

std::int32_t toptset::datatypenr(std::int32_t nr) const {
  // Only the data type is used; if optgetinfonr leaves it unset it stays 0, which matches no
  // datatype and so reads as another type.
  std::int32_t defined = 0, recent = 0, ref = 0, type = 0, opttype = 0, subtype = 0;
  (void)options_->optgetinfonr(nr, defined, recent, ref, type, opttype, subtype);
  return type;
}

q5rt::sstr toptset::getoptname(std::uint8_t index) const {
  q5rt::sstr name;
  (void)options_->optgetnamenr(number(index), name);
  return name;
}

q5rt::sstr toptset::getopttext(std::uint8_t index) const {
  q5rt::sstr name, text;
  (void)options_->optgethelpnr(number(index), name, text);
  return text;
}

bool toptset::getdefined(std::uint8_t index) const {
  std::int32_t state = 0;
  (void)options_->optgetdefinednr(number(index), state);
  // States 1 and 3 count as defined here, and 2 and 3 in getdefined2, so state 3 marks both values
  // defined.
  return state == 1 || state == 3;
}

bool toptset::getdefined2(std::uint8_t index) const {
  std::int32_t state = 0;
  (void)options_->optgetdefinednr(number(index), state);
  return state == 2 || state == 3;
}

valuekind toptset::gettype(std::uint8_t index) const {
  switch (datatypenr(number(index))) {
    case typeint:
    case typedbl:
      return valuenumber;
    case typestr:
      return valuetext;
    default:
      return valueother;
  }
}

std::int32_t toptset::getgroup(std::uint8_t index) const {
  std::int32_t g = options_->optgetoptgroupnr(number(index));
  // A negative group is taken as 0; the result is what optgetgroupgrpnr gives for it, less one.
  if (g < 0) g = 0;
  return options_->optgetgroupgrpnr(g) - 1;
}

double toptset::value(std::int32_t nr, bool second) const {
  switch (datatypenr(nr)) {
    // The second flag selects the option's second value; a failed read leaves v at 0.
    case typeint: {
      std::int32_t v = 0;
      (void)(second ? options_->optgetint2nr(nr, v) : options_->optgetintnr(nr, v));
      return v;
    }
    case typedbl: {
      double v = 0;
      (void)(second ? options_->optgetdbl2nr(nr, v) : options_->optgetdblnr(nr, v));
      return v;
    }
    default:
      // Text and other types read as 0.
      return 0;
  }
}

void toptset::setvalue(std::int32_t nr, double value, bool second) {
  // Integer options take roundint of the value, so 7.5 stores 8; for types other than integer or
  // double the call does nothing.
  switch (datatypenr(nr)) {
    case typeint:
      (void)(second ? options_->optsetint2nr(nr, roundint(value))
                    : options_->optsetintnr(nr, roundint(value)));
      break;
    case typedbl:
      (void)(second ? options_->optsetdbl2nr(nr, value) : options_->optsetdblnr(nr, value));
      break;
    default:
      break;
  }
}

double toptset::getnumber(std::uint8_t index) const { return value(number(index), false); }
void toptset::setnumbernr(std::int32_t nr, double v) { setvalue(nr, v, false); }
void toptset::setnumber(std::uint8_t index, double v) { setvalue(number(index), v, false); }
double toptset::getnumber2(std::uint8_t index) const { return value(number(index), true); }
void toptset::setnumber2(std::uint8_t index, double v) { setvalue(number(index), v, true); }

void toptset::setdefined(std::uint8_t index, bool defined) {
  const std::int32_t nr = number(index);
  if (!defined) {
    (void)options_->optresetnr(nr);
    return;
  }
  // Defining an undefined option writes its current value back to itself, so the set marks it
  // defined without changing it; an option already defined is left alone.
  if (getdefined(index)) return;
  switch (datatypenr(nr)) {
    case typeint:
    case typedbl:
      setnumber(index, getnumber(index));
      break;
    case typestr:
      setactual(index, getactual(index));
      break;
    // Options of other types cannot be marked defined this way.
    default:
      break;
  }
}

q5rt::sstr toptset::getactual(std::uint8_t index) const {
  q5rt::sstr value;
  const std::int32_t nr = number(index);
  // A non-text option reads as the empty text.
  if (datatypenr(nr) == typestr) (void)options_->optgetstrnr(nr, value);
  return value;
}

void toptset::setactual(std::uint8_t index, std::string_view value) {
  const std::int32_t nr = number(index);
  if (datatypenr(nr) == typestr) (void)options_->optsetstrnr(nr, q5rt::sstr::cut(value));
}

std::int32_t toptset::optstrcount(std::uint8_t index) const {
  // The list is found by the option's name, not its number.
  return options_->optlistcountstr(getoptname(index));
}

q5rt::sstr toptset::optstrvalue(std::uint8_t index, std::int32_t position) const {
  q5rt::sstr value;
  (void)options_->optreadfromliststr(getoptname(index), position, value);
  return value;
}

char toptset::opttypeid(std::uint8_t index) const {
  switch (datatypenr(number(index))) {
    case typeint:
      return 'I';
    case typedbl:
      return 'D';
    case typestr:
      return 'S';
    default:
      return 'X';
  }
}

std::int32_t toptset::optref(std::uint8_t index) const {
  std::int32_t defined = 0, recent = 0, ref = 0, type = 0, opttype = 0, subtype = 0;
  (void)options_->optgetinfonr(number(index), defined, recent, ref, type, opttype, subtype);
  return ref;
}

std::int32_t toptset::optreporterrors() {
  const std::int32_t count = options_->doptmessagecount();
  // Messages are numbered from 1; each goes to the log before all are cleared, so the next call
  // counts only new ones.
  for (std::int32_t k = 1; k <= count; ++k) {
    q5rt::sstr text;
    std::int32_t type = 0;
    options_->optgetmessage(k, text, type);
    gcdata::gclogstat(text);
  }
  options_->optclearmessages();
  return count;
}

std::string toptset::definitionfile() const {
  // No separator is added between the system directory and deffile.
  std::string name(gcdata::mymodel.sysdir.view());
  return name.append(desc_.deffile);
}

std::int32_t toptset::optdefine() {
  // The option library takes the name as a short string: a longer one would be cut to
  // another file's name (at 255 characters the system folder itself).
  const std::string name = definitionfile();
  if (name.size() > q5rt::sstr::capacity) {
    // The reason first: the log cuts long lines.
    std::string text = "*** Cannot read definition file, its name of ";
    text.append(std::to_string(name.size()))
        .append(" characters is longer than the 255 possible: \"")
        .append(name)
        .append("\"");
    gcdata::gclogstat(text);
    return 1;
  }
  (void)options_->optreaddefinition(q5rt::sstr::cut(name));
  // The definition read's own result is ignored; its problems arrive as the messages counted here.
  return optreporterrors();
}

std::int32_t toptset::optreadoptions() {
  // With no option file asked for, nothing is read or logged and the count is 0.
  if (gcdata::mymodel.useoptfile == 0) return 0;
  // Echo and the end-of-line setting are both switched on before the file is read.
  gcdata::gclogstat("--- Using Option File");
  (void)options_->optechoset(1);
  (void)options_->opteolonlyset(1);
  (void)options_->optreadparameterfile(gcdata::mymodel.optfile);
  return optreporterrors();
}

std::int32_t toptset::optdotcount() const {
  std::int32_t errors = 0;
  // The error count that optdotoptcount fills is discarded.
  return options_->optdotoptcount(errors);
}

std::unique_ptr<optdodef::tzlmoptions> createoptions(std::string_view unitname,
                                                     q5rt::sstr& apierrormsg) {
  apierrormsg.clear();
  auto options = std::make_unique<optdodef::tzlmoptions>(apierrormsg);
  // Success is judged by an empty error message from the constructor, not by the pointer.
  if (apierrormsg.empty()) return options;
  auto& out = q5rt::output();
  out.writeln("***");
  out.writeln(q5rt::concat("*** Could not create option object: ", apierrormsg));
  out.writeln("*** We have to halt this program");
  out.writeln(q5rt::concat("*** Message originated in ", unitname));
  out.writeln("***");
  // The output is flushed so the five lines appear before the program halts.
  out.flush();
  q5rt::halt(1);
}

}  // namespace optset
