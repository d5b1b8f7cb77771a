// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>

// How a forked child ended, and the text it handed back.
struct TChildEnd {
    bool Exited = false; // false: a signal ended it (SIGALRM: its deadline passed)
    int Code = 0;        // the exit code, or the signal
    std::string Output;
};

// Runs body in a forked child that the deadline ends with SIGALRM should it hang, so a test
// that could block (a FIFO, a lost wakeup) fails instead. The child exits with what body
// returns and hands back what body put into its output. Body runs no GoogleTest assertion:
// the parent checks what came back.
TChildEnd RunInChild(const std::function<int(std::string &output)> &body, unsigned deadlineSeconds = 30);
