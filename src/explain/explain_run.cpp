#include "explain/explain_run.h"

#include <algorithm>

#include "base/fatal.h"
#include "explain/against_run.h"
#include "explain/area_table.h"
#include "explain/control_report.h"
#include "explain/explain_options.h"
#include "explain/json_output.h"
#include "explain/text_table.h"
#include "explain/tsv_output.h"
#include "fastecho/area_reader.h"
#include "fastecho/header.h"
#include "rt/file.h"
#include "rt/text_file.h"
#include "rt/whole_file.h"
#include "setup/setup_reader.h"

namespace vostel {
namespace {

// Whether the file's lines end in LF alone: it holds a line feed, and none
// after a carriage return.
bool EndsLinesInLfAlone(const std::string& path) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  return bytes && bytes->find('\n') != std::string::npos &&
         bytes->find("\r\n") == std::string::npos;
}

// The last part of a path, as the compiler names the file it reads.
std::string_view BaseName(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\:");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A name that an Include line gives, found as the compiler finds it: from
// the directory it runs in unless the name starts at a root or a drive.
std::string IncludePath(const std::string& workdir, std::string_view name) {
  bool rooted =
      (!name.empty() && (name[0] == '/' || name[0] == '\\')) || (name.size() > 1 && name[1] == ':');
  if (rooted || workdir.empty()) return std::string(name);
  return workdir + "/" + std::string(name);
}

// A path written plainly, so that one file named in two ways gives one
// path: "." parts and repeated delimiters taken out, "x/.." where x is a
// name; the delimiters as "/".
std::string Plain(std::string_view path) {
  bool rooted = !path.empty() && (path[0] == '/' || path[0] == '\\');
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    std::string_view part = path.substr(start, i - start);
    start = i + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  std::string plain = rooted ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) plain += '/';
    plain += parts[i];
  }
  return plain;
}

int RunControl(const ExplainOptions& options, Console& console) {
  const std::string& path = *options.control_path;
  ExplainFormat format = options.format;
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) FatalError("cannot open the control file (%s)", path);
  bytes->shrink_to_fit();  // kept whole while it is checked: no room to spare
  ControlReadOptions read;
  read.file_name = std::string(BaseName(path));
  std::string workdir =
      options.workdir.value_or(std::string(path.substr(0, path.size() - BaseName(path).size())));
  while (workdir.size() > 1 && (workdir.back() == '/' || workdir.back() == '\\')) {
    workdir.pop_back();
  }
  read.path = Plain(path);
  read.open_include = [&workdir](std::string_view name) -> std::optional<IncludedFile> {
    std::string found = IncludePath(workdir, name);
    std::optional<std::string> included = ReadWholeFile(found);
    if (!included) return std::nullopt;
    return IncludedFile{Plain(found), std::move(*included)};
  };
  ControlFile file(std::move(*bytes), read);
  std::vector<FileWarning> warnings = CheckControlFile(file);
  OutTextOrFatal(console, FormatControlReport(path, file, warnings, format));
  bool warned = std::any_of(warnings.begin(), warnings.end(), [](const FileWarning& w) {
    return w.warning.kind == FindingClass::kWarning;
  });
  return warned ? kExplainWarnings : kExplainOk;
}

}  // namespace

int RunExplain(const std::vector<std::string>& args, Console& console,
               std::optional<unsigned> terminal_width) {
  std::optional<std::string> setup_path;
  try {
    return WithFaultsAsFatal([&] {
      ExplainOptions options = ParseExplainCommandLine(args);
      if (options.help) {
        OutTextOrFatal(console, ExplainHelpText());
        return kExplainOk;
      }
      if (options.version) {
        OutTextOrFatal(console, ExplainVersionText());
        return kExplainOk;
      }
      if (options.control_path) return RunControl(options, console);
      // The phases of vostel up to the output file, in its order, so that
      // the first error is the one vostel reports.
      NullConsole quiet;
      OptionFlags flags;
      std::optional<Setup> setup;
      if (options.setup_path) {
        setup_path = options.setup_path;
        TextFileTable text_files;
        setup = ReadSetup(*options.setup_path, flags, quiet, text_files);
        if (options.against_path) return RunAgainst(*setup, options, console);
      }
      File fastecho = OpenFastEchoFile(options.fastecho_path, quiet);
      FileSource source(fastecho);
      FastEchoHeader header = ReadFastEchoHeader(source, quiet);
      AreaTable table(ReadEveryAreaRecord(source, header), std::move(setup));
      switch (options.format) {
        case ExplainFormat::kTsv:
          OutTextOrFatal(console, FormatTsv(table));
          break;
        case ExplainFormat::kJson:
          OutTextOrFatal(console, FormatJson(table));
          break;
        case ExplainFormat::kText:
          OutTextOrFatal(console,
                         FormatText(table, options.width ? options.width : terminal_width));
          break;
      }
      return table.warning_count() == 0 ? kExplainOk : kExplainWarnings;
    });
  } catch (const Fatal& error) {
    console.Err("vostel-explain error: %s\n", error.message());
    // A setup file edited on a system whose lines end in LF alone is read as
    // long lines; say so after whatever error that gave.
    if (setup_path && EndsLinesInLfAlone(*setup_path)) {
      console.Err(
          "the setup file's lines end in LF alone; vostel reads only CR LF as a line end "
          "(convert it with unix2dos)\n");
    }
    return kExplainError;
  }
}

}  // namespace vostel
