#pragma once

#include <utility>

namespace kestrin::clap
{
/** Runs the work of a call that came through one of the C records a host holds. An exception
    must never unwind into the host's C code: whatever is thrown is caught here, and the host
    gets the fallback, the answer of a call that failed. */
template <typename Result, typename Call>
Result guardedCall (Result fallback, Call&& call) noexcept
{
    try
    {
        return std::forward<Call> (call)();
    }
    catch (...)
    {
        return fallback;
    }
}

/** The same for a call that answers nothing. */
template <typename Call>
void guardedCall (Call&& call) noexcept
{
    try
    {
        std::forward<Call> (call)();
    }
    catch (...)
    {
    }
}
} // namespace kestrin::clap
