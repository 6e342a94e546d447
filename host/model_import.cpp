/*
 * Runs a model reader as a child process and turns what comes of it into a finished scene or a
 * line of reason. ImportMeshScene opens one pipe for the answer and one for standard error, starts
 * the child and closes its own write ends. CollectAnswer drains both pipes until they close, a
 * limit is passed or the deadline comes; the exit is awaited against the same deadline. The exit
 * status is judged before the bytes, so ReadAnswer sees only the answer of a process that exited
 * with 0.
 */
#include "host/model_import.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "host/mesh_transfer.h"

extern char** environ;

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Closes its descriptor with the scope.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    // A copy would close the same number twice, and by then it might belong to another open file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) {
            close(fd_);
            // Marks it closed, so an early Close() and the destructor can both run.
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

// The refusal before anything starts: a FIFO or a device would block or
// stream without end, a directory is no model.
bool CheckRegularFile(const std::string& path, std::string* error) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (stat(path.c_str(), &info) != 0) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = "cannot read " + path + ": " +
                 (S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file");
        return false;
    }
    return true;
}

// The import process, killed and reaped with the scope unless it was waited for.
class ImportProcess {
  public:
    ~ImportProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait(nullptr);
        }
    }

    // Takes the arguments by value because argv needs writable strings that live until the spawn
    // has returned.
    bool Start(const std::string& program, std::vector<std::string> arguments, int answerFd,
               int errorFd, std::string* reason) {
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Standard output carries the renderer's own lines only.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // The order matters: errorFd may itself be descriptor 3, so it must be copied to standard
        // error before the next action replaces 3 with the answer pipe. The copies made by dup2
        // lose close-on-exec and so survive into the program.
        posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
        posix_spawn_file_actions_adddup2(&actions, answerFd, kImportAnswerFd);
        const int spawned =
            posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns the error number itself rather than setting errno. The pid is reset
        // because its value is unspecified after a failure, and the destructor would kill it.
        if (spawned != 0) {
            pid_ = 0;
            *reason = std::string("cannot start the importer: ") + std::strerror(spawned);
            return false;
        }
        return true;
    }

    // Waits for the exit; false when it has not come by the deadline.
    bool WaitUntil(Clock::time_point deadline, int* status) {
        // Asks at least once even when the deadline has passed, so a process that has already
        // exited still counts as finished.
        while (true) {
            const pid_t done = waitpid(pid_, status, WNOHANG);
            if (done == pid_ || (done < 0 && errno != EINTR)) {
                // Once reaped, the pid may be given to another process, so it must not be killed
                // or waited for again.
                pid_ = 0;
                return done > 0;
            }
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void Kill(int* status) {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait(status);
        }
    }

  private:
    // Blocks until the process is gone; it is called right after SIGKILL, so the wait is not left
    // to the process's own will.
    void Wait(int* status) {
        int ignored = 0;
        while (waitpid(pid_, status != nullptr ? status : &ignored, 0) < 0 && errno == EINTR) {
        }
        pid_ = 0;
    }

    pid_t pid_ = 0;
};

enum class Collected { kEnd, kTimeUp, kTooLarge, kFailed };

// What the process says on its standard error is held back: a reader that
// runs out of memory under a sanitizer reports it there at length.
constexpr size_t kMaxErrorText = 1 << 16;

// Everything the process writes on the answer pipe and on its standard
// error until it closes both, up to limit bytes of answer and the deadline.
Collected CollectAnswer(int answerFd, int errorFd, uint64_t limit, Clock::time_point deadline,
                        std::string& answer, std::string& errors) {
    std::vector<char> chunk(1 << 16);
    // Both pipes are watched together: if only the answer were read, a process with much to say on
    // standard error would fill that pipe and block, and the answer would never end.
    pollfd streams[2] = {{answerFd, POLLIN, 0}, {errorFd, POLLIN, 0}};
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return Collected::kTimeUp;
        }
        // Whole milliseconds, at most 1000 at a time, which also keeps the value within an int;
        // the loop then looks at the deadline again.
        const int ready = poll(streams, 2, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) {
            return Collected::kFailed;
        }
        for (int i = 0; i < 2 && ready > 0; ++i) {
            // Tests for any event, not just POLLIN, because a closed pipe may report only POLLHUP;
            // the read then returns 0 and ends that stream.
            if (streams[i].fd < 0 || streams[i].revents == 0) {
                continue;
            }
            const ssize_t got = read(streams[i].fd, chunk.data(), chunk.size());
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (got < 0) {
                return Collected::kFailed;
            }
            if (got == 0) {
                streams[i].fd = -1;  // poll passes over a negative descriptor
                continue;
            }
            const auto size = static_cast<size_t>(got);
            if (i == 0) {
                // Tested before appending, so the answer held here never grows past the limit.
                if (answer.size() + size > limit) {
                    return Collected::kTooLarge;
                }
                answer.append(chunk.data(), size);
            } else {
                // Text beyond kMaxErrorText is still read but dropped, so the process does not
                // block on it.
                errors.append(chunk.data(), std::min(size, kMaxErrorText - errors.size()));
            }
        }
    }
    return Collected::kEnd;
}

// A budget as the import's refusal names it: "4 GB", "640 MB".
std::string BudgetText(uint64_t bytes) {
    // Rounds down to whole megabytes. 4096 MB reads "4 GB", while 1536 MB is no whole number of
    // gigabytes and stays "1536 MB".
    const uint64_t megabytes = bytes / kMegabyte;
    if (megabytes >= 1024 && megabytes % 1024 == 0) {
        return std::to_string(megabytes / 1024) + " GB";
    }
    return std::to_string(megabytes) + " MB";
}

}  // namespace

bool ImportMeshScene(const std::string& path, const MeshLoadOptions& options,
                     const ImportLimits& limits, MeshScene& scene, std::string* error) {
    if (!CheckRegularFile(path, error)) {
        return false;
    }
    const std::string failed = "cannot read " + path + ": ";
    int pipeFds[2] = {-1, -1};
    int errorFds[2] = {-1, -1};
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = failed + "cannot start the importer: " + std::strerror(errno);
        return false;
    }
    Descriptor readEnd(pipeFds[0]);
    // dup2 onto itself would leave close-on-exec set.
    if (pipeFds[1] <= kImportAnswerFd) {
        // Moves the write end to 4 or above, so that copying it to 3 in the child is a real copy
        // that clears close-on-exec. If this fails, writeEnd holds -1 and the test below reports
        // it.
        const int moved = fcntl(pipeFds[1], F_DUPFD_CLOEXEC, kImportAnswerFd + 1);
        close(pipeFds[1]);
        pipeFds[1] = moved;
    }
    Descriptor writeEnd(pipeFds[1]);
    if (writeEnd.Get() < 0 || pipe2(errorFds, O_CLOEXEC) != 0) {
        *error = failed + "cannot start the importer: " + std::strerror(errno);
        return false;
    }
    Descriptor errorRead(errorFds[0]);
    Descriptor errorWrite(errorFds[1]);
    // On Linux this path names the running program itself.
    const std::string program = limits.program.empty() ? "/proc/self/exe" : limits.program;
    ImportProcess process;
    std::string reason;
    if (!process.Start(program,
                       {program, kImportModeWord, path, std::to_string(options.tangentUvSet),
                        std::to_string(limits.memoryBytes), std::to_string(limits.seconds)},
                       writeEnd.Get(), errorWrite.Get(), &reason)) {
        *error = failed + reason;
        return false;
    }
    // The pipes report their end only when no write end is open, so this process must give up its
    // own copies before it collects.
    writeEnd.Close();
    errorWrite.Close();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.seconds);
    const std::string tooLong = failed + "the importer took longer than " +
                                std::to_string(limits.seconds) + " s (set --import-time)";
    std::string answer;
    std::string errors;
    int status = 0;
    const Collected collected =
        CollectAnswer(readEnd.Get(), errorRead.Get(), limits.memoryBytes, deadline, answer, errors);
    // Closing both pipes is not yet an exit: a process can close them and run on, so it gets only
    // the time left until the deadline.
    const bool exited = collected == Collected::kEnd && process.WaitUntil(deadline, &status);
    if (!exited) {
        process.Kill(&status);
    }
    const bool outOfMemory =
        exited && WIFEXITED(status) && WEXITSTATUS(status) == kImportExitOutOfMemory;
    // The reader's own lines (Assimp's, a sanitizer's) come before the reason.
    if (!outOfMemory && !errors.empty()) {
        std::fwrite(errors.data(), 1, errors.size(), stderr);
    }
    // Each outcome but a normal end returns here, so the status tests below concern a process that
    // ended by itself.
    switch (collected) {
        case Collected::kEnd:
            if (!exited) {
                *error = tooLong;
                return false;
            }
            break;
        case Collected::kTimeUp:
            *error = tooLong;
            return false;
        case Collected::kTooLarge:
            *error = failed + "the importer's answer is larger than its " +
                     BudgetText(limits.memoryBytes) + " (set --import-memory)";
            return false;
        case Collected::kFailed:
            *error = failed + "the importer's answer could not be read";
            return false;
    }
    // The system sends SIGXCPU when the processor time limit is used up, so this gets the same
    // reason as the wall-clock deadline.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
        *error = tooLong;
        return false;
    }
    // Must come before the general test, which would call this nonzero exit status a crash.
    if (outOfMemory) {
        *error = failed + "the importer ran out of its " + BudgetText(limits.memoryBytes) +
                 " (set --import-memory)";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = failed + "the importer crashed";
        return false;
    }
    std::string text;
    switch (ReadAnswer(answer, scene, &text)) {
        case AnswerKind::kScene:
            return FinishMeshScene(path, scene, error);
        case AnswerKind::kError:
            // Keeps the reason to one line, as the caller is promised.
            std::replace(text.begin(), text.end(), '\n', ' ');
            *error = text;
            return false;
        case AnswerKind::kMalformed:
            break;
    }
    *error = failed + "the importer sent " + text;
    return false;
}

}  // namespace host
