#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"

#include <QList>
#include <QString>

// The choices of the reports filter bar: the value each keeps and sends, and its label.
namespace pemu::reports {

struct Option {
    QString value;
    QString label;
};

QList<Option> paymentStatusOptions(PemuLanguage language);
// Card and transfer are offered for sales only.
QList<Option> paymentMethodOptions(PemuLanguage language, const QString& kind);
QList<Option> currencyOptions(PemuLanguage language);
QList<Option> inventoryStatusOptions(PemuLanguage language);
QList<Option> sessionStatusOptions(PemuLanguage language);
QList<Option> returnTypeOptions(PemuLanguage language);

struct BranchOption {
    long long id = 0;
    QString label;
};

// The session's branches in order: the id read as a whole number (0 when it is none), the
// name ("—" when absent); a later entry with a listed id renames that entry.
QList<BranchOption> branchOptions(const Json& branches);

// The index of the value among the options, else 0 (the first is shown; the state keeps its value).
int optionIndex(const QList<Option>& options, const QString& value);

}  // namespace pemu::reports
