#pragma once

#include "support/DevServerFixture.h"

#include <memory>

namespace pemu::test {

// The whole workspace's server for walks over every section: 60 products and 40 sales dated
// today (the reports show this month), with the API's default options pointed at it (quick
// retries, a 10 s limit). The caller resets the default options when done.
std::unique_ptr<DevServerFixture> startWorkspaceServer();

}  // namespace pemu::test
