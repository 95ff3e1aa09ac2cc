#include "core/util/UnsavedWork.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace pemu {

namespace {

struct Watched {
    QPointer<QObject> owner;
    std::function<bool()> holdsUnsaved;
};

std::vector<Watched>& watched()
{
    static std::vector<Watched> list;
    return list;
}

}  // namespace

void UnsavedWork::watch(QObject* owner, std::function<bool()> holdsUnsaved)
{
    std::vector<Watched>& list = watched();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Watched& entry) { return !entry.owner; }), list.end());
    list.push_back({owner, std::move(holdsUnsaved)});
}

bool UnsavedWork::any()
{
    return std::any_of(watched().begin(), watched().end(),
                       [](const Watched& entry) { return entry.owner && entry.holdsUnsaved(); });
}

}  // namespace pemu
