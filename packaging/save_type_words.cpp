// Prints the command-line words of the save types, one blank between them, for the
// bash completion that the build fills in from the save-type table.
#include <cstdio>

#include "engine/conversion/save_type_row.h"
#include "formats/save_types.h"

int main() {
  const char* separator = "";
  for (const torix::SaveTypeRow& row : torix::SaveTypes()) {
    std::printf("%s%.*s", separator, static_cast<int>(row.word.size()), row.word.data());
    separator = " ";
  }
  std::printf("\n");
  return 0;
}
