// The switches of the command line, read by the setup reader (the listings),
// the FastEcho reader and the writer (the notices), and the driver (-k).
#pragma once

namespace vostel {

struct OptionFlags {
  bool show_setup = false;       // -ds
  bool show_order = false;       // -do
  bool show_exceptions = false;  // -de
  bool quiet_not_found = false;  // -dr
  bool quiet_skipped = false;    // -dt
  bool kill_output = false;      // -k
};

}  // namespace vostel
