/*
 * Runs a program as a child process and captures what it prints, and gives tests the scratch
 * folders and small file and text helpers they need around such a run. A run checks its inputs and
 * builds the argument and environment arrays, forks, reads both output pipes to their end and only
 * then collects the exit status. That order matters: a child blocked on a full pipe would never
 * exit, so waiting first could hang.
 */
#include "support/RunProgram.h"

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace support {

namespace {

[[noreturn]] void SystemFail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

/// A pipe whose two ends close when it goes.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() {
        // Close-on-exec keeps the original pipe ends out of the executed program; the copies that
        // dup2 makes on descriptors 1 and 2 don't inherit the flag and stay open.
        if (pipe2(ends, O_CLOEXEC) != 0) {
            SystemFail("pipe");
        }
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() { Close(ends[0]); }
    void CloseWrite() { Close(ends[1]); }
    // Resetting the descriptor to -1 makes a second close a no-op, so the destructor can follow an
    // explicit close without hitting a reused number.
    static void Close(int& fd) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
};

/// Reads both pipes until the child has closed them, without letting either fill up.
void Drain(Pipe& out, Pipe& err, ProgramResult& result) {
    struct Source {
        Pipe& pipe;
        std::string& text;
    } sources[] = {{out, result.out}, {err, result.err}};
    char buffer[65536];
    for (;;) {
        pollfd fds[2];
        int count = 0;
        // Open pipes are packed to the front of fds, so this maps an index back to its source:
        // once output has closed, error output sits at index 0.
        Source* polled[2];
        for (Source& source : sources) {
            if (source.pipe.ends[0] >= 0) {
                fds[count] = {source.pipe.ends[0], POLLIN, 0};
                polled[count++] = &source;
            }
        }
        if (count == 0) {
            return;
        }
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            SystemFail("poll");
        }
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            // A hangup without data also gets here; read then returns 0 and the pipe is closed,
            // which takes it out of the next round.
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                polled[i]->text.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                polled[i]->pipe.CloseRead();
            }
        }
    }
}

}  // namespace

TempFolder::TempFolder() {
    // mkdtemp replaces the six X characters in place, so after the call this string holds the real
    // path.
    std::string pattern = (boost::filesystem::temp_directory_path() / "tarvel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        SystemFail("mkdtemp " + pattern);
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // Passing an error code keeps remove_all from throwing out of the destructor; a folder that
    // can't be removed is left behind silently.
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path_, ignored);
}

const std::string& TempFolder::Path() const {
    return path_;
}

void WriteTextFile(const std::string& path, const std::string& text) {
    const boost::filesystem::path parent = boost::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        boost::filesystem::create_directories(parent);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Buffered text may reach the disk only here, so the stream is checked after closing to catch
    // a late write error.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool IsOutputRecord(const std::string& name) {
    return name == ".tarvel-lock" || name == ".tarvel-written";
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& workingDir,
                         const std::vector<std::string>& environment) {
    return RunCommand(TARVEL_PROGRAM, args, workingDir, environment);
}

ProgramResult RunCommand(std::string program, const std::vector<std::string>& args, const std::string& workingDir,
                         const std::vector<std::string>& environment) {
    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls are allowed.
    if (access(program.c_str(), X_OK) != 0) {
        SystemFail("cannot run " + program);
    }
    if (!boost::filesystem::is_directory(workingDir)) {
        throw std::runtime_error("no working folder " + workingDir);
    }
    // These pointers refer to the strings in program and arguments, which must stay alive and
    // unresized until execve.
    std::vector<char*> argv;
    argv.push_back(program.data());
    std::vector<std::string> arguments(args);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // An added entry replaces an inherited one of the same name.
    std::vector<std::string> added(environment);
    const auto isAdded = [&added](const char* entry) {
        for (const std::string& own : added) {
            // The compared length includes the equals sign: for "AB=1" it is 3, so "AB=2" matches
            // but "ABC=2" doesn't.
            const std::size_t name = own.find('=') + 1;
            if (std::strncmp(entry, own.c_str(), name) == 0) {
                return true;
            }
        }
        return false;
    };
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!isAdded(*entry)) {
            envp.push_back(*entry);
        }
    }
    for (std::string& entry : added) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    Pipe out;
    Pipe err;
    const pid_t child = fork();
    if (child < 0) {
        SystemFail("fork");
    }
    if (child == 0) {
        const int empty = open("/dev/null", O_RDONLY);
        if (empty < 0 || dup2(empty, STDIN_FILENO) < 0 || dup2(out.ends[1], STDOUT_FILENO) < 0 ||
            dup2(err.ends[1], STDERR_FILENO) < 0 || chdir(workingDir.c_str()) != 0) {
            // _exit skips the exit handlers and stdio buffers copied from the parent. The caller
            // sees a failed setup as status 126, and a failed execve as 127.
            _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end, read would never report end of file and Drain would not
    // return.
    out.CloseWrite();
    err.CloseWrite();

    ProgramResult result{"", "", -1};
    Drain(out, err, result);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            SystemFail("waitpid");
        }
    }
    // A child killed by signal 9 gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace support
