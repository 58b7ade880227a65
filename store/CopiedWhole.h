#pragma once

// Copy assignment for a value that holds byte blocks which may be empty: a whole copy is built and
// moved in, never assigned part over part, as the framework's block assignment hands a null pointer
// to memcpy for an empty block.
template <typename Value>
Value& assignCopiedWhole (Value& to, const Value& from)
{
    if (&to != &from)
        to = Value (from);
    return to;
}
