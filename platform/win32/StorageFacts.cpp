#include "StorageFacts.h"

#include "Native.h"

#include <winioctl.h>

namespace platform {

using namespace win32;

namespace {

constexpr ULONG kRemoteDevice = 0x10; // FILE_REMOTE_DEVICE of the driver kit

// The volume's device, asked whether reading far from the last read costs
// a seek: a disk that does not is solid-state.  false when it cannot tell.
bool withoutSeekPenalty(HANDLE folder)
{
    const std::string where = finalPath(folder);
    if (where.empty())
        return false;
    const std::wstring wide = toWide(where);
    wchar_t root[MAX_PATH + 1];
    if (!::GetVolumePathNameW(wide.c_str(), root, MAX_PATH + 1))
        return false;
    std::wstring device = root;
    while (!device.empty() && device.back() == L'\\')
        device.pop_back();
    // "C:" becomes "\\.\C:"; a mounted folder's volume is asked by its GUID name.
    if (device.size() == 2 && device[1] == L':') {
        device = L"\\\\.\\" + device;
    } else {
        wchar_t guid[64];
        if (!::GetVolumeNameForVolumeMountPointW(root, guid, 64))
            return false;
        device = guid;
        while (!device.empty() && device.back() == L'\\')
            device.pop_back();
    }
    // No access is needed to ask a device about itself.
    const HANDLE h = ::CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR seek{};
    DWORD got = 0;
    const bool asked = ::DeviceIoControl(h, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &seek, sizeof seek,
                                         &got, nullptr)
                       && got >= sizeof seek;
    ::CloseHandle(h);
    return asked && !seek.IncursSeekPenalty;
}

} // namespace

StorageFacts readStorageFacts(const std::string& folder)
{
    Folder held;
    if (Folder::open(folder, held) != 0)
        return {};
    return readStorageFacts(held);
}

StorageFacts readStorageFacts(const Folder& folder)
{
    StorageFacts facts;
    if (!folder.isOpen())
        return facts;
    const HANDLE h = handleOf(folder.fd());
    wchar_t type[MAX_PATH + 1] = {};
    if (::GetVolumeInformationByHandleW(h, nullptr, 0, nullptr, nullptr, nullptr, type, MAX_PATH + 1))
        facts.fsType = fromWide(type);
    FILE_FS_DEVICE_INFORMATION device{};
    IO_STATUS_BLOCK io{};
    if (::NtQueryVolumeInformationFile(h, &io, &device, sizeof device, FileFsDeviceInformation) >= 0)
        facts.remote = (device.Characteristics & kRemoteDevice) != 0
                       || device.DeviceType == FILE_DEVICE_NETWORK_FILE_SYSTEM;
    if (!facts.remote)
        facts.solidState = withoutSeekPenalty(h);
    return facts;
}

} // namespace platform
