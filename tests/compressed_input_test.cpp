// Compressed inputs and outputs through the engine: gzip, xz and zstd streams read
// decompressed by every reader, cut or damaged streams stopping with their fault, and
// outputs written compressed when their path asks for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "converter/converter.h"
#include "engine/io/errors.h"
#include "tests/compression_support.h"

namespace torix {
namespace {

namespace fs = std::filesystem;
using test::kTools;

const char* const kExamples[] = {"silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"};
const SaveType kSaveTypes[] = {SaveType::Alchemy, SaveType::Pdb, SaveType::Crystal};

class CompressedInput : public ::testing::Test {
 protected:
  test::ScratchDir dir;
  Converter converter;
  test::RecordingProgress progress;

  ConvertOutcome Convert(const std::string& in, const std::string& out,
                         SaveType type = SaveType::Pdb) {
    return converter.ConvertFile(in, out, type, {}, progress);
  }
};

TEST_F(CompressedInput, EveryExampleInEveryCompressionGivesTheBytesOfTheUncompressedFile) {
  for (const char* example : kExamples) {
    const std::string plain = test::ExamplePath(example);
    for (const test::Tool& tool : kTools) {
      const std::string packed = test::WriteCompressed(
          dir, tool, example + std::string(tool.suffix), test::ReadFile(plain));
      for (const SaveType type : kSaveTypes) {
        SCOPED_TRACE(std::string(example) + tool.suffix + " to " + std::string(DisplayName(type)));
        const ConvertOutcome expected = Convert(plain, dir.File("expected"), type);
        const ConvertOutcome outcome = Convert(packed, dir.File("actual"), type);
        EXPECT_TRUE(test::SameBytes(test::ReadFile(dir.File("expected")),
                                    test::ReadFile(dir.File("actual"))));
        EXPECT_EQ(outcome.statusText, expected.statusText);
        EXPECT_EQ(outcome.kind, expected.kind);
        EXPECT_EQ(outcome.stopReason, "");
        EXPECT_EQ(CompressionName(outcome.input.compression), tool.name);
        EXPECT_TRUE(outcome.input.spooled);
      }
      const IdentifyOutcome identified = converter.IdentifyInput(packed);
      EXPECT_EQ(identified.kind, converter.Identify(plain));
      EXPECT_EQ(CompressionName(identified.input.compression), tool.name);
      const StructureOutcome read = converter.ReadStructure(packed, {}, progress);
      EXPECT_EQ(read.structure.atoms.size(),
                converter.ReadStructure(plain, {}, progress).structure.atoms.size());
    }
  }
}

// gzip members, xz streams and zstd frames one after the other read as one input, as
// `gzip -dc` and its peers give them.
TEST_F(CompressedInput, ConcatenatedStreamsReadAsTheirToolsDecompressThem) {
  const std::string half1 = test::ReadFile(test::ExamplePath("rocksalt.crs"));
  for (const test::Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    const std::string first = test::WriteCompressed(dir, tool, "a", half1.substr(0, 100));
    const std::string second = test::WriteCompressed(dir, tool, "b", half1.substr(100));
    const std::string both = dir.Write("both", test::ReadFile(first) + test::ReadFile(second));
    ASSERT_EQ(test::Filter(dir, tool.decompress, both), half1);
    const ConvertOutcome outcome = Convert(both, dir.File("out"));
    Convert(test::ExamplePath("rocksalt.crs"), dir.File("expected"));
    EXPECT_EQ(outcome.stopReason, "");
    EXPECT_EQ(test::ReadFile(dir.File("out")), test::ReadFile(dir.File("expected")));
  }
}

// A stream cut half-way stops the reader where the decoded bytes end, with a reason
// that names the compression and the byte count; what was written is the start of the
// whole conversion (the readers count the atoms before they write, so little or
// nothing is written by then).
TEST_F(CompressedInput, ACutStreamStopsTheReaderAndKeepsTheLinesWrittenBefore) {
  const std::string pdb = dir.Write("large.pdb", test::LargePdb(20000));
  Convert(pdb, dir.File("large.crs"), SaveType::Crystal);
  const std::string crystal = test::ReadFile(dir.File("large.crs"));
  Convert(dir.File("large.crs"), dir.File("whole.crs"), SaveType::Crystal);
  const std::string whole = test::ReadFile(dir.File("whole.crs"));
  for (const test::Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    const std::string packed = test::ReadFile(test::WriteCompressed(dir, tool, "c", crystal));
    const std::string cut = dir.Write("cut", packed.substr(0, packed.size() / 2));
    const ConvertOutcome outcome = Convert(cut, dir.File("out.crs"), SaveType::Crystal);
    const std::regex expected("the " + std::string(tool.name) +
                              " stream ends early after [1-9][0-9]{0,2}(,[0-9]{3})* bytes");
    EXPECT_TRUE(std::regex_match(outcome.stopReason, expected)) << outcome.stopReason;
    EXPECT_EQ(outcome.input.damage, outcome.stopReason);
    const std::string written = test::ReadFile(dir.File("out.crs"));
    EXPECT_LT(written.size(), whole.size());
    EXPECT_TRUE(whole.starts_with(written));
  }
}

TEST_F(CompressedInput, DamageIsReportedEvenWhenTheReaderStoppedReadingBeforeIt) {
  const std::string plain = test::ReadFile(test::ExamplePath("silica.pdb"));
  for (const test::Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    std::string packed = test::ReadFile(test::WriteCompressed(dir, tool, "p", plain));
    // The last bytes hold the check of the whole: the text decodes, the check fails.
    const std::string cut = dir.Write("cut", packed.substr(0, packed.size() - 2));
    const ConvertOutcome outcome = Convert(cut, dir.File("out.pdb"));
    EXPECT_NE(outcome.stopReason, "");
    EXPECT_TRUE(outcome.stopReason.starts_with("the " + std::string(tool.name) + " stream "))
        << outcome.stopReason;
    packed[packed.size() / 2] = static_cast<char>(packed[packed.size() / 2] ^ 0x55);
    const std::string flipped = dir.Write("flipped", packed);
    const ConvertOutcome damaged = Convert(flipped, dir.File("out.pdb"));
    EXPECT_TRUE(damaged.stopReason.starts_with("the " + std::string(tool.name) + " stream "))
        << damaged.stopReason;
  }
}

// Cut within its first bytes, a stream gives no line to any probe: the reason says so,
// rather than "not recognised".
TEST_F(CompressedInput, AStreamCutAtItsFirstBytesStopsWithItsFaultNotAsUnknown) {
  for (const test::Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    const std::string packed = test::ReadFile(
        test::WriteCompressed(dir, tool, "p", test::ReadFile(test::ExamplePath("run.out"))));
    const std::string cut = dir.Write("cut", packed.substr(0, 8));
    const ConvertOutcome outcome = Convert(cut, dir.File("out.pdb"));
    EXPECT_EQ(outcome.kind, InputKind::Unknown);
    EXPECT_EQ(outcome.stopReason,
              "the " + std::string(tool.name) + " stream ends early after 0 bytes");
    EXPECT_EQ(test::ReadFile(dir.File("out.pdb")), "");
    EXPECT_EQ(converter.IdentifyInput(cut).input.damage, outcome.stopReason);
  }
}

TEST_F(CompressedInput, AnEmptyStreamIsAnEmptyInput) {
  for (const test::Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    const std::string packed = test::WriteCompressed(dir, tool, "e", "");
    const ConvertOutcome outcome = Convert(packed, dir.File("out.pdb"));
    EXPECT_EQ(outcome.kind, InputKind::Unknown);
    EXPECT_TRUE(outcome.input.empty);
    EXPECT_EQ(outcome.stopReason, "");
  }
  EXPECT_TRUE(Convert(dir.Write("empty", ""), dir.File("out.pdb")).input.empty);
  EXPECT_FALSE(Convert(dir.Write("blank", "\r\n"), dir.File("out.pdb")).input.empty);
}

// Bytes that only look like a compressed stream's first ones are text as before.
TEST_F(CompressedInput, ATextThatBeginsLikeAStreamButIsNoneIsReadAsItStands) {
  const std::string heads[] = {std::string("\x1f\x8b", 2), std::string("\x1f\x8b\x09", 3),
                               std::string("\x1f\x8b\x08\xff", 4),
                               std::string("\xfd"
                                           "7zX",
                                           4),
                               std::string("\x28\xb5\x2f", 3)};
  for (const std::string& head : heads) {
    EXPECT_EQ(CompressionOf(head), Compression::None);
    const std::string in = dir.Write("in", head + " TITLE\r\n");
    const ConvertOutcome outcome = Convert(in, dir.File("out"));
    EXPECT_EQ(outcome.input.compression, Compression::None);
    EXPECT_FALSE(outcome.input.spooled);
  }
}

TEST_F(CompressedInput, AnOutputPathEndingInASuffixIsWrittenCompressedWithTheSameBytesInside) {
  const std::string in = test::ExamplePath("run.out");
  for (const SaveType type : kSaveTypes) {
    Convert(in, dir.File("plain"), type);
    const std::string expected = test::ReadFile(dir.File("plain"));
    for (const test::Tool& tool : kTools) {
      SCOPED_TRACE(tool.name);
      const std::string out = dir.File(std::string("out") + tool.suffix);
      const ConvertOutcome outcome = Convert(in, out, type);
      EXPECT_EQ(outcome.stopReason, "");
      EXPECT_NE(test::ReadFile(out), expected);
      EXPECT_TRUE(test::SameBytes(expected, test::Filter(dir, tool.decompress, out)));
    }
  }
  // Only the three suffixes ask: anything else is written as it always was.
  for (const char* name : {"out.gzip", "out.gz.txt", "out.Z", "out.zstd", "out.GZ"}) {
    Convert(in, dir.File(name));
    Convert(in, dir.File("plain.pdb"));
    EXPECT_EQ(test::ReadFile(dir.File(name)), test::ReadFile(dir.File("plain.pdb"))) << name;
  }
}

// A compressed output larger than the output's 1 MiB buffer: many blocks, one stream.
TEST_F(CompressedInput, ALargeCompressedOutputIsOneWholeStream) {
  const std::string in = dir.Write("large.pdb", test::LargePdb(60000));
  Convert(in, dir.File("plain.pdb"));
  for (const test::Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    const std::string out = dir.File(std::string("large.pdb") + tool.suffix);
    EXPECT_EQ(Convert(in, out).atomCount, 60000);
    EXPECT_TRUE(test::SameBytes(test::ReadFile(dir.File("plain.pdb")),
                                test::Filter(dir, tool.decompress, out)));
    // Read back by the engine too: the conversion of the uncompressed output.
    Convert(out, dir.File("again.pdb"));
    Convert(dir.File("plain.pdb"), dir.File("again-expected.pdb"));
    EXPECT_TRUE(test::SameBytes(test::ReadFile(dir.File("again-expected.pdb")),
                                test::ReadFile(dir.File("again.pdb"))));
  }
}

TEST_F(CompressedInput, AnOutputPathThatIsAFolderSaysSo) {
  const std::string folder = dir.File("sub");
  fs::create_directory(folder);
  try {
    Convert(test::ExamplePath("silica.pdb"), folder);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(std::string(e.what()), "'" + folder + "' is a folder, not a file");
    EXPECT_EQ(e.Path(), "");
  }
}

}  // namespace
}  // namespace torix
