#include "app/AlreadyRunningNotice.h"

#include "core/localization/PemuStrings.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace pemu {

QWidget* makeAlreadyRunningNotice(QWidget* window)
{
    auto* notice = new QWidget(window);
    notice->setObjectName(QStringLiteral("alreadyRunningNotice"));
    auto* layout = new QVBoxLayout(notice);
    layout->addStretch();
    for (const PemuLanguage language : menuLanguages) {
        auto* line = new QLabel(PemuStrings(language).alreadyRunning(), notice);
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignCenter);
        line->setLayoutDirection(textDirection(language));
        layout->addWidget(line);
    }
    auto* close = new QPushButton(QStringLiteral("OK"), notice);
    close->setObjectName(QStringLiteral("closeNotice"));
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignCenter);
    layout->addStretch();
    return notice;
}

}  // namespace pemu
