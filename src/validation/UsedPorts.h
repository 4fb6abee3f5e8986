#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

/// The used-port list of a run: (port, protocol) pairs in insertion order,
/// with an index from port to its first pair so that a lookup costs the same
/// whatever the number of devices. Owned by the hub, filled through
/// Validator::SetPortAsUsed.
class UsedPorts {
public:
    using List = std::vector<std::pair<std::string, std::string>>;

    /// The protocol of the first pair whose port equals `port` exactly, or
    /// nullptr when no pair has it. The pointer stays valid until the next Add.
    const std::string* ProtocolFind(const std::string& port) const;
    /// Appends the pair (port, protocol); the index keeps the first pair of a port.
    void Add(const std::string& port, const std::string& protocol);
    /// The pairs in insertion order.
    const List& ListGet() const { return list_; }

private:
    List list_;
    std::unordered_map<std::string, std::size_t> first_by_port_;
};
