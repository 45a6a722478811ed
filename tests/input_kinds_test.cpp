// The two tables of formats/input_kinds.cpp against each other: every kind a probe can
// say yes for has its name there once, and every --from word names its own kind.
#include "formats/input_kinds.h"

#include <gtest/gtest.h>

#include <set>

namespace torix {
namespace {

TEST(InputKinds, EveryKindOfTheProbeOrderIsNamedOnceAndEveryNamedKindIsProbed) {
  std::multiset<InputKind> named;
  for (const InputKindRow& row : InputKinds()) {
    EXPECT_FALSE(row.name.empty());
    named.insert(row.kind);
  }
  std::set<InputKind> probed;
  for (const ReaderEntry& entry : ReaderTable()) {
    EXPECT_EQ(named.count(entry.kind), 1u)
        << "a kind of the probe order named " << named.count(entry.kind) << " times";
    EXPECT_NE(KindName(entry.kind), "unknown");
    probed.insert(entry.kind);
  }
  for (const InputKindRow& row : InputKinds()) {
    EXPECT_EQ(probed.count(row.kind), 1u) << row.name << " has no probe";
  }
  EXPECT_EQ(KindName(InputKind::Unknown), "unknown");
}

TEST(InputKinds, EveryWordNamesItsOwnKindAndNoKindAnswersToNoWord) {
  for (const InputKindRow& row : InputKinds()) {
    if (!row.word.empty()) {
      EXPECT_EQ(KindByWord(row.word), row.kind) << row.word;
    }
  }
  EXPECT_FALSE(KindByWord("").has_value());
  EXPECT_FALSE(KindByWord("PDB").has_value()) << "words are the command line's, in lower case";
}

}  // namespace
}  // namespace torix
