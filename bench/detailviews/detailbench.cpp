// Times, offscreen and in one run, opening a detail view of N rows and
// sorting it by each column, against filling the category list of the same
// files into its list view, the two in turn.
//   zelvaran-detailbench [N] [RUNS]
#include <ui/details/DetailModels.h>
#include <ui/mainwindow/CategoryListModel.h>

#include <engine/Comparison.h>
#include <platform/DosTime.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

class FedSource final : public platform::FindSource {
public:
    std::vector<platform::FindResult> one, two;
    std::vector<platform::FindResult> find(const std::string& pattern) override
    {
        return pattern == "/bench/one/*.*" ? one : two;
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F>
double timed(int runs, F f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        QCoreApplication::processEvents();
        t.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return median(t);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    // Names of mixed case and length, sizes over nine orders of magnitude,
    // times over forty years: folder 1 has them all, folder 2 the same names
    // with the same times (all identical) or none (all only in folder 1).
    std::mt19937 rng(7);
    const char* stems[] = {"Report", "photo", "IMG_", "notes", "Backup ", "data-set", "ReadMe", "invoice"};
    FedSource source;
    for (int i = 0; i < n; ++i) {
        platform::FindResult r;
        r.longName = std::string(stems[rng() % 8]) + std::to_string(rng() % 1000000) + "_" + std::to_string(i) + ".dat";
        r.size = static_cast<std::int64_t>(rng() % 1000000000ULL) >> (rng() % 20);
        r.dosTime = platform::packDosDateTime({1980 + int(rng() % 45), 1 + int(rng() % 12), 1 + int(rng() % 28),
                                               int(rng() % 24), int(rng() % 60), int(rng() % 30) * 2});
        source.one.push_back(r);
    }
    engine::Comparison only(source);
    only.pattern = {"/bench/one/*.*", "/bench/none/*.*"};
    only.runPass(true, false);
    source.two = source.one;
    engine::Comparison same(source);
    same.pattern = {"/bench/one/*.*", "/bench/two/*.*"};
    same.runPass(true, false);

    std::printf("%d rows, median of %d runs, offscreen:\n", n, runs);

    // The category list, shown: each timed fill refills the model and lays
    // out and paints its view.
    struct ShownList {
        CategoryListModel model;
        QListView view;
        ShownList(engine::Comparison& c, engine::Category cat) : model(c, cat)
        {
            view.setUniformItemSizes(true);
            view.setSelectionMode(QAbstractItemView::ExtendedSelection);
            view.setModel(&model);
            view.resize(300, 400);
            view.show();
        }
        void fill()
        {
            model.refill();
            view.repaint();
        }
    };

    bool ok = true;
    // The order a timed fill or sort left must be the compare routine's.
    auto checkOrder = [&](const ui::DetailModel& model, const char* what) {
        const ui::DetailSort& st = model.sortState();
        QStringList prev = model.rowTexts(0);
        for (int r = 1; r < model.rowCount(); ++r) {
            QStringList cur = model.rowTexts(r);
            if (st.compareRows(model.view(), model.filenameMode(), prev, cur) > 0) {
                std::printf("  %s: rows %d and %d out of order\n", what, r - 1, r);
                ok = false;
                return;
            }
            prev = std::move(cur);
        }
    };
    // The case and the list filled in turn, so both meet the same load of
    // the machine; the medians are compared.
    auto report = [&](const char* what, ShownList& list, auto work) {
        std::vector<double> listMs, ms;
        for (int i = 0; i < runs; ++i) {
            listMs.push_back(timed(1, [&] { list.fill(); }));
            ms.push_back(timed(1, work));
        }
        const double base = median(listMs), m = median(ms), ratio = m / base;
        ok = ok && ratio <= 3.0;
        std::printf("  %-44s %8.2f ms   %.2f x the list's %.2f ms (target <= 3)\n", what, m, ratio, base);
    };

    ui::DetailSort sort;
    sort.collationKeys(); // set up on a thread of their own: ready before anything is timed
    // Fills a view's rows without a view, then opens and re-sorts the view by
    // each of its columns, every order checked.
    auto timeView = [&](auto& bare, auto& model, const char* kind, int width, int columns, ShownList& list,
                        auto fill) {
        sort.sortColumn = 0;
        char what[64];
        std::snprintf(what, sizeof what, "%s rows filled, by name", kind);
        std::printf("  %-44s %8.2f ms   (no view: the model alone)\n", what, timed(runs, [&] { fill(bare); }));
        QTableView view;
        model.attach(&view);
        view.resize(width, 160);
        view.show();
        for (int c = 0; c < columns; ++c) {
            sort.sortColumn = c;
            sort.sortAscending = true;
            std::snprintf(what, sizeof what, "%s view opened, sorted by column %d", kind, c);
            report(what, list, [&] {
                fill(model);
                view.repaint();
            });
            checkOrder(model, what);
            std::snprintf(what, sizeof what, "%s view re-sorted by column %d", kind, c);
            report(what, list, [&] {
                sort.sortAscending = !sort.sortAscending;
                model.sortRows();
                view.repaint();
            });
            checkOrder(model, what);
        }
    };
    {
        ShownList list(only, engine::Category::OnlyIn1);
        std::printf("  %-44s %8.2f ms\n", "only-in-folder-1 list filled", timed(runs, [&] { list.fill(); }));
        ui::OnlyDetailsModel bare(sort), model(sort);
        timeView(bare, model, "single-folder", 432, 3, list,
                 [&](ui::OnlyDetailsModel& m) { m.fill(only, engine::Side::One); });
    }
    {
        ShownList list(same, engine::Category::Identical);
        std::printf("  %-44s %8.2f ms\n", "identical list filled", timed(runs, [&] { list.fill(); }));
        ui::BothDetailsModel bare(sort), model(sort);
        timeView(bare, model, "two-folder", 656, 5, list,
                 [&](ui::BothDetailsModel& m) { m.fill(same, engine::Category::Identical); });
    }
    std::printf("  %s\n", ok ? "All targets met." : "Some target missed.");
    return ok ? 0 : 1;
}
