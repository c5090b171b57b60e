#pragma once

namespace kestrin
{
/** Where a unit has a faster path whose results differ from its exact one by a small stated
    bound (the convolvers' single-precision transform), this switch selects the exact path for
    the whole process. Reference renders, whose files the golden tests compare against, are
    made with it on, so a faster path is always measured against the exact sound; the product
    never sets it. Units read it when they build their state, never on the audio thread. */
void setReferencePrecision (bool exact) noexcept;
bool usesReferencePrecision() noexcept;
} // namespace kestrin
