#pragma once
// File copy and file date routines of the file operations.  Failures go to
// ReportError with a code and a detail naming the routine; while reporting is
// on that ends the program.  Paths are bytes and are used as given: a name is
// never read as a mask, whatever "*" or "?" it holds.

#include <string>

namespace util {

// Two-digit years in file date texts while off; SetFileDate switches it on
// for the length of its date reading.
extern bool FourDigitYears;

enum class CopyTarget {
    // The target is created or replaced.  The bytes go into a new file in the
    // target's folder that is renamed over the target only once it is whole,
    // so a failure half-way leaves an older target as it was.  The new file
    // carries the source's permission bits.
    Replace,
    // The target must not exist: it is created exclusively, with the
    // permission bits cp gives a new file.
    CreateNew,
};

// Copies the source's bytes to the target and gives the target the source's
// exact modification time.  False when nothing was copied: with CreateNew
// because a file of that name exists (not reported), otherwise after a report.
// A source and target that are one file (same device and inode, or the same
// full path) are refused with code 220.
bool CopyFile(const std::string& source, const std::string& target,
              CopyTarget how = CopyTarget::Replace);

// The file date text of the file at path (links followed), or the empty text
// when there is none.
std::string FileDateText(const std::string& path);
// The date in the DateStyle layout; a year below 100 counts as two-digit.
std::string DateFrom(int year, int month, int day);
// hh:mm:ss.
std::string TimeFrom(int hour, int minute, int second);
// Sets the file's modification time from a file date text; true when set.
bool SetFileDate(const std::string& path, const std::string& text);
// True when path names a regular file (links followed).
bool FilePresent(const std::string& path);
// The full path of a new empty file named "TZP..." in the user's temporary
// folder, created by the call and left there; the empty text on failure.
std::string UniqueFilename();

// The century that a two-digit year takes from CenturyPivot.
int CenturyOf(int twoDigitYear);

} // namespace util
