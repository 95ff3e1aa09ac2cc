#pragma once

#include "core/platform/PlatformServices.h"

namespace pemu {

// Prints without a dialog into PDF files <folder>/<job name>-<n>.pdf (n the first free number
// from 1), for tests and for looking at printouts. The bytes must be a readable PDF, as for a
// real printer.
class FolderPrinting : public Printing {
public:
    explicit FolderPrinting(QString folder);

    QCoro::Task<bool> printPdf(QWidget* parent, QString jobName, std::function<QByteArray()> makePdf) override;

    // The job name as a file name: letters, digits, "-", "_" and inner "." kept, anything else
    // "_", a trailing ".pdf" dropped, at most 100 characters; "print" when nothing is left.
    static QString fileStem(const QString& jobName);

private:
    QString m_folder;
};

}  // namespace pemu
