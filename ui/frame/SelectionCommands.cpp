/*
 * Turns list events of the program and multi pages into choices: PageEvent splits each event into
 * kind, channel and value, a choice or a row move picks the report form, and the choice goes first
 * to the object choice and then to the page memory for display.
 */
#include "ui/frame/SelectionCommands.h"

#include "link/roles/ObjectChoice.h"
#include "ui/frame/PageEvent.h"
#include "ui/frame/PageMemory.h"

SelectionCommands::SelectionCommands (ObjectChoice& o, PageMemory& p) : objects (o), pages (p) {}

void SelectionCommands::prgSelChanged (int64_t e)
{
    const int kind = PageEvent::kindOf (e);
    // Program events of any object type but 11 are dropped; multi events get no such check.
    if (PageEvent::objectTypeOf (e) != 11)
        return;
    // Kinds other than a choice or a row move are ignored.
    if (kind == PageEvent::KIND_OBJECT_CHOSEN)
        selectProgramForChannel (PageEvent::channelOf (e), PageEvent::valueOf (e), ObjectChoice::Report::asHalves);
    else if (kind == PageEvent::KIND_ROW_MOVED)
        selectProgramForChannel (PageEvent::channelOf (e), PageEvent::valueOf (e), ObjectChoice::Report::asEvent);
}

void SelectionCommands::stpSelChanged (int64_t e)
{
    const int kind = PageEvent::kindOf (e);
    if (kind == PageEvent::KIND_OBJECT_CHOSEN)
        selectSetup (PageEvent::valueOf (e), ObjectChoice::Report::asHalves);
    else if (kind == PageEvent::KIND_ROW_MOVED)
        selectSetup (PageEvent::valueOf (e), ObjectChoice::Report::asEvent);
}

void SelectionCommands::selectProgramForChannel (int channel, int program, ObjectChoice::Report report)
{
    // No program 0: a selection that names none leaves the channel's program edit as it is.
    if (program <= 0 || channel < 0 || channel > 15)
        return;

    objects.chooseProgram (channel, program, report);

    pages.showProgramChoice (channel, program);
}

void SelectionCommands::selectSetup (int multi, ObjectChoice::Report report)
{
    // A multi of 0 or below names none and changes nothing.
    if (multi <= 0)
        return;

    objects.chooseMulti (multi, report);

    pages.showMultiChoice (multi);
}
