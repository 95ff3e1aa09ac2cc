#pragma once

#include "core/platform/PlatformServices.h"

namespace pemu {

// The toolkit's file dialog for one existing image file.
class DialogFileSelection : public FileSelection {
public:
    QCoro::Task<std::optional<QString>> pickImageFile(QWidget* parent, QString title) override;
};

}  // namespace pemu
