// Exceptions at output: the one block whose mask fits an area's tag best, the
// filter that its keys apply to template and tail lines, and the lines that
// it adds after the template lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/line_sink.h"
#include "setup/setup.h"
#include "writer/template_expand.h"

namespace vostel {

// The block with the highest literal count for `tag`, the first on ties;
// none when no block's mask matches.
const ExceptionBlock* SelectExceptionBlock(const std::vector<ExceptionBlock>& blocks,
                                           std::string_view tag);

// The position of the first separator of an entry's text: a "|" that is not
// its first byte and does not follow a "%"; npos when there is none.
std::size_t FindSeparator(std::string_view text);

// With spaces, tabs and line feeds taken out of both, `key` is a leading part
// of `line`, ignoring the case of letters.
bool KeyMatches(std::string_view key, std::string_view line);

// True when a finished template or tail line is to be suppressed: the key of
// a "-", "*" or "$" entry, expanded for the area, matches it. Keys are
// expanded in entry order, up to the first that matches.
bool FilterExpandedLine(const ExceptionBlock& block, std::string_view line,
                        const ExpandContext& context);

// Expands and writes the lines that the block's "+", "*" and "$" entries add.
void WriteExceptionLines(const ExceptionBlock& block, const ExpandContext& context,
                         LineSink& output);

}  // namespace vostel
