#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString builtHost()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PEMU_Retail"));
}

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A leak report at exit would replace the exit code under test.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
    return environment;
}

}  // namespace

class TestHostProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(builtHost()), "build the PEMU_Retail target before this test");
    }

    void failsWithoutAUsableAppLibrary_data()
    {
        QTest::addColumn<QString>("library");  // what to put at data/app.so; empty: nothing
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QString() << "is missing";
        QTest::newRow("not a library") << "garbage" << "cannot load";
        QTest::newRow("no entry symbol")
            << QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqminimal.so" << "has no entry";
    }

    // The library is looked up beside the program, not in the working directory, which here
    // holds a working copy.
    void failsWithoutAUsableAppLibrary()
    {
        QFETCH(QString, library);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString host = folder.filePath(QStringLiteral("PEMU_Retail"));
        QVERIFY(QFile::copy(builtHost(), host));
        if (!library.isEmpty()) {
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("data")));
            const QString target = folder.filePath(QStringLiteral("data/app.so"));
            if (QFile::exists(library)) {
                QVERIFY(QFile::copy(library, target));
            } else {
                QFile file(target);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(library.toUtf8());
            }
        }

        QProcess process;
        process.setProcessEnvironment(childEnvironment());
        process.setWorkingDirectory(QCoreApplication::applicationDirPath());
        process.start(host, {});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QStringList lines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'));
        const QStringList ours = lines.filter(QStringLiteral("PEMU Retail: "));
        QCOMPARE(ours.size(), 1);
        QVERIFY2(ours.first().contains(message), qPrintable(ours.first()));
    }

    void startsWithTheBuiltAppLibrary()
    {
        QProcess process;
        process.setProcessEnvironment(childEnvironment());
        process.setWorkingDirectory(QDir::tempPath());
        process.start(builtHost(), {QStringLiteral("--unused-argument")});
        QVERIFY(process.waitForStarted());
        // Still running after start-up: the library loaded, the entry built the interface.
        QVERIFY2(!process.waitForFinished(5000), process.readAllStandardError().constData());
        process.kill();
        process.waitForFinished();
        QVERIFY(!process.readAllStandardError().contains("PEMU Retail: "));
    }

    // A data folder that cannot be written: the window opens with a notice (the app stays up
    // until it is closed) instead of an exit with a line on standard error.
    void aDataFolderThatCannotBeWrittenStillOpensTheWindow()
    {
        QTemporaryDir home;
        {
            // A file where the program's folders belong: not even root can make them.
            QFile blocker(home.filePath(QStringLiteral("PEMU")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QProcessEnvironment environment = childEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QDir::tempPath());
        process.start(builtHost(), {});
        QVERIFY(process.waitForStarted());
        QVERIFY2(!process.waitForFinished(5000), process.readAllStandardError().constData());
        process.kill();
        process.waitForFinished();
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(!errors.contains(QStringLiteral("PEMU Retail: ")), qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(TestHostProgram)
#include "tst_hostprogram.moc"
