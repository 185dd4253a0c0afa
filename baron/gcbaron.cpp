// The BARON translation: the run state and the preparation's frame.
#include "baron/gcbaron.h"

#include <string>

#include "frame/q5utils.h"
#include "instance/gcdata.h"

namespace gcbaron {

// Resets the shared BARON run state, snapshots the model's column bounds and restores them around
// the dot options, and logs then removes files whose write failed.
void trunstate::reset() {
  *this = trunstate{};
  ctvnew::mathnewrecinit(mnrec);
}

void savedbounds::take() {
  lower = gcdata::mymodel.collower;
  upper = gcdata::mymodel.colupper;
}

void savedbounds::restore() const {
  gcdata::mymodel.collower = lower;
  gcdata::mymodel.colupper = upper;
}

void writefailed(std::string_view name, int rc, const q5utils::nameview& written) {
  std::string text = "*** Could not write \"";
  text.append(name).append("\": ").append(q5rt::syserrortext(rc));
  gcdata::gclogstat(text);
  (void)q5utils::q5removewritten(name, written);
}

namespace {
void startup() { state.reset(); }
// Registers startup with no closing step, so state starts from its defaults when the unit starts.
q5rt::unit_registration reg{"gcbaron", &startup, nullptr};
}  // namespace

}  // namespace gcbaron
