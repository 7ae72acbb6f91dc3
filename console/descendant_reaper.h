#pragma once
// Every process that descends from this one, including those that left their command's
// process group or session: this process becomes their reaper, so that one whose parent
// ends is handed to it rather than to init, and it can end them all.

class DescendantReaper {
public:
    // Makes this process the reaper of its descendants.
    DescendantReaper();

    // Kills every descendant and reaps it, down to the last one.
    void EndAll();
};
