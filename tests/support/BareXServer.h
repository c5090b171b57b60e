#pragma once

namespace testsupport
{
/** JUCE 7.0.5 names a few window-manager atoms in every new window without checking that they
    exist, which a bare X server (Xvfb without a window manager) refuses. This creates them on
    the display, before JUCE connects, and keeps a connection open so the server keeps them.
    Does nothing without a display. */
void prepareBareXServer();
} // namespace testsupport
