/*
 * Records which protocol first took a port, pairing an insertion-ordered list with a hash index
 * into it.
 */
#include "validation/UsedPorts.h"

const std::string* UsedPorts::ProtocolFind(const std::string& port) const {
    auto found = first_by_port_.find(port);
    if (found == first_by_port_.end()) {
        return nullptr;
    }
    return &list_[found->second].second;
}

void UsedPorts::Add(const std::string& port, const std::string& protocol) {
    // Must run before the append, while the list size is still the new pair's position; emplace
    // leaves an existing entry alone.
    first_by_port_.emplace(port, list_.size());
    list_.emplace_back(port, protocol);
}
