/*
 * Makes temporary copy files in a folder, tells their names from others by shape, and starts the
 * removal of those left behind.
 */
#include "TemporaryFiles.h"

namespace platform {

namespace {

constexpr std::string_view kPrefix = ".zelvaran-";
constexpr std::string_view kCopySuffix = ".part";
// As many as native::randomName draws; isTemporaryName refuses any other count.
constexpr std::size_t kGenerated = 6;

bool generatedCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

bool isTemporaryName(std::string_view name)
{
    // The length must be 10 + 6 + 5 = 21, as in ".zelvaran-a1B2c3.part"; tested first, it keeps
    // the cuts below in range.
    if (name.size() != kPrefix.size() + kGenerated + kCopySuffix.size() || !name.starts_with(kPrefix))
        return false;
    const std::string_view suffix = name.substr(kPrefix.size() + kGenerated);
    if (suffix != kCopySuffix)
        return false;
    for (char c : name.substr(kPrefix.size(), kGenerated))
        if (!generatedCharacter(c))
            return false;
    return true;
}

int createTemporaryCopy(const std::string& folder, File& out)
{
    Folder held;
    if (int err = Folder::open(folder, held))
        return err;
    // Receives the generated name, which this overload drops.
    std::string name;
    return createTemporaryCopy(held, out, name);
}

int createTemporaryCopy(const Folder& folder, File& out, std::string& name)
{
    return createLockedTempIn(folder, std::string(kPrefix), std::string(kCopySuffix), out, name);
}

int removeLeftovers(const std::string& folder)
{
    Folder held;
    // A folder that cannot be opened gives 0, not an error.
    if (Folder::open(folder, held) != 0)
        return 0;
    return removeLeftovers(held);
}

} // namespace platform
