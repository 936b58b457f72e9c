#pragma once
// The two folders of a command test, fresh for every test function, and the
// stand-in window over them.  Test classes derive from it beside QObject and
// call makeFolders() in init() and removeFolders() in cleanup().

#include "FileFixture.h"
#include "StandInHost.h"

#include <QDir>
#include <QTest>

#include <memory>
#include <string>

class CommandFolders {
protected:
    fixture::TestRoot* m_tmp = nullptr;
    std::string d1, d2;
    std::unique_ptr<StandInHost> host;

    // Builds the host over the two folders and runs the first pass.
    StandInHost& makeHost()
    {
        host = std::make_unique<StandInHost>(d1 + "*.*", d2 + "*.*");
        host->pass();
        return *host;
    }

    // Folders "one/" and "two/" in a new temporary folder.
    void makeFolders()
    {
        m_tmp = new fixture::TestRoot;
        QVERIFY(m_tmp->isValid());
        d1 = fixture::slash(m_tmp->path()) + "one/";
        d2 = fixture::slash(m_tmp->path()) + "two/";
        QVERIFY(QDir().mkdir(fixture::rootwalk::decodeName(d1)));
        QVERIFY(QDir().mkdir(fixture::rootwalk::decodeName(d2)));
    }

    void removeFolders()
    {
        host.reset();
        QVERIFY_REMOVED(m_tmp->clear());
        delete m_tmp;
        m_tmp = nullptr;
    }
};
