// SPDX-License-Identifier: GPL-3.0-or-later
// quillmark-cli: renames photos after their EXIF shooting date from the command line,
// with the same core as the window.
#include "cli/TCliProgram.h"
#include "platform/FileOps.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

#include <unistd.h>

int main(int argc, char *argv[])
{
    // A reader that goes away (quillmark-cli ... | head) must not kill the program between
    // two file operations: a write to the closed pipe fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    TFileOps fileOps;
    TCliProgram program(fileOps, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    const int code = program.Main(std::vector<std::string>(argv + 1, argv + argc));
    std::cout.flush();
    std::cerr.flush();
    // Everything the run writes is written and closed by now (the journal is closed when the
    // run ends); what is left is memory, which the system takes back at once, where destroying
    // the program would release the batch's records one block at a time.
    std::_Exit(code);
}
