#pragma once
// Runs work in a child process that is killed (SIGKILL) as soon as a condition holds: a watcher
// thread of the child checks it while the work runs, so the kill can land in the middle of a
// single write that no progress callback marks.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace vmx::test {

// True when the child was killed; false when the work finished first.
inline bool KilledWhen(const std::function<bool()>& when, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        std::thread([&when] {
            while (!when()) std::this_thread::yield();
            ::kill(::getpid(), SIGKILL);
        }).detach();
        try {
            work();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace vmx::test
