#include "cli/batch_run.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "cli/terminal_progress.h"

namespace torix::cli {
namespace {

// The reports as they come in, shared by the workers and the calling thread.
class ReportBoard {
 public:
  explicit ReportBoard(std::size_t size) : reports_(size) {}

  void Post(std::size_t index, FileReport report) {
    {
      const std::lock_guard lock(mutex_);
      reports_[index] = std::move(report);
      ++finished_;
    }
    changed_.notify_one();
  }

  // Waits until item `index` is in or more items have finished than `seen`; returns
  // the number finished.
  std::size_t WaitFor(std::size_t index, std::size_t seen) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return reports_[index].has_value() || finished_ > seen; });
    return finished_;
  }

  // The report of item `index` once it is in; nothing before.
  std::optional<FileReport> Take(std::size_t index) {
    const std::lock_guard lock(mutex_);
    return std::exchange(reports_[index], std::nullopt);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<FileReport>> reports_;
  std::size_t finished_ = 0;
};

FileReport ConvertItem(const BatchWork& work, const BatchItem& item) {
  Converter converter;  // fresh for each input: the type table belongs to one run
  if (work.configure) work.configure(converter, item);
  TerminalProgress progress(false);  // draws nothing; keeps the status text
  const FileJob job{item.input, item.output};
  try {
    return ConvertOne(converter, job, work.saveType, work.options, progress, progress.StatusText());
  } catch (const std::bad_alloc&) {
    FileReport report;
    report.result = FileResult::IoFailed;
    report.ioError = "Not enough memory";
    return report;
  }
}

}  // namespace

int ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void RunBatch(const BatchWork& work, const BatchListener& listener) {
  const std::vector<BatchItem>& items = *work.items;
  ReportBoard board(items.size());
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < items.size();) {
      board.Post(i, ConvertItem(work, items[i]));
    }
  };
  const std::size_t threads =
      std::min(items.size(), static_cast<std::size_t>(std::max(1, work.jobs)));
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(worker);

  std::size_t finished = 0;
  for (std::size_t shown = 0; shown < items.size();) {
    const std::size_t now = board.WaitFor(shown, finished);
    while (shown < items.size()) {
      std::optional<FileReport> report = board.Take(shown);
      if (!report) break;
      if (listener.report) listener.report(shown, *report);
      ++shown;
    }
    if (now != finished && listener.progress) listener.progress(now);
    finished = now;
  }
}

}  // namespace torix::cli
