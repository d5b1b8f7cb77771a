// SPDX-License-Identifier: GPL-3.0-or-later

#include "ChildProcess.h"

#include <cerrno>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

// Forks and joins the two processes by a pipe: the child writes its output once body has returned,
// and the parent reads to the end of the stream before it collects the exit status. Waiting first
// could hang, as a child with more output than the pipe holds blocks until someone reads.
TChildEnd RunInChild(const std::function<int(std::string &output)> &body, unsigned deadlineSeconds)
{
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("cannot make a pipe");
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(deadlineSeconds);
        std::string output;
        const int code = body(output);
        // A write may take only part of the data, so the loop goes on from what was accepted.
        for (std::size_t done = 0; done < output.size();) {
            const ssize_t n = ::write(channel[1], output.data() + done, output.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(code);
    }
    ::close(channel[1]);
    TChildEnd end;
    // Ends when the child does: its deadline bounds this loop.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n > 0)
            end.Output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    end.Exited = WIFEXITED(status);
    end.Code = end.Exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return end;
}
