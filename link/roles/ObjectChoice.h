#pragma once

#include <juce_core/juce_core.h>

class ObjProgramBankClass;
class ObjSetupBankClass;
class ObjMultiClass;
class ObjProgramEditClass;

// Reading and choosing the programs and multis the keyboard holds, for a channel or for the
// keyboard as a whole. The banks are handed out to be read only: a choice goes through the calls
// below, which keep the keyboard, the host and every page in step.
class ObjectChoice
{
public:
    virtual ~ObjectChoice() = default;

    virtual const ObjProgramBankClass& getProgramBank() const noexcept = 0;
    virtual const ObjSetupBankClass& getMultiBank() const noexcept = 0;
    // The multi the keyboard plays, as its edit buffer holds it.
    virtual const ObjMultiClass& getCurrentMulti() const noexcept = 0;
    // The program a channel plays, as its edit buffer holds it (channels 0..15).
    virtual const ObjProgramEditClass& getProgramEdit (int channel) const noexcept = 0;
    // The text of an object value as the keyboard's display shows it.
    virtual juce::String getObjectValueText (int displayCode, int value) const = 0;

    // The multi whose image the edit buffer holds now.
    virtual int getLoadedMultiId() const noexcept = 0;
    // How a choice is told: to the host as the two 7-bit halves it automates (a choice from a list),
    // or to the pages alone as the event of the whole number (a move along a list).
    enum class Report { asHalves, asEvent };

    // A program picked on a page for a channel (program 1 on): the local images at once, then it is told.
    virtual void chooseProgram (int channel, int programId, Report report) = 0;
    // A multi picked on a page: told the same way, then the local images follow.
    virtual void chooseMulti (int multiId, Report report) = 0;

    // An edit of one zone value of the current multi, addressed on the keyboard.
    virtual bool sendAddressedEdit (int selector, int a1, int channel, int a2, int a3, int a4, int a5, int value) = 0;
};
