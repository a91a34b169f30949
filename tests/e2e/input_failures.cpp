/*
 * Builds a table of failing runs, each pairing a setup text and a FastEcho file with the error
 * expected, the last note before it and the output lines already written. Setup texts are joined
 * from the constants below or spelled out in the row, while FastEcho files come from the fetest
 * builders, some cut short afterwards. Inputs used by several rows, or needing steps to build, are
 * made first, and the returned list then combines them.
 */
#include "input_failures.h"

#include "sandbox.h"

namespace e2e {
namespace {

// Has no #groups or #order, so a row can append its own. It must stay above kFull, which is built
// from it at startup. Failures reads both, so it must not be called from another file's static
// initializer, which may run before they exist.
const std::string kBody = "#template\nA %areanum% %tag%\n#end\n#tail\n#end\n";
const std::string kFull = "#groups *\n" + kBody + "#order\n*\n#end\n";

std::string Fe(const std::vector<fetest::Area>& areas) { return FastEchoWith(areas); }
std::string FeSpec(fetest::FastEchoPlan plan) { return fetest::BuildFastEcho(plan); }

}  // namespace

// GoogleTest finds this by argument lookup, so it has to stay in namespace e2e; a failing row is
// then shown by its name instead of a dump of its bytes.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

std::vector<Failure> Failures() {
  const std::string one = Fe({EchoArea("ONE")});
  // Two areas let a row fail on the second after the first is written. With "* ABCDEFGH9", ONE
  // gets that nine character name, its successor ABCDEFGH10 has ten, and the run stops at TWO with
  // one line out.
  const std::string two = Fe({EchoArea("ONE"), EchoArea("TWO")});
  const std::string setup_note = "Reading vostel setup (vostel.cfg)";
  const std::string area_note = "1 good areas readed in memory";
  // The "same file" row expects this note too, yet stays kBeforeOutput: the note precedes the
  // check, and nothing is written.
  const std::string saving = "Saving MAXIMUS area configuration (out.ctl)";
  fetest::FastEchoPlan zero;
  zero.area_count = 0;
  // The row itself shortens this file, to 4644 + 10 + 2 = 4656 bytes, and expects the failure
  // after the revision note.
  fetest::FastEchoPlan cut_ext;
  cut_ext.areas = {EchoArea("ONE")};
  cut_ext.extensions = {{1, 4}};
  cut_ext.extension_size = 50;
  // Cut by the builder through its plan; the area list must still be found before reading it
  // fails.
  fetest::FastEchoPlan cut_area;
  cut_area.areas = {EchoArea("ONE")};
  cut_area.cut = 4644 + 100;
  // Placed second in its row, so ONE's line is already written when type 9 raises the error.
  fetest::Area high_type = EchoArea("TYPED");
  high_type.type = 9;
  // Counted as passThru in the expected note, while ONE, left out by "#groups B", is not counted
  // at all.
  fetest::Area passthru = EchoArea("PASS");
  passthru.storage = 7;
  // Two of these and a third line of 46 characters make 1001 + 1001 + 47 = 2049 characters with
  // line feeds; the order row omits the last feed.
  std::string long_line(1000, 'x');
  std::string exc_block = "X";
  // The closing backslash continues the line, so all additions belong to the one mask X.
  for (int i = 0; i < 4; ++i) exc_block += " +[" + std::string(1000, 'e') + "] \\\n";
  const std::string action_msg =
      "action must be one of: '+' (add),\n\t\t\t\t     '*' (replace end),\n\t\t\t\t     '$' "
      "(replace all),\n\t\t\t\t     '-' (delete)\nline: ; two";

  // Fields are positional: a row giving args must also spell out stage and written.
  return {
      {"setup missing",
       kFull,
       one,
       "cannot open my config file (missing.cfg)",
       "Reading vostel setup (missing.cfg)",
       Stage::kBeforeOutput,
       "",
       {"-cmissing.cfg", "fe.cfg", "out.ctl"}},
      {"no default", "#groups *\n", one, "default template or tail not defined", setup_note},
      {"misplaced end", "\n#end\n", one, "(on config line 2): misplaced statement (#end)",
       setup_note},
      {"unknown command", "#tmplate\n", one, "(on config line 1): unknown command (#tmplate)",
       setup_note},
      {"access group", "#access\n", one, "(on config line 1): bad group id (#access)", setup_note},
      {"access level", "#access A\n", one,
       "(on config line 1): access level not specified (#access A)", setup_note},
      {"groups", "#groups 7\n", one, "(on config line 1): group id missing or invalid (#groups 7)",
       setup_note},
      {"slot header", "#tail A?B\n", one, "bad group id '?B'", setup_note},
      {"slot full",
       "#template\n" + long_line + "\n" + long_line + "\n" + std::string(46, 'y') + "\n", one,
       "group template/tail too long", setup_note},
      {"order full",
       kBody + "#order\n" + long_line + "\n" + long_line + "\n" + std::string(46, 'o'), one,
       "order list too long", setup_note},
      {"exceptions full", kBody + "#exceptions\n" + exc_block + "+[" + std::string(82, 'f') + "]\n",
       one, "exceptions too long", setup_note},
      {"misplaced percent", "#template\n50%\n", one, "misplaced '%'", setup_note},
      {"unknown token", "#tail\nName %tga% here\n", one, "unknown token (tga% here)", setup_note},
      {"action", kBody + "#exceptions\nM ; two\n", one, action_msg, setup_note},
      {"bracket", kBody + "#exceptions\nM +x\n", one,
       "exception line must be in '[]', '{}', or '()'\n\tline: x", setup_note},
      {"empty entry", kBody + "#exceptions\nM +[]\n", one, "internal error #7 ({}()[])",
       setup_note},
      {"fastecho missing",
       kFull,
       "",
       "FASTECHO config not found",
       "Reading FASTECHO configuration file (nofile.cfg)",
       Stage::kBeforeOutput,
       "",
       {"-dr", "nofile.cfg", "out.ctl"}},
      {"short header", kFull, one.substr(0, 100), "config file corrupted",
       "Reading FASTECHO configuration file (fe.cfg)"},
      {"no areas", kFull, FeSpec(zero), "no areas defined",
       "Reading FASTECHO configuration file (fe.cfg)"},
      {"cut extension", kFull, FeSpec(cut_ext).substr(0, 4644 + 10 + 2), "config file corrupted",
       "Fastecho configuration revision 6"},
      {"cut area", kFull, FeSpec(cut_area), "unable to read areas",
       "Area list found at offset 1224 (1 areas)"},
      {"nothing kept", "#groups B\n" + kBody + "#order\n*\n", Fe({EchoArea("ONE"), passthru}),
       "no areas to process!", "0 good areas readed in memory, 1 passThru areas ignored"},
      {"same file",
       kFull,
       one,
       "output file is the same as an input file (fe.cfg)",
       "Saving MAXIMUS area configuration (fe.cfg)",
       Stage::kBeforeOutput,
       "",
       {"-dr", "fe.cfg", "fe.cfg"}},
      {"name missing", "#groups *\n" + kBody + "#order\n@O*\n*\n", one,
       "area name missing for [@O*]", saving, Stage::kWritingOutput, ""},
      {"name too long", "#groups *\n" + kBody + "#order\nONE\nTWO ABCDEFGHIJ\n", two,
       "area name too long [9 chars max] for [TWO]", saving, Stage::kWritingOutput, "A 1 ONE\n"},
      {"successor too long", "#groups *\n" + kBody + "#order\n* ABCDEFGH9\n", two,
       "area name too long [9 chars max] for [ABCDEFGH10]", saving, Stage::kWritingOutput,
       "A ABCDEFGH9 ONE\n"},
      {"name used", "#groups *\n" + kBody + "#order\nONE\nTWO 1\n", two,
       "area name 1 [TWO] already used in [ONE]", saving, Stage::kWritingOutput, "A 1 ONE\n"},
      {"area type", "#groups *\n#template\n%tag% %areatype%\n#end\n#tail\n#end\n#order\n*\n",
       Fe({EchoArea("ONE"), high_type}), "internal error #3 (AT_XXX)", saving,
       Stage::kWritingOutput, "ONE echomail\n"},
      {"bad key", kFull + "#exceptions\nTWO -[50%|x]\n", two, "misplaced '%'", saving,
       Stage::kWritingOutput, "A 1 ONE\n"},
      {"bad added line", kFull + "#exceptions\nTWO +[%nope%]\n", two, "unknown token (nope%)",
       saving, Stage::kWritingOutput, "A 1 ONE\nA 2 TWO\n"},
  };
}

}  // namespace e2e
