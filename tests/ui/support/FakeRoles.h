/*
 * Implements the roles a page reads through the editor host as plain structs with public fields
 * that a test sets beforehand and inspects afterwards. Host owns one of each and hands out
 * references to them, so a change made through the host shows in its fields. Session keeps the
 * page history, Feed empties its queued events on each take, and Host logs parameter sets and
 * keyboard modes sent from the UI. Asking for any other role reports a gtest failure and aborts
 * the process.
 */
#pragma once

// Stand-ins for the roles a page reaches through the editor host: the parameter values, the editor's
// lasting state, the note player and the feed of the controller's events. A page test built on them needs no processor and no keyboard;
// a role the fake host does not carry fails the test that reaches it.

#include <gtest/gtest.h>

#include "link/roles/EditorFeed.h"
#include "link/roles/EditorSession.h"
#include "link/roles/NotePlayer.h"
#include "link/roles/ParameterView.h"
#include "ui/frame/EditorHost.h"

#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace fakeroles
{
    // Values and groups by index; every other read is 0 or empty.
    struct Parameters : ParameterView
    {
        // Keyed by parameter index; an index missing from a map reads as 0.
        std::map<int, int> values, groups;
        // Only count decides hasParameter, so a parameter given a value in values is still
        // reported absent until count covers its index.
        int count = 0;
        int playingMode = 1;

        int getParameterCount() const noexcept override                { return count; }
        // With count 3, indices 0 to 2 are present, while 3 and -1 are not.
        bool hasParameter (int index) const noexcept override          { return index >= 0 && index < count; }
        int getParameterGroup (int index) const noexcept override
        {
            const auto g = groups.find (index);
            return g != groups.end() ? g->second : 0;
        }
        int getParameterChannel (int) const noexcept override          { return 0; }
        int getParameterIndexInGroup (int) const noexcept override     { return 0; }
        int getParameterSendKind (int) const noexcept override         { return 0; }
        int getParameterMinimum (int) const noexcept override          { return 0; }
        // Every parameter reports the range 0 to 127, whatever the maps hold.
        int getParameterMaximum (int) const noexcept override          { return 127; }
        int getParameterValue (int index) const noexcept override
        {
            const auto v = values.find (index);
            return v != values.end() ? v->second : 0;
        }
        juce::String getParameterShortName (int) const override        { return {}; }
        // The text is the raw value in decimal, so 64 shows as "64" and a test can match shown
        // text against raw values.
        juce::String getParameterValueText (int, int value) const override { return juce::String (value); }
        int getPlayingMode() const override                            { return playingMode; }
    };

    // The editor's lasting state, with every page code recorded kept in order.
    struct Session : EditorSession
    {
        // The about screen counts as shown until a page turns it off.
        bool aboutShown = true, keyboardShown = false;
        int midiChannel = 0, selectedMulti = 0, currentPage = 0, previousPage = 0;
        std::vector<int> recorded;

        bool isAboutShown() const noexcept override          { return aboutShown; }
        void setAboutShown (bool shown) noexcept override    { aboutShown = shown; }
        void setMidiChannel (int channel) noexcept override  { midiChannel = channel; }
        bool isKeyboardShown() const noexcept override       { return keyboardShown; }
        void setKeyboardShown (bool shown) noexcept override { keyboardShown = shown; }
        int getSelectedMulti() const noexcept override       { return selectedMulti; }
        void setSelectedMulti (int multi) noexcept override  { selectedMulti = multi; }
        int getCurrentPage() const noexcept override         { return currentPage; }
        int getPreviousPage() const noexcept override        { return previousPage; }
        // Recording 5 and then 7 leaves previousPage 5, currentPage 7 and recorded {5, 7}.
        // Recording the same code twice pushes it again and makes previousPage equal to
        // currentPage.
        void recordPage (int code) override
        {
            previousPage = currentPage;
            currentPage = code;
            recorded.push_back (code);
        }
        void setEditorSize (int, int) override {}
    };

    // Plays nothing; keeps the channel and octave it is given.
    struct Notes : NotePlayer
    {
        // The setters store their value for later reads. Every send call does nothing, and those
        // with a result return false.
        int channel = 0, octave = 3, velocity = 100;

        int getMidiChannel() const noexcept override           { return channel; }
        int getKeyboardOctave() const noexcept override        { return octave; }
        void setKeyboardOctave (int o) noexcept override       { octave = o; }
        int getFixedVelocity() const noexcept override         { return velocity; }
        void setFixedVelocity (int v) noexcept override        { velocity = v; }
        bool sendNoteOn (int, int, int) override               { return false; }
        bool sendNoteOff (int, int) override                   { return false; }
        bool sendPitchBend (int, int, bool) override           { return false; }
        void sendModWheel (int, int) override                  {}
        void queueModWheelForHost (int, int) override          {}
        int getHostModChannel() const noexcept override        { return 0; }
        bool sendChannelSelect (int) override                  { return false; }
    };

    // Hands over the events a test put in it, as the controller's feed does after its post.
    struct Feed : EditorFeed
    {
        std::vector<uint32_t> editorEvents;
        std::vector<uint64_t> parameterEvents;

        // Listeners are not kept, so no state change is ever reported to one.
        void addStateListener (stateListener*) override {}
        void removeStateListener (stateListener*) override {}
        // Each call overwrites the caller's vectors rather than appending to them. std::exchange
        // leaves both queues empty, so a second take with nothing added in between returns two
        // empty vectors.
        void takeEditorEvents (std::vector<uint32_t>& midiEvents, std::vector<uint64_t>& parameters) override
        {
            midiEvents = std::exchange (editorEvents, {});
            parameters = std::exchange (parameterEvents, {});
        }
    };

    // An editor host carrying the four roles above.
    struct Host : EditorHost
    {
        // Held by value. The getters return references to these members, so a test can set
        // host.parameters or read host.session directly.
        Parameters parameters;
        Session session;
        Notes notes;
        Feed feed;

        ParameterView& getParameters() noexcept override       { return parameters; }
        EditorSession& getSession() noexcept override          { return session; }
        NotePlayer& getNotePlayer() noexcept override          { return notes; }

        juce::AudioProcessor& getAudioProcessor() noexcept override { return missing<juce::AudioProcessor> ("processor"); }
        EditorSkin& getSkin() noexcept override                { return missing<EditorSkin> ("skin"); }
        ObjectChoice& getObjects() noexcept override           { return missing<ObjectChoice> ("object choice"); }
        KeyboardConnection& getConnection() noexcept override  { return missing<KeyboardConnection> ("connection"); }
        LinkSettings& getLinkSettings() noexcept override      { return missing<LinkSettings> ("link settings"); }
        Transfers& getTransfers() noexcept override            { return missing<Transfers> ("transfers"); }
        ArrangementSlots& getArrangements() noexcept override  { return missing<ArrangementSlots> ("arrangements"); }
        EditorFeed& getFeed() noexcept override                { return feed; }

        // Each (index, raw) pair is logged in call order. parameters.values is not updated, so a
        // page that reads a parameter back after setting it still sees the old value.
        std::vector<std::pair<int, int>> sentFromUi;
        // Each mode passed to setKeyboardMode is appended, duplicates included.
        std::vector<int> modesSet;
        void setParameterFromUi (int index, int raw) override  { sentFromUi.emplace_back (index, raw); }
        void setKeyboardMode (int mode) override               { modesSet.push_back (mode); }

    private:
        // ADD_FAILURE records the role that was asked for, and std::abort then ends the whole test
        // process, so no reference is ever returned. Tests queued after the failing one in the
        // same binary never run.
        template <typename Role>
        static Role& missing (const char* role) noexcept
        {
            ADD_FAILURE() << "the fake editor host has no " << role;
            std::abort();
        }
    };
}
