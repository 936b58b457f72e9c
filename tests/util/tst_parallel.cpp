#include <util/Parallel.h>

#include <QTest>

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
        QTest::newRow("sorted already") << 200000 << 4 << 0;
    }
    void sortSameAsStdSort()
    {
        QFETCH(int, items);
        QFETCH(int, threads);
        QFETCH(int, distinct);
        std::mt19937 random(11);
        std::vector<std::pair<int, int>> v; // value and place: a total order
        for (int i = 0; i < items; ++i)
            v.emplace_back(distinct ? static_cast<int>(random() % static_cast<unsigned>(distinct)) : i, i);
        std::vector<std::pair<int, int>> expected = v;
        std::sort(expected.begin(), expected.end());
        util::parallelSort(v, std::less<>(), static_cast<std::size_t>(threads));
        QVERIFY(v == expected);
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
