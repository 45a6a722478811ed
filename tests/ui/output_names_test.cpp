// The window and the command line's batch form name an output after its input by one
// rule: the window's proposal (input typed, save type clicked) against the command
// line's OutputFileName, name by name.
#include <gtest/gtest.h>

#include <QRadioButton>

#include "cli/output_name.h"
#include "ui/window/radio_group.h"
#include "window_fixture.h"

namespace {

using OutputNames = WindowTest;

TEST_F(OutputNames, TheWindowProposesTheNamesTheCommandLineWrites) {
  // `window` is what the window proposes where its rule differs: it replaces the text
  // from the last "." of the whole path, and a path without one becomes the bare
  // extension. The command line keeps such a name and adds the extension.
  const struct {
    const char* name;
    const char* window;  // nullptr: the same as the command line
  } cases[] = {
      {"run1.out", nullptr},       {"model.in", nullptr},  {"RUN.OUT", nullptr},
      {"archive.tar.gz", nullptr}, {"trailing.", nullptr}, {"a b.c d", nullptr},
      {"..double", nullptr},       {"noext", ""},          {".hidden", "names/"},
  };
  const torix::SaveType types[] = {torix::SaveType::Alchemy, torix::SaveType::Pdb,
                                   torix::SaveType::Crystal};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TypeInto(form.edtOpen, MakeFile(QStringLiteral("names/") + QString::fromUtf8(c.name)));
    for (const torix::SaveType type : types) {
      QRadioButton* item = form.grpSave->Item(static_cast<int>(type));
      QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
      ASSERT_EQ(form.SaveType, type);
      const std::string extension(torix::Extension(type));
      const std::string commandLine = torix::cli::OutputFileName(c.name, type);
      const QString expected =
          c.window == nullptr ? Path(QStringLiteral("names/") + QString::fromStdString(commandLine))
          : *c.window == '\0'
              ? QString::fromStdString(extension)
              : Path(QString::fromUtf8(c.window) + QString::fromStdString(extension));
      EXPECT_EQ(form.edtSave->text(), expected);
    }
  }
}

}  // namespace
