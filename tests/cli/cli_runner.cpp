// SPDX-License-Identifier: MIT
#include "cli_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tavimor::cli::testing {
namespace {

// Scratch folder for the captured streams, apart from any folder a test
// compares. It goes with everything in it when the test program ends: each
// program makes one, and a run of the suite starts hundreds of programs,
// some of whose streams are tens of megabytes.
class scratch_folder {
public:
    scratch_folder() {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string and
        // holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "tavimor-cli-io-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~scratch_folder() {
        // With an error_code, remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder when it went away, while the original still hands out its
    // path.
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& io_folder() {
    // Made on the first call, removed when the program exits normally.
    static const scratch_folder folder;
    return folder.path();
}

// Ends a forked child that could not become the tool. _exit runs no static destructors, so the
// child does not delete the folder its parent still uses. The test sees exit code 127.
[[noreturn]] void child_fail() { _exit(127); }

// Reads until end of file or any error except EINTR. A terminal whose other side is closed reports
// EIO, which ends the text here as well.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else return text;
    }
}

}  // namespace

namespace {

struct started {
    running_tool tool;
    int terminal = -1;  // our side of the pseudo-terminal, if any
};

started start(const std::vector<std::string>& args, const run_options& options) {
    // Gives each start its own files (0.in, 0.out, 0.err, then 1.in and so on), so tools running
    // at the same time do not mix their streams.
    static unsigned counter = 0;
    const std::string stem = (io_folder() / std::to_string(counter++)).string();
    const std::string in_path = stem + ".in";
    const std::string out_path = options.stdout_path.empty() ? stem + ".out" : options.stdout_path;
    const std::string err_path = stem + ".err";
    write_file(in_path, options.stdin_text);

    std::vector<std::string> argv_text{options.program.empty() ? std::string(TAVIMOR_CLI) : options.program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers lead into argv_text, which must not change from here to execv.
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string folder = options.folder.string();

    int terminal = -1;
    int terminal_child = -1;
    if (options.stderr_terminal && ::openpty(&terminal, &terminal_child, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");

    // The reading end is closed before the child starts, so its first write
    // already finds the pipe without a reader.
    int closed_pipe[2] = {-1, -1};
    if (options.outputs_to_closed_pipe) {
        if (::pipe(closed_pipe) != 0) throw std::runtime_error("pipe failed");
        ::close(closed_pipe[0]);
    }

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The files are opened before the folder, limits and user change, so a relative
        // stdout_path counts from the test's folder and the new user needs no right to them.
        const int in = ::open(in_path.c_str(), O_RDONLY);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = options.stderr_terminal ? terminal_child
                                                : ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) child_fail();
        if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) child_fail();
        // The dup2 calls from here on replace the files put on 1 and 2 above; with several options
        // set, the last one applied wins.
        if (closed_pipe[1] >= 0 && (::dup2(closed_pipe[1], 1) < 0 || ::dup2(closed_pipe[1], 2) < 0)) child_fail();
        if (closed_pipe[1] >= 0) ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it
        if (options.stdout_fd >= 0 && ::dup2(options.stdout_fd, 1) < 0) child_fail();
        if (options.stderr_fd >= 0 && ::dup2(options.stderr_fd, 2) < 0) child_fail();
        if (options.stdin_closed) ::close(0);
        if (terminal >= 0) ::close(terminal);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) child_fail();
        if (options.file_size_limit != RLIM_INFINITY) {
            // Ignored, SIGXFSZ is kept across exec: writes fail with EFBIG instead.
            ::signal(SIGXFSZ, options.killed_past_file_size ? SIG_DFL : SIG_IGN);
            const rlimit limit{options.file_size_limit, options.file_size_limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) child_fail();
        }
        if (options.memory_limit != RLIM_INFINITY) {
            const rlimit limit{options.memory_limit, options.memory_limit};
            if (::setrlimit(RLIMIT_DATA, &limit) != 0) child_fail();
        }
        // The group goes first: once setuid has given up root, setgid would be refused. The user's
        // number serves as the group's too.
        if (options.user != 0 && (::setgid(options.user) != 0 || ::setuid(options.user) != 0)) child_fail();
        ::execv(argv[0], argv.data());
        child_fail();
    }
    // While the parent held this copy, reading the terminal would not report EIO after the child
    // has gone.
    if (terminal_child >= 0) ::close(terminal_child);
    if (closed_pipe[1] >= 0) ::close(closed_pipe[1]);
    // An empty path tells the waiting code that there is nothing to read back. With
    // outputs_to_closed_pipe the files still count as captured, but stay empty.
    const bool out_captured = options.stdout_path.empty() && options.stdout_fd < 0;
    const bool err_captured = !options.stderr_terminal && options.stderr_fd < 0;
    return {{pid, out_captured ? out_path : std::string(), err_captured ? err_path : std::string()}, terminal};
}

// Exit code 3 gives 3; death by SIGKILL (9) gives -9.
int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status); }

}  // namespace

running_tool start_tool(const std::vector<std::string>& args, const run_options& options) {
    run_options plain = options;
    // The caller gets only a running_tool, which has no place for the terminal's descriptor, so
    // nobody could read or close it.
    plain.stderr_terminal = false;
    return start(args, plain).tool;
}

run_output wait_tool(const running_tool& tool) {
    run_output result;
    int status = 0;
    ::waitpid(tool.pid, &status, 0);
    result.exit_code = exit_code_of(status);
    // Read only after waitpid, when the tool can write no more.
    if (!tool.out_path.empty()) result.out = read_file(tool.out_path);
    if (!tool.err_path.empty()) result.err = read_file(tool.err_path);
    return result;
}

run_output run_tool(const std::vector<std::string>& args, const run_options& options) {
    const started process = start(args, options);
    if (process.terminal < 0) return wait_tool(process.tool);

    // Read while the child runs so that it never blocks on a full terminal.
    run_output result;
    int status = 0;
    bool collected = false;
    char buffer[4096];
    for (;;) {
        // The timeout of 100 ms lets the loop notice a child that ended while another process
        // still holds its side of the terminal.
        pollfd p{process.terminal, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            const ssize_t n = ::read(process.terminal, buffer, sizeof buffer);
            if (n > 0) {
                result.err.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;  // EIO: the child closed its side
        }
        if (::waitpid(process.tool.pid, &status, WNOHANG) == process.tool.pid) {
            // The child is already reaped, so the waitpid after the loop must be skipped. Output
            // that came between the poll and the exit is drained next.
            collected = true;
            result.err += drain(process.terminal);
            break;
        }
    }
    ::close(process.terminal);
    if (!collected) ::waitpid(process.tool.pid, &status, 0);
    result.exit_code = exit_code_of(status);
    if (!process.tool.out_path.empty()) result.out = read_file(process.tool.out_path);
    return result;
}

std::map<std::string, std::string> folder_contents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    // Folders, pipes and other special files are left out, so an added empty folder does not show
    // in a comparison.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = read_file(entry.path());
    return files;
}

std::string without_rule_warnings(const std::string& err) {
    std::string kept;
    for (std::size_t at = 0; at < err.size();) {
        // A last line without a line end stops at err.size(). For "a\nb" the second round has at 2
        // and end 3; append is asked for two characters, takes the one there is, and at becomes 4,
        // ending the loop.
        const std::size_t end = std::min(err.find('\n', at), err.size());
        const std::string_view line(err.data() + at, end - at);
        if (line.find(": warning: ") == std::string_view::npos) kept.append(err, at, end + 1 - at);
        at = end + 1;
    }
    return kept;
}

std::string read_file(const std::filesystem::path& path) {
    // A file that cannot be opened reads as empty text, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // child is started on it. A failure is not reported.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace tavimor::cli::testing
