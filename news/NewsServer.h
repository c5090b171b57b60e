#pragma once

#include <juce_core/juce_core.h>

namespace kestrin
{
/** Where the news document comes from, and which addresses a download may visit: the first
    request and every redirect are checked against the same rule.

    The product's server is reached over https only. The one other kind of server is a plain
    http server on 127.0.0.1, which the tests stand in for ours; it cannot be pointed anywhere
    else, so no build of the product can be talked into plain http on the network. */
class NewsServer
{
public:
    /** The maker's news server: https only, any redirect must stay on https. */
    static NewsServer tervalo();

    /** A server on this machine's loopback address (http or https, host 127.0.0.1 only). */
    static NewsServer loopback (int port, const juce::String& folder = "/news/");

    /** The document's address for a product: the base address, the product text and ".tvn". */
    juce::String addressFor (const juce::String& productText) const;

    /** True when a download may request this address. */
    bool mayVisit (const juce::String& address) const;

    /** The absolute address that a redirect's Location header points at, seen from the
        address that answered with it. */
    static juce::String resolveRedirect (const juce::String& from, const juce::String& location);

private:
    NewsServer (juce::String base, bool loopbackOnly);

    juce::String baseAddress;
    bool loopbackOnly;
};
} // namespace kestrin
