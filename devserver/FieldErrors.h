#pragma once

#include "devserver/DevServer.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pemu::devserver {

// The fields at fault of one request, answered together as 422 {"message", "errors": {field:
// [..]}}. Gathering costs the same for every error however many there are, and only the first
// fields are listed, so a body full of wrong entries is answered as quickly as one.
class FieldErrors {
public:
    static constexpr std::size_t kListedFields = 50;

    void add(const std::string& field, const std::string& message)
    {
        if (m_message.empty())
            m_message = message;
        ++m_count;
        const auto [at, added] = m_index.try_emplace(field, m_fields.size());
        if (added) {
            if (m_fields.size() == kListedFields) {
                m_index.erase(at);
                return;
            }
            m_fields.emplace_back(field, std::vector<std::string>());
        }
        std::vector<std::string>& messages = m_fields[at->second].second;
        if (messages.size() < kListedFields)
            messages.push_back(message);
    }

    bool empty() const { return m_count == 0; }

    void answer(RouteContext& context) const
    {
        Json errors = Json::object();
        for (const auto& [field, messages] : m_fields)
            errors[field] = messages;
        context.json(422, Json{{"message", m_message}, {"errors", std::move(errors)}});
    }

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> m_fields;
    std::unordered_map<std::string, std::size_t> m_index;
    std::size_t m_count = 0;
    std::string m_message;
};

}  // namespace pemu::devserver
