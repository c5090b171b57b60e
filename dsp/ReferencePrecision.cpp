/*
 * Keeps the process-wide exact-path switch in one atomic flag, read and written without locks.
 */
#include "dsp/ReferencePrecision.h"

#include <atomic>

namespace kestrin
{
namespace
{
std::atomic<bool> referencePrecision { false };
} // namespace

void setReferencePrecision (bool exact) noexcept
{
    referencePrecision.store (exact);
}

bool usesReferencePrecision() noexcept
{
    return referencePrecision.load();
}
} // namespace kestrin
