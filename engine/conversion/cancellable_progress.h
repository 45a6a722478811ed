// A progress sink for reads that run on another thread: it counts the steps where
// another thread can read them, and stops the read at its next step once cancelled
// (Step throws, and the reader contract turns that into a stop). Its flag also stops
// the input between two blocks (TextInput::StopWhen), so probes and counting passes,
// which take no steps, end early too.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>

#include "engine/conversion/conversion_state.h"
#include "engine/io/errors.h"

namespace torix {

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
