// What the theme does for every widget beyond colours: drop-downs and the mouse wheel, text
// fields in right-to-left screens, hints, password bullets, round icon buttons, menus, and the
// capped scroll area of a screen's top block.
#include "core/theme/PemuTheme.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/CappedScrollArea.h"
#include "support/WindowSystemInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QTextLayout>
#include <QtTest>

using namespace pemu;

namespace {

// How many pixels of the image are close to the colour.
int pixelsNear(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 24 && std::abs(pixel.green() - colour.green()) < 24
                && std::abs(pixel.blue() - colour.blue()) < 24)
                ++count;
        }
    }
    return count;
}

// Where the field's text stands: the x of its caret before the first and after the last letter.
std::pair<int, int> textSpan(QLineEdit& edit)
{
    auto caretAt = [&](int position) {
        edit.setCursorPosition(position);
        return edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    const int first = caretAt(0);
    const int last = caretAt(int(edit.text().size()));
    return {std::min(first, last), std::max(first, last)};
}

}  // namespace

class ThemeBehaviourTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PemuTheme::light().applyToApplication(); }

    // The wheel over a drop-down, spin box or slider that the user has not clicked into scrolls
    // the page and leaves the value, also when the control has the focus; the control does not
    // take the focus from the turn.
    void wheelOverAnUnfocusedControlScrollsThePage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("drop-down") << QStringLiteral("combo");
        QTest::newRow("spin box") << QStringLiteral("spin");
        QTest::newRow("decimal spin box") << QStringLiteral("double");
        QTest::newRow("slider") << QStringLiteral("slider");
    }

    void wheelOverAnUnfocusedControlScrollsThePage()
    {
        QFETCH(QString, kind);
        QScrollArea page;
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        auto* other = new QLineEdit(form);
        layout->addWidget(other);
        layout->addSpacing(20);
        QWidget* control = nullptr;
        std::function<int()> value;
        if (kind == QLatin1String("combo")) {
            auto* box = new QComboBox(form);
            box->addItems({QStringLiteral("Not set"), QStringLiteral("Rafidain"), QStringLiteral("Babil")});
            box->setCurrentIndex(1);
            value = [box] { return box->currentIndex(); };
            control = box;
        } else if (kind == QLatin1String("spin")) {
            auto* spin = new QSpinBox(form);
            spin->setValue(5);
            value = [spin] { return spin->value(); };
            control = spin;
        } else if (kind == QLatin1String("double")) {
            auto* spin = new QDoubleSpinBox(form);
            spin->setValue(5);
            value = [spin] { return int(spin->value()); };
            control = spin;
        } else {
            auto* slider = new QSlider(Qt::Horizontal, form);
            slider->setRange(0, 10);
            slider->setValue(5);
            value = [slider] { return slider->value(); };
            control = slider;
        }
        layout->addWidget(control);
        layout->addSpacing(2000);
        page.setWidget(form);
        page.setWidgetResizable(true);
        page.resize(320, 240);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        const int before = value();

        testinput::wheelOver(control);
        QCOMPARE(value(), before);
        QVERIFY(!control->hasFocus());
        QVERIFY(page.verticalScrollBar()->value() > 0);

        // The focus handed on by the application (the focused button before it disabled, the
        // window activated) is no choice of the user's: the page still scrolls.
        page.verticalScrollBar()->setValue(0);
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control->hasFocus());
        testinput::wheelOver(control);
        QCOMPARE(value(), before);
        QVERIFY(page.verticalScrollBar()->value() > 0);

        // Once the user has clicked into it, the wheel steps its value and the page stays.
        page.verticalScrollBar()->setValue(0);
        testinput::clickCentre(control);
        if (QWidget* list = QApplication::activePopupWidget()) {  // a drop-down's list opened
            testinput::key(list->windowHandle(), Qt::Key_Escape);
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        }
        QTRY_VERIFY(control->hasFocus());
        const int chosen = value();
        testinput::wheelOver(control);
        QVERIFY(value() != chosen);
        QCOMPARE(page.verticalScrollBar()->value(), 0);

        // A click into another field ends it, though the control would take the focus again.
        testinput::clickCentre(other);
        QTRY_VERIFY(other->hasFocus());
        control->setFocus(Qt::OtherFocusReason);
        const int left = value();
        testinput::wheelOver(control);
        QCOMPARE(value(), left);
        QVERIFY(page.verticalScrollBar()->value() > 0);
    }

    // A double click on a button that opens nothing is two presses (Qt hands the second press to
    // the button as a double-click event): a cashier's second tap on "+" is one more item.
    void aDoubleClickOnAButtonThatOpensNothingPressesItTwice()
    {
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Save"), &window);
        button->setGeometry(20, 20, 120, 40);
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        int presses = 0;
        connect(button, &QPushButton::clicked, &window, [&] { ++presses; });
        testinput::doubleClickCentre(button);
        QCOMPARE(presses, 2);
        testinput::clickCentre(button);  // a later click is a press of its own
        QCOMPARE(presses, 3);
    }

    void dropDownListOpensInTheBoxDirection()
    {
        QWidget screen;
        screen.setLayoutDirection(Qt::RightToLeft);
        auto* box = new QComboBox(&screen);
        box->addItems({QStringLiteral("الكل"), QStringLiteral("Rafidain")});
        screen.resize(300, 200);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        QCOMPARE(box->view()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(box->view()->window()->layoutDirection(), Qt::RightToLeft);
        box->hidePopup();
    }

    void textFieldsStartAtTheInterfaceStart_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("text");
        QTest::newRow("right to left, Latin number") << Qt::RightToLeft << QStringLiteral("1500.0");
        QTest::newRow("right to left, Latin name") << Qt::RightToLeft << QStringLiteral("Paracetamol");
        QTest::newRow("left to right, Arabic name") << Qt::LeftToRight << QStringLiteral("باراسيتامول");
    }

    void textFieldsStartAtTheInterfaceStart()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, text);
        QWidget screen;
        screen.setLayoutDirection(direction);
        auto* edit = new QLineEdit(text, &screen);
        edit->setGeometry(0, 0, 300, 44);
        screen.resize(300, 44);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // The text stands at the start edge of the field, whatever its own script.
        const auto [left, right] = textSpan(*edit);
        if (direction == Qt::RightToLeft)
            QVERIFY2(right > 250, qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
        else
            QVERIFY2(left < 50, qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
        const Qt::Alignment start = direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        QCOMPARE(edit->alignment() & (Qt::AlignHorizontal_Mask), Qt::AlignAbsolute | start);

        // The field follows a change of language.
        screen.setLayoutDirection(direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
        const Qt::Alignment other = direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight;
        QCOMPARE(edit->alignment() & (Qt::AlignHorizontal_Mask), Qt::AlignAbsolute | other);
    }

    void aFieldItsCodeCentredStaysCentred()
    {
        QWidget screen;
        screen.setLayoutDirection(Qt::RightToLeft);
        auto* edit = new QLineEdit(&screen);
        edit->setAlignment(Qt::AlignCenter);
        screen.show();
        QCOMPARE(edit->alignment(), Qt::AlignCenter);
    }

    void hintsAreSmallAndGrey()
    {
        QWidget screen;
        auto* edit = new QLineEdit(&screen);
        edit->setPlaceholderText(QStringLiteral("Search by product name or barcode"));
        edit->setGeometry(0, 0, 320, 44);
        screen.resize(320, 44);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const QColor hint = QColor::fromRgba(0xFF718096);
        const int hintPixels = pixelsNear(screen.grab().toImage(), hint);
        QVERIFY(hintPixels > 40);
        QCOMPARE(edit->palette().color(QPalette::PlaceholderText).alpha(), 0);  // Qt's own is not drawn
        edit->setText(QStringLiteral("para"));
        // Only the dark text's soft edges come near the hint colour now.
        QVERIFY(pixelsNear(screen.grab().toImage(), hint) < hintPixels / 4);
    }

    void passwordBulletsAreTheHintsBullets()
    {
        QLineEdit password;
        password.setEchoMode(QLineEdit::Password);
        password.setText(QStringLiteral("secret"));
        password.ensurePolished();
        QCOMPARE(password.displayText(), QString(6, QChar(0x2022)));
    }

    void roundIconButtonsHoverRound()
    {
        QWidget screen;
        screen.setAutoFillBackground(true);
        auto* button = new QToolButton(&screen);
        button->setAutoRaise(true);
        button->setGeometry(0, 0, 42, 42);
        screen.resize(42, 42);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const QColor page = button->grab().toImage().pixelColor(1, 1);
        button->setAttribute(Qt::WA_UnderMouse);
        const QImage image = button->grab().toImage();
        QCOMPARE(image.pixelColor(1, 1), page);       // no square corner
        QVERIFY(image.pixelColor(21, 21) != page);    // a round tint inside
    }

    void menusAreSeeThroughForTheirRoundCorners()
    {
        QMenu menu;
        menu.addAction(QStringLiteral("English"));
        menu.ensurePolished();
        QVERIFY(menu.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(PemuTheme::light().styleSheet().contains(QStringLiteral("QMenu { background-color: #FFFFFF")));
    }

    void joinedPartsAreEachIsolated()
    {
        const QString line = bidi::joinIsolated({QStringLiteral("مسكنات"), QStringLiteral("Rafidain")}, QStringLiteral(" · "));
        QCOMPARE(line, QStringLiteral("\u2068مسكنات\u2069 · \u2068Rafidain\u2069"));
        QCOMPARE(bidi::withoutMarks(line), QStringLiteral("مسكنات · Rafidain"));
        // Only isolates: no strong letter, so without a mark a label would take it as left to right.
        QVERIFY(!line.isRightToLeft());
        QVERIFY(bidi::inDirection(line, Qt::RightToLeft).isRightToLeft());
        QVERIFY(!bidi::inDirection(line, Qt::LeftToRight).isRightToLeft());
        QCOMPARE(bidi::isolated(QString()), QString());
    }

    void theEllipsisStandsWhereTheTextEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::LayoutDirection>("line");
        QTest::addColumn<bool>("ellipsisOnTheRight");
        QTest::newRow("Latin name on a right-to-left line")
            << QStringLiteral("Amoxicillin 250 mg capsules for adults") << Qt::RightToLeft << true;
        QTest::newRow("Arabic name on a left-to-right line")
            << QStringLiteral("باراسيتامول 500 ملغ أقراص للكبار والصغار") << Qt::LeftToRight << false;
    }

    // Where the "…" of a cut name is drawn, by the x of its caret in a line laid out in the
    // screen's direction: after the last letter the name keeps, in the name's own direction.
    void theEllipsisStandsWhereTheTextEnds()
    {
        QFETCH(QString, text);
        QFETCH(Qt::LayoutDirection, line);
        QFETCH(bool, ellipsisOnTheRight);
        const QFontMetrics metrics(QApplication::font());
        const QString cut = bidi::elided(metrics, text, metrics.horizontalAdvance(text) / 2);
        const qsizetype ellipsis = cut.indexOf(QChar(0x2026));
        QVERIFY(ellipsis > 0);
        QTextLayout layout(cut, QApplication::font());
        QTextOption option;
        option.setTextDirection(line);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine laid = layout.createLine();
        laid.setLineWidth(10000);
        layout.endLayout();
        // Carets inside the name (after its first and second letters) give the way it runs; the
        // far edge of the ellipsis lies further that way, at the end of the name.
        const qreal second = laid.cursorToX(2);
        const qreal third = laid.cursorToX(3);
        int at = int(ellipsis);
        const qreal dots = laid.cursorToX(&at, QTextLine::Trailing);  // the far edge of the "…" itself
        QCOMPARE(third > second, ellipsisOnTheRight);
        QVERIFY2(ellipsisOnTheRight ? dots > third : dots < third,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(second).arg(third).arg(dots)));
    }

    // Right to left the icon of a labelled button keeps clear of the label's last letter; back
    // to left to right, the button shows the icon its code set. An icon the code sets later is
    // the one a change of direction starts from.
    void aRightToLeftButtonKeepsItsIconOffTheLabel()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        QPixmap glyph(18, 18);
        glyph.fill(Qt::black);
        auto* button = new QPushButton(QIcon(glyph), QStringLiteral("طباعة"), &window);
        button->setIconSize(QSize(18, 18));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button->iconSize(), QSize(22, 18));
        window.setLayoutDirection(Qt::LeftToRight);
        QTRY_COMPARE(button->iconSize(), QSize(18, 18));
        QCOMPARE(button->icon().pixmap(18, 18).toImage().pixelColor(0, 0), QColor(Qt::black));

        QPixmap other(18, 18);
        other.fill(Qt::red);
        button->setIcon(QIcon(other));
        window.setLayoutDirection(Qt::RightToLeft);
        QTRY_COMPARE(button->iconSize(), QSize(22, 18));
        const QImage spaced = button->icon().pixmap(QSize(22, 18)).toImage();
        QCOMPARE(spaced.pixelColor(spaced.width() - 1, 9), QColor(Qt::red));  // the new icon, at the far side
        QCOMPARE(spaced.pixelColor(0, 9).alpha(), 0);                         // the gap on the label's side
    }

    void cappedScrollAreaTakesItsContentUpToTheCap_data()
    {
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("holder");
        QTest::addColumn<int>("expected");
        QTest::newRow("fits") << 100 << 600 << 100;
        QTest::newRow("capped by the reserve") << 1000 << 600 << 440;
        QTest::newRow("at least half the holder") << 1000 << 260 << 130;
    }

    void cappedScrollAreaTakesItsContentUpToTheCap()
    {
        QFETCH(int, content);
        QFETCH(int, holder);
        QFETCH(int, expected);
        QWidget page;
        page.setMinimumSize(1, 1);  // as a screen's page: the window keeps the workspace's size
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* block = new QWidget;
        auto* blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        auto* tall = new QWidget(block);
        tall->setFixedHeight(content);
        blockLayout->addWidget(tall);
        auto* area = new CappedScrollArea(block, &page);
        area->setReservedBelow(160);
        layout->addWidget(area);
        layout->addStretch(1);
        page.resize(300, holder);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(area->height(), expected);
    }
};

QTEST_MAIN(ThemeBehaviourTest)
#include "tst_themebehaviour.moc"
