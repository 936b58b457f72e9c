#pragma once
// What a command-line run needs of its terminal and of the signals that
// ask it to stop.

#include <cstdio>

namespace platform {

// The stream writes to a terminal.
bool isTerminal(std::FILE* stream);

// While one lives, SIGINT and SIGTERM no longer end the process: the first
// one is noted (system calls it interrupts go on), and pending() tells the
// run, which stops before its next file.  The former handlers come back
// when it ends.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The number of the first stop signal received, or 0.
    int pending() const;
};

} // namespace platform
