// Early writeback of a replacement: while a long new file is still being
// made, the disk takes what is written of it so far, so that the sync at the
// commit waits only for the last of it.
//
// A sync is the disk's own work (on a virtual machine, the host writing its
// cache out), which takes as long as the data it covers; one thread, started
// at the first use, syncs the replacement's data while the program goes on
// making the rest. Nothing here decides when the file is on the disk: the
// commit still syncs the whole file before it takes the old one's place. A
// failed early sync is kept and fails the replacement at the commit as the
// commit's own sync would have failed (an early sync that reports a write
// error has taken that report from the file, so it must not be dropped).
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "host_posix.h"

namespace {

// The thread's stack, so that nothing is taken from the heap; the thread
// calls only fdatasync and the semaphores. It must be at least the C
// library's least stack (PTHREAD_STACK_MIN), or the thread is never started:
// that is 16 KiB on a PC but 128 KiB on arm64, whose pages may be 64 KiB. A sanitizer's runtime keeps its
// own records of a thread on its stack (ThreadSanitizer's take about 900
// KiB): a build with one gives the thread room for them.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)  // g++, and clang
#define BOARD_SYNC_STACK_FOR_SANITIZER
#elif defined(__has_feature)  // older clang
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define BOARD_SYNC_STACK_FOR_SANITIZER
#endif
#endif
#ifdef BOARD_SYNC_STACK_FOR_SANITIZER
constexpr size_t SyncStackSize = 4 << 20;
#else
constexpr size_t SyncStackSize = 256 << 10;
#endif
alignas(64) unsigned char g_stack[SyncStackSize];

pthread_t g_thread;
bool g_started = false;  // the thread runs
bool g_failedToStart = false;

sem_t g_request;  // one post per sync asked for
sem_t g_done;     // one post per sync finished

std::atomic<int> g_fd{-1};        // the file to sync
std::atomic<bool> g_busy{false};  // a sync is asked for or running
std::atomic<int> g_error{0};      // errno of a failed sync, until taken
std::atomic<int> g_errorFd{-1};   // the file whose sync failed

void WaitFor(sem_t* s) {
  while (sem_wait(s) != 0 && errno == EINTR) {
  }
}

void* SyncLoop(void*) {
  for (;;) {
    WaitFor(&g_request);
    const int fd = g_fd.load();
    if (fdatasync(fd) != 0 && g_error.load() == 0) {
      g_errorFd.store(fd);
      g_error.store(errno);
    }
    g_busy.store(false);
    sem_post(&g_done);
  }
  return nullptr;
}

// Starts the thread, with every signal blocked in it: the handlers, which
// touch the terminal and the pending files, run on the program's own thread.
bool Start() {
  if (g_started) return true;
  if (g_failedToStart) return false;
  g_failedToStart = true;
  if (sem_init(&g_request, 0, 0) != 0) return false;
  if (sem_init(&g_done, 0, 0) != 0) return false;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstack(&attr, g_stack, sizeof g_stack) == 0 &&
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
  if (ok) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    ok = pthread_create(&g_thread, &attr, SyncLoop, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  pthread_attr_destroy(&attr);
  if (!ok) return false;
  g_started = true;
  g_failedToStart = false;
  return true;
}

}  // namespace

void PosixWritebackStart(int fd) {
  if (g_busy.load()) return;  // the sync running takes this data too, or the next one will
  // While another file's failure waits to be reported, this file is left to
  // its commit's sync, which reports its own.
  if (g_error.load() != 0 && g_errorFd.load() != fd) return;
  if (!Start()) return;  // the commit's sync does it all
  g_fd.store(fd);
  g_busy.store(true);
  sem_post(&g_request);
}

int PosixWritebackFinish(int fd) {
  if (!g_started) return 0;
  // A post left from a sync that ended before it was waited for makes this
  // wait return early; the loop looks again.
  while (g_busy.load()) WaitFor(&g_done);
  if (g_error.load() == 0 || g_errorFd.load() != fd) return 0;
  g_errorFd.store(-1);
  return g_error.exchange(0);
}
