/*
 * Checks the parallel helpers against results worked out on one thread. Qt Test runs each slot
 * once for every row its _data slot adds, and QFETCH reads that row's columns by name.
 * parallelSort is held against std::sort, permute against the index list it was given, and inOrder
 * against text built by a plain loop. Item and thread counts vary from row to row.
 */
#include <util/Parallel.h>

#include <QTest>

#include <deque>
#include <random>

// The sort and the ordered blocks give the one-thread result on any number
// of threads.
class TestParallel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sortSameAsStdSort_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("distinct"); // values drawn from [0, distinct)
        QTest::newRow("too few to cut") << 20000 << 8 << 1000000;
        QTest::newRow("two parts") << 40000 << 2 << 1000000;
        QTest::newRow("odd number of parts") << 100003 << 5 << 1000000;
        QTest::newRow("eight parts") << 200000 << 8 << 1000000;
        // Equal values, told apart by their place: many items alike
        // share a splitter.
        QTest::newRow("few values") << 200000 << 7 << 3;
        // Zero distinct values makes the place itself the value, so the input runs (0,0), (1,1),
        // (2,2) and is already in order.
        QTest::newRow("sorted already") << 200000 << 4 << 0;
    }
    void sortSameAsStdSort()
    {
        QFETCH(int, items);
        QFETCH(int, threads);
        QFETCH(int, distinct);
        // The fixed seed gives the same input on every run, so a failing row can be repeated.
        std::mt19937 random(11);
        std::vector<std::pair<int, int>> v; // value and place: a total order
        for (int i = 0; i < items; ++i)
            v.emplace_back(distinct ? static_cast<int>(random() % static_cast<unsigned>(distinct)) : i, i);
        std::vector<std::pair<int, int>> expected = v;
        // No two pairs are equal, so just one sorted order exists and the comparison does not
        // depend on either sort being stable.
        std::sort(expected.begin(), expected.end());
        util::parallelSort(v, std::less<>(), static_cast<std::size_t>(threads));
        QVERIFY(v == expected);
    }

    void permuteMovesEachItem_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QString>("shape");
        QTest::newRow("one thread") << 100000 << 1 << "random";
        QTest::newRow("random, many threads") << 300000 << 8 << "random";
        QTest::newRow("one long cycle") << 200000 << 5 << "rotation";
        QTest::newRow("pairs swapped") << 200000 << 3 << "swaps";
        QTest::newRow("in place already") << 100000 << 4 << "identity";
    }
    void permuteMovesEachItem()
    {
        QFETCH(int, items);
        QFETCH(int, threads);
        QFETCH(QString, shape);
        const auto n = static_cast<std::uint32_t>(items);
        std::vector<std::uint32_t> order(n);
        // A rotation of n items is a single cycle whose last entry wraps to 0. The swaps turn
        // 0,1,2,3 into 1,0,3,2 and need an even n, or the last entry would point past the end.
        // "random" starts as the identity and is shuffled below.
        for (std::uint32_t i = 0; i < n; ++i)
            order[i] = shape == "rotation" ? (i + 1) % n : shape == "swaps" ? i ^ 1u : i;
        if (shape == "random")
            std::shuffle(order.begin(), order.end(), std::mt19937(5));
        std::deque<std::string> c;
        for (std::uint32_t i = 0; i < n; ++i)
            c.push_back(std::to_string(i));
        util::permute(c, order, static_cast<std::size_t>(threads));
        // Each item holds its old position as text, so order[i] names the source of position i,
        // not its destination: after the rotation, position 0 holds "1".
        for (std::uint32_t i = 0; i < n; ++i)
            if (c[i] != std::to_string(order[i]))
                QFAIL(qPrintable(QStringLiteral("position %1 holds %2").arg(i).arg(QString::fromStdString(c[i]))));
    }

    void blocksInOrder_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("window");
        QTest::newRow("one thread") << 50 << 1 << 0;
        QTest::newRow("window of one") << 200 << 4 << 1;
        QTest::newRow("more threads than blocks") << 3 << 8 << 0;
        QTest::newRow("many blocks") << 5000 << 6 << 0;
    }
    void blocksInOrder()
    {
        QFETCH(int, blocks);
        QFETCH(int, threads);
        QFETCH(int, window);
        std::string taken;
        // The second callback appends to one shared string without a lock, so it relies on its
        // calls not overlapping. The commas keep block 12 apart from blocks 1 and 2; three blocks
        // give "0,1,2,".
        util::inOrder(
            static_cast<std::size_t>(blocks), static_cast<std::size_t>(threads),
            [](std::size_t b, std::string& text) { text += std::to_string(b) + ','; },
            [&](const std::string& text) { taken += text; }, static_cast<std::size_t>(window));
        std::string expected;
        for (int b = 0; b < blocks; ++b)
            expected += std::to_string(b) + ',';
        QCOMPARE(taken, expected);
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
