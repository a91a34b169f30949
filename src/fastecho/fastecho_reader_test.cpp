/*
 * Checks how FastEcho files become areas: where the area list is found, how record bytes turn into
 * fields, and which areas are kept. Most tests alter a fetest::FastEchoPlan, build its bytes and
 * pass them to ReadAll, which reads the header first because that leaves the source at the first
 * area record. The expected console texts also fix which messages come before a fatal end. Record
 * layouts are checked on DecodeAreaRecord directly, and one test goes through a real file to reach
 * the buffered source.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "expect_fatal.h"
#include "fastecho/area_reader.h"
#include "fastecho/header.h"
#include "fastecho_builder.h"

namespace vostel {
namespace {

// What one run left behind. After a fatal end `out` closes with "FATAL " and the message, `areas`
// is empty, and `revision` is still 0 if the header was refused.
struct Read {
  std::string out;
  AreaList areas;
  std::uint16_t revision = 0;
};

// Reads the header and the areas of `bytes` as the program does.
Read ReadAll(const std::string& bytes, GroupMask included = kAllGroups, bool quiet = false) {
  MemorySource source(bytes);
  CaptureConsole console;
  Read r;
  try {
    FastEchoHeader header = ReadFastEchoHeader(source, console);
    r.revision = header.revision();
    r.areas = ReadFastEchoAreas(source, header, included, quiet, console);
  } catch (const Fatal& f) {
    // The console text stays in front, so that a test can tell a refusal before any output from
    // one after the revision or offset line.
    r.out = console.out() + "FATAL " + f.message();
    return r;
  }
  r.out = console.out();
  return r;
}

fetest::Area Squish(const std::string& tag, std::uint8_t group = 0) {
  fetest::Area a;
  a.tag = tag;
  a.group = group;
  return a;
}

// The offset adds up the header, the extension blocks and the nodes: 4644 + 0 + 3 * 256 = 5412,
// shown in hexadecimal as 1524.
TEST(FastEchoHeaderTest, OffsetExample) {
  fetest::FastEchoPlan plan;
  plan.node_count = 3;
  plan.node_size = 256;
  for (int i = 0; i < 12; ++i) plan.areas.push_back(Squish("A" + std::to_string(i)));
  Read r = ReadAll(fetest::BuildFastEcho(plan));
  EXPECT_EQ(r.out,
            "Fastecho configuration revision 6\r\nArea list found at offset 1524 (12 areas)\r\n"
            "12 good areas readed in memory\r\n");
  EXPECT_EQ(r.areas.size(), 12u);
}

TEST(FastEchoHeaderTest, ExtensionBlocks) {
  fetest::FastEchoPlan plan;
  plan.areas = {Squish("ONE")};
  plan.extensions = {{1, 10}, {2, 0}, {3, 100}};  // 16 + 6 + 106 = 128
  EXPECT_EQ(ReadAll(fetest::BuildFastEcho(plan)).areas.at(0).tag, "ONE");
  // A size that the blocks overshoot: the walk stops after the block that
  // passes it, here the first one.
  plan.extensions = {{1, 10}};
  // Block 1 takes 6 + 10 = 16 bytes, more than the stated 7, so the list starts at 4644 + 16 =
  // 4660, hexadecimal 1234.
  plan.extension_size = 7;
  EXPECT_NE(ReadAll(fetest::BuildFastEcho(plan)).out.find("offset 1234 (1 areas)"),
            std::string::npos);
  // A zero-length block counts 6 bytes: two of them reach a size of 12.
  plan.extensions = {{1, 0}, {2, 0}};
  plan.extension_size = 12;
  EXPECT_NE(ReadAll(fetest::BuildFastEcho(plan)).out.find("offset 1230 (1 areas)"),
            std::string::npos);
}

TEST(FastEchoHeaderTest, Revisions) {
  fetest::FastEchoPlan plan;
  plan.areas = {Squish("X")};
  plan.node_count = 1;
  for (std::uint16_t rev : {5, 0, 7, 0xFFFF}) {
    plan.revision = rev;
    Read r = ReadAll(fetest::BuildFastEcho(plan));
    // The revision is shown as a signed 16-bit number, 0xFFFF as -1, while the header handed back
    // says 6, which makes the decoder use that layout.
    int shown = static_cast<std::int16_t>(rev);
    EXPECT_EQ(r.out,
              "Fastecho configuration revision " + std::to_string(shown) +
                  "\r\nUNKNOWN REVISION! PROGRAM MAY WORK INCORRECTLY!!!\r\n"
                  "Area list found at offset 1324 (1 areas)\r\n1 good areas readed in memory\r\n");
    EXPECT_EQ(r.revision, 6);
    EXPECT_EQ(r.areas.at(0).tag, "X");
  }
  // Revision 4 takes 282-byte nodes and 160-byte records whatever the header
  // fields say.
  plan.revision = 4;
  // The expected offset is 4644 + 282 = 4926, hexadecimal 133E; with the 7 from the header it
  // would be 122B.
  plan.node_size = 7;
  plan.area_record_size = 3;
  Read r = ReadAll(fetest::BuildFastEcho(plan));
  EXPECT_NE(r.out.find("offset 133E (1 areas)"), std::string::npos) << r.out;
  EXPECT_EQ(r.areas.at(0).tag, "X");
}

TEST(FastEchoHeaderTest, Errors) {
  fetest::FastEchoPlan plan;
  plan.areas = {Squish("X")};
  std::string good = fetest::BuildFastEcho(plan);
  EXPECT_EQ(ReadAll(good.substr(0, 4643)).out, "FATAL config file corrupted");
  EXPECT_EQ(ReadAll("").out, "FATAL config file corrupted");
  // Exactly the header: passes it, fails at the first area record.
  EXPECT_EQ(ReadAll(good.substr(0, 4644)).out,
            "Fastecho configuration revision 6\r\nArea list found at offset 1224 (1 areas)\r\n"
            "FATAL unable to read areas");
  // A zero count is refused before the revision is reported, hence no text in front of the
  // message.
  plan.area_count = 0;
  EXPECT_EQ(ReadAll(fetest::BuildFastEcho(plan)).out, "FATAL no areas defined");
  plan.area_count.reset();
  plan.extensions = {{1, 4}};
  // The block fills 6 + 4 = 10 of the 100 bytes, so the walk goes on, and the cut leaves only 3
  // bytes of the next 6-byte block header.
  plan.extension_size = 100;  // a second block header is looked for
  EXPECT_EQ(ReadAll(fetest::BuildFastEcho(plan).substr(0, 4644 + 10 + 3)).out,
            "Fastecho configuration revision 6\r\nFATAL config file corrupted");
  plan.extension_size.reset();
  std::string two = fetest::BuildFastEcho(plan);
  EXPECT_TRUE(ReadAll(two.substr(0, two.size() - 1)).out.ends_with("FATAL unable to read areas"));
}

TEST(FastEchoAreaTest, Revision4Fields) {
  fetest::Area a;
  a.tag = "RU.SYSOP";
  a.path = "/msg/ru";
  a.desc = "Russian sysops";
  a.type = 1;
  a.renmax = 300;
  a.rendays = 0xFFFF;
  std::string rec = fetest::EncodeAreaRecord(a, 4, 160);
  // 0x0B >> 3 is 1. In 0xFA the low four bits would give 10, so storage 2 comes out only with a
  // narrower mask.
  rec[0x2E] = 0x0B;                     // group 1 in the upper bits, noise in the lower ones
  rec[0x2F] = static_cast<char>(0xFA);  // storage 2 in the lower bits, noise above
  AreaRec got = DecodeAreaRecord(reinterpret_cast<const std::uint8_t*>(rec.data()), rec.size(), 4);
  EXPECT_EQ(got.tag, "RU.SYSOP");
  EXPECT_EQ(got.path, "/msg/ru");
  EXPECT_EQ(got.desc, "Russian sysops");
  EXPECT_EQ(got.group, 1);
  EXPECT_EQ(got.storage, 2);
  EXPECT_EQ(got.type, 1);
  EXPECT_EQ(got.renmax, 300);
  EXPECT_EQ(got.rendays, 0xFFFF);
}

TEST(FastEchoAreaTest, Revision6FieldsAndShortRecords) {
  fetest::Area a;
  a.tag = std::string(70, 'T');  // no NUL in its room: cut at 61
  a.path = "p";
  a.desc = std::string(52, 'D');
  a.group = 40;
  a.renmax = 1;
  a.rendays = 2;
  std::string rec = fetest::EncodeAreaRecord(a, 6, 190);
  // Revision 6 has both values in one byte: 0x21 gives type 2 from the upper four bits and storage
  // 1 from the lower four.
  rec[0x3E] = 0x21;
  AreaRec got = DecodeAreaRecord(reinterpret_cast<const std::uint8_t*>(rec.data()), rec.size(), 6);
  EXPECT_EQ(got.tag, std::string(61, 'T'));
  EXPECT_EQ(got.desc, std::string(52, 'D'));
  EXPECT_EQ(got.type, 2);
  EXPECT_EQ(got.storage, 1);
  EXPECT_EQ(got.group, 40);
  EXPECT_EQ(got.renmax, 1);
  EXPECT_EQ(got.rendays, 2);
  // A record of 0x8A bytes holds no description; the bytes beyond it read as zero.
  AreaRec cut = DecodeAreaRecord(reinterpret_cast<const std::uint8_t*>(rec.data()), 0x8A, 6);
  EXPECT_EQ(cut.desc, "");
  EXPECT_EQ(cut.path, "p");
  // The cut at 0x4E separates the two limits: rendays lies before it and keeps its 2, renmax lies
  // behind it.
  AreaRec tiny = DecodeAreaRecord(reinterpret_cast<const std::uint8_t*>(rec.data()), 0x4E, 6);
  EXPECT_EQ(tiny.renmax, 0);
  EXPECT_EQ(tiny.rendays, 2);
}

TEST(FastEchoAreaTest, RecordSizesOfRevision6) {
  fetest::FastEchoPlan plan;
  plan.areas = {Squish("FIRST"), Squish("SECOND")};
  // The sizes are equal to, above and below kRevision6ReadMax. At 300 bytes, 110 are left over and
  // must be passed over before the next record, or the second tag would come out wrong.
  for (std::uint16_t size : {190, 300, 150}) {
    plan.area_record_size = size;
    Read r = ReadAll(fetest::BuildFastEcho(plan));
    ASSERT_EQ(r.areas.size(), 2u) << size << r.out;
    EXPECT_EQ(r.areas[1].tag, "SECOND");
  }
}

TEST(FastEchoAreaTest, RecordsAcrossTheBufferOfAFile) {
  // 1,000 records of 190 bytes: some lie across the ends of the file
  // source's buffer and are read by copying, the rest are decoded in place.
  fetest::FastEchoPlan plan;
  for (int i = 0; i < 1000; ++i) plan.areas.push_back(Squish("AREA." + std::to_string(i)));
  std::string bytes = fetest::BuildFastEcho(plan);
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vostel_reader_test_" + std::to_string(::getpid()));
  // The unnamed stream closes at the end of this statement, so the bytes are written out before
  // the file is opened for reading.
  std::ofstream(path, std::ios::binary) << bytes;
  std::optional<File> file = File::OpenRead(path.string());
  ASSERT_TRUE(file);
  FileSource source(*file);
  CaptureConsole console;
  FastEchoHeader header = ReadFastEchoHeader(source, console);
  AreaList areas = ReadFastEchoAreas(source, header, kAllGroups, false, console);
  std::filesystem::remove(path);
  ASSERT_EQ(areas.size(), 1000u);
  // Comparing each tag in order catches a record taken from the wrong place at a buffer's end,
  // which the count alone would miss.
  for (std::size_t i = 0; i < areas.size(); ++i) {
    ASSERT_EQ(areas[i].tag, "AREA." + std::to_string(i));
  }
}

// The number of areas comes from the header, so two are still decoded, each from no bytes: group 0
// shows as A, the tag is empty and storage 0 is unsupported.
TEST(FastEchoAreaTest, RecordSizeZeroReadsNothing) {
  fetest::FastEchoPlan plan;
  plan.areas = {Squish("GONE"), Squish("ALSO")};
  plan.area_record_size = 0;
  Read r = ReadAll(fetest::BuildFastEcho(plan));
  EXPECT_NE(r.out.find("* skipping area A:[]: unsupported storage\r\n"
                       "* skipping area A:[]: unsupported storage\r\n"
                       "0 good areas readed in memory\r\nFATAL no areas to process!"),
            std::string::npos)
      << r.out;
}

TEST(FastEchoAreaTest, KeepingAndSkipping) {
  fetest::FastEchoPlan plan;
  auto area = [](std::string tag, std::uint8_t storage, std::uint8_t group) {
    fetest::Area a;
    a.tag = std::move(tag);
    a.storage = storage;
    a.group = group;
    return a;
  };
  // Of the nine areas three are kept, one is passthrough and five are skipped. PASS counts as
  // passthrough and ZERO gets the storage reason although their groups are left out, so the group
  // is judged last. Storage 9 must be compared whole: its low three bits alone would give 1, a
  // kept type.
  plan.areas = {area("KEEP.A", 2, 0), area("MSG.B", 1, 1), area("OTHER.C", 2, 2),
                area("PASS", 7, 2),   area("ODD", 5, 0),   area("HIGH", 2, 33),
                area("KEEP.A", 1, 0), area("ZERO", 0, 31), area("NIBBLE", 9, 0)};
  Read r = ReadAll(fetest::BuildFastEcho(plan), GroupMaskOf('A') | GroupMaskOf('B'));
  EXPECT_EQ(r.out.substr(r.out.find("* skipping")),
            "* skipping area C:[OTHER.C]: group not included\r\n"
            "* skipping area A:[ODD]: unsupported storage\r\n"
            "* skipping area ?:[HIGH]: group not included\r\n"
            "* skipping area 6:[ZERO]: unsupported storage\r\n"
            "* skipping area A:[NIBBLE]: unsupported storage\r\n"
            "3 good areas readed in memory, 1 passThru areas ignored\r\n");
  ASSERT_EQ(r.areas.size(), 3u);
  EXPECT_EQ(r.areas[0].tag, "KEEP.A");
  EXPECT_EQ(r.areas[1].tag, "MSG.B");
  EXPECT_EQ(r.areas[2].tag, "KEEP.A");
  EXPECT_EQ(r.areas[2].storage, 1);

  // MSG.B now drops out as well, leaving two; the quiet run omits the notices but still prints the
  // summary.
  Read quiet = ReadAll(fetest::BuildFastEcho(plan), GroupMaskOf('A'), true);
  EXPECT_EQ(quiet.out.find("skipping"), std::string::npos);
  EXPECT_NE(quiet.out.find("2 good areas readed in memory, 1 passThru areas ignored\r\n"),
            std::string::npos);
  // A group of 32 or more is never included.
  plan.areas = {area("HIGH", 2, 32)};
  EXPECT_NE(ReadAll(fetest::BuildFastEcho(plan)).out.find("?:[HIGH]: group not included"),
            std::string::npos);
}

// The kept areas taken from every record read already are the reader's, for
// every choice of groups, and none kept ends the run with its message.
TEST(FastEchoAreaTest, KeptAreasOfEveryRecordAreTheReaders) {
  fetest::FastEchoPlan plan;
  plan.areas = {Squish("KEEP.A", 0), Squish("B.ONE", 1), Squish("PASS", 0),
                Squish("C.ONE", 2),  Squish("HIGH", 33), Squish("A.TWO", 0)};
  plan.areas[2].storage = 7;
  plan.areas[3].storage = 1;
  // `every` holds views into these bytes, so they must stay alive through the whole test.
  const std::string bytes = fetest::BuildFastEcho(plan);
  MemorySource source(bytes);
  NullConsole quiet;
  FastEchoHeader header = ReadFastEchoHeader(source, quiet);
  const AreaList every = ReadEveryAreaRecord(source, header);
  // The three choices keep four, two and two areas; HIGH, in group 33, falls out even with
  // kAllGroups.
  for (GroupMask included : {kAllGroups, GroupMaskOf('A'), GroupMaskOf('B') | GroupMaskOf('C')}) {
    Read read = ReadAll(bytes, included, true);
    AreaList kept = KeptAreas(every, included);
    ASSERT_EQ(kept.size(), read.areas.size()) << included;
    for (std::size_t a = 0; a < kept.size(); ++a) {
      EXPECT_EQ(kept[a].tag, read.areas[a].tag) << included;
      EXPECT_EQ(kept[a].path, read.areas[a].path) << included;
      EXPECT_EQ(kept[a].storage, read.areas[a].storage) << included;
      EXPECT_EQ(kept[a].group, read.areas[a].group) << included;
    }
  }
  EXPECT_FATAL(KeptAreas(every, GroupMaskOf('Z')), "no areas to process!");
}

TEST(FastEchoAreaTest, NothingKept) {
  fetest::FastEchoPlan plan;
  plan.areas = {Squish("A"), Squish("B")};
  Read none = ReadAll(fetest::BuildFastEcho(plan), 0);
  EXPECT_NE(none.out.find("0 good areas readed in memory\r\nFATAL no areas to process!"),
            std::string::npos);
  plan.areas[0].storage = plan.areas[1].storage = 7;
  // The summary is expected right after the offset line: passthrough areas are counted but get no
  // skip notice, even with no group included.
  Read pass = ReadAll(fetest::BuildFastEcho(plan), 0);
  EXPECT_NE(pass.out.find("Area list found at offset 1224 (2 areas)\r\n0 good areas readed in "
                          "memory, 2 passThru areas ignored\r\nFATAL no areas to process!"),
            std::string::npos);
}

}  // namespace
}  // namespace vostel
