// One owner of the stop signals (SIGINT, SIGTERM, SIGHUP): every worker thread is started
// with them blocked, so they reach the thread that waits for the user, and that thread lets
// them in only while it waits, so none slips in between its look at the stop flag and the
// wait. Thread rule: StartWorker, RunOnWorker from any thread; WaitForInput on the thread
// that reads. Also the lock and signal of threads that hand work to each other many times a
// second.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tovin {

// Starts work on a new thread that never takes a stop signal. Throws std::system_error, as
// std::thread does, when no thread can be had.
std::thread StartWorker(std::function<void()> work);

// Waits until fd has input, its end or an error to read (true), or until stopped() says so
// (false). stopped() is asked first and again after each signal that ended the wait; a stop
// signal is let in only during the wait, and one that came before is taken by it.
bool WaitForInput(int fd, const std::function<bool()>& stopped);

// A lock and a signal for two threads that hand work to each other many times a second (a
// table and its writer, a window at a time): on Windows the system's own slim lock and
// condition variable, which wait in the process (under Wine on futexes) where the C++
// library's go through kernel objects (under Wine a round trip to its server for every
// wait and wake, tens of microseconds on a busy host); std::mutex and
// std::condition_variable elsewhere. WorkLock is lockable as std::mutex is.
class WorkLock {
 public:
  WorkLock();
  ~WorkLock();
  WorkLock(const WorkLock&) = delete;
  WorkLock& operator=(const WorkLock&) = delete;
  void lock();
  void unlock();

 private:
  friend class WorkSignal;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class WorkSignal {
 public:
  WorkSignal();
  ~WorkSignal();
  WorkSignal(const WorkSignal&) = delete;
  WorkSignal& operator=(const WorkSignal&) = delete;
  // Lets go of the lock (held by lock) until woken, then takes it again. May wake without
  // a notification: the caller waits for its condition.
  void Wait(std::unique_lock<WorkLock>& lock);
  template <typename Done>
  void Wait(std::unique_lock<WorkLock>& lock, Done done) {
    while (!done()) Wait(lock);
  }
  // As Wait, but for at most millis milliseconds; false when they passed.
  bool WaitFor(std::unique_lock<WorkLock>& lock, int millis);
  void NotifyAll();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Work handed to RunOnWorker, to wait for.
class WorkerTask {
 public:
  struct Job;  // the work and how far it got (threads.cc)
  // Waits for the work (a task must not be dropped while its work may still run).
  ~WorkerTask();
  WorkerTask(const WorkerTask&) = delete;
  WorkerTask& operator=(const WorkerTask&) = delete;
  // Returns once the work has run; what it threw is thrown here.
  void Wait();
  // As Wait, for at most millis milliseconds: false when the work is still running.
  bool WaitFor(int millis);

 private:
  friend std::unique_ptr<WorkerTask> RunOnWorker(std::function<void()> work);
  explicit WorkerTask(std::shared_ptr<Job> job);
  std::shared_ptr<Job> job_;
};

// Runs work on a worker thread as StartWorker does, but on one kept from earlier work when
// one is idle: a program that hands a step to a worker a few times a table would otherwise
// start dozens of threads a run, and under Wine a start costs a millisecond or two and a few
// dozen round trips to its server. A worker that finishes waits for the next work; none is
// ever waited for by another's work, so tasks may start tasks. Throws std::system_error when
// no thread can be had.
std::unique_ptr<WorkerTask> RunOnWorker(std::function<void()> work);

}  // namespace tovin
