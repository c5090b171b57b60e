#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/BufferSizing.h"

#include <algorithm>
#include <cmath>

/** The two-channel memory of the wire engine and the echo: written one frame at a time at the
    write index and read at a fractional position behind it.

    It counts the frames written since the last clear, and everything else is still zero, so a
    clear touches only those frames. A run of non-finite samples, each of which clears the
    memory, then costs a few samples per clear instead of megabytes.

    Positions and the write index count frames on a cycle that may be longer than the memory
    (see setLength); reads must then stay within the memory's length behind the write index. */
class StereoRing
{
public:
    explicit StereoRing (int lengthInSamples)
        : length (lengthInSamples), cycle (lengthInSamples), buffer (2, lengthInSamples)
    {
        buffer.clear();
        channels[0] = buffer.getWritePointer (0);
        channels[1] = buffer.getWritePointer (1);
    }

    int getLength() const noexcept { return length; }

    /** The frames the write index and every position count before they wrap. */
    int getPositionCycle() const noexcept { return cycle; }

    /** A new length allocates a new, silent memory and starts writing at its beginning; the same
        length changes nothing. It allocates, so it belongs to preparation, never to processing. */
    void setLength (int newLength) { setLength (newLength, newLength); }

    /** setLength with positions counted on a cycle of at least the length. A fractional
        position rounds with its size, so a unit whose sound was made with a longer ring keeps
        that ring's cycle and reads every fraction as before from a shorter memory. */
    void setLength (int newLength, int positionCycle)
    {
        // A cycle that leaves no room between the frames ahead and behind is the length itself.
        if (positionCycle < newLength + maxStagedFrames + 2)
            positionCycle = newLength;

        if (newLength == length && positionCycle == cycle)
            return;

        // Without the memory the ring stays as it was.
        resizeSilent (buffer, 2, newLength);
        length = newLength;
        cycle = positionCycle;
        channels[0] = buffer.getWritePointer (0);
        channels[1] = buffer.getWritePointer (1);
        writeIndex = 0;
        writeSlot = 0;
        framesSinceClear = 0;
    }

    int getWriteIndex() const noexcept { return writeIndex; }

    /** The slot of the frame being written; callers may shape it in place before advance(). */
    float& atWriteIndex (int channel) noexcept { return channels[channel][writeSlot]; }

    void advance() noexcept { advance (1); }

    void advance (int frames) noexcept
    {
        writeIndex = wrap (writeIndex + frames);
        writeSlot = wrapSlot (writeSlot + frames);
        framesSinceClear = std::min (framesSinceClear + frames, length);
    }

    /** The position delaySamples behind the write index, always within [0, cycle), also when
        a tiny delay would round up to exactly the cycle. A non-finite delay reads the frame
        at the write index. */
    double positionBehindWriteIndex (double delaySamples) const noexcept { return positionBehind (writeIndex, delaySamples); }

    /** positionBehindWriteIndex for the write index the ring will have `frames` frames on. */
    double positionBehindWriteIndexIn (int frames, double delaySamples) const noexcept
    {
        return positionBehind (wrap (writeIndex + frames), delaySamples);
    }

    //==============================================================================
    // Staged writes: a unit that runs its stages over many frames writes them all before it
    // reads any. A read on behalf of an earlier frame may reach one frame past its own (or,
    // with a delay near the length, a later one), which that frame would still have found
    // holding its old value; the stage keeps those values so such reads stay the same.

    /** The most frames one staged write may cover. */
    static constexpr int maxStagedFrames = 64;

    /** Frames that can be written from the write index on without wrapping. */
    int framesBeforeWrap() const noexcept { return length - writeSlot; }

    /** Starts a staged write of `frames` frames (at most maxStagedFrames and framesBeforeWrap())
        and gives the slots to write: one contiguous run per channel. */
    void beginStagedWrite (int frames, float*& left, float*& right) noexcept
    {
        jassert (frames <= maxStagedFrames && frames <= framesBeforeWrap());
        stagedFrames = frames;

        // The run does not wrap, so only the frame after it may lie at the memory's start.
        for (int channel = 0; channel < 2; ++channel)
        {
            std::copy (channels[channel] + writeSlot, channels[channel] + writeSlot + frames, keptFrames[channel]);
            keptFrames[channel][frames] = channels[channel][wrapSlot (writeSlot + frames)];
        }

        left = channels[0] + writeSlot;
        right = channels[1] + writeSlot;
    }

    /** Whether a read at the position touches one of the `frames` slots from the write index
        on, which a staged write is about to fill. */
    bool readReachesAhead (double position, int frames) const noexcept
    {
        const auto taps = tapsAt (position);
        return offsetFromWriteIndex (taps.whole) < frames || offsetFromWriteIndex (taps.next) < frames;
    }

    /** Both channels at a position as frame `frame` of the staged write saw the memory: the
        frames the stage wrote after it read as they were before the stage. */
    void readFrameInStage (int frame, double position, float& left, float& right) const noexcept
    {
        const auto taps = tapsAt (position);
        const auto wholeOffset = offsetInStage (taps.whole);
        const auto nextOffset = offsetInStage (taps.next);

        if (wholeOffset <= frame && nextOffset <= frame)
        {
            left = interpolate (channels[0], taps);
            right = interpolate (channels[1], taps);
            return;
        }

        left = interpolateInStage (0, taps, wholeOffset, nextOffset, frame);
        right = interpolateInStage (1, taps, wholeOffset, nextOffset, frame);
    }

    /** Linear interpolation towards the next frame; the difference is taken in single precision. */
    float read (int channel, double position) const noexcept
    {
        const auto taps = tapsAt (position);
        return interpolate (channels[channel], taps);
    }

    /** Both channels at one position, as read (0, position) and read (1, position). */
    void readFrame (double position, float& left, float& right) const noexcept
    {
        const auto taps = tapsAt (position);
        left = interpolate (channels[0], taps);
        right = interpolate (channels[1], taps);
    }

    /** Zeroes what was written since the last clear, which leaves the whole ring silent. */
    void clearWritten() noexcept
    {
        const auto start = wrapSlot (writeSlot - framesSinceClear);
        const auto firstPart = std::min (framesSinceClear, length - start);
        const auto secondPart = framesSinceClear - firstPart;

        for (auto* samples : channels)
        {
            juce::FloatVectorOperations::clear (samples + start, firstPart);
            juce::FloatVectorOperations::clear (samples, secondPart);
        }

        framesSinceClear = 0;
    }

    /** Any index, however far outside, lands inside the position cycle. */
    int wrap (int index) const noexcept { return wrapInto (index, cycle); }

private:
    struct Taps
    {
        int whole;
        int next;
        double fraction;
        int wholeSlot;
        int nextSlot;
    };

    static int wrapInto (int index, int size) noexcept
    {
        if (index >= size)
            return index % size;

        if (index < 0)
            return (index % size + size) % size;

        return index;
    }

    int wrapSlot (int index) const noexcept { return wrapInto (index, length); }

    /** The memory slot of an index on the cycle, found by its distance from the write index:
        reads reach at most a staged run and the frame after it ahead, everything else lies
        behind. */
    int slotOf (int index) const noexcept
    {
        if (cycle == length)
            return index;

        const auto ahead = offsetFromWriteIndex (index);
        const auto slot = writeSlot + (ahead <= maxStagedFrames + 1 ? ahead : ahead - cycle);

        // A read within the memory's reach needs one step at most; the division is for the rest.
        return slot < 0 && slot >= -length ? slot + length : wrapSlot (slot);
    }

    double positionBehind (int index, double delaySamples) const noexcept
    {
        const auto ringLength = static_cast<double> (cycle);
        auto position = static_cast<double> (index) - delaySamples;

        if (position < 0.0)
            position = std::fmod (position, ringLength) + ringLength;

        if (position >= ringLength)
            position -= ringLength;

        return position >= 0.0 && position < ringLength ? position : static_cast<double> (index);
    }

    /** How far a slot lies after the first frame of the staged write; slots the stage does not
        reach give a value past every frame of it, so they read from the memory. */
    int offsetInStage (int index) const noexcept
    {
        const auto offset = offsetFromWriteIndex (index);
        return offset <= stagedFrames ? offset : -1;
    }

    int offsetFromWriteIndex (int index) const noexcept
    {
        const auto offset = index - writeIndex;
        return offset < 0 ? offset + cycle : offset;
    }

    float interpolateInStage (int channel, const Taps& taps, int wholeOffset, int nextOffset, int frame) const noexcept
    {
        const auto current = wholeOffset > frame ? keptFrames[channel][wholeOffset] : channels[channel][taps.wholeSlot];
        const auto next = nextOffset > frame ? keptFrames[channel][nextOffset] : channels[channel][taps.nextSlot];
        return static_cast<float> (current + taps.fraction * static_cast<double> (next - current));
    }

    Taps tapsAt (double position) const noexcept
    {
        const auto truncated = static_cast<int> (position);
        // Within the ring, truncation is the floor, and the library call is not needed.
        const auto floored = position >= 0.0 && position < static_cast<double> (cycle)
                                 ? static_cast<double> (truncated)
                                 : std::floor (position);
        const auto whole = wrap (truncated);
        const auto wholeSlot = slotOf (whole);
        // The next frame on the cycle is the next slot in the memory.
        return { whole, wrap (whole + 1), position - floored, wholeSlot, wholeSlot + 1 < length ? wholeSlot + 1 : 0 };
    }

    static float interpolate (const float* samples, const Taps& taps) noexcept
    {
        const auto current = samples[taps.wholeSlot];
        const auto next = samples[taps.nextSlot];
        return static_cast<float> (current + taps.fraction * static_cast<double> (next - current));
    }

    int length;
    int cycle;
    juce::AudioBuffer<float> buffer;
    float* channels[2] {};
    int writeIndex = 0;
    int writeSlot = 0;
    int framesSinceClear = 0;
    int stagedFrames = 0;
    float keptFrames[2][maxStagedFrames + 1] {};
};
