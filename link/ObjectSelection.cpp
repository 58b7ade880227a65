/*
 * Implements the ObjectChoice role purely by forwarding to three references it holds: images,
 * value text and the loaded multi id come from the object model; program and multi choices go
 * through the parameter link; addressed zone edits go through the keyboard transactions. No state
 * of its own is kept, so every answer is whatever the model holds at the call.
 */
#include "link/ObjectSelection.h"
#include "link/KeyboardTransactions.h"
#include "link/ParameterLink.h"
#include "model/RV8Class.h"

const ObjProgramBankClass& ObjectSelection::getProgramBank() const noexcept    { return model.getProgramBank(); }
const ObjSetupBankClass& ObjectSelection::getMultiBank() const noexcept        { return model.getSetupBank(); }
const ObjMultiClass& ObjectSelection::getCurrentMulti() const noexcept         { return model.getCurrentMulti(); }
const ObjProgramEditClass& ObjectSelection::getProgramEdit (int channel) const noexcept { return model.getProgramEdit (channel); }
juce::String ObjectSelection::getObjectValueText (int displayCode, int value) const { return model.getValueText (displayCode, value); }

int ObjectSelection::getLoadedMultiId() const noexcept         { return model.currentMultiId.load(); }
void ObjectSelection::chooseProgram (int channel, int programId, Report report) { link.chooseProgram (channel, programId, report); }
void ObjectSelection::chooseMulti (int multiId, Report report) { link.chooseMulti (multiId, report); }

// The result and argument order pass straight through from the transactions' own
// sendAddressedEdit.
bool ObjectSelection::sendAddressedEdit (int selector, int a1, int channel, int a2, int a3, int a4, int a5, int value)
{
    return transactions.sendAddressedEdit (selector, a1, channel, a2, a3, a4, a5, value);
}
