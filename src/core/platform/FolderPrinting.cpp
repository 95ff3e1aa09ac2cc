#include "core/platform/FolderPrinting.h"

#include "core/platform/PdfPages.h"
#include "core/util/WorkerPool.h"

#include <QDir>
#include <QFile>

#include <exception>

namespace pemu {

namespace {

void writeNewPdf(const QString& folder, const QString& stem, const QByteArray& pdf)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error("The print folder cannot be created: " + folder.toStdString());
    for (int n = 1;; ++n) {
        QFile file(folder + QLatin1Char('/') + stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".pdf"));
        if (file.exists())
            continue;
        // NewOnly: two jobs at once never share a number.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            throw std::runtime_error("The printout cannot be written: " + file.errorString().toStdString());
        }
        if (file.write(pdf) != pdf.size() || !file.flush()) {
            const std::string error = file.errorString().toStdString();
            file.remove();
            throw std::runtime_error("The printout cannot be written: " + error);
        }
        return;
    }
}

}  // namespace

FolderPrinting::FolderPrinting(QString folder)
    : m_folder(QDir(folder).absolutePath())
{
}

QString FolderPrinting::fileStem(const QString& jobName)
{
    QString stem = jobName;
    if (stem.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        stem.chop(4);
    for (QChar& c : stem) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    }
    // No hidden files; without "/" no name can leave the folder.
    while (stem.startsWith(QLatin1Char('.')))
        stem.remove(0, 1);
    stem.truncate(100);
    return stem.isEmpty() ? QStringLiteral("print") : stem;
}

QCoro::Task<bool> FolderPrinting::printPdf(QWidget* /*parent*/, QString jobName, std::function<QByteArray()> makePdf)
{
    // The job is a named object: temporaries inside a co_await expression are not safe with GCC 12.
    const QString stem = fileStem(jobName);
    std::function<bool()> job = [folder = m_folder, stem, makePdf = std::move(makePdf)] {
        const QByteArray pdf = makePdf();
        checkPrintablePdf(pdf);
        writeNewPdf(folder, stem, pdf);
        return true;
    };
    // The app's pool, not Qt's global one; failures arrive with their own type.
    co_return co_await WorkerPool::run(std::move(job));
}

}  // namespace pemu
