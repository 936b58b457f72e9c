#pragma once
// Error reporting of the utility routines. A report with a nonzero code is
// fatal while reporting is on: the message is shown through the installed
// HaltHandler and the program ends with the code as its exit status.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace util {

// How a fatal report reaches the user and ends the process.  The window shows
// a "Program halted." box; the command line writes to standard error.
class HaltHandler {
public:
    virtual ~HaltHandler() = default;
    // Shows the (at most 255-character) message and waits for the user.
    virtual void showHaltMessage(std::string_view message) = 0;
    // Ends the program with the exit status; production handlers do not return.
    virtual void endProgram(int exitStatus) = 0;
};

// Installs the handler used by the report step; nullptr restores the default,
// which writes the message to standard error and calls std::exit.
void SetHaltHandler(HaltHandler* handler);

extern std::uint16_t ErrorCode;
extern std::string ErrorDetail;
extern bool ReportErrors;
extern bool Halted;

void ReportError(std::uint16_t code, std::string_view detail);
std::string_view ErrorTextTable(std::uint16_t code);
std::string ErrorMessage(std::uint16_t code);
std::string TakeErrorDetail();

using Buffer = std::unique_ptr<std::byte[]>;
Buffer AllocBuffer(std::uint16_t size);
void FreeMem(Buffer& block, std::uint16_t size);

} // namespace util
