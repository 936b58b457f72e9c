// The two folder fields: their text, the folder picker, drops, leaving a
// field, the history menus' entries, and the histories kept.

#include "MainWindow.h"

#include "FolderEdit.h"
#include "FolderText.h"

#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>
#include <ui/history/HistoryMenu.h>
#include <ui/picker/FolderPicker.h>

#include <platform/FileSystem.h>
#include <platform/UserFolders.h>


using engine::Side;
using ui::endsWithSlash;
using ui::fileNamePart;
using ui::folderPart;
using ui::fromLastSlash;
using ui::isDirectory;
using ui::joinMask;

std::string MainWindow::fieldText(const FolderRow& f) const
{
    return ui::nativeString(f.edit->nativeText());
}

void MainWindow::setFieldText(FolderRow& f, const std::string& text)
{
    f.edit->setNativeText(ui::toByteArray(text));
}

bool MainWindow::namesMissingFolder(const FolderRow& f) const
{
    const std::string& missing = m_comparison.missingFolder[std::size_t(engine::sideIndex(f.side))];
    const std::string text = fieldText(f);
    return !missing.empty() && (missing == text || missing + '/' == text);
}

std::string MainWindow::sharedMask(const FolderRow& f) const
{
    return namesMissingFolder(f) ? ui::nativeString(rememberedMask()) : fileNamePart(fieldText(f));
}

QByteArray MainWindow::rememberedMask() const
{
    return m_folderPicker ? m_folderPicker->rememberedMask : m_rememberedMask;
}

void MainWindow::setRememberedMask(const std::string& mask)
{
    m_rememberedMask = ui::toByteArray(mask);
    if (m_folderPicker)
        m_folderPicker->rememberedMask = m_rememberedMask;
}

void MainWindow::saveHistories()
{
    if (folder1History)
        folder1History->save();
    if (folder2History)
        folder2History->save();
}

// ---------------------------------------------------------- folder choice

void MainWindow::pickFolder(Side side)
{
    if (held())
        return;
    FolderRow& own = folder(side);
    FolderRow& other = otherFolder(side);
    onlyDetailsPanel->hide();
    bothDetailsPanel->hide();
    if (!m_folderPicker)
        return;
    FolderPicker& picker = *m_folderPicker;
    picker.maskChanged = false;
    // A missing folder's text may still hold "~" as typed.
    const std::string ownText = platform::expandHome(fieldText(own));
    if (ownText.find('/') != std::string::npos)
        picker.setCurrentFolder(ui::toByteArray(folderPart(ownText)));
    picker.setWindowTitle(own.pickerCaption);
    // Setting a different text runs the picker's change handling, which
    // marks the mask as changed.
    const QByteArray remembered = picker.rememberedMask;
    if (picker.filterEdit->text() != ui::displayText(remembered))
        picker.filterEdit->setText(ui::displayText(remembered));

    const int result = ui::MessageService::instance().execDialog(&picker);
    // The filter's bytes: the remembered mask while the text still shows it.
    const QByteArray filter = picker.filterEdit->text() == ui::displayText(picker.rememberedMask)
                                  ? picker.rememberedMask
                                  : ui::nativeBytes(picker.filterEdit->text());
    if (result == FolderPicker::ResultOk)
        setFieldText(own,
                     joinMask(ui::nativeString(picker.currentFolder()), ui::nativeString(filter)));
    // An empty other field stays empty, as it does when a field is left.
    if (picker.maskChanged && !fieldText(other).empty() && !namesMissingFolder(other))
        setFieldText(other, folderPart(fieldText(other)) + ui::nativeString(filter));
    if (!fieldText(own).empty())
        own.history->addEntry(own.edit->nativeText());
    runPass();
}

// A folder dropped on a field (a file: its folder) sets the field as the
// picker's OK does: that folder with the remembered mask, recorded in the
// history, then a pass.
void MainWindow::folderDropped(Side side, const QByteArray& path)
{
    if (held())
        return;
    std::string folderPath = ui::nativeString(path);
    if (!isDirectory(folderPath)) {
        platform::FileStatus status;
        if (platform::fileStatus(folderPath, status) != 0 || !status.regular)
            return;
        folderPath = folderPart(folderPath);
    }
    FolderRow& own = folder(side);
    onlyDetailsPanel->hide();
    bothDetailsPanel->hide();
    setFieldText(own, joinMask(folderPath, ui::nativeString(rememberedMask())));
    own.history->addEntry(own.edit->nativeText());
    runPass();
}

void MainWindow::acceptFolderField(Side side)
{
    if (held())
        return;
    FolderRow& f = folder(side);
    FolderRow& g = otherFolder(side);
    std::string t = fieldText(f);
    if (t.empty()) {
        // An empty field stays empty and lists nothing.
        runPass();
        return;
    }
    // The other folder's mask; the remembered one when that field is empty
    // or names a missing folder.
    const std::string gText = fieldText(g);
    const std::string m = gText.empty() ? ui::nativeString(rememberedMask()) : sharedMask(g);
    const bool gTakesMask = !gText.empty() && !namesMissingFolder(g);
    const std::string typed = t;

    // "~" and "~/..." name the home folder.
    if (t[0] == '~') {
        t = platform::expandHome(t);
    } else if (t.size() == 1 && t != "/") {
        // Any single character but the root names a drive, whose current
        // folder is the working folder.
        setFieldText(f, joinMask(platform::workingFolder(), m));
        setRememberedMask(m);
        f.history->addEntry(f.edit->nativeText());
        runPass();
        return;
    }

    std::string mask;
    const std::string n = fileNamePart(t);
    const bool wildcard = n.find_first_of("*?") != std::string::npos;
    if (!n.empty() && !wildcard && isDirectory(t)) {
        t = joinMask(t, m);
        mask = m;
    } else if (!platform::missingFolder(t, m).empty()) {
        // A folder that does not exist is no mask: the field keeps the text
        // as typed, the pass says the folder is missing, and no command
        // writes there.  A mask typed after it is still shared.
        setFieldText(f, typed);
        if (wildcard) {
            if (gTakesMask)
                setFieldText(g, folderPart(gText) + n);
            setRememberedMask(n);
        }
        runPass();
        return;
    } else if (endsWithSlash(t)) {
        t += m;
        mask = m;
    } else {
        // A mask, with or without a wildcard ("~/B/report.txt": that one
        // name), which both fields share.
        if (gTakesMask)
            setFieldText(g, folderPart(gText) + n);
        mask = n;
    }
    setFieldText(f, t);
    setRememberedMask(mask);
    f.history->addEntry(f.edit->nativeText());
    runPass();
}

void MainWindow::leaveFolderField(Side side)
{
    if (held())
        return;
    // Moving the focus makes the field being left run its exit handling.
    otherFolder(side).edit->setFocus(Qt::TabFocusReason);
}

void MainWindow::useHistoryEntry(Side side, const QByteArray& item)
{
    if (held())
        return;
    FolderRow& own = folder(side);
    FolderRow& other = otherFolder(side);
    own.edit->setNativeText(item);
    const std::string ownText = fieldText(own);
    const std::string otherText = fieldText(other);
    if (fromLastSlash(ownText) != fromLastSlash(otherText) && !namesMissingFolder(other))
        setFieldText(other, folderPart(otherText) + fileNamePart(ownText));
    setRememberedMask(fileNamePart(ownText));
    runPass();
}

void MainWindow::clearHistories()
{
    for (HistoryMenu* h : {folder1History, folder2History}) {
        h->clearEntries();
        h->save();
    }
}
