// The in-window dialog: where its card stands, that a long one scrolls inside the window, and
// that clicks, Escape and Tab reach it the way the window system delivers them.
#include "core/widgets/DialogFrame.h"
#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using pemu::DialogFrame;

namespace {

// A dialog of `lines` labels between a field and two buttons.
DialogFrame* makeDialog(QWidget* parent, int lines, QLineEdit** field = nullptr, QPushButton** ok = nullptr,
                        QPushButton** cancelButton = nullptr)
{
    auto* dialog = new DialogFrame(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setCardWidth(420);
    auto* layout = new QVBoxLayout(dialog->body());
    layout->setContentsMargins(24, 22, 24, 18);
    auto* edit = new QLineEdit(dialog->body());
    layout->addWidget(edit);
    for (int i = 0; i < lines; ++i)
        layout->addWidget(new QLabel(QStringLiteral("Line %1").arg(i), dialog->body()));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog->body());
    auto* confirm = new QPushButton(QStringLiteral("OK"), dialog->body());
    layout->addWidget(cancel);
    layout->addWidget(confirm);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    if (field)
        *field = edit;
    if (ok)
        *ok = confirm;
    if (cancelButton)
        *cancelButton = cancel;
    return dialog;
}

// A window whose field has the keyboard, and a dialog of two lines opened over it, which takes
// the keyboard at its own field.
struct CardOverAField {
    QWidget window;
    QLineEdit* behind = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPointer<DialogFrame> dialog;

    bool open()
    {
        window.resize(800, 600);
        behind = new QLineEdit(&window);
        behind->setGeometry(10, 10, 100, 30);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        behind->setFocus();
        dialog = makeDialog(&window, 2, &field, &ok, &cancel);
        dialog->setInitialFocus(field);
        dialog->open();
        return QTest::qWaitFor([this] { return field->hasFocus(); });
    }
};

}  // namespace

class DialogFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLongDialogStaysInsideTheWindowAndScrolls()
    {
        QWidget window;
        window.resize(800, 500);
        auto* inner = new QWidget(&window);  // opened from a screen inside the window
        inner->setGeometry(100, 100, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DialogFrame* dialog = makeDialog(inner, 60);
        dialog->open();
        QTRY_VERIFY(dialog->isVisible());

        QVERIFY(!dialog->isWindow());
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(dialog->geometry(), window.rect());
        const QRect card = dialog->card()->geometry();
        QVERIFY2(window.rect().adjusted(16, 16, -16, -16).contains(card), qPrintable(QStringLiteral("%1,%2 %3x%4")
                 .arg(card.x()).arg(card.y()).arg(card.width()).arg(card.height())));
        QCOMPARE(card.width(), 420);
        QCOMPARE(card.center().x(), window.rect().center().x());
        QVERIFY(dialog->scrollArea()->verticalScrollBar()->maximum() > 0);

        // A taller window shows more of it; the card follows the window.
        window.resize(1000, 900);
        QTRY_COMPARE(dialog->geometry(), window.rect());
        QTRY_COMPARE(dialog->card()->geometry().center().x(), window.rect().center().x());
        QVERIFY(dialog->card()->geometry().height() > card.height());
    }

    void aShortDialogTakesItsOwnHeight()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DialogFrame* dialog = makeDialog(&window, 2);
        dialog->open();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(dialog->card()->height() < 300);
        QCOMPARE(dialog->scrollArea()->verticalScrollBar()->maximum(), 0);
        QCOMPARE(dialog->card()->geometry().center().y(), window.rect().center().y());
    }

    void clicksOutsideTheCardCloseIt_data()
    {
        QTest::addColumn<bool>("outside");
        QTest::newRow("on the dimmed window") << true;
        QTest::newRow("on the card's button") << false;
    }

    void clicksOutsideTheCardCloseIt()
    {
        QFETCH(bool, outside);
        QWidget window;
        window.resize(800, 600);
        auto* behind = new QPushButton(QStringLiteral("Behind"), &window);
        behind->setGeometry(10, 10, 100, 30);
        QSignalSpy behindClicks(behind, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton* ok = nullptr;
        QPointer<DialogFrame> dialog = makeDialog(&window, 2, nullptr, &ok);
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        dialog->open();
        QTRY_VERIFY(dialog->isVisible());

        const QPoint at = outside ? behind->geometry().center() : ok->mapTo(&window, ok->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), outside ? int(QDialog::Rejected) : int(QDialog::Accepted));
        QCOMPARE(behindClicks.count(), 0);  // the window behind the dialog takes no click
        QTRY_VERIFY(!dialog);
    }

    // A double click on the button that opens the dialog: its second press lands on the dimmed
    // window and closes nothing. A double click of its own inside the dialog is one: it selects
    // a word of the field. A later click outside the card closes it.
    void theSecondPressOfTheOpeningDoubleClickIsNotTheDialogs()
    {
        QWidget window;
        window.resize(800, 600);
        auto* opener = new QPushButton(QStringLiteral("Open"), &window);
        opener->setGeometry(10, 10, 100, 30);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* field = nullptr;
        QPointer<DialogFrame> dialog;
        QObject::connect(opener, &QPushButton::clicked, &window, [&] {
            dialog = makeDialog(&window, 2, &field);
            field->setText(QStringLiteral("alpha beta"));
            dialog->open();
        });

        pemu::testinput::doubleClickCentre(opener);
        QTRY_VERIFY(dialog && dialog->isVisible());
        QVERIFY(!dialog->card()->geometry().contains(opener->geometry().center()));
        QCoreApplication::processEvents();
        QVERIFY(dialog && dialog->isVisible());

        pemu::testinput::doubleClickCentre(field);
        QVERIFY(!field->selectedText().isEmpty());

        pemu::testinput::clickCentre(opener);
        QTRY_VERIFY(!dialog);
    }

    void escapeRejectsAndTabStaysOnTheCard()
    {
        CardOverAField card;
        QVERIFY(card.open());
        QWidget& window = card.window;
        QPointer<DialogFrame>& dialog = card.dialog;
        QLineEdit* field = card.field;
        QSignalSpy finished(dialog.data(), &QDialog::finished);

        // Field, Cancel, OK, and round again: never the field behind the dialog.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
            QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        }
        QCOMPARE(QApplication::focusWidget(), field);

        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QTRY_VERIFY(!dialog);
        QTRY_VERIFY(card.behind->hasFocus());  // the focus goes back where it was
    }

    // A scanner's Enter presses no button of a card, even where no screen takes scans: its code
    // stays in the field as typed, and a person's Enter still presses the default button.
    void aScannersEnterPressesNoButton()
    {
        CardOverAField card;
        QVERIFY(card.open());
        card.ok->setDefault(true);
        QSignalSpy finished(card.dialog.data(), &QDialog::finished);
        QWindow* window = card.window.windowHandle();
        pemu::testinput::scan(window, QStringLiteral("6260000002457"));
        QCOMPARE(card.field->text(), QStringLiteral("6260000002457"));
        QTest::qWait(50);
        QVERIFY(card.dialog && card.dialog->isVisible());
        QCOMPARE(finished.count(), 0);
        pemu::testinput::key(window, Qt::Key_Return, QStringLiteral("\r"), 600);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    }

    // Return presses the focused button, also one that is not the default and not auto-default
    // (a card's Cancel beside its default Confirm): never the default one instead, nor nothing.
    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<bool>("autoDefault");
        QTest::addColumn<bool>("withDefault");
        QTest::newRow("not auto-default, beside a default button") << false << true;
        QTest::newRow("not auto-default, no default button") << false << false;
        QTest::newRow("auto-default") << true << true;
    }
    void returnPressesTheFocusedButton()
    {
        QFETCH(bool, autoDefault);
        QFETCH(bool, withDefault);
        CardOverAField card;
        QVERIFY(card.open());
        card.cancel->setAutoDefault(autoDefault);
        card.ok->setDefault(withDefault);
        QSignalSpy finished(card.dialog.data(), &QDialog::finished);
        QSignalSpy okPressed(card.ok, &QPushButton::clicked);
        pemu::testinput::key(card.window.windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card.cancel);
        pemu::testinput::key(card.window.windowHandle(), Qt::Key_Return, QStringLiteral("\r"), 600);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QCOMPARE(okPressed.count(), 0);
    }

    // Shift+Tab as the window system sends it (Backtab with Shift held): from the first control
    // round to the last, back through the card, and never to the field behind the dialog.
    void shiftTabWalksTheCardBackwardsAndWraps()
    {
        CardOverAField card;
        QVERIFY(card.open());

        const QList<QWidget*> backwards = {card.ok, card.cancel, card.field, card.ok, card.cancel, card.field};
        for (QWidget* expected : backwards) {
            pemu::testinput::backtab(card.window.windowHandle());
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        QVERIFY(card.dialog->isVisible());
    }

    void withoutAWindowItIsAWindowOfItsOwn()
    {
        DialogFrame* dialog = makeDialog(nullptr, 2);
        dialog->show();
        QVERIFY(dialog->isWindow());
        QCOMPARE(dialog->card()->geometry(), dialog->rect());
        delete dialog;
    }
};

QTEST_MAIN(DialogFrameTest)
#include "tst_widgets_dialogframe.moc"
