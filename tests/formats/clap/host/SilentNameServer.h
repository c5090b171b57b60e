#pragma once

// A name server that never answers, for the program that hosts the built Ondrel.clap: this
// program defines getaddrinfo itself (and exports it), so every name lookup in the process,
// libcurl's included, comes here. Unless it is switched on it hands each lookup to the
// system's; switched on, each lookup hangs until the test lets it go, and nothing ever reaches
// the network.

namespace silent_name_server
{
/** From now on every lookup hangs (a process switches it on once and for good). */
void switchOn();

/** How many lookups have started hanging. */
int hangingCount();

/** Lets the first `count` lookups go (they fail as a lookup does that timed out); later ones
    and the rest keep hanging. */
void letGo (int count);

/** How many lookups that were let go have returned. */
int returnedCount();
} // namespace silent_name_server
