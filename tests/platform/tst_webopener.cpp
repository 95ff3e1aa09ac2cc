/*
 * Runs the opener against a small shell script named xdg-open that sits first on PATH, so no
 * browser starts and the arguments it receives can be read back from a file. FakeXdgOpen changes
 * PATH for the whole process, so it has to exist before open() is called and stay until the file
 * has been read. The result of open() and that file together show what was started, or that
 * nothing was.
 */
#include "core/platform/linux/LinuxWebOpener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Puts a stand-in xdg-open first on PATH that writes each argument it gets on its own line.
class FakeXdgOpen {
public:
    FakeXdgOpen()
        : m_oldPath(qgetenv("PATH"))
    {
        QFile script(m_folder.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        // The lines go to a temporary name first and mv renames the finished file, so a test that
        // sees xdg-open.args never reads half of it.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_folder.path()) + ":" + m_oldPath);
    }
    ~FakeXdgOpen() { qputenv("PATH", m_oldPath); }

    QString argumentsFile() const { return m_folder.filePath(QStringLiteral("xdg-open.args")); }
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QByteArray m_oldPath;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestWebOpener : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addressGoesToXdgOpenAsOneArgument()
    {
        FakeXdgOpen xdgOpen;
        // A shell would split at the "&" and run the "$(...)"; started directly, nothing is run.
        const QUrl address(QStringLiteral("https://retail.example.test/home?a=1&b=$(touch pwned)"));
        QVERIFY(pemu::LinuxWebOpener().open(address));
        QTRY_VERIFY(QFile::exists(xdgOpen.argumentsFile()));
        QCOMPARE(readAll(xdgOpen.argumentsFile()), address.toString(QUrl::FullyEncoded).toUtf8() + '\n');
        QVERIFY(!QFile::exists(xdgOpen.folder() + QStringLiteral("/pwned")));
    }

    void onlyWebAddressesAreOpened_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("local file") << "file:///etc/passwd";
        QTest::newRow("script") << "javascript:alert(1)";
        QTest::newRow("mail") << "mailto:owner@example.test";
        QTest::newRow("no scheme") << "retail.example.test/home";
        QTest::newRow("empty") << "";
        QTest::newRow("no host") << "https:///home";
    }

    void onlyWebAddressesAreOpened()
    {
        QFETCH(QString, address);
        FakeXdgOpen xdgOpen;
        QVERIFY(!pemu::LinuxWebOpener().open(QUrl(address)));
        // The script would run as a separate process, so a wrong start would only show in the file
        // a moment later.
        QTest::qWait(50);
        QVERIFY(!QFile::exists(xdgOpen.argumentsFile()));
    }

    void missingXdgOpenIsReported()
    {
        QTemporaryDir empty;
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(empty.path()));
        const bool opened = pemu::LinuxWebOpener().open(QUrl(QStringLiteral("https://retail.example.test/home")));
        // PATH goes back before the check, because a failing QVERIFY returns at once and would
        // leave later tests with an empty folder as PATH.
        qputenv("PATH", oldPath);
        QVERIFY(!opened);
    }
};

QTEST_GUILESS_MAIN(TestWebOpener)
#include "tst_webopener.moc"
