#pragma once

// The shell tests' workspace as the owner of branch 1 ("Mansour") signs in to it, and a settle
// that lets deleted widgets go, for tests that open the whole workspace in a window.
#include "core/auth/WorkspaceInputs.h"

#include <QCoreApplication>
#include <QEvent>

namespace pemu::test {

inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

inline WorkspaceInputs ownerInputs(const QString& token)
{
    WorkspaceInputs in;
    in.language = PemuLanguage::english;
    in.userName = QStringLiteral("Owner");
    in.companyName = QStringLiteral("Al Shifa");
    in.branchName = QStringLiteral("Mansour");
    in.branches = Json::parse(R"([{"id":1,"name":"Mansour"}])");
    in.activeBranchId = 1;
    in.companyId = 1;
    in.userId = 1;
    in.accessToken = token;
    in.permissions = {QStringLiteral("pos.use"), QStringLiteral("sales.manage"), QStringLiteral("products.manage"),
                      QStringLiteral("purchases.manage")};
    return in;
}

}  // namespace pemu::test
