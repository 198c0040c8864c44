#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace amorelle {

// The four kinds of node a graph is made of, so playback can tell them apart without casts.
enum class NodeKind { Line, Choice, Branch, Action };

const char* nodeKindName(NodeKind kind);

class BaseNodeInfo {
public:
    explicit BaseNodeInfo(int32_t id) : nodeId(id) {}
    virtual ~BaseNodeInfo() = default;
    BaseNodeInfo(const BaseNodeInfo&) = default;
    BaseNodeInfo& operator=(const BaseNodeInfo&) = default;
    BaseNodeInfo(BaseNodeInfo&&) = default;
    BaseNodeInfo& operator=(BaseNodeInfo&&) = default;

    virtual NodeKind kind() const = 0;

    // The out id to follow for a key: out number keyInt, the last out for a key past the end.
    // A negative key would index before the list, so it takes out 0; no outs at all end the episode.
    virtual int32_t getOutNodeForKey(int32_t keyInt) const;

    int32_t nodeId = 0;
    // Ids of the possible next nodes in authored order; an id below 0 ends the episode.
    std::vector<int32_t> outNodesids;
};

} // namespace amorelle
