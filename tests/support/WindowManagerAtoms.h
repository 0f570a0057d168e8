#pragma once

// JUCE names a window's properties by atoms that a window manager creates.
// On a bare virtual display there is none, and the first window dies with
// BadAtom; this creates the atoms and keeps them alive for the whole process.
// Returns false when no display can be opened.
bool holdWindowManagerAtoms();
