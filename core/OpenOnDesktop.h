#pragma once

#include <juce_core/juce_core.h>

/** The one place where the plug-in hands something to the desktop to open: a web link to the
    default browser, a folder to the file browser. The text always travels as one argument of
    its own (xdg-open's argument list on Linux, ShellExecute and the shell's folder view on
    Windows), never inside a command line that a shell reads, so no character of a link from
    the news or of a folder name can start anything else. The callers' replaceable hooks
    (desktop::openInBrowser, webLinkOpener, the preset box's revealInFileBrowser) end here. */
namespace kestrin
{
/** True for the links the plug-in may open: absolute http or https addresses without white
    space, control characters or the characters a command shell would act on inside quotes.
    Other schemes (file, javascript, custom protocol handlers) would run something on the
    user's machine when a news text from the network says so. */
bool isWebLink (const juce::String& link);

/** Opens a web link in the default browser; anything that is not a web link is refused.
    True when the browser's opener was started. */
bool openWebLink (const juce::String& link);

/** Shows a folder in the system's file browser (on Windows selected in its parent folder).
    True when the file browser's opener was started. */
bool showFolderInFileBrowser (const juce::File& folder);
} // namespace kestrin
