/*
 * Derives an output file's name from an input path by text alone.
 */
#include "cli/output_name.h"

namespace torix::cli {

std::string_view BaseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string OutputFileName(std::string_view name, SaveType type) {
  // Expects a bare name: in "a.d/run" the last dot belongs to the folder.
  const auto dot = name.rfind('.');
  const std::string_view stem =
      dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
  std::string result(stem);
  result += Extension(type);
  return result;
}

}  // namespace torix::cli
