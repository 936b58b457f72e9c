/*
 * Checks that usableCores() follows the CPU affinity in force rather than the number of cores in
 * the machine. allowedCpus() reads the affinity from the system, and the tests choose CPUs from
 * that list, so they also work where the test process is itself confined to a few. One test
 * narrows the affinity to chosen CPUs and counts again; the other compares the count with the
 * whole list.
 */
#include <platform/Cores.h>

#include <QTest>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#endif

#include <thread>
#include <vector>

using namespace platform;

namespace {

// The CPUs the test may run on, in order.
std::vector<int> allowedCpus()
{
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    std::vector<int> cpus;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
        for (int c = 0; c < int(sizeof(DWORD_PTR) * 8); ++c)
            if (process & (DWORD_PTR(1) << c))
                cpus.push_back(c);
    return cpus;
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    // A failed call leaves the list empty, which allAllowedCoresCount() reports as a failure.
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                cpus.push_back(c);
    return cpus;
#endif
}

} // namespace

class TestCores : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheAffinity_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("one core") << 0 << 1;
        QTest::newRow("two cores") << 0 << 2;
        // A negative first counts from the end: with eight CPUs allowed, from becomes 8 - 1 = 7.
        QTest::newRow("the last core alone") << -1 << 1;
    }

    // Counted on a thread of its own, narrowed as taskset narrows a process.
    void followsTheAffinity()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        const std::vector<int> cpus = allowedCpus();
        // This has to come before from is worked out, since the unsigned subtraction would wrap
        // with too few CPUs.
        if (cpus.size() < static_cast<std::size_t>(count))
            QSKIP("Fewer cores allowed than the case needs");
        const std::size_t from = first < 0 ? cpus.size() - static_cast<std::size_t>(count) : std::size_t(first);
#ifdef _WIN32
        // Windows narrows a whole process (as start /affinity does).
        DWORD_PTR mask = 0, process = 0, system = 0;
        for (std::size_t i = from; i < from + static_cast<std::size_t>(count); ++i)
            mask |= DWORD_PTR(1) << cpus[i];
        QVERIFY(::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system));
        QVERIFY(::SetProcessAffinityMask(::GetCurrentProcess(), mask));
        const unsigned seen = usableCores();
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the process narrowed for the next test.
        QVERIFY(::SetProcessAffinityMask(::GetCurrentProcess(), process));
        QCOMPARE(seen, static_cast<unsigned>(count));
#else
        cpu_set_t set;
        CPU_ZERO(&set);
        for (std::size_t i = from; i < from + static_cast<std::size_t>(count); ++i)
            CPU_SET(cpus[i], &set);
        int narrowed = -1;
        unsigned seen = 0;
        // The mask is set for this thread alone and goes with it, so nothing needs restoring.
        // usableCores() has to be called on the same thread to see it, and the results are
        // compared after the join, on the test's own thread.
        std::thread([&] {
            narrowed = ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set);
            seen = usableCores();
        }).join();
        QCOMPARE(narrowed, 0);
        QCOMPARE(seen, static_cast<unsigned>(count));
#endif
    }

    void allAllowedCoresCount()
    {
        const std::vector<int> cpus = allowedCpus();
        QVERIFY(!cpus.empty());
        QCOMPARE(usableCores(), static_cast<unsigned>(cpus.size()));
    }
};

QTEST_GUILESS_MAIN(TestCores)
#include "tst_cores.moc"
