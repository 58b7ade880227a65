/*
 * A single placeholder test that always passes and checks nothing.
 */
#include <gtest/gtest.h>
#include "link/MidiCntrState.h"

TEST (Events, Placeholder) { SUCCEED(); }
