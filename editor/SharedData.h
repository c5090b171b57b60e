#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The 27 decoded images every editor of the process is drawn from. Images stored at twice
    the design resolution are drawn at half size; film strips stack their frames top to bottom. */
struct EditorImages
{
    juce::Image leftReel, rightReel, blackKnob, lightKnob, background, nakedKnob, valve;
    juce::Image switchLeft, switchRight, switchUp, switchDown;
    juce::Image switchLeft2, switchRight2, switchUp2, switchDown2;
    juce::Image syncOff, syncOn, redLedOff, redLedOn, greenLedOff, greenLedOn;
    juce::Image toggleLeft, toggleRight, envelopeEditOff, envelopeEditOn;
    juce::Image sticker, shadowKnob;

    struct Entry
    {
        juce::Image EditorImages::*member;
        const char* resourceName;
        int frames;
    };

    /** Every image in decoding order: the background first, so the window can show it soonest. */
    static const std::vector<Entry>& entries();
};

/** The process-wide editor images and their brightness/contrast recolouring.

    One instance per process (getInstance); every processor keeps a shared pointer, so all
    instances and their open editors share the images. The processor has them decoded on this
    thread as soon as it is constructed, with the brightness and contrast last asked for, so a
    host that opens the editor a moment later finds them ready; an editor that opens sooner
    waits for that decode rather than repeating it. The film strips, which hold nearly all the
    pixels, decode their frames a few at a time when they are first drawn, so frames nobody
    shows cost neither time nor memory.

    A rebuild builds a whole new set of images and swaps it in under a lock, so an editor that
    takes a snapshot (getImages) always gets one consistent set. Threaded rebuild requests run
    on this thread one after another: a request that arrives while a rebuild runs is served by
    a further pass, and every completion is called after a pass that started after its request. */
class SharedData : public juce::Thread
{
public:
    SharedData();
    ~SharedData() override;

    /** The process-wide instance, created when no processor holds one. */
    static std::shared_ptr<SharedData> getInstance();

    /** A consistent snapshot of the current images, decoding them on the first call. */
    EditorImages getImages();

    /** Starts decoding the images on this thread unless they are decoded already or the thread
        is busy (a rebuild decodes them too). Returns at once. */
    void decodeInBackground();

    /** With a completion: the rebuild runs on this thread and the completion is called there
        when it is done (a completion that touches components must take the message-manager
        lock). Without one: the images are rebuilt on the calling thread before it returns, or
        just remembered when nothing has been decoded yet or they already have these values. */
    void setBrightnessContrast (float brightness, float contrast, std::function<void()> completion);

    float getBrightness() const;
    float getContrast() const;

    /** A recoloured copy: every colour channel c becomes (c - 128) F + 128 + 128 brightness,
        with F = 259 (100 contrast + 255) / (255 (259 - 100 contrast)), held in 0..255.
        Alpha is unchanged; the source stays as it is. */
    static juce::Image adjustImage (const juce::Image& source, float brightness, float contrast);

    /** Decodes every embedded image and recolours it unless both values are 0 (a NaN counts as
        not 0); film strips are recoloured now and decode their frames when first read.
        Returns false, leaving `result` incomplete, when `shouldStop` says so. */
    static bool buildImages (EditorImages& result, float brightness, float contrast,
                             const std::function<bool()>& shouldStop = {});

    /** Completed passes of the rebuild thread, for tests. */
    int getCompletedPasses() const;

    void run() override;

private:
    void decodeOnce (const std::function<bool()>& shouldStop);
    bool takeDecodeRequest();
    bool rebuild (float brightness, float contrast, const std::function<bool()>& shouldStop);
    void swapIn (EditorImages& fresh, float brightness, float contrast);
    bool takeRequest (float& brightness, float& contrast, std::vector<std::function<void()>>& completions);

    // Guards the image set; held only to copy or swap it.
    mutable juce::SpinLock imagesLock;
    EditorImages images;
    bool imagesBuilt = false;
    float builtBrightness = 0.0f, builtContrast = 0.0f;

    // Guards the requested values and the queue of completions.
    mutable juce::CriticalSection requestLock;
    float brightness = 0.0f, contrast = 0.0f;
    std::vector<std::function<void()>> pendingCompletions;
    bool passPending = false;
    bool decodePending = false;
    bool workerBusy = false;
    int completedPasses = 0;

    // One build at a time: the rebuild thread, a synchronous request or the first decode.
    // Whoever holds it also decides whether a build is needed, so none is done twice.
    juce::CriticalSection buildLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};
