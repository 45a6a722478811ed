// Where a conversion reports its progress: readers set the maximum, reset and step,
// and the converter sends Finished once. A sink that shows nothing, and one for reads
// that run on another thread and may be cancelled.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "engine/io/errors.h"

namespace torix {

// Where a conversion reports its progress. Readers set the maximum, reset and step;
// the converter sends Finished once, before the files are closed.
class ConversionProgress {
 public:
  virtual ~ConversionProgress() = default;
  // Throws ProgressRefused for a negative count, before the sink sees it.
  void SetMaximum(std::int32_t count);
  virtual void Reset() = 0;
  virtual void Step() = 0;
  virtual void Finished(std::int32_t atomCount, std::string_view statusText) = 0;

 protected:
  virtual void OnSetMaximum(std::int32_t count) = 0;
};

// A sink that shows nothing, for callers that only want the result.
class SilentProgress final : public ConversionProgress {
 public:
  void Reset() override {}
  void Step() override {}
  void Finished(std::int32_t, std::string_view) override {}

 protected:
  void OnSetMaximum(std::int32_t) override {}
};

// A progress sink for reads that run on another thread: it counts the steps where
// another thread can read them, and stops the read at its next step once cancelled
// (Step throws, and the reader contract turns that into a stop). Its flag also stops
// the input between two blocks (TextInput::StopWhen), so probes and counting passes,
// which take no steps, end early too.
class CancellableProgress final : public ConversionProgress {
 public:
  // From any thread: the read stops at its next step.
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  const std::atomic<bool>& CancelledFlag() const { return cancelled_; }

  // From any thread: how far the read has come.
  std::int32_t Position() const { return position_.load(std::memory_order_relaxed); }
  std::int32_t Maximum() const { return maximum_.load(std::memory_order_relaxed); }

  void Reset() override { position_.store(0, std::memory_order_relaxed); }
  void Step() override {
    if (Cancelled()) throw ReadCancelled();
    position_.store(position_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  void Finished(std::int32_t, std::string_view) override {}

 protected:
  void OnSetMaximum(std::int32_t count) override {
    maximum_.store(count, std::memory_order_relaxed);
  }

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<std::int32_t> position_{0};
  std::atomic<std::int32_t> maximum_{0};
};

}  // namespace torix
