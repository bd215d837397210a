#pragma once

// Hears the answer to a yes/no question asked through the open editor: called once, on the
// message thread, only when the user answers yes (with the request id 1).
class ConfirmationDialogCallbackHandler
{
public:
    virtual void confirmationAnswered (int answer) = 0;
    virtual ~ConfirmationDialogCallbackHandler() = default;
};
