// The terminal on POSIX: isatty, the window size the terminal reports, escape sequences, and
// SIGINT for Ctrl-C.
#include "platform/console.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace tovin {

namespace {

// The flag of the catcher that lives now; read in the signal handler, so lock-free.
std::atomic<std::atomic<bool>*> g_pressed{nullptr};
static_assert(decltype(g_pressed)::is_always_lock_free, "read in a signal handler");

void OnSigint(int) {
  if (std::atomic<bool>* pressed = g_pressed.load()) *pressed = true;
}

}  // namespace

bool IsTerminal(FILE* stream) {
  const int fd = stream ? fileno(stream) : -1;
  return fd >= 0 && isatty(fd);
}

void EraseLastLines(FILE* out, int lines) { std::fprintf(out, "\033[%dA\r\033[J", lines); }

size_t TerminalColumns(FILE* out) {
  if (!IsTerminal(out)) return 0;
  const int fd = fileno(out);
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

void AttachStartingConsole() {}

struct CtrlCCatcher::Before {
  struct sigaction action {};
  std::atomic<bool>* pressed = nullptr;
};

CtrlCCatcher::CtrlCCatcher(std::atomic<bool>* pressed) {
  if (!pressed) return;
  before_ = std::make_unique<Before>();
  before_->pressed = g_pressed.exchange(pressed);
  struct sigaction sa {};
  sa.sa_handler = OnSigint;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGINT, &sa, &before_->action);
}

CtrlCCatcher::~CtrlCCatcher() {
  if (!before_) return;
  sigaction(SIGINT, &before_->action, nullptr);
  g_pressed = before_->pressed;
}

InputRead ReadInputByte(int fd, char& c) {
  const ssize_t r = ::read(fd, &c, 1);
  if (r < 0 && (errno == EINTR || errno == EAGAIN)) return InputRead::kAgain;
  return r == 1 ? InputRead::kByte : InputRead::kEnd;
}

}  // namespace tovin
