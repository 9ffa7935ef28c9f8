/*
 * Runs the built kavel executable as a child process with piped standard input, output and error,
 * and collects both outputs and its exit status. runKavel builds the child's environment and
 * argument vector, forks and execs, then uses poll to write the input and read both outputs until
 * both output pipes close. KavelCli::SetUp copies the small network into a fresh temporary
 * directory, kavel() passes that directory as --network on every run, and TearDown removes it, so
 * each test starts from the same files. The printsWhatTheNetworkHolds table test checks each
 * Case's status and the shape of its output, and for status 2 that network.json is unchanged.
 */
#include "cli_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

// The POSIX process environment, read to build the child's copy of it.
extern char** environ;

namespace kavel_cli_test {

// Throws std::runtime_error only when pipe or fork fails; a failed exec shows up as status 127
// instead.
Outcome runKavel(const std::vector<std::string>& args, const std::string& input,
                 const std::vector<std::string>& env) {
    std::vector<std::string> envText;
    // An inherited entry is dropped when it is KAVEL_NETWORK or when it starts with the name and
    // '=' of an entry in env; for example with env {"TZ=UTC"}, an inherited "TZ=CET" is dropped
    // because its first three characters "TZ=" match.
    auto overridden = [&](const char* entry) {
        if (std::strncmp(entry, "KAVEL_NETWORK=", 14) == 0) return true;
        for (const auto& e : env)
            if (std::strncmp(entry, e.c_str(), e.find('=') + 1) == 0) return true;
        return false;
    };
    for (char** e = environ; *e != nullptr; ++e)
        if (!overridden(*e)) envText.emplace_back(*e);
    // The replacements are appended after the kept inherited entries, so an overridden name
    // appears only once.
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    // envp and argv point into envText and argText, so those vectors must not change or go away
    // before execve; they live in this frame until return.
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    // argv[0] is the executable path itself, because execve takes a path and does no search.
    std::vector<std::string> argText{KAVEL_EXE};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Element 0 of each pair is the read end and element 1 the write end; the child reads in[0]
    // and writes out[1] and err[1].
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // The child closes all six originals after dup2, so the parent sees end-of-file on out and
        // err once the child exits, and the child sees end-of-file on stdin once the parent closes
        // in[1].
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails; _exit skips flushing stdio buffers copied from the
        // parent.
        _exit(127);
    }
    // Without closing out[1] and err[1] in the parent, read would never return 0 and the loop
    // below would not end.
    close(in[0]);
    close(out[1]);
    close(err[1]);

    Outcome run;
    std::size_t written = 0;
    int toChild = in[1];
    // With no input the child gets end-of-file at once; otherwise the write end is made
    // non-blocking so a write cannot stall while the child is itself blocked on a full output
    // pipe.
    if (input.empty()) {
        close(toChild);
        toChild = -1;
    } else {
        fcntl(toChild, F_SETFL, O_NONBLOCK);
    }
    // poll skips entries whose fd is negative, so a stdin already closed to -1 simply drops out of
    // the set.
    std::vector<pollfd> fds = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {toChild, POLLOUT, 0}};
    // The loop ends when both output pipes are closed, even if stdin is still open.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            // A poll interrupted by a signal is retried; any other failure ends collection with
            // what has been read so far.
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            // A read of 0 (end-of-file) or an error closes that pipe and marks it -1.
            if (n > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            // Writes the rest of input from offset written; if revents lacks POLLOUT (only POLLERR
            // or POLLHUP), n is set to -1 and the pipe is closed.
            const ssize_t n =
                (fds[2].revents & POLLOUT) != 0 ? write(fds[2].fd, input.data() + written, input.size() - written) : -1;
            if (n > 0) written += static_cast<std::size_t>(n);
            // Closing after the last byte gives the child end-of-file; for a 9-byte input fully
            // taken by one write, the pipe closes after that first write.
            if (n < 0 || written == input.size()) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    // stdin can still be open here when the child closed both outputs before taking all its input.
    if (fds[2].fd >= 0) close(fds[2].fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit reports its code; death by a signal reports 128 plus the signal number, so
    // SIGKILL (9) gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drops leading blanks, squeezes each run of spaces to one and strips trailing spaces; tabs are
// kept. For example "   2  ALICE  " becomes "2 ALICE". A last line without a newline is still
// returned.
std::vector<std::string> normalisedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string squeezed;
        for (char c : line) {
            if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
            squeezed += c;
        }
        while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
        lines.push_back(squeezed);
    }
    return lines;
}

// Whole-line equality after normalisation, not a substring search.
bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const auto& line : lines)
        if (line == wanted) return true;
    return false;
}

void KavelCli::SetUp() {
    // mkdtemp replaces the XXXXXX in place and creates the directory, so pattern holds the real
    // path after the call.
    std::string pattern = (fs::temp_directory_path() / "kavel-cli-XXXXXX").string();
    // The ASSERT stops this test before anything is copied into a directory that was never made.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    network_ = pattern;
    // With the recursive option the contents of "small" are copied into the new directory.
    fs::copy(fs::path(KAVEL_TEST_NETWORKS) / "small", network_, fs::copy_options::recursive);
}

void KavelCli::TearDown() {
    std::error_code ignored;
    // The error_code overload keeps cleanup from throwing when removal fails or the directory is
    // gone.
    fs::remove_all(network_, ignored);
}

Outcome KavelCli::kavel(std::vector<std::string> args, const std::string& input) {
    // --network goes before the command's own arguments, so every run of a test targets that
    // test's copy.
    args.insert(args.begin(), {"--network", network_.string()});
    return runKavel(args, input);
}

TEST_P(KavelCommand, printsWhatTheNetworkHolds) {
    const Case& c = GetParam();
    // Snapshot of network.json, compared below when the case expects status 2.
    const std::string before = networkFile();
    const Outcome run = kavel(c.args, c.input);
    EXPECT_EQ(run.status, c.status) << "stdout:\n" << run.out << "stderr:\n" << run.err;

    // On success standard error must be empty; standard output is checked further down.
    if (c.status == 0) {
        EXPECT_EQ(run.err, "");
    } else if (c.error.empty()) {
        // A yes/no command asked with -q answers "no" by its status alone.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    } else {
        // A failure or a usage error: one line naming what went wrong (with --json one JSON object), nothing
        // on standard output.
        EXPECT_EQ(run.out, "");
        // A message starting with '{' is taken as the --json error form and must parse; any other
        // must carry the "kavel: " prefix.
        if (run.err.starts_with("{"))
            EXPECT_NO_THROW(json::parse(run.err)) << run.err;
        else
            EXPECT_TRUE(run.err.starts_with("kavel: ")) << run.err;
        // Exactly one newline: the message is one line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    // Status 2 marks a usage error in these tables, and such a run must not have rewritten
    // network.json.
    if (c.status == 2) {
        EXPECT_EQ(networkFile(), before) << "a usage error changed the network";
    }

    const auto lines = normalisedLines(run.out);
    for (const auto& line : c.lines) EXPECT_TRUE(hasLine(lines, line)) << "missing: " << line << "\n" << run.out;
    for (const auto& line : c.absent) EXPECT_FALSE(hasLine(lines, line)) << "unexpected: " << line << "\n" << run.out;

    // Fields are checked only when the case names some, each by a JSON pointer such as "/5/drive".
    if (!c.fields.empty()) {
        const json doc = json::parse(run.out);  // throws, and so fails, unless stdout is one JSON document
        for (const auto& [pointer, value] : c.fields)
            EXPECT_EQ(doc.at(json::json_pointer(pointer)), value) << pointer << " in\n" << run.out;
    }
}

}  // namespace kavel_cli_test
