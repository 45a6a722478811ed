// Files as they come on Linux, converted through the window with no option set: LF
// line ends, a PDB file written by Open Babel, a PDB entry that begins with HEADER.
// Each must give the right atoms, and exactly what the command line's engine gives.
#include <gtest/gtest.h>

#include <QPushButton>

#include "converter/converter.h"
#include "ui/window/radio_group.h"
#include "window_fixture.h"

namespace {

const QString kData = QStringLiteral(TORIXCRAFT_TEST_DATA);
const QString kExamples = QStringLiteral(TORIXCRAFT_EXAMPLES);

class InputFiles : public WindowTest {
 protected:
  // Types the input, takes the proposed output (the crystal layout for .pdb) and
  // presses Convert; returns the output's bytes.
  QByteArray ConvertInTheWindow(const QString& input) {
    TypeInto(form.edtOpen, input);
    EXPECT_EQ(form.SaveType, torix::SaveType::Crystal) << "proposed as for any PDB file";
    EXPECT_TRUE(form.btnConvert->isEnabled());
    QTest::mouseClick(form.btnConvert, Qt::LeftButton);
    EXPECT_TRUE(boxes.empty());
    return ReadAll(form.edtSave->text());
  }
  // What the engine writes for the file, with the given line-end rule.
  QByteArray ConvertByTheEngine(const QString& input, torix::LineEnds lineEnds) {
    torix::Converter converter;
    converter.lineEnds = lineEnds;
    torix::SilentProgress silent;
    const QString reference = Path("reference.crs");
    converter.ConvertFile(input.toStdString(), reference.toStdString(), torix::SaveType::Crystal,
                          {}, silent);
    return ReadAll(reference);
  }
};

TEST_F(InputFiles, AnLfOnlyFileConvertsWithNoOption) {
  QByteArray bytes = ReadAll(kExamples + "/silica.pdb");
  ASSERT_TRUE(bytes.contains("\r\n"));
  bytes.replace("\r\n", "\n");
  const QString input = MakeFile("lf/silica.pdb", bytes);
  const QByteArray written = ConvertInTheWindow(input);
  EXPECT_EQ(written, ConvertByTheEngine(kExamples + "/silica.pdb", torix::LineEnds::Cr));
  EXPECT_TRUE(written.startsWith("    6\r\n")) << written.constData();
  EXPECT_EQ(form.StatusText(), "Converted 6 atoms to TORIX format.");
  EXPECT_EQ(beeps, 1);
}

TEST_F(InputFiles, AnOpenBabelPdbFileAndAHeaderFirstEntryConvert) {
  struct Case {
    const char* name;
    const char* status;
    const char* firstAtom;
  } cases[] = {
      {"obabel_written.pdb", "Converted 12 atoms to TORIX format.",
       "   0.000     0.000     0.000   SI"},
      {"standard_entry.pdb", "Converted 8 atoms to TORIX format.",
       "  -1.234     2.345     0.123    N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = ReadAll(kData + u'/' + QLatin1String(c.name));
    ASSERT_FALSE(bytes.contains('\r'));
    const QString input = MakeFile(QStringLiteral("linux/") + QLatin1String(c.name), bytes);
    const QByteArray written = ConvertInTheWindow(input);
    EXPECT_EQ(written, ConvertByTheEngine(input, torix::LineEnds::Any));
    EXPECT_EQ(form.StatusText(), QLatin1String(c.status));
    EXPECT_EQ(written.split('\r').value(1), QByteArray("\n") + c.firstAtom);
  }
  EXPECT_EQ(beeps, 2);
}

}  // namespace
