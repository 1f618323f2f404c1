#pragma once

namespace veranto::app {

// Drops every process-wide singleton so that the next use makes a fresh one against the
// installed platform. Tests call it when they build a new world.
void resetSingletons();

}  // namespace veranto::app
