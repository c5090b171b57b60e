/*
 * Looks up a named embedded resource and returns its pointer and size, or empty Data when the name
 * is unknown or the size is zero.
 */
#include "editor/EmbeddedArt.h"

#include "OndrelBinaryData.h"

namespace embeddedArt
{
Data find (const char* resourceName)
{
    int size = 0;
    if (const auto* data = OndrelBinaryData::getNamedResource (resourceName, size); data != nullptr && size > 0)
        return { data, static_cast<size_t> (size) };
    return {};
}
} // namespace embeddedArt
