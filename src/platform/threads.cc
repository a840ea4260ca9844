// The kept workers of RunOnWorker: threads started by StartWorker that, their work done,
// wait for the next. Never destroyed: an idle worker waits on them until the process ends.
#include <deque>
#include <utility>

#include "platform/threads.h"

namespace tovin {

struct WorkerTask::Job {
  std::function<void()> work;
  WorkLock mu;
  WorkSignal done_signal;
  bool done = false;         // guarded by mu
  std::exception_ptr error;  // what work threw; guarded by mu
};

namespace {

class Workers {
 public:
  void Run(std::shared_ptr<WorkerTask::Job> job) {
    std::unique_lock<WorkLock> lock(mu_);
    queue_.push_back(std::move(job));
    if (idle_ >= queue_.size()) {
      work_.NotifyAll();
      return;
    }
    // No worker free for it: a new one, which takes the queue's front as any worker does.
    try {
      StartWorker([this] { Serve(); }).detach();
    } catch (...) {
      queue_.pop_back();
      throw;
    }
  }

 private:
  void Serve() {
    std::unique_lock<WorkLock> lock(mu_);
    for (;;) {
      ++idle_;
      work_.Wait(lock, [this] { return !queue_.empty(); });
      --idle_;
      std::shared_ptr<WorkerTask::Job> job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      std::exception_ptr error;
      try {
        job->work();
      } catch (...) {
        error = std::current_exception();
      }
      job->work = nullptr;  // what it holds goes now, not with the task
      {
        std::lock_guard<WorkLock> job_lock(job->mu);
        job->error = error;
        job->done = true;
      }
      job->done_signal.NotifyAll();
      job.reset();
      lock.lock();
    }
  }

  WorkLock mu_;
  WorkSignal work_;
  std::deque<std::shared_ptr<WorkerTask::Job>> queue_;  // guarded by mu_
  size_t idle_ = 0;                                     // workers waiting for work; guarded by mu_
};

Workers& TheWorkers() {
  static Workers* workers = new Workers;
  return *workers;
}

}  // namespace

WorkerTask::WorkerTask(std::shared_ptr<Job> job) : job_(std::move(job)) {}

WorkerTask::~WorkerTask() {
  std::unique_lock<WorkLock> lock(job_->mu);
  job_->done_signal.Wait(lock, [this] { return job_->done; });
}

void WorkerTask::Wait() {
  std::unique_lock<WorkLock> lock(job_->mu);
  job_->done_signal.Wait(lock, [this] { return job_->done; });
  if (job_->error) std::rethrow_exception(std::exchange(job_->error, nullptr));
}

bool WorkerTask::WaitFor(int millis) {
  std::unique_lock<WorkLock> lock(job_->mu);
  if (!job_->done) job_->done_signal.WaitFor(lock, millis);
  if (!job_->done) return false;
  if (job_->error) std::rethrow_exception(std::exchange(job_->error, nullptr));
  return true;
}

std::unique_ptr<WorkerTask> RunOnWorker(std::function<void()> work) {
  auto job = std::make_shared<WorkerTask::Job>();
  job->work = std::move(work);
  TheWorkers().Run(job);
  return std::unique_ptr<WorkerTask>(new WorkerTask(std::move(job)));
}

}  // namespace tovin
