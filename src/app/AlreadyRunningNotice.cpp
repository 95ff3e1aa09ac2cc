/*
 * Builds the plain notices shown in place of the normal window content when the app can't start as
 * usual: a centred message over one button that closes the window. The two specific notices share
 * makeStartNotice and differ only in text and object name.
 */
#include "app/AlreadyRunningNotice.h"

#include "core/localization/PemuStrings.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace pemu {

// The window owns the notice through Qt's parent link. Placing it in the window and showing it are
// left to the caller.
QWidget* makeStartNotice(QWidget* window, PemuLanguage language, const QString& text)
{
    auto* notice = new QWidget(window);
    notice->setObjectName(QStringLiteral("startNotice"));
    notice->setLayoutDirection(textDirection(language));
    auto* layout = new QVBoxLayout(notice);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->addStretch();
    auto* line = new QLabel(text, notice);
    line->setObjectName(QStringLiteral("noticeText"));
    // Without this, QLabel guesses the format and could treat text with angle brackets as markup.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    auto* close = new QPushButton(PemuStrings(language).ok(), notice);
    close->setObjectName(QStringLiteral("closeNotice"));
    close->setMinimumWidth(96);
    // Closes the given window, not just the notice inside it.
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    layout->addSpacing(12);
    layout->addWidget(close, 0, Qt::AlignCenter);
    layout->addStretch();
    return notice;
}

QWidget* makeAlreadyRunningNotice(QWidget* window, PemuLanguage language)
{
    QWidget* notice = makeStartNotice(window, language, PemuStrings(language).alreadyRunning());
    // Replaces the general "startNotice" name, so lookups by name must use this one.
    notice->setObjectName(QStringLiteral("alreadyRunningNotice"));
    return notice;
}

QWidget* makeDataFolderNotice(QWidget* window, PemuLanguage language)
{
    QWidget* notice = makeStartNotice(window, language, PemuStrings(language).dataFolderNotWritable());
    notice->setObjectName(QStringLiteral("dataFolderNotice"));
    return notice;
}

}  // namespace pemu
