/*
 * Runs a fixed series of host-level checks against a plug-in loaded into a VstTestHost and
 * collects a text report plus pass and fail tallies in a HostCheckResult. Checker is the only
 * writer to that result: report adds a "topic: answer" line, expect counts a pass or stores a
 * failure description, and expectEqual does both. runHostChecks calls the checks in a set order,
 * identity and flags before open, processing only between resume and suspend, chunks after
 * suspend, then close. Numbers, flags and chunks are printed in fixed formats (padded hex, a
 * 64-bit hash, six decimals) so reports from different builds can be compared line by line.
 */
#include "HostChecks.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
    // Checker keeps a reference to the result, so the result must outlive it; runHostChecks
    // declares the result first for that reason.
    class Checker
    {
    public:
        explicit Checker (HostCheckResult& r) : result (r) {}

        void report (const std::string& topic, const std::string& answer)
        {
            result.report.push_back (topic + ": " + answer);
        }

        void expect (bool ok, const std::string& what)
        {
            if (ok)
                ++result.passed;
            else
                result.failures.push_back (what);
        }

        // The report line always carries the shown text, pass or fail, so the report records what
        // the plug-in answered; a failure reads "topic is shown", e.g. "inputs is 3".
        template <typename T>
        void expectEqual (const std::string& topic, const T& actual, const T& expected, const std::string& shown)
        {
            report (topic, shown);
            expect (actual == expected, topic + " is " + shown);
        }

    private:
        HostCheckResult& result;
    };

    std::string text (long long v)   { return std::to_string (v); }

    // Always "0x" plus eight zero-padded lowercase digits, e.g. 49 gives "0x00000031"; ten
    // characters and a terminator fit the 16-byte buffer.
    std::string hex (uint32_t v)
    {
        char buf[16];
        std::snprintf (buf, sizeof buf, "0x%08x", (unsigned) v);
        return buf;
    }

    // Takes the most significant byte first, so 0x41424344 gives "ABCD"; a zero byte stays in the
    // string as a NUL character.
    std::string fourCC (int32_t v)
    {
        std::string s;
        for (int shift = 24; shift >= 0; shift -= 8)
            s += (char) ((v >> shift) & 0xFF);
        return s;
    }

    // A platform-independent fingerprint of a chunk (FNV-1a, 64 bit).
    std::string fingerprint (const std::vector<uint8_t>& bytes)
    {
        // FNV-1a offset basis and prime: each byte is XORed in, then multiplied, and unsigned
        // arithmetic wraps modulo 2^64. An empty input yields the offset basis unchanged.
        uint64_t h = 14695981039346656037ull;
        for (auto b : bytes)
            h = (h ^ b) * 1099511628211ull;
        char buf[32];
        std::snprintf (buf, sizeof buf, "%016llx", (unsigned long long) h);
        return buf;
    }

    std::string chunkText (const std::vector<uint8_t>& bytes)
    {
        // An empty chunk reads "none", so two empty chunks compare equal as text in checkChunks.
        return bytes.empty() ? std::string ("none") : text ((long long) bytes.size()) + " bytes, fnv " + fingerprint (bytes);
    }

    // Floats printed to a precision that both C libraries render identically.
    std::string number (float v)
    {
        char buf[32];
        std::snprintf (buf, sizeof buf, "%.6f", (double) v);
        return buf;
    }

    void checkIdentity (VstTestHost& host, Checker& c)
    {
        auto* fx = host.effect();
        // The report shows the magic as four characters, while the comparison uses the raw field
        // value.
        c.expectEqual ("magic", fx->magic, (decltype (fx->magic)) kEffectMagic, fourCC (fx->magic));
        c.expectEqual ("unique id", fourCC (fx->uniqueID), std::string ("ZTZ5"), fourCC (fx->uniqueID));
        c.expectEqual ("effect name", host.effectName(), std::string ("TZ5 Ombrel"), host.effectName());
        c.expectEqual ("product", host.productString(), std::string ("TZ5 Ombrel"), host.productString());
        c.expectEqual ("vendor", host.vendorString(), std::string ("Zentrova"), host.vendorString());
        c.expectEqual ("vendor version", host.vendorVersion(), 0x010100, text (host.vendorVersion()));
        c.expectEqual ("category", host.category(), (int) kPlugCategSynth, text (host.category()));
        // The VST version is recorded only; no check depends on it.
        c.report ("vst version", text ((long long) host.dispatch (effGetVstVersion)));
    }

    void checkLayoutAndFlags (VstTestHost& host, Checker& c)
    {
        auto* fx = host.effect();
        c.expectEqual ("inputs", fx->numInputs, 2, text (fx->numInputs));
        c.expectEqual ("outputs", fx->numOutputs, 2, text (fx->numOutputs));
        c.report ("flags", hex ((uint32_t) fx->flags));
        c.expect ((fx->flags & effFlagsIsSynth) != 0, "flags say synth");
        c.expect ((fx->flags & effFlagsProgramChunks) != 0, "flags say program chunks");
        c.expect ((fx->flags & effFlagsCanReplacing) != 0, "flags say processReplacing");
        c.expect ((fx->flags & effFlagsHasEditor) != 0, "flags say has editor");
        c.report ("initial delay", text (fx->initialDelay));

        // Every answer is recorded, but only the two MIDI answers below are checked, and they must
        // be exactly 1.
        for (const char* what : { "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent",
                                  "receiveVstTimeInfo", "bypass", "offline" })
        {
            const auto answer = (long long) host.dispatch (effCanDo, 0, 0, (void*) what);
            c.report (std::string ("can do ") + what, text (answer));
        }
        c.expect (host.dispatch (effCanDo, 0, 0, (void*) "receiveVstMidiEvent") == 1, "takes MIDI from the host");
        c.expect (host.dispatch (effCanDo, 0, 0, (void*) "sendVstMidiEvent") == 1, "gives MIDI to the host");
    }

    // The pins a host shows and the speaker arrangements it may ask for: mono or stereo out, and
    // no, mono or stereo in; anything wider is refused and leaves stereo in and out.
    void checkSpeakers (VstTestHost& host, Checker& c)
    {
        // Four queries in all: input pins 0 and 1, then output pins 0 and 1. Each must answer 1
        // and describe a stereo arrangement.
        for (int output = 0; output < 2; ++output)
            for (int index = 0; index < 2; ++index)
            {
                // Hosts leave room after the pin properties (48 spare bytes in the original layout); the
                // framework writes a short label of up to nine bytes into its eight.
                struct { VstPinProperties pin; char spare[48]; } answer {};
                auto& pin = answer.pin;
                const auto known = host.dispatch (output ? effGetOutputProperties : effGetInputProperties, index, 0, &answer);
                const std::string topic = std::string (output ? "output" : "input") + " pin " + text (index);
                c.report (topic, known ? std::string (pin.label) + ", arrangement " + text (pin.arrangementType) : "none");
                c.expect (known == 1 && pin.arrangementType == kSpeakerArrStereo, topic + " is a stereo pin");
            }
        // Index 2 gets the same spare room as the real pins, so a plug-in writing into it cannot
        // overrun the stack; it must answer 0.
        struct { VstPinProperties pin; char spare[48]; } beyond {};
        c.expect (host.dispatch (effGetInputProperties, 2, 0, &beyond) == 0, "no third input pin");

        struct Arrangement
        {
            explicit Arrangement (int type, int channels)
            {
                // The header plus eight speaker-property entries of spare room; vector resize
                // zero-fills it, so fields left unset read as zero.
                storage.resize (sizeof (VstSpeakerArrangement) + 8 * sizeof (VstSpeakerProperties));
                auto* a = get();
                a->type = type;
                a->numChannels = channels;
            }
            // The pointer stays valid only while storage is not resized.
            VstSpeakerArrangement* get() { return reinterpret_cast<VstSpeakerArrangement*> (storage.data()); }
            std::vector<uint8_t> storage;
        };
        struct Case { const char* what; int inType, inChannels, outType, outChannels; bool accepted; };
        const Case cases[] = {
            { "stereo in, stereo out", kSpeakerArrStereo, 2, kSpeakerArrStereo, 2, true },
            { "mono in, mono out", kSpeakerArrMono, 1, kSpeakerArrMono, 1, true },
            { "mono in, stereo out", kSpeakerArrMono, 1, kSpeakerArrStereo, 2, true },
            { "stereo in, mono out", kSpeakerArrStereo, 2, kSpeakerArrMono, 1, true },
            { "no in, stereo out", kSpeakerArrEmpty, 0, kSpeakerArrStereo, 2, true },
            { "stereo in, four out", kSpeakerArrStereo, 2, kSpeakerArrUserDefined, 4, false },
            { "four in, stereo out", kSpeakerArrUserDefined, 4, kSpeakerArrStereo, 2, false },
        };
        for (const auto& a : cases)
        {
            Arrangement in (a.inType, a.inChannels), out (a.outType, a.outChannels);
            // Following the VST2 convention, the input arrangement travels in the value argument
            // as an integer and the output arrangement in the pointer argument.
            const auto answer = host.dispatch (effSetSpeakerArrangement, 0, (intptr_t) in.get(), out.get());
            c.report (std::string ("speakers ") + a.what, text ((long long) answer));
            c.expect ((answer == 1) == a.accepted, std::string ("speakers ") + a.what + (a.accepted ? " accepted" : " refused"));
        }
        // Asks for stereo in and out once more, so every later check runs with the layout the pin
        // checks expect.
        Arrangement in (kSpeakerArrStereo, 2), out (kSpeakerArrStereo, 2);
        c.expect (host.dispatch (effSetSpeakerArrangement, 0, (intptr_t) in.get(), out.get()) == 1, "back to stereo");
    }

    void checkPrograms (VstTestHost& host, Checker& c)
    {
        auto* fx = host.effect();
        // The program count must be 64; names are only reported.
        c.expectEqual ("programs", fx->numPrograms, 64, text (fx->numPrograms));
        for (int i = 0; i < fx->numPrograms; ++i)
            c.report ("program " + text (i) + " name", host.programName (i));

        c.expectEqual ("current program", host.getProgram(), 0, text (host.getProgram()));
        // Selecting the last program and then the first checks both ends of the range and leaves
        // program 0 current for later checks.
        host.setProgram (fx->numPrograms - 1);
        c.expectEqual ("program after select last", host.getProgram(), fx->numPrograms - 1, text (host.getProgram()));
        host.setProgram (0);
        c.expectEqual ("program after select first", host.getProgram(), 0, text (host.getProgram()));
    }

    void checkParameters (VstTestHost& host, Checker& c)
    {
        const int n = host.effect()->numParams;
        c.report ("parameters", text (n));
        c.expect (n >= 0, "parameter count is not negative");
        for (int i = 0; i < n; ++i)
        {
            // The values are read as normalised floats, so each one outside 0..1 counts as a
            // separate failure.
            const float v = host.getParameter (i);
            c.expect (v >= 0.0f && v <= 1.0f, "parameter " + text (i) + " value within 0..1");
            c.report ("parameter " + text (i), host.parameterName (i) + " = " + host.parameterDisplay (i) + " (" + number (v) + ")");
        }
        // Entries a host write alone changes nothing of are not offered for automation.
        std::string notAutomatable;
        // Indices the plug-in refuses are joined with spaces, e.g. "3 7"; an empty list is
        // reported as "none".
        for (int i = 0; i < n; ++i)
            if (host.dispatch (effCanBeAutomated, i) == 0)
                notAutomatable += (notAutomatable.empty() ? "" : " ") + text (i);
        c.report ("not automatable", notAutomatable.empty() ? std::string ("none") : notAutomatable);
    }

    void checkPassThrough (VstTestHost& host, Checker& c)
    {
        // Different signals left and right, several block sizes (hosts vary them), no MIDI.
        bool exact = true;
        // sample keeps counting across blocks so the test signal runs on without a jump; the sizes
        // include 1 and odd values.
        int sample = 0, blocks = 0;
        for (int size : { 512, 512, 100, 1, 333, 512 })
        {
            std::vector<float> inL ((size_t) size), inR ((size_t) size), outL, outR;
            for (int i = 0; i < size; ++i, ++sample)
            {
                inL[(size_t) i] = std::sin ((float) sample * 0.01f);
                inR[(size_t) i] = 0.5f * std::cos ((float) sample * 0.003f);
            }
            host.process (inL, inR, outL, outR);
            // The vectors are compared whole, so any changed sample or a different length fails,
            // and a single failure keeps exact false for every later block.
            exact = exact && outL == inL && outR == inR;
            host.editorIdle();
            ++blocks;
        }
        c.expectEqual ("pass-through", exact, true, text (blocks) + " blocks " + (exact ? "exact" : "CHANGED"));
    }

    std::string bytesText (const std::vector<uint8_t>& bytes)
    {
        std::string s;
        char buf[4];
        for (auto b : bytes)
        {
            std::snprintf (buf, sizeof buf, "%02x", (unsigned) b);
            s += (s.empty() ? "" : " ") + std::string (buf);
        }
        return s;
    }

    // MIDI from the host in one block (the event structures are where 32- and 64-bit, Linux and
    // Windows ABIs differ), and whatever the plug-in gives back to the host.
    void checkHostMidi (VstTestHost& host, Checker& c)
    {
        // Draining first means the output read afterwards holds only what the plug-in sent during
        // this check.
        host.takeMidiOut();
        // Each entry is a sample offset and raw bytes: note on, controller, program change, pitch
        // bend, a system exclusive message, and a note off at 500, still inside the 512-sample
        // block.
        const std::vector<VstTestHost::MidiEvent> in {
            { 0,   { 0x90, 60, 100 } },
            { 10,  { 0xB0, 1, 64 } },
            { 20,  { 0xC0, 5 } },
            { 30,  { 0xE0, 0x00, 0x50 } },
            { 40,  { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 } },
            { 500, { 0x80, 60, 0 } },
        };
        std::vector<float> inL (512, 0.25f), inR (512, -0.25f), outL, outR;
        // The events go into the first block only; the two empty blocks that follow give the
        // plug-in time to answer.
        for (int block = 0; block < 3; ++block)
        {
            host.process (inL, inR, outL, outR, block == 0 ? in : std::vector<VstTestHost::MidiEvent> {});
            host.editorIdle();
        }
        // Each call overwrites the outputs, so only the last block's audio is compared here.
        c.expect (outL == inL && outR == inR, "audio passes through while MIDI comes in");

        const auto out = host.takeMidiOut();
        c.report ("midi to host", text ((long long) out.size()) + " events");
        for (size_t i = 0; i < out.size(); ++i)
            c.report ("midi to host " + text ((long long) i), "@" + text (out[i].sampleOffset) + " " + bytesText (out[i].bytes));
    }

    void checkChunks (VstTestHost& host, Checker& c)
    {
        // Index 0 asks for the whole bank and index 1 for the current program.
        for (int index : { 0, 1 })
        {
            const std::string name = index == 0 ? "bank chunk" : "program chunk";
            const auto chunk = host.getChunk (index);
            c.report (name, chunkText (chunk));

            // What the host saved comes back unchanged.
            if (! chunk.empty())
            {
                host.setChunk (index, chunk);
                // The comparison is between size-and-hash texts, not the raw bytes.
                c.expectEqual (name + " after restore", chunkText (host.getChunk (index)), chunkText (chunk),
                               chunkText (host.getChunk (index)));
            }

            // A damaged project hands over garbage: the plug-in keeps what it has.
            const std::vector<uint8_t> garbage { 'n', 'o', 't', ' ', 'a', ' ', 'c', 'h', 'u', 'n', 'k' };
            // Garbage must leave the state as it was, so the chunk read back is compared with the
            // one taken before the restore.
            host.setChunk (index, garbage);
            c.expectEqual (name + " after garbage", chunkText (host.getChunk (index)), chunkText (chunk),
                           chunkText (host.getChunk (index)));
        }
    }

    void checkEditor (VstTestHost& host, Checker& c)
    {
        int w = 0, h = 0;
        // With no editor the check only reports "none"; the has-editor flag is checked on its own
        // in checkLayoutAndFlags.
        if (host.editorRect (w, h))
        {
            c.expect (w > 0 && h > 0, "editor has a size");
            c.report ("editor", text (w) + " x " + text (h));
        }
        else
        {
            c.report ("editor", "none");
        }
    }
}

HostCheckResult runHostChecks (VstTestHost& host)
{
    HostCheckResult result;
    Checker c (result);

    checkIdentity (host, c);
    checkLayoutAndFlags (host, c);

    // Opened at 48 kHz with at most 512 samples a block, the largest size checkPassThrough and
    // checkHostMidi use.
    host.open (48000.0, 512);
    checkSpeakers (host, c);
    checkPrograms (host, c);
    checkParameters (host, c);
    checkEditor (host, c);

    // Processing happens only between resume and suspend; the chunk checks run after suspend.
    host.resume();
    checkPassThrough (host, c);
    checkHostMidi (host, c);
    host.suspend();

    checkChunks (host, c);

    host.close();
    // This line is written only once close returns, so a report that ends without it shows the run
    // stopped before then.
    c.report ("closed", "yes");
    return result;
}
