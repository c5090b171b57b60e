#include <gtest/gtest.h>

#include "formats/clap/GuardedCall.h"

#include <functional>
#include <new>
#include <stdexcept>

using kestrin::clap::guardedCall;

// A host calls through C: whatever the work throws, the host gets the fallback and the call
// returns normally (an escaping exception would end the host's process).
TEST (ClapGuardedCall, AnythingThrownBecomesTheFallback)
{
    const struct
    {
        const char* name;
        std::function<void()> throwSomething;
    } cases[] = {
        { "a standard exception", [] { throw std::runtime_error ("failed"); } },
        { "an allocation failure", [] { throw std::bad_alloc(); } },
        { "a value that is not an exception", [] { throw 42; } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (guardedCall (-1, [&] { c.throwSomething(); return 7; }), -1) << c.name;

        // Coming back at all is the check: anything that escaped would end the test program.
        guardedCall ([&] { c.throwSomething(); });
    }
}

TEST (ClapGuardedCall, AWorkThatSucceedsAnswersForItself)
{
    EXPECT_EQ (guardedCall (-1, [] { return 7; }), 7);
    EXPECT_EQ (guardedCall<const char*> (nullptr, [] { return "answer"; }), std::string ("answer"));

    int runs = 0;
    guardedCall ([&] { ++runs; });
    EXPECT_EQ (runs, 1);
}
