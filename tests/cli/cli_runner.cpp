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
// compares.
const std::filesystem::path& io_folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavimor-cli-io-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return std::filesystem::path(pattern);
    }();
    return folder;
}

[[noreturn]] void child_fail() { _exit(127); }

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

run_output run_tool(const std::vector<std::string>& args, const run_options& options) {
    static unsigned counter = 0;
    const std::string stem = (io_folder() / std::to_string(counter++)).string();
    const std::string in_path = stem + ".in";
    const std::string out_path = options.stdout_path.empty() ? stem + ".out" : options.stdout_path;
    const std::string err_path = stem + ".err";
    write_file(in_path, options.stdin_text);

    std::vector<std::string> argv_text{TAVIMOR_CLI};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string folder = options.folder.string();

    int terminal = -1;
    int terminal_child = -1;
    if (options.stderr_terminal && ::openpty(&terminal, &terminal_child, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = ::open(in_path.c_str(), O_RDONLY);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = options.stderr_terminal ? terminal_child
                                                : ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) child_fail();
        if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) child_fail();
        if (terminal >= 0) ::close(terminal);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) child_fail();
        if (options.file_size_limit != RLIM_INFINITY) {
            ::signal(SIGXFSZ, SIG_IGN);  // kept across exec: writes fail with EFBIG instead
            const rlimit limit{options.file_size_limit, options.file_size_limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) child_fail();
        }
        if (options.user != 0 && (::setgid(options.user) != 0 || ::setuid(options.user) != 0)) child_fail();
        ::execv(argv[0], argv.data());
        child_fail();
    }

    run_output result;
    int status = 0;
    bool collected = false;
    if (terminal >= 0) {
        ::close(terminal_child);
        // Read while the child runs so that it never blocks on a full terminal.
        char buffer[4096];
        for (;;) {
            pollfd p{terminal, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                const ssize_t n = ::read(terminal, buffer, sizeof buffer);
                if (n > 0) {
                    result.err.append(buffer, static_cast<std::size_t>(n));
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                break;  // EIO: the child closed its side
            }
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                collected = true;
                result.err += drain(terminal);
                break;
            }
        }
        ::close(terminal);
    }
    if (!collected) ::waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    if (options.stdout_path.empty()) result.out = read_file(out_path);
    if (!options.stderr_terminal) result.err = read_file(err_path);
    return result;
}

std::map<std::string, std::string> folder_contents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = read_file(entry.path());
    return files;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace tavimor::cli::testing
