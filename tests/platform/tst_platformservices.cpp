/*
 * Checks the static accessors of PlatformServices and the rules for naming and creating the
 * support folder. The installed services and the folder override are process-wide state, so
 * cleanup() resets both after a test and no test has to run before another. The folder tests go
 * from plain name rules (cleanFolderName, composeSupportFolder) to real directories below a
 * QTemporaryDir. Where the environment decides the result, ScopedEnv swaps the variable for one
 * scope and the code under test reads it on the next call.
 */
#include "core/platform/DialogPrinting.h"
#include "core/platform/FolderPrinting.h"
#include "core/platform/PlatformServices.h"
#include "core/platform/SupportFolder.h"
#include "support/FakePlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using pemu::PlatformServices;

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // A null value unsets the variable, while an empty but non-null one sets it to an empty
    // string; the XDG rows "unset" and "empty" rely on that difference. The old state is read in
    // the member initialisers, which run before the body changes anything.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Without m_had, a variable that was unset before would come back as one that is set but
    // empty, which is not the same thing to code that asks whether it exists.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // The pointer is kept, not the text, so the name has to outlive this object; the tests pass
    // string literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A directory needs the execute bit to be entered, so for folders this is "the owner may do
// everything, others nothing".
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QFile::Permissions permissionsOf(const QString& path)
{
    // Qt reports the owner's bits twice (as owner and as "user"); compare the Unix bits only.
    return QFileInfo(path).permissions()
        & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
           | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

}  // namespace

class TestPlatformServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this after every test function and every data row, also after a failed one. An
    // empty set removes the installed services and a null string ends the folder override.
    void cleanup()
    {
        PlatformServices::install({});
        PlatformServices::setApplicationSupportFolderForTesting(QString());
    }

    void servicesNeverInstalledRaiseLogicError()
    {
        // States the starting point here instead of leaning on cleanup(), which has not run yet
        // when this test comes first.
        PlatformServices::install({});
        QVERIFY_THROWS_EXCEPTION(std::logic_error, PlatformServices::fileSelection());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, PlatformServices::dataProtection());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, PlatformServices::localUserVerification());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, PlatformServices::printing());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, PlatformServices::webOpener());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, PlatformServices::sharedDataProtection());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, PlatformServices::sharedPrinting());
        // The macro above compares the exception's type; a second call is needed to look at its
        // text, which must name the service that is absent.
        try {
            PlatformServices::printing();
        } catch (const std::logic_error& error) {
            QVERIFY(QByteArray(error.what()).contains("printing"));
        }
    }

    // There is no install() call here: constructing the fakes is what puts them and their support
    // folder in place. Addresses and shared pointers are compared, so an accessor that handed out
    // a copy or another instance would fail.
    void installedServicesAreTheOnesGiven()
    {
        pemu::test::FakePlatform fakes;
        QCOMPARE(&PlatformServices::fileSelection(), fakes.fileSelection.get());
        QCOMPARE(&PlatformServices::dataProtection(), fakes.dataProtection.get());
        QCOMPARE(&PlatformServices::localUserVerification(), fakes.verification.get());
        QCOMPARE(&PlatformServices::printing(), fakes.printing.get());
        QCOMPARE(&PlatformServices::webOpener(), fakes.webOpener.get());
        QCOMPARE(PlatformServices::sharedFileSelection(), fakes.fileSelection);
        QCOMPARE(PlatformServices::sharedDataProtection(), fakes.dataProtection);
        QCOMPARE(PlatformServices::sharedLocalUserVerification(), fakes.verification);
        QCOMPARE(PlatformServices::sharedPrinting(), fakes.printing);
        QCOMPARE(PlatformServices::sharedWebOpener(), fakes.webOpener);
        QCOMPARE(PlatformServices::applicationSupportFolder(), QDir::cleanPath(fakes.supportFolder()));
    }

    // Work on another thread holds the service it started with; an install meanwhile only
    // changes what later calls get.
    void heldServiceOutlivesAnInstall()
    {
        auto installed = std::make_shared<pemu::test::FakeDataProtection>();
        // A weak pointer watches the object without keeping it alive, so it can tell when the last
        // owner lets go.
        const std::weak_ptr<pemu::test::FakeDataProtection> watch = installed;
        // The move gives up the test's own reference. If "installed" still owned the object, the
        // final expired() check could not succeed.
        PlatformServices::install({.dataProtection = std::move(installed)});
        std::shared_ptr<pemu::DataProtection> held = PlatformServices::sharedDataProtection();
        // This drops the registry's reference to the first service, leaving "held" as its owner.
        PlatformServices::install({.dataProtection = std::make_shared<pemu::test::FakeDataProtection>("user-b")});
        QVERIFY(!watch.expired());
        // The replaced service must still do its work, not merely exist: what it protects, it can
        // also unprotect.
        QCOMPARE(held->unprotect(held->protect("x")), QByteArray("x"));
        QVERIFY(PlatformServices::sharedDataProtection() != held);
        held.reset();
        // With the last holder gone the object must go too, which shows that no reference stayed
        // behind in the registry.
        QVERIFY(watch.expired());
    }

    // The rows pin down the order of trimming: blanks first, then dots, once each. "Name. " loses
    // its blank, then its dot, and gives "Name"; "Name .." has no blank at its end, loses the dots
    // and keeps the blank now exposed, giving "Name ".
    void cleanFolderName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cleaned");  // null: nothing
        QTest::newRow("plain") << "PEMU" << "PEMU";
        QTest::newRow("inner blanks kept") << "PEMU Retail" << "PEMU Retail";
        QTest::newRow("nine reserved characters") << "a<b>c:d\"e/f\\g|h?i*j" << "a_b_c_d_e_f_g_h_i_j";
        QTest::newRow("trailing blanks") << "Name \t\n" << "Name";
        QTest::newRow("leading blanks kept") << "  Name" << "  Name";
        QTest::newRow("trailing dots") << "Name..." << "Name";
        QTest::newRow("blanks, then dots") << "Name. " << "Name";
        QTest::newRow("dots, then blanks stay") << "Name .." << "Name ";
        QTest::newRow("Arabic") << QString::fromUtf8("بيمو") << QString::fromUtf8("بيمو");
        QTest::newRow("cut to 255") << QString(300, QLatin1Char('a')) << QString(255, QLatin1Char('a'));
        // The emoji takes two UTF-16 units, so the name has 254 + 2 + 1 = 257. A cut at 255 would
        // fall between the emoji's halves; the first half has to go as well, leaving 254.
        QTest::newRow("no half character at the cut")
            << QString(254, QLatin1Char('a')) + QString::fromUtf8("😀b") << QString(254, QLatin1Char('a'));
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("blanks only") << "   " << QString();
        QTest::newRow("dots only") << "..." << QString();
    }

    void cleanFolderName()
    {
        QFETCH(QString, name);
        QFETCH(QString, cleaned);
        const std::optional<QString> result = pemu::cleanFolderName(name);
        // A null column asks for no result at all. In the other rows value_or() turns an absent
        // result into a readable mismatch instead of an exception.
        if (cleaned.isNull())
            QVERIFY(!result);
        else
            QCOMPARE(result.value_or(QStringLiteral("<nothing>")), cleaned);
    }

    // The rule is written without Qt for the Windows host's build: its idea of trailing white
    // space must stay Qt's, unit by unit.
    void cleanFolderNameTrimsWhatQtCallsSpace()
    {
        // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0 and
        // the loop would not end.
        for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
            const QChar c(static_cast<char16_t>(unit));
            // A lone surrogate is no character, and the dot is trimmed by its own rule although it
            // is not a space.
            if (c.isSurrogate() || unit == '.')
                continue;
            // The leading "a" keeps the name from becoming empty, so a trimmed unit shows as
            // exactly "a". A reserved character such as '?' gives "a_" and counts as not trimmed.
            const std::optional<QString> cleaned = pemu::cleanFolderName(QStringLiteral("a") + c);
            const bool trimmed = cleaned == QStringLiteral("a");
            if (trimmed != c.isSpace())
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(unit, 4, 16, QLatin1Char('0'))));
        }
    }

    // Names go through the cleaning rule before they are joined: "A:B." becomes "A_B" and "C?"
    // becomes "C_". A company that cleans to nothing loses its level, a product that is empty is
    // replaced by the program's name, and without a base the result is empty.
    void composeSupportFolder_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("folder");
        QTest::newRow("both names") << "/data" << "PEMU" << "PEMU Retail" << "/data/PEMU/PEMU Retail";
        QTest::newRow("names cleaned") << "/data" << "A:B." << "C?" << "/data/A_B/C_";
        QTest::newRow("no company: level dropped") << "/data" << "" << "PEMU Retail" << "/data/PEMU Retail";
        QTest::newRow("blank company: level dropped") << "/data" << " \t " << "PEMU Retail" << "/data/PEMU Retail";
        QTest::newRow("no product: program name") << "/data" << "PEMU" << "" << "/data/PEMU/PEMU_Retail";
        QTest::newRow("no base") << "" << "PEMU" << "PEMU Retail" << "";
    }

    void composeSupportFolder()
    {
        QFETCH(QString, base);
        QFETCH(QString, company);
        QFETCH(QString, product);
        QFETCH(QString, folder);
        // The program path is the same in all rows but matters where the product is empty: its
        // file name without ".bin" gives "PEMU_Retail".
        const pemu::detail::SupportFolderSource source{base, company, product, QStringLiteral("/opt/pemu/PEMU_Retail.bin")};
        QCOMPARE(pemu::detail::composeSupportFolder(source), folder);
    }

    void supportFolderFollowsXdgDataHome_data()
    {
        QTest::addColumn<QByteArray>("xdgDataHome");  // "<tmp>" is replaced by the temporary folder
        QTest::addColumn<QString>("expected");       // relative to the temporary folder
        QTest::newRow("set") << QByteArray("<tmp>/xdg") << "xdg/PEMU/PEMU Retail";
        QTest::newRow("unset") << QByteArray() << "home/.local/share/PEMU/PEMU Retail";
        QTest::newRow("empty") << QByteArray("") << "home/.local/share/PEMU/PEMU Retail";
        QTest::newRow("relative is ignored") << QByteArray("xdg") << "home/.local/share/PEMU/PEMU Retail";
    }

    void supportFolderFollowsXdgDataHome()
    {
        QFETCH(QByteArray, xdgDataHome);
        QFETCH(QString, expected);
        QTemporaryDir temporary;
        // The temporary path may lead through a symbolic link; resolving it first keeps the later
        // text comparison exact.
        const QString root = QFileInfo(temporary.path()).canonicalFilePath();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/home")));
        const ScopedEnv home("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        // A null value is passed on untouched so that ScopedEnv unsets the variable. Both guards
        // are declared after the temporary folder, so the environment is restored before that
        // folder is deleted.
        const ScopedEnv xdg("XDG_DATA_HOME", xdgDataHome.isNull() ? xdgDataHome : xdgDataHome.replace("<tmp>", QFile::encodeName(root)));

        // Asking for the folder also creates it, here including the levels above it that do not
        // exist yet.
        const QString folder = PlatformServices::applicationSupportFolder();
        QCOMPARE(folder, root + QLatin1Char('/') + expected);
        QVERIFY(QFileInfo(folder).isDir());
        // The levels made here hold the user's private data: nobody else may look in.
        QCOMPARE(permissionsOf(folder), kOwnerOnly);
        QCOMPARE(permissionsOf(QFileInfo(folder).path()), kOwnerOnly);
        // A second call finds the folder that is there.
        QCOMPARE(PlatformServices::applicationSupportFolder(), folder);
    }

    void overrideForTestingIsCreatedAndCanBeEnded()
    {
        QTemporaryDir temporary;
        // Neither "a" nor "a/b" exists, so the override has to be created with its parents.
        const QString wanted = temporary.filePath(QStringLiteral("a/b"));
        PlatformServices::setApplicationSupportFolderForTesting(wanted);
        QCOMPARE(PlatformServices::applicationSupportFolder(), QDir::cleanPath(wanted));
        QVERIFY(QFileInfo(wanted).isDir());

        // Once the override ends, the environment decides again; pointing it into the temporary
        // folder keeps the test out of the real user's data.
        const ScopedEnv xdg("XDG_DATA_HOME", QFile::encodeName(temporary.filePath(QStringLiteral("xdg"))));
        PlatformServices::setApplicationSupportFolderForTesting(QString());
        QCOMPARE(PlatformServices::applicationSupportFolder(), temporary.filePath(QStringLiteral("xdg/PEMU/PEMU Retail")));
    }

    void supportFolderThatCannotBeMadeRaises()
    {
        QTemporaryDir temporary;
        // A regular file stands where a parent directory would be needed. Creating a folder below
        // it fails for every user, which missing permissions would not ensure for root.
        QFile blocker(temporary.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        PlatformServices::setApplicationSupportFolderForTesting(blocker.fileName() + QStringLiteral("/support"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PlatformServices::applicationSupportFolder());
    }

    void printToFolderIsChosenByTheEnvironment()
    {
        {
            // Unsets the variable, so a value from the developer's shell cannot change the
            // default. The block ends before the second guard saves and sets the same variable.
            const ScopedEnv folder("PEMU_PRINT_TO_FOLDER", QByteArray());
            QVERIFY(dynamic_cast<pemu::DialogPrinting*>(pemu::makeDefaultPlatformServices().printing.get()));
        }
        const ScopedEnv folder("PEMU_PRINT_TO_FOLDER", "/tmp/printouts");
        const pemu::PlatformServiceSet services = pemu::makeDefaultPlatformServices();
        QVERIFY(dynamic_cast<pemu::FolderPrinting*>(services.printing.get()));
        // The variable exchanges the printing service; the other four must still be filled in.
        QVERIFY(services.fileSelection && services.dataProtection && services.localUserVerification && services.webOpener);
    }
};

// The include below is needed because the Q_OBJECT class is declared in this source file, so the
// code moc generates for it has to be compiled here too.
QTEST_MAIN(TestPlatformServices)
#include "tst_platformservices.moc"
