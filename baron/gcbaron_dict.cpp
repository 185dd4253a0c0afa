// The model's dictionary for the names of rows and columns in the result reader's lines.
#include "baron/gcbaron_dict.h"

#include "instance/gcdata.h"

namespace gcbaron {

using gcdata::gclogstat;

// Loads the model's dictionary file into a dictionary reader and builds printable row and column
// names from it. loaddict logs two lines and returns null when either the library or the file
// cannot be loaded. dictname asks the reader for a row's or column's symbol and labels.
std::unique_ptr<dctmdodef::tdctreader> loaddict() {
  q5rt::sstr msg;
  auto dict = std::make_unique<dctmdodef::tdctreader>(msg);
  if (!msg.empty()) {
    gclogstat("*** Could not load dictionary library. Skipping all vrk options");
    gclogstat(q5rt::concat("*** MSG: ", msg));
    return nullptr;
  }
  const q5rt::sstr file = gcdata::mymodel.dictfile;
  if (dict->dctloadex(file, msg) != 0) {
    gclogstat(q5rt::concat("*** Could not open dictfile ", file, " Skipping all vrk options"));
    gclogstat(q5rt::concat("*** ", msg));
    return nullptr;
  }
  return dict;
}

q5rt::sstr dictname(dctmdodef::tdctreader& dict, bool isrow, std::int32_t index) {
  std::int32_t sym = 0, dim = 0;
  std::int32_t uels[20] = {};
  // index is 1-based here; the reader takes it 0-based.
  const int found = isrow ? dict.dctrowuels(index - 1, sym, uels, dim)
                          : dict.dctcoluels(index - 1, sym, uels, dim);
  q5rt::sstr text;
  if (found != 0 || dict.dctsymname(sym, text) != 0) return {};
  if (dim <= 0) return text;
  text.append_cut("(");
  // At most 20 labels fit in uels, so longer dimensions are cut at 20.
  for (std::int32_t k = 0; k < dim && k < 20; ++k) {
    char quote = ' ';
    q5rt::sstr label;
    (void)dict.dctuellabel(uels[k], &quote, label);
    if (k > 0) text.append_cut(",");
    // A label's quote character, when it is not a blank, is written on both sides of the label.
    if (quote != ' ') text.append_cut(std::string_view(&quote, 1));
    text.append_cut(label);
    if (quote != ' ') text.append_cut(std::string_view(&quote, 1));
  }
  text.append_cut(")");
  return text;
}

}  // namespace gcbaron
