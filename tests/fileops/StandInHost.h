#pragma once
// A stand-in for the main window: two folder fields over real folders, the
// five lists filled by a real comparison pass, selectable lines, two simple
// detail views, and a progress window that records what it was told.

#include "common/CoreFixtures.h"

#include <fileops/CommandHost.h>
#include <fileops/FileCommands.h>
#include <platform/FindFiles.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

class StandInStatus final : public fileops::StatusDisplay {
public:
    void showProgress(int m, const std::string& f, const std::string& t) override
    {
        ++setups;
        mode = m;
        from = f;
        to = t;
        visible = true;
        position = 0;
        positions.clear();
    }
    void showFileName(const std::string& name) override
    {
        fileNames.push_back(name);
        if (onFileName)
            onFileName(name);
    }
    void showFromDirectory(const std::string& directory) override { fromDirectories.push_back(directory); }
    void setProgress(int p) override
    {
        position = p;
        positions.push_back(p);
    }
    void hideProgress() override
    {
        visible = false;
        ++hides;
    }
    void withdrawFileName(const std::string& name) override { withdrawn.push_back(name); }
    // The names shown and not withdrawn: the files the command reached.
    std::vector<std::string> reached() const
    {
        std::vector<std::string> out;
        for (const std::string& n : fileNames)
            if (std::find(withdrawn.begin(), withdrawn.end(), n) == withdrawn.end())
                out.push_back(n);
        return out;
    }

    int setups = 0, hides = 0, mode = 0, position = 0;
    bool visible = false;
    std::string from, to;
    std::vector<std::string> fileNames, fromDirectories, withdrawn;
    std::vector<int> positions;
    std::function<void(const std::string&)> onFileName;
};

// A detail view: rows in display order, each with a name and a selected flag.
struct StandInView {
    std::vector<std::string> names;
    std::vector<bool> selected;
};

class StandInHost final : public fileops::CommandHost {
public:
    StandInHost(std::string folder1, std::string folder2)
    {
        fields[0] = std::move(folder1);
        fields[1] = std::move(folder2);
    }

    // fileops::CommandHost
    void processEvents() override
    {
        ++events;
        if (onEvents)
            onEvents();
    }
    int selectionSource() const override { return source; }
    bool reversed() const override { return reverse; }
    int deleteMode() const override { return mode; }
    bool keepReplacedFiles() const override { return keep; }
    bool verifyCopies() const override { return verify; }
    std::string folderField(engine::Side side) const override { return fields[engine::sideIndex(side)]; }
    const engine::Comparison& comparison() const override { return cmp; }
    int lineCount(engine::Category c) const override
    {
        return int(cmp.panes.lists[engine::categoryIndex(c)].items.size());
    }
    bool lineSelected(engine::Category c, int line) const override
    {
        return selected[engine::categoryIndex(c)].count(line) > 0;
    }
    std::string lineName(engine::Category c, int line) const override { return std::string(cmp.itemEntry(c, size_t(line)).Name); }
    int selectedRowCount(fileops::DetailView v) const override
    {
        int n = 0;
        for (bool s : view(v).selected)
            n += s;
        return n;
    }
    int nextSelectedRow(fileops::DetailView v, int row) const override
    {
        const StandInView& w = view(v);
        for (int r = row + 1; r < int(w.selected.size()); ++r)
            if (w.selected[size_t(r)])
                return r;
        return -1;
    }
    std::string rowName(fileops::DetailView v, int row) const override { return view(v).names[size_t(row)]; }
    void hideDetailPanel(fileops::DetailView v) override { hiddenPanels.push_back(v); }
    fileops::StatusDisplay& statusDisplay() override { return display ? *display : status; }
    void showError(const std::string& text) override { errors.push_back(text); }
    void showWarning(const std::string& text) override
    {
        notices.push_back(text);
        passesBeforeNotice = passes;
    }
    bool confirm(const std::string& text) override
    {
        questions.push_back(text);
        return nextAnswer();
    }
    bool confirmWarning(const std::string& text) override
    {
        warnings.push_back(text);
        return nextAnswer();
    }
    // The question before a removal from one folder: Yes unless the test
    // queues answers in removalAnswers, so that tests about other things
    // need not answer it.
    bool confirmRemoval(const std::string& text) override
    {
        removalQuestions.push_back(text);
        if (removalAnswers.empty())
            return true;
        const bool a = removalAnswers.front();
        removalAnswers.pop_front();
        return a;
    }
    // The next queued answer; No when none is left.
    bool nextAnswer()
    {
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    const platform::StorageProbe& storageProbe() const override { return storage; }
    void runPass() override
    {
        ++passes;
        pass();
    }
    void setBusy(bool b) override { busyChanges.push_back(b); }

    // A comparison pass over the fields; the lists come back with nothing selected.
    void pass()
    {
        cmp.pattern = fields;
        cmp.runPass(mode == engine::Recycle, mode == engine::Delete);
        for (auto& s : selected)
            s.clear();
    }

    std::vector<std::string> names(engine::Category c) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < lineCount(c); ++i)
            out.push_back(lineName(c, i));
        return out;
    }
    // Selects the lines with these names (all lines when empty) and makes the
    // list the selection source.
    void select(engine::Category c, const std::set<std::string>& which = {})
    {
        source = engine::categoryInfo(c).selectionSource;
        for (int i = 0; i < lineCount(c); ++i)
            if (which.empty() || which.count(lineName(c, i)))
                selected[engine::categoryIndex(c)].insert(i);
    }
    // Fills a detail view with the list's names (in reverse, so display order
    // differs from listing order), selects the rows with these names and makes
    // the view the source with the given code.
    void selectInView(fileops::DetailView v, engine::Category c, int code, const std::set<std::string>& which = {})
    {
        StandInView& w = view(v);
        w.names = names(c);
        std::reverse(w.names.begin(), w.names.end());
        w.selected.assign(w.names.size(), false);
        for (size_t r = 0; r < w.names.size(); ++r)
            w.selected[r] = which.empty() || which.count(w.names[r]);
        source = code;
    }

    StandInView& view(fileops::DetailView v) { return v == fileops::DetailView::Only ? onlyView : bothView; }
    const StandInView& view(fileops::DetailView v) const
    {
        return v == fileops::DetailView::Only ? onlyView : bothView;
    }

    platform::DirectoryFinder finder;
    engine::Comparison cmp{finder};
    std::array<std::string, 2> fields;
    int source = 0;
    bool reverse = false;
    int mode = engine::Delete;
    bool keep = false; // "Keep Replaced Files in Trash"
    bool verify = false;
    std::array<std::set<int>, engine::kCategoryCount> selected;
    StandInView onlyView, bothView;
    StandInStatus status;
    fileops::StatusDisplay* display = nullptr; // a real progress window instead of status

    int events = 0, passes = 0;
    std::function<void()> onEvents;
    std::vector<std::string> errors, questions, warnings;
    std::deque<bool> answers; // for confirm and confirmWarning, in the order asked
    std::vector<std::string> removalQuestions;
    std::deque<bool> removalAnswers;
    fixture::FedStorageProbe storage;
    // The boxes of showWarning, and the passes run before the last of them.
    std::vector<std::string> notices;
    int passesBeforeNotice = -1;
    std::vector<fileops::DetailView> hiddenPanels;
    std::vector<bool> busyChanges;
};
