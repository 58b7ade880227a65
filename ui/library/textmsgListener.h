#pragma once

// Told how a question or name entry of the library manager was answered: the question's result id
// and the id of the button pressed (1201 OK or YES, 1200 NO, 1202 cancel).
class textmsgListener
{
public:
    virtual ~textmsgListener() = default;
    virtual void textMsgAnswered (int resultId, int buttonId) = 0;
};
