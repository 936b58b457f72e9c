#include "FileCopy.h"

#include "ErrorReport.h"
#include "LocaleStyle.h"
#include "StrUtil.h"

#include <platform/DosTime.h>
#include <platform/Errors.h>
#include <platform/FileSystem.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <ctime>

namespace util {

bool FourDigitYears = false;

namespace {

constexpr std::uint16_t kBufferSize = 65520;
// One kernel copy call may move this much; the kernel loops inside.
constexpr std::size_t kKernelChunk = std::size_t(1) << 30;

std::string padded(int value, int width)
{
    std::string s = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

std::string blankPadded2(int value)
{
    std::string s = std::to_string(value);
    return s.size() < 2 ? " " + s : s;
}

bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool writeSideError(int err)
{
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

// The file a replacing copy writes: the file behind a link, so the link
// stays and its file gets the new version, as cp does.
std::string replacedFile(const std::string& target)
{
    platform::FileStatus st;
    if (platform::fileStatusNoFollow(target, st) == 0 && st.symlink) {
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return target;
}

std::string trimControls(const std::string& text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32)
        --e;
    return text.substr(b, e - b);
}

std::string collapseBlanks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    return out;
}

std::string trimBlanks(const std::string& text)
{
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    std::size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

} // namespace

int CenturyOf(int twoDigitYear)
{
    if (twoDigitYear < CenturyPivot % 100)
        return (CenturyPivot / 100 + 1) * 100;
    return (CenturyPivot / 100) * 100;
}

bool CopyFile(const std::string& source, const std::string& target, CopyTarget how)
{
    ErrorCode = 0;
    const std::string context = cat({" [CopyFile(", source, ",", target, ")]"});
    auto reportRead = [&](int err) {
        ReportError(platform::errorCodeFromErrno(err, false), cat({"Error reading ", source, context}));
    };
    auto reportWrite = [&](int err) {
        // Every way of running out of room is the disk-full code.
        const std::uint16_t code = writeSideError(err) ? 101 : platform::errorCodeFromErrno(err, true);
        ReportError(code, cat({"Error writing ", target, context}));
    };

    // Refused by spelling and by identity: a copy onto itself would truncate it.
    auto refuseSelf = [&] {
        ReportError(220, cat({"File cannot be copied onto itself.", context}));
        return false;
    };
    if (platform::absolutePath(source) == platform::absolutePath(target))
        return refuseSelf();

    platform::File in;
    platform::FileStatus st;
    if (int err = platform::File::openRead(source, in, &st)) {
        reportRead(err);
        return false;
    }
    auto isSource = [&](const std::string& path) {
        platform::FileStatus t;
        return platform::fileStatus(path, t) == 0 && t.device == st.device && t.inode == st.inode;
    };

    platform::File out;
    if (how == CopyTarget::CreateNew) {
        const int err = platform::File::createNew(target, platform::newFileMode(st.mode), out);
        if (err == EEXIST) // something has that name: never replaced
            return isSource(target) ? refuseSelf() : false;
        if (err) {
            reportWrite(err);
            return false;
        }
    } else {
        if (isSource(target))
            return refuseSelf();
        const std::string dir = platform::directoryPart(replacedFile(target));
        if (int err = platform::File::createTemp(dir + ".zelvaran-", ".part", out)) {
            reportWrite(err);
            return false;
        }
    }
    // What is removed again when the copy fails: only the file made here.
    const std::string written = out.path();
    auto fail = [&](bool reading, int err) {
        out.close();
        platform::removeFile(written);
        if (reading)
            reportRead(err);
        else
            reportWrite(err);
        return false;
    };

    ::posix_fadvise(in.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    bool kernel = true;
    Buffer buffer;
    std::int64_t copied = 0;
    for (;;) {
        if (kernel) {
            const std::int64_t n = out.copyRangeFrom(in, kKernelChunk);
            if (n > 0) {
                // Done at the size the file had when opened; a file that
                // reports no size (some virtual files) is read to its end.
                copied += n;
                if (st.size > 0 && copied >= st.size)
                    break;
                continue;
            }
            if (n == 0)
                break;
            const int err = static_cast<int>(-n);
            if (writeSideError(err))
                return fail(false, err);
            // No kernel copy between these files (another file system, an old
            // kernel), or a failure the block loop will tell apart as a read
            // or a write failure: it resumes where the kernel stopped.
            kernel = false;
            continue;
        }
        if (!buffer)
            buffer = AllocBuffer(kBufferSize);
        const std::int64_t n = in.read(buffer.get(), kBufferSize);
        if (n < 0) {
            FreeMem(buffer, kBufferSize);
            return fail(true, static_cast<int>(-n));
        }
        if (n == 0)
            break;
        if (int err = out.writeAll(buffer.get(), static_cast<std::size_t>(n))) {
            FreeMem(buffer, kBufferSize);
            return fail(false, err == EIO ? EIO : ENOSPC);
        }
    }
    if (buffer)
        FreeMem(buffer, kBufferSize);
    in.close();

    out.setModificationTime(st.mtime);
    if (how == CopyTarget::Replace)
        out.setPermissions(st.mode);
    // A failed close can mean data that never reached the file.
    if (int err = out.close()) {
        platform::removeFile(written);
        reportWrite(err);
        return false;
    }
    if (how == CopyTarget::Replace) {
        if (int err = platform::renameReplacing(written, replacedFile(target))) {
            platform::removeFile(written);
            reportWrite(err);
            return false;
        }
    }
    return true;
}

std::string DateFrom(int year, int month, int day)
{
    int fullYear = year;
    std::string yearField;
    if (year < 100) {
        fullYear = year + CenturyOf(year);
        yearField = padded(year, 2);
    } else {
        yearField = padded(year, 4);
    }
    const std::string mm = padded(month, 2), dd = padded(day, 2);
    std::string text;
    switch (DateStyle) {
    case 2: text = cat({dd, "/", mm, "/", yearField}); break;
    case 3: text = cat({dd, "-", mm, "-", yearField}); break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: text = cat({dd, ".", mm, ".", yearField}); break;
    default: text = cat({mm, "/", dd, "/", yearField}); break;
    }
    const bool valid = month >= 1 && month <= 12 && day >= 1 && day <= 31
                       && !(month == 2 && day > 28 && !(day == 29 && isLeap(fullYear)));
    if (valid)
        ErrorCode = 0;
    else
        ReportError(220, cat({"[DateFrom(", yearField, ",", blankPadded2(month), ",", blankPadded2(day), ")]"}));
    return text;
}

std::string TimeFrom(int hour, int minute, int second)
{
    return cat({padded(hour, 2), ":", padded(minute, 2), ":", padded(second, 2)});
}

std::string FileDateText(const std::string& path)
{
    platform::FileStatus st;
    if (platform::fileStatus(path, st) != 0)
        return {};
    platform::LocalDosClock clock;
    const platform::DosDateTime dt = platform::unpackDosDateTime(clock.pack(st.mtime.tv_sec));
    const int year = FourDigitYears ? dt.year : dt.year % 100;
    const bool saved = ReportErrors;
    ReportErrors = false;
    std::string text = cat({DateFrom(year, dt.month, dt.day), " ", TimeFrom(dt.hour, dt.minute, dt.second)});
    ReportErrors = saved;
    return text;
}

bool SetFileDate(const std::string& path, const std::string& text)
{
    const std::string cleaned = collapseBlanks(trimControls(text));
    const std::string detail = cat({" [SetFileDate(", cleaned, ")]"});
    std::string date, time;
    if (cleaned.size() == 17) {
        date = cleaned.substr(0, 8);
        time = cleaned.substr(9, 8);
    } else if (cleaned.size() == 19) {
        date = cleaned.substr(0, 10);
        time = cleaned.substr(11, 8);
    } else {
        ReportError(220, detail);
        return false;
    }

    const bool savedYears = FourDigitYears;
    FourDigitYears = true;
    const char sep = date.find('/') != std::string::npos ? '/' : date.find('-') != std::string::npos ? '-' : '.';
    std::string fields[3];
    {
        std::size_t start = 0;
        for (int i = 0; i < 3; ++i) {
            const std::size_t end = i < 2 ? date.find(sep, start) : std::string::npos;
            fields[i] = trimBlanks(date.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (fields[i].size() < 2)
                fields[i].insert(0, 2 - fields[i].size(), '0');
            start = end == std::string::npos ? date.size() : end + 1;
        }
    }
    const bool monthFirst = DateStyle < 2;
    const int month = NumStrToInt(monthFirst ? fields[0] : fields[1]);
    const int day = NumStrToInt(monthFirst ? fields[1] : fields[0]);
    int year = NumStrToInt(fields[2]);
    if (fields[2].size() <= 2)
        year += CenturyOf(year);
    FourDigitYears = savedYears;

    const int hour = NumStrToInt(time.substr(0, 2));
    const int minute = NumStrToInt(time.substr(3, 2));
    const int second = NumStrToInt(time.substr(6, 2));

    int code = 0;
    platform::FileStatus st;
    if (int err = platform::fileStatus(path, st)) {
        code = platform::errorCodeFromErrno(err);
    } else {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        tm.tm_isdst = -1;
        const std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1) && (month < 1 || month > 12))
            code = 220;
        else if (int err = platform::setModificationTime(path, timespec{t, 0}))
            code = platform::errorCodeFromErrno(err, true);
    }
    if (code != 0) {
        ReportError(static_cast<std::uint16_t>(code), detail);
        return false;
    }
    return true;
}

bool FilePresent(const std::string& path)
{
    platform::FileStatus st;
    return platform::fileStatus(path, st) == 0 && st.regular;
}

std::string UniqueFilename()
{
    platform::File file;
    if (int err = platform::File::createTemp(platform::temporaryFolder() + "TZP", "", file)) {
        ReportError(platform::errorCodeFromErrno(err, true), "Error requesting unique file name [UniqueFilename]");
        return {};
    }
    std::string path = file.path();
    file.close();
    return path;
}

} // namespace util
