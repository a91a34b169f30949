/*
 * Reads a setup text as a small state machine: the open section decides which handler gets a line,
 * and only outside a section is the first word looked up as a command. Section lines go to the
 * slot, order or exception code, which fills the one Setup that is returned. ReadSetup wraps this
 * for a named file and adds the file's id.
 */
#include "setup/setup_reader.h"

#include "base/fatal.h"
#include "base/keyword.h"
#include "setup/access_groups.h"
#include "setup/exception_reader.h"
#include "setup/order_list.h"
#include "setup/slots.h"

namespace vostel {
namespace {

constexpr std::string_view kSetupCommands[] = {"#template", "#access",     "#groups",
                                               "#order",    "#exceptions", "#tail"};
// The values follow the order of kSetupCommands, counted from 1, because the result of FindKeyword
// is switched on directly and 0 means no match. A new command needs its place in both.
enum Command : unsigned {
  CMD_TEMPLATE = 1,
  CMD_ACCESS,
  CMD_GROUPS,
  CMD_ORDER,
  CMD_EXCEPTIONS,
  CMD_TAIL,
};

enum class Section { kNone, kSlots, kOrder, kExceptions };

}  // namespace

Setup InitSetupDefaults() {
  Setup setup;
  setup.access.fill("sysop");
  return setup;
}

Setup ReadSetupText(TextReader& reader, const OptionFlags& flags, Console& console) {
  Setup setup = InitSetupDefaults();
  ExceptionReader exceptions(setup.exceptions, flags.show_exceptions, console);
  Section section = Section::kNone;
  SlotSelection selection;
  std::string line;
  // A line over the limit arrives in pieces, and each piece counts as a line here.
  for (std::uint64_t line_number = 1; reader.ReadLine(kSetupLineLimit, line) >= 0; ++line_number) {
    // A NUL byte ends the line's text.
    std::string_view copy = std::string_view(line).substr(0, line.find('\0'));
    WordSplitter words(copy);
    std::optional<std::string_view> first = words.Next();
    // Tested before the line goes to a section's handler, so that "#end" closes every kind of
    // section and is never stored as text.
    if (first && EqualsIgnoringCase(*first, "#end")) {
      if (section == Section::kNone) SetupLineError(line_number, "misplaced statement", "#end");
      if (section == Section::kExceptions) exceptions.EndSection();
      section = Section::kNone;
      continue;
    }
    switch (section) {
      case Section::kSlots:
        StoreSlotLine(selection, copy, flags.show_setup, console);
        continue;
      case Section::kOrder:
        if (StoreOrderLine(setup.order_list, copy, flags.show_order, console)) {
          // Pushed only when the line was stored, which keeps this vector in step with the strings
          // of order_list.
          setup.order_line_numbers.push_back(line_number);
        }
        continue;
      case Section::kExceptions:
        exceptions.ParseExceptionLine(copy);
        continue;
      case Section::kNone:
        break;
    }
    if (!first || first->front() == ';') continue;
    switch (FindKeyword(*first, kSetupCommands)) {
      case 0:
        // No break follows, so SetupLineError must not return; otherwise an unknown word would
        // open a template section.
        SetupLineError(line_number, "unknown command", *first);
      case CMD_TEMPLATE:
        selection = BeginSlotSection(setup.templates, words);
        section = Section::kSlots;
        break;
      case CMD_ACCESS:
        switch (SetAccess(setup, words)) {
          case 1:
            SetupLineError(line_number, "bad group id", copy);
          case 2:
            SetupLineError(line_number, "access level not specified", copy);
          default:
            break;
        }
        break;
      case CMD_GROUPS:
        if (AddGroups(setup, words.Next()) != 0) {
          SetupLineError(line_number, "group id missing or invalid", copy);
        }
        break;
      case CMD_ORDER:
        section = Section::kOrder;
        break;
      case CMD_EXCEPTIONS:
        section = Section::kExceptions;
        break;
      case CMD_TAIL:
        selection = BeginSlotSection(setup.tails, words);
        section = Section::kSlots;
        break;
      default:
        InternalError(6, "CMD_XX");
    }
  }
  // The text may end inside a section, and a continued block would then be lost without this call.
  if (section == Section::kExceptions) exceptions.EndSection();
  if (!setup.templates.slots[0] || !setup.tails.slots[0]) {
    FatalError("default template or tail not defined");
  }
  return setup;
}

Setup ReadSetup(const std::string& name, const OptionFlags& flags, Console& console,
                TextFileTable& files) {
  console.Out("Reading vostel setup (%s)\n", name);
  TextFile* file = files.OpenTextFile(name);
  if (file == nullptr) FatalError("cannot open my config file (%s)", name);
  Setup setup = ReadSetupText(*file->reader, flags, console);
  setup.file_id = file->id;
  files.CloseTextFile(file);
  return setup;
}

}  // namespace vostel
