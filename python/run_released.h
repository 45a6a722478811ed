// Runs engine work with the interpreter's lock released, so that other Python threads
// go on (several files can be read at once), while a Ctrl+C still stops it: the work
// runs on a helper thread and the calling thread, woken every few milliseconds, asks
// the interpreter for pending signals. When a signal handler raises (KeyboardInterrupt),
// the stop flag is set, the work ends at its next block of input, and the handler's
// exception is raised.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace torix::python {

// `work(stop)` must not touch Python objects; it should return soon after `stop` is set.
template <typename Work>
auto RunReleased(Work&& work) -> decltype(work(std::declval<const std::atomic<bool>&>())) {
  using Result = decltype(work(std::declval<const std::atomic<bool>&>()));
  constexpr auto kSignalCheckInterval = std::chrono::milliseconds(20);
  std::atomic<bool> stop{false};
  std::optional<Result> result;
  std::exception_ptr failure;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  PyObject* pendingType = nullptr;
  PyObject* pendingValue = nullptr;
  PyObject* pendingTrace = nullptr;
  {
    pybind11::gil_scoped_release released;
    std::thread worker([&] {
      try {
        result.emplace(work(stop));
      } catch (...) {
        failure = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(mutex);
      done = true;
      finished.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    while (!done) {
      if (finished.wait_for(lock, kSignalCheckInterval, [&] { return done; })) break;
      if (pendingType != nullptr) continue;  // stopping already; wait for the worker
      lock.unlock();
      {
        pybind11::gil_scoped_acquire acquired;
        if (PyErr_CheckSignals() != 0) {
          PyErr_Fetch(&pendingType, &pendingValue, &pendingTrace);
          stop.store(true, std::memory_order_relaxed);
        }
      }
      lock.lock();
    }
    lock.unlock();
    worker.join();
  }
  if (pendingType != nullptr) {
    PyErr_Restore(pendingType, pendingValue, pendingTrace);
    throw pybind11::error_already_set();
  }
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

}  // namespace torix::python
