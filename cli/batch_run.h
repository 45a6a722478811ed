// Runs the conversions of a batch on worker threads, each with a converter of its
// own, and hands the reports back on the calling thread in input order, whatever
// order they finish in.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "cli/batch_plan.h"
#include "cli/file_conversion.h"

namespace torix::cli {

struct BatchWork {
  const std::vector<BatchItem>* items = nullptr;
  SaveType saveType = SaveType::Pdb;
  ConversionOptions options;
  // Sets up the fresh converter of each item (decimal separator, line ends) like a
  // single run's.
  std::function<void(Converter&, const BatchItem&)> configure;
  int jobs = 1;  // at most this many conversions at once
};

struct BatchListener {
  // Called for item `index`, in input order, on the calling thread.
  std::function<void(std::size_t index, const FileReport& report)> report;
  // Called on the calling thread whenever more items have finished (in any order),
  // after the reports that became due.
  std::function<void(std::size_t finished)> progress;
};

void RunBatch(const BatchWork& work, const BatchListener& listener);

// The processors this process may run on (its affinity mask), at least 1.
int ProcessorCount();

}  // namespace torix::cli
