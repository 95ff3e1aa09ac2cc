#include "core/localization/PemuStrings.h"

#include "support/PdfInspection.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

namespace {

QString builtHost()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PEMU_Retail"));
}

// A copy of the built program in `folder`, where it looks for data/ beside itself; empty when
// it cannot be made.
QString hostCopyIn(const QTemporaryDir& folder)
{
    const QString host = folder.filePath(QStringLiteral("PEMU_Retail"));
    return QFile::copy(builtHost(), host) ? host : QString();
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
        const QString host = hostCopyIn(folder);
        QVERIFY(!host.isEmpty());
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

    // The window closed while a 60-line receipt is being made (the app library here is the real
    // one with a driver that prints and closes, see hostdriver/): the program finishes the receipt,
    // whole in the print folder, or says in the window that it could not; either way it ends with
    // exit code 0 and takes its lock file away.
    void closingWhileAReceiptIsBeingMadeFinishesIt_data()
    {
        QTest::addColumn<QString>("closeWhile");  // press: with the press; fonts: as the job starts;
                                                  // pdf: while its PDF is made
        QTest::addColumn<bool>("printable");      // whether the print folder can be written
        QTest::newRow("with the press") << "press" << true;
        QTest::newRow("as the job starts") << "fonts" << true;
        QTest::newRow("while the PDF is made") << "pdf" << true;
        QTest::newRow("print folder cannot be written") << "pdf" << false;
    }
    void closingWhileAReceiptIsBeingMadeFinishesIt()
    {
        QFETCH(QString, closeWhile);
        QFETCH(bool, printable);
        const DriverRun run = runDriver({{QStringLiteral("PEMU_TEST_CLOSE_WHILE"), closeWhile}}, printable, 60000);
        if (QTest::currentTestFailed())
            return;
        if (!printable) {
            const QString told = QStringLiteral("told: ") + PemuStrings(PemuLanguage::english).salePrintFailed();
            QVERIFY2(run.said.contains(told), qPrintable(run.said));
            return;
        }
        QVERIFY2(!run.said.contains(QStringLiteral("told: ")), qPrintable(run.said));
        // A close held by the printout says so at once.
        if (!run.said.contains(QStringLiteral("closing with 0 ")))
            QVERIFY2(run.said.contains(QStringLiteral("held: ")), qPrintable(run.said));
        const QStringList pdfs = QDir(run.printouts).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfs, QStringList{QStringLiteral("pemu-sale-S-60-1.pdf")});
        QFile pdf(QDir(run.printouts).filePath(pdfs.first()));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QString text = pemu::test::pdfText(pdf.readAll());
        for (int n = 1; n <= 60; ++n)
            QVERIFY2(text.contains(QStringLiteral("Item %1").arg(n, 2, 10, QLatin1Char('0'))), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Total")) && text.contains(QStringLiteral("150000 IQD")), qPrintable(text));
    }

    // Print pressed on a past sale of 60 lines in the sales screen's sale-detail card (as the
    // history opens it) and the window closed with the press, before the card has answered, or
    // once the job has started: the job counts from the press, so the program finishes the
    // receipt, whole in the print folder, and ends with exit code 0.
    void closingRightAfterPrintOnAPastSaleFinishesIt_data()
    {
        QTest::addColumn<QString>("closeWhile");
        QTest::newRow("with the press") << "press";
        QTest::newRow("as the job starts") << "fonts";
    }
    void closingRightAfterPrintOnAPastSaleFinishesIt()
    {
        QFETCH(QString, closeWhile);
        const DriverRun run = runDriver({{QStringLiteral("PEMU_TEST_PRINTOUT"), QStringLiteral("history")},
                                         {QStringLiteral("PEMU_TEST_CLOSE_WHILE"), closeWhile}},
                                        true, 60000);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!run.said.contains(QStringLiteral("told: ")), qPrintable(run.said));
        const QStringList pdfs = QDir(run.printouts).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfs.size(), 1);
        QFile pdf(QDir(run.printouts).filePath(pdfs.first()));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QString text = pemu::test::pdfText(pdf.readAll());
        QVERIFY2(text.contains(QStringLiteral("S-1-5901")), qPrintable(text));
        for (int n = 1; n <= 60; ++n)
            QVERIFY2(text.contains(QStringLiteral("Item %1").arg(n, 2, 10, QLatin1Char('0'))), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("150000 IQD")), qPrintable(text));
    }

    // Print pressed on an inventory report of 5,000 products and the window closed at once or a
    // little later, while the report's document is still being made on a worker: the job counts
    // from the press, so the program finishes the report, whole in the print folder, or says in
    // the window that it could not, and ends with exit code 0.
    void closingRightAfterPrintOnALargeInventoryReportFinishesIt_data()
    {
        QTest::addColumn<int>("closeAfterMs");  // after the press; 0: in the same turn
        QTest::addColumn<bool>("printable");
        QTest::newRow("closed with the press") << 0 << true;
        QTest::newRow("closed 300 ms later, print folder cannot be written") << 300 << false;
    }
    void closingRightAfterPrintOnALargeInventoryReportFinishesIt()
    {
        QFETCH(int, closeAfterMs);
        QFETCH(bool, printable);
        constexpr int kProducts = 5000;
        const DriverRun run = runDriver({{QStringLiteral("PEMU_TEST_PRINTOUT"), QStringLiteral("inventory")},
                                         {QStringLiteral("PEMU_TEST_PRODUCTS"), QString::number(kProducts)},
                                         {QStringLiteral("PEMU_TEST_CLOSE_AFTER_MS"), QString::number(closeAfterMs)}},
                                        printable, 90000);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(run.said.contains(QStringLiteral("pressed Print")), qPrintable(run.said));
        if (!printable) {
            const QString told = QStringLiteral("told: ") + PemuStrings(PemuLanguage::english).inventoryPrintFailed();
            QVERIFY2(run.said.contains(told), qPrintable(run.said));
            return;
        }
        QVERIFY2(!run.said.contains(QStringLiteral("told: ")), qPrintable(run.said));
        const QStringList pdfs = QDir(run.printouts).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfs, QStringList{QStringLiteral("pemu-inventory-1-1.pdf")});
        QFile pdf(QDir(run.printouts).filePath(pdfs.first()));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QString text = pemu::test::pdfText(pdf.readAll());
        // Whole: the count in its header line, its first and its last row.
        QVERIFY2(text.contains(QStringLiteral("Items: %1").arg(kProducts)), qPrintable(text.left(2000)));
        QVERIFY2(text.contains(QStringLiteral("Product 00001")), qPrintable(text.left(2000)));
        QVERIFY2(text.contains(QStringLiteral("Product %1").arg(kProducts, 5, 10, QLatin1Char('0'))), qPrintable(text.right(2000)));
    }

private:
    struct DriverRun {
        QString said;       // the driver's lines on standard output
        QString printouts;  // the print folder
        std::unique_ptr<QTemporaryDir> place;
    };

    // The real program with the driving app library (hostdriver/) in a folder of its own, run
    // to its end with `settings` in its environment; the print folder is writable or not. Fails
    // the test unless the program ends with exit code 0, reports no sanitizer fault, said it
    // closed with one print job running, and left no lock file.
    DriverRun runDriver(const QList<std::pair<QString, QString>>& settings, bool printable, int limitMs)
    {
        DriverRun run;
        run.place = std::make_unique<QTemporaryDir>();
        const QTemporaryDir& place = *run.place;
        const QString host = hostCopyIn(place);
        [&] {
            QVERIFY(!host.isEmpty());
            QVERIFY(QDir(place.path()).mkpath(QStringLiteral("data")));
            QVERIFY(QFile::link(QStringLiteral(PEMU_HOST_DRIVER_APP), place.filePath(QStringLiteral("data/app.so"))));
            const QString assets = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets"));
            QVERIFY(QFile::link(assets, place.filePath(QStringLiteral("data/assets"))));
        }();
        if (QTest::currentTestFailed())
            return run;
        const QString home = place.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        run.printouts = place.filePath(QStringLiteral("printouts"));
        if (!printable) {
            // A file where the folder belongs: not even root can make it.
            QFile blocker(place.filePath(QStringLiteral("blocked")));
            blocker.open(QIODevice::WriteOnly);
            run.printouts = place.filePath(QStringLiteral("blocked/printouts"));
        }

        QProcessEnvironment environment = childEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
        environment.insert(QStringLiteral("PEMU_PRINT_TO_FOLDER"), run.printouts);
        for (const auto& [name, value] : settings)
            environment.insert(name, value);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QDir::tempPath());
        process.start(host, {});
        [&] {
            QVERIFY(process.waitForStarted());
            if (!process.waitForFinished(pemu::test::generousWaitMs(limitMs))) {
                process.kill();
                process.waitForFinished();
                QFAIL("the program is still running");
            }
            run.said = QString::fromUtf8(process.readAllStandardOutput());
            const QString errors = QString::fromUtf8(process.readAllStandardError());
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(errors));
            // A worker left running past the application's end may be cut off by the exit before
            // its fault changes the exit code; what it reported shows it.
            QVERIFY2(!errors.contains(QStringLiteral("AddressSanitizer")) && !errors.contains(QStringLiteral("QFontDatabase")),
                     qPrintable(errors));
            QVERIFY2(run.said.contains(QStringLiteral("closing with 1 print job(s) running")), qPrintable(run.said + errors));
            QVERIFY2(QFileInfo(home + QStringLiteral("/PEMU")).isDir(), "the program never took its data folder");
            QDirIterator left(home, {QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
        }();
        return run;
    }
};

QTEST_GUILESS_MAIN(TestHostProgram)
#include "tst_hostprogram.moc"
