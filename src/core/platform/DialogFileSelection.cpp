/*
 * Opens an image picker without blocking, suspends until dialogResult() delivers its code, and
 * returns the first chosen path, or nullopt if the dialog was cancelled or destroyed.
 */
#include "core/platform/DialogFileSelection.h"

#include "core/platform/DialogWait.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace pemu {

QCoro::Task<std::optional<QString>> DialogFileSelection::pickImageFile(QWidget* parent, QString title)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (QFileInfo(pictures).isDir())
        dialog->setDirectory(pictures);
    dialog->open();

    const int result = co_await dialogResult(dialog);
    std::optional<QString> chosen;
    // The QPointer is null if the parent was destroyed during the wait and took the dialog along;
    // nothing may then be read from it.
    if (dialog) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            chosen = files.first();
        dialog->deleteLater();
    }
    co_return chosen;
}

}  // namespace pemu
