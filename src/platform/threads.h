// One owner of the stop signals (SIGINT, SIGTERM, SIGHUP): every worker thread is started
// with them blocked, so they reach the thread that waits for the user, and that thread lets
// them in only while it waits, so none slips in between its look at the stop flag and the
// wait. Thread rule: StartWorker from any thread; WaitForInput on the thread that reads.
#pragma once

#include <functional>
#include <thread>

namespace tovin {

// Starts work on a new thread that never takes a stop signal. Throws std::system_error, as
// std::thread does, when no thread can be had.
std::thread StartWorker(std::function<void()> work);

// Waits until fd has input, its end or an error to read (true), or until stopped() says so
// (false). stopped() is asked first and again after each signal that ended the wait; a stop
// signal is let in only during the wait, and one that came before is taken by it.
bool WaitForInput(int fd, const std::function<bool()>& stopped);

}  // namespace tovin
