#pragma once
// What a command-line run needs of its terminal and of the signals that
// ask it to stop.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The stream writes to a terminal.
bool isTerminal(std::FILE* stream);

// The program's arguments as the core takes them: bytes, UTF-8 where the
// system hands out UTF-16.  argc and argv are main's.
std::vector<std::string> commandLineArguments(int argc, char** argv);
// Makes the console show what the program writes as UTF-8, where the
// console has a code page of its own.
void useUtf8Console();
// Writes the text to standard error at once, in one call, without the C
// library's buffers (a report may come from deep inside a file call).
void writeStandardError(std::string_view text);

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
