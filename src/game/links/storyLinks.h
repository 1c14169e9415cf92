// What the ending asks of the story pieces, which sit below the game flow: the raft the last
// level ends on. The raft points `storyLinks::raft` at itself while it lives (and clears it
// when it goes); the menus and the ending read the same slot as `menuLinks::raft`.
#pragma once

namespace game {

// The raft pickup of the last level.
class RaftLink {
  public:
    virtual ~RaftLink() = default;
    virtual bool playerIsInRaft() const = 0;
};

struct storyLinks {
    static RaftLink* raft;
};

}  // namespace game
