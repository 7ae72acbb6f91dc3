#pragma once
// The system's tool-tip window class, from the common controls library. The library is
// loaded the first time a tool tip is wanted, not linked: linking it would load it, and
// register all its classes, at every start, before the main dialog can show.

namespace backend {

// True once the class is registered for this process.
bool RegisterToolTipClass();

} // namespace backend
