#pragma once

#include "core/platform/PlatformServices.h"

namespace pemu {

// The toolkit's print dialog; once the user accepts, the PDF is made and printed on a worker
// thread. False when the dialog is cancelled (makePdf is then never called).
class DialogPrinting : public Printing {
public:
    QCoro::Task<bool> printPdf(QWidget* parent, QString jobName, std::function<QByteArray()> makePdf) override;
};

}  // namespace pemu
