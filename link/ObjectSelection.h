#pragma once

#include "link/roles/ObjectChoice.h"

class KeyboardTransactions;
class ParameterLink;
class RV8Class;

// The editor's reading and choosing of programs and multis: the images are the object model's, the
// selections the parameter link's, and an edit of the current multi's zones the keyboard exchanges'.
class ObjectSelection final : public ObjectChoice
{
public:
    ObjectSelection (RV8Class& objectModel, ParameterLink& parameterLink, KeyboardTransactions& exchanges) noexcept
        : model (objectModel), link (parameterLink), transactions (exchanges) {}

    const ObjProgramBankClass& getProgramBank() const noexcept override;
    const ObjSetupBankClass& getMultiBank() const noexcept override;
    const ObjMultiClass& getCurrentMulti() const noexcept override;
    const ObjProgramEditClass& getProgramEdit (int channel) const noexcept override;
    juce::String getObjectValueText (int displayCode, int value) const override;

    int getLoadedMultiId() const noexcept override;
    void chooseProgram (int channel, int programId, Report report) override;
    void chooseMulti (int multiId, Report report) override;

    bool sendAddressedEdit (int selector, int a1, int channel, int a2, int a3, int a4, int a5, int value) override;

private:
    RV8Class& model;
    ParameterLink& link;
    KeyboardTransactions& transactions;
};
