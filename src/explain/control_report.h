// The explanation of a control file checked by itself (--control): how many
// areas the Maximus compiler compiles from it and each warning at its line,
// with the area it belongs to, in the three output forms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "explain/explain_options.h"
#include "explain/maximus_checks.h"
#include "maximus/control_file.h"

namespace vostel {

// The output for `file`, read from the file named `name`, and its warnings.
std::string FormatControlReport(std::string_view name, const ControlFile& file,
                                const std::vector<FileWarning>& warnings, ExplainFormat format);

}  // namespace vostel
