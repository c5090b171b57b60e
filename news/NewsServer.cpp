#include "news/NewsServer.h"

namespace kestrin
{
namespace
{
/** An address taken apart the strict way: "scheme://authority" and the rest. Anything
    unusual (no scheme, user info, spaces, backslashes) leaves it invalid. */
struct AddressParts
{
    bool valid = false;
    juce::String scheme, authority, host, rest;
};

AddressParts split (const juce::String& address)
{
    AddressParts parts;
    const auto schemeEnd = address.indexOf ("://");

    // A non-empty scheme is required before "://", and there may be no whitespace or backslash
    // anywhere in the address.
    if (schemeEnd <= 0 || address.containsAnyOf (" \t\r\n\\"))
        return parts;

    const auto afterScheme = address.substring (schemeEnd + 3);
    const auto authorityEnd = afterScheme.indexOfAnyOf ("/?#");

    parts.scheme = address.substring (0, schemeEnd).toLowerCase();
    parts.authority = authorityEnd < 0 ? afterScheme : afterScheme.substring (0, authorityEnd);
    parts.rest = authorityEnd < 0 ? juce::String() : afterScheme.substring (authorityEnd);
    parts.host = parts.authority.upToFirstOccurrenceOf (":", false, false);

    const auto port = parts.authority.fromFirstOccurrenceOf (":", false, false);
    // User info such as "user@host", or a port containing anything but digits, leaves the address
    // invalid.
    parts.valid = parts.host.isNotEmpty()
                  && ! parts.authority.containsChar ('@')
                  && port.containsOnly ("0123456789");
    return parts;
}

bool hasScheme (const juce::String& location)
{
    const auto colon = location.indexOfChar (':');
    const auto pathStart = location.indexOfAnyOf ("/?#");
    // A colon counts as ending a scheme only before any '/', '?' or '#', so "a/b:c" is read as a
    // relative path.
    return colon > 0 && (pathStart < 0 || colon < pathStart);
}
} // namespace

NewsServer::NewsServer (juce::String base, bool onlyLoopback)
    : baseAddress (std::move (base)), loopbackOnly (onlyLoopback)
{
}

NewsServer NewsServer::tervalo()
{
    return { "https://news.tervalo.com/plugins/", false };
}

NewsServer NewsServer::loopback (int port, const juce::String& folder)
{
    return { "http://127.0.0.1:" + juce::String (port) + folder, true };
}

juce::String NewsServer::addressFor (const juce::String& productText) const
{
    return baseAddress + productText + ".tvn";
}

bool NewsServer::mayVisit (const juce::String& address) const
{
    const auto parts = split (address);

    if (! parts.valid)
        return false;

    if (loopbackOnly)
        return (parts.scheme == "http" || parts.scheme == "https") && parts.host == "127.0.0.1";

    return parts.scheme == "https";
}

juce::String NewsServer::resolveRedirect (const juce::String& from, const juce::String& location)
{
    const auto target = location.trim();
    const auto origin = split (from);

    // An absolute target is returned unchanged, and so is any target when the answering address
    // does not split; the caller's mayVisit check still applies to the result.
    if (hasScheme (target) || ! origin.valid)
        return target;

    // A scheme-relative target keeps the scheme of the address that answered.
    if (target.startsWith ("//"))
        return origin.scheme + ":" + target;

    const auto root = origin.scheme + "://" + origin.authority;

    if (target.startsWithChar ('/'))
        return root + target;

    // A relative path replaces the last segment of the answering address's path.
    const auto path = origin.rest.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    const auto folder = path.isEmpty() ? juce::String ("/") : path.upToLastOccurrenceOf ("/", true, false);
    return root + folder + target;
}
} // namespace kestrin
