#pragma once
// Shows a fatal report of the utility routines in the "Program halted." box
// and ends the process with the error code as its exit status.

#include <util/ErrorReport.h>

#include <QString>

#include <functional>

namespace ui
{

class HaltBox final : public util::HaltHandler
{
public:
    // beforeExit runs after the box is closed, just before the process ends
    // (the main window saves its folder histories there).
    explicit HaltBox(std::function<void()> beforeExit = {}) : m_beforeExit(std::move(beforeExit)) {}

    void showHaltMessage(std::string_view message) override;
    void endProgram(int exitStatus) override;

    static QString caption();

private:
    std::function<void()> m_beforeExit;
};

// Installs one HaltBox for the rest of the process.
void installHaltBox(std::function<void()> beforeExit = {});

} // namespace ui
