#pragma once

namespace kestrin::clap
{
/** What the current thread is doing for which plug-in instance, so the processor's listener
    (which JUCE calls synchronously on whatever thread made the change) can tell its own echo
    and its own draining call apart from a real change. */
struct ThreadMarks
{
    /** The instance whose process() or flush() this thread is inside. */
    static inline thread_local const void* drainingFor = nullptr;
    /** The instance whose host changes this thread is passing on to the processor (a state
        load, or host values replayed to an editor): not to be sent back to the host. */
    static inline thread_local const void* quietFor = nullptr;
};

/** Sets a mark for the current scope and puts the previous one back afterwards. */
class ScopedThreadMark
{
public:
    ScopedThreadMark (const void*& markToSet, const void* owner) noexcept
        : mark (markToSet), previous (markToSet)
    {
        mark = owner;
    }

    ~ScopedThreadMark() { mark = previous; }

    ScopedThreadMark (const ScopedThreadMark&) = delete;
    ScopedThreadMark& operator= (const ScopedThreadMark&) = delete;

private:
    const void*& mark;
    const void* const previous;
};
} // namespace kestrin::clap

namespace kestrin::clap
{
/** Holds an atomic flag up for the current scope. */
template <typename Flag>
class ScopedFlag
{
public:
    explicit ScopedFlag (Flag& flagToRaise) noexcept : flag (flagToRaise) { flag = true; }
    ~ScopedFlag() { flag = false; }

    ScopedFlag (const ScopedFlag&) = delete;
    ScopedFlag& operator= (const ScopedFlag&) = delete;

private:
    Flag& flag;
};
} // namespace kestrin::clap
