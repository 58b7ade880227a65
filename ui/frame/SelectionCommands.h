#pragma once

#include <cstdint>

#include "link/roles/ObjectChoice.h"

class PageMemory;

// What the program and multi pages' lists choose: a program for a channel, a multi made current.
// The choice goes to the keyboard and the host as one action of the object choice; the page that
// shows the choices shows it too.
class SelectionCommands
{
public:
    SelectionCommands (ObjectChoice& objects, PageMemory& pages);

    // An event of the program page's list, or of the multi page's.
    void prgSelChanged (int64_t event);
    void stpSelChanged (int64_t event);

    // As a choice from the list (the host hears the number as its two 7-bit halves) or as a move
    // along it (the event of the whole number is posted).
    void selectProgramForChannel (int channel, int program, ObjectChoice::Report report);
    void selectSetup (int multiNumber, ObjectChoice::Report report);

private:
    ObjectChoice& objects;
    PageMemory& pages;
};
