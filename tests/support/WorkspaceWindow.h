#pragma once

// The whole workspace in a window of its own, against the workspace server, as the shell tests
// drive it: the owner of branch 1 ("Mansour") signed in, and a settle that lets deleted widgets go.
#include "core/api/RetailApi.h"
#include "core/auth/WorkspaceInputs.h"
#include "features/workspace/WorkspaceScreen.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"
#include "support/WorkspaceServer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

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

// Made in a test's init() and gone in its cleanup(): the window first, then the server, then the
// fake platform.
struct WorkspaceWindow {
    FakePlatform platform;
    std::unique_ptr<DevServerFixture> server = startWorkspaceServer();
    std::unique_ptr<QWidget> window;
    WorkspaceScreen* workspace = nullptr;

    ~WorkspaceWindow()
    {
        window.reset();
        settle();
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
    }

    // The owner's workspace shown and active.
    bool open(QSize size = QSize(1500, 860))
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        workspace = new WorkspaceScreen(ownerInputs(server->tokenFor(1)));
        layout->addWidget(workspace);
        window->resize(size);
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
};

}  // namespace pemu::test
