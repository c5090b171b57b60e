#pragma once

#include <cstring>

namespace testsupport
{
/** Whether two floats are the very same value, bit for bit (a NaN equals its own bits). */
inline bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace testsupport
