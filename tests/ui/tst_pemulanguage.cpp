/*
 * Pins down how a language maps to its index, locale code, layout direction, name and choice of
 * text. The data-driven tests pair a _data function, which fills the rows, with a function of the
 * same name that runs once per row. Indexes outside 0 to 2 are part of the contract, both for the
 * index conversion and for the text choice.
 */
#include "core/localization/PemuLanguage.h"

#include <QTest>

// Lets QTest carry PemuLanguage values in data columns and fetch them back.
Q_DECLARE_METATYPE(PemuLanguage)

class TestPemuLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesKeepTheirIndex()
    {
        QCOMPARE(pemu::languageIndex(PemuLanguage::arabic), 0);
        QCOMPARE(pemu::languageIndex(PemuLanguage::english), 1);
        QCOMPARE(pemu::languageIndex(PemuLanguage::kurdish), 2);
    }

    void indexRule_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<PemuLanguage>("expected");
        // Out-of-range indexes go to the nearest end: -1 gives arabic (0) and 7 gives kurdish (2).
        QTest::newRow("below range") << -1 << PemuLanguage::arabic;
        QTest::newRow("0") << 0 << PemuLanguage::arabic;
        QTest::newRow("1") << 1 << PemuLanguage::english;
        QTest::newRow("2") << 2 << PemuLanguage::kurdish;
        QTest::newRow("above range") << 7 << PemuLanguage::kurdish;
    }

    void indexRule()
    {
        QFETCH(int, index);
        QFETCH(PemuLanguage, expected);
        QCOMPARE(pemu::languageFromIndex(index), expected);
        // The text choice follows the same rule, also for values outside the enumeration.
        const auto language = static_cast<PemuLanguage>(index);
        // The three texts are the locale codes themselves, so the result can be compared with
        // localeCode: index 7 must choose "ku", as kurdish does.
        QCOMPARE(pemu::t(language, "ar", "en", "ku"), pemu::localeCode(expected));
    }

    void languageProperties_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("text");
        QTest::newRow("arabic") << PemuLanguage::arabic << "ar" << Qt::RightToLeft << "PemuLanguage.arabic";
        QTest::newRow("english") << PemuLanguage::english << "en" << Qt::LeftToRight << "PemuLanguage.english";
        QTest::newRow("kurdish") << PemuLanguage::kurdish << "ku" << Qt::RightToLeft << "PemuLanguage.kurdish";
    }

    void languageProperties()
    {
        QFETCH(PemuLanguage, language);
        QFETCH(QString, locale);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, text);
        QCOMPARE(pemu::localeCode(language), locale);
        QCOMPARE(pemu::textDirection(language), direction);
        QCOMPARE(pemu::languageText(language), text);
    }

    void pickReturnsTheChosenObject()
    {
        const QStringList ar{"a"}, en{"e"}, ku{"k"};
        // Comparing addresses proves that pick returns a reference to the argument itself; a copy
        // with equal contents would fail.
        QCOMPARE(&pemu::pick(PemuLanguage::arabic, ar, en, ku), &ar);
        QCOMPARE(&pemu::pick(PemuLanguage::english, ar, en, ku), &en);
        QCOMPARE(&pemu::pick(PemuLanguage::kurdish, ar, en, ku), &ku);
    }

    void textChoiceDecodesUtf8()
    {
        // Covers both kinds of argument: UTF-8 char literals here and ready QStrings below.
        QCOMPARE(pemu::t(PemuLanguage::kurdish, "عربي", "English", "کوردی"), QString::fromUtf8("کوردی"));
        QCOMPARE(pemu::t(PemuLanguage::arabic, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")),
                 QStringLiteral("x"));
    }
};

QTEST_GUILESS_MAIN(TestPemuLanguage)
#include "tst_pemulanguage.moc"
