#include "Trash.h"

#include "Native.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cerrno>
#include <thread>

namespace platform {

using namespace win32;

namespace {

// Hears what the shell does with the one item it is asked to remove, and
// stops it where it would delete the file for good instead of recycling it
// (a volume without a Recycle Bin, a file too large for it).
class DeleteWatch final : public IFileOperationProgressSink {
public:
    bool wouldDestroy = false;
    bool recycled = false;
    HRESULT result = E_FAIL;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (riid == IID_IUnknown || riid == IID_IFileOperationProgressSink) {
            *out = static_cast<IFileOperationProgressSink*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; } // lives on the caller's stack

    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem*) override
    {
        if (flags & TSF_DELETE_RECYCLE_IF_POSSIBLE)
            return S_OK;
        wouldDestroy = true;
        return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    }
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem*, HRESULT hr, IShellItem* created) override
    {
        result = hr;
        recycled = SUCCEEDED(hr) && created != nullptr;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

private:
    ULONG m_refs = 1;
};

constexpr int kNoFileOperation = -1;

int errnoFromResult(HRESULT hr)
{
    if (HRESULT_FACILITY(hr) == FACILITY_WIN32)
        return errnoFromWin32(HRESULT_CODE(hr));
    return hr == E_OUTOFMEMORY ? ENOMEM : EIO;
}

// The shell's file operation, told to recycle and to ask nothing.
int recycleWithFileOperation(const std::wstring& path)
{
    IFileOperation* op = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&op))))
        return kNoFileOperation;
    int result = kNoFileOperation;
    IShellItem* item = nullptr;
    DeleteWatch watch;
    DWORD cookie = 0;
    if (SUCCEEDED(op->SetOperationFlags(FOF_NO_UI | FOF_ALLOWUNDO | FOFX_RECYCLEONDELETE | FOFX_EARLYFAILURE))
        && SUCCEEDED(op->Advise(&watch, &cookie))) {
        HRESULT hr = ::SHCreateItemFromParsingName(path.c_str(), nullptr, IID_PPV_ARGS(&item));
        if (FAILED(hr)) {
            result = errnoFromResult(hr);
        } else if (SUCCEEDED(hr = op->DeleteItem(item, nullptr))) {
            hr = op->PerformOperations();
            if (watch.wouldDestroy)
                result = ENOTSUP;
            else if (watch.recycled)
                result = 0;
            else if (hr == E_NOTIMPL)
                result = kNoFileOperation;
            else
                result = errnoFromResult(FAILED(watch.result) ? watch.result : FAILED(hr) ? hr : E_FAIL);
        } else if (hr != E_NOTIMPL) {
            result = errnoFromResult(hr);
        }
        op->Unadvise(cookie);
    }
    if (item)
        item->Release();
    op->Release();
    return result;
}

// The older shell call, where the file operation is missing: only on a
// volume that has a Recycle Bin, since elsewhere it would delete for good.
int recycleWithShellCall(const std::wstring& path)
{
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof bin;
    if (FAILED(::SHQueryRecycleBinW(path.c_str(), &bin)))
        return ENOTSUP;
    std::wstring from = path;
    from.push_back(L'\0'); // a list of names, ended by an empty one
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NO_UI;
    const int err = ::SHFileOperationW(&op);
    if (err != 0)
        return err == ERROR_FILE_NOT_FOUND || err == 0x7C /* DE_INVALIDFILES */ ? ENOENT : EIO;
    return op.fAnyOperationsAborted ? ECANCELED : 0;
}

// The shell's calls want a thread of their own kind (a single-threaded
// apartment); one is started for each file, whatever the caller's thread.
int recycle(const std::wstring& path)
{
    int result = EIO;
    std::thread worker([&] {
        const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        result = recycleWithFileOperation(path);
        if (result == kNoFileOperation)
            result = recycleWithShellCall(path);
        if (SUCCEEDED(init))
            ::CoUninitialize();
    });
    worker.join();
    return result;
}

} // namespace

std::string homeTrashFolder()
{
    // The Recycle Bin has no folder of the user's that a program may hold.
    return {};
}

int trashAt(const Folder& folder, const std::string& name)
{
    const std::string shown = folder.pathOf(name);
    if (int err = runFileOpHook(FileOpEvent(FileOp::Trash, shown)))
        return err;
    if (!plainName(name) || !folder.isOpen())
        return EINVAL;
    // The shell takes paths only.  The held folder cannot be renamed or
    // removed, so its path leads to it; the name must still be the file
    // last looked at under it.
    HANDLE h;
    if (createRelative(handleOf(folder.fd()), toWide(name), FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                     FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT, h)
        < 0)
        return ENOENT;
    const bool same = stillChecked(folder, name, h);
    ::CloseHandle(h);
    if (!same)
        return EBUSY;
    std::string where = finalPath(handleOf(folder.fd()));
    if (where.empty())
        return ENOENT;
    if (where.back() != '\\')
        where += '\\';
    return recycle(toWide(where + name));
}

int linkIntoTrash(const Folder& folder, const std::string& name, TrashLink& made)
{
    // The Recycle Bin takes files only from the shell, which moves them: no
    // second name can be made there.  The older version goes in right
    // before its replacement takes the name.
    (void)folder;
    (void)name;
    made = TrashLink{};
    return EPERM;
}

void removeTrashLink(const TrashLink& link)
{
    (void)link; // no link is ever made
}

} // namespace platform
